// The Wisdom-Holman method (Wisdom & Holman 1991) for systems dominated by
// one mass, with symplectic correctors (Wisdom, Holman & Touma 1996).
//
// The bodies are taken in Jacobi coordinates: the most massive body first,
// the others by their distance from it when the method starts, each
// relative to the centre of mass of those before it. The Hamiltonian splits
// into Kepler problems, one per Jacobi coordinate about the mass of the
// bodies up to and including it (solved exactly, KeplerDrift.h), and the
// interaction, small against them by the ratio of the planets' masses to the
// central one. A step of h drifts every Kepler problem by h / 2, kicks by the
// interaction for h and drifts by h / 2 again: one force evaluation a step.
// The interaction's acceleration of a Jacobi coordinate is the Jacobi
// transform of the bodies' accelerations (the engine's forces, exact or
// tree) less its Keplerian part.
//
// The correctors remove the step's error terms of first order in the
// interaction up to h^10 ("order 11"): the method's own state (the kernel)
// is the corrected bodies mapped by C = Z(a1, b1) ... Z(a5, b5), where
// Z(a, b) drifts by a h, kicks by b h, drifts by -2 a h, kicks by -b h and
// drifts by a h. With a_i = i / 2, the b_i solve
//     sum 2 b_i sinh(a_i x) = ((x/2) / sinh(x/2) - 1) / x
// through x^9: the kernel's error terms of first order in the interaction
// are ((x/2) / sinh(x/2) - 1) in x = h ad(Kepler) applied to the
// interaction, and conjugating by C cancels them. Mapping the kernel back
// to the bodies (C inverse) costs ten evaluations and eleven drifts, so it
// is paid only where the bodies are read: with output on demand (the
// driver's way) the records hold the kernel between steps and Synchronise
// maps it, and a step costs one evaluation; otherwise the mapping follows
// every step. The kernel never takes anything back from the mapping, so
// the bodies at a synchronisation are the same bits however often it
// happened before. A step whose kick finds touching bodies maps at once,
// and the contact pass merges the corrected bodies on the kick's partners,
// found at the middle of the step; mapping after every step leaves those of
// the mapping's last evaluation, half a step ahead of the step's end, so a
// merge can come a step later on demand than there.
//
// Safe to use only while one mass dominates: a body not bound to its Kepler
// problem (2 mu / r - v^2 <= 0), or pulled by the others more than a tenth
// as hard as by the mass inside its orbit (a close encounter, or a moon
// taken as a planet), is refused with a message naming it, and the bodies
// are left as they were before the step. A merge, an edit or another file
// restarts the method, as with the others (TLeftBodies).
//
// Everything runs on the driver in the order of the Jacobi list, and the
// forces are the same bits for every thread and process count.
#pragma once

#include "engine/Integrator.h"
#include "engine/KeplerDrift.h"
#include "engine/RunState.h"

#include <span>
#include <vector>

class TWisdomHolman final : public TIntegrator {
public:
    double Step(TGSystem& System, TForceField& Forces, double Requested, double Room, double Tolerance) override;
    void Restart() override
    {
        Left.Forget();
        Pending = false;
    }
    void SetOutputOnDemand(bool Value) override { OnDemand = Value; }
    void Synchronise(TGSystem& System, TForceField& Forces) override;
    bool Synchronised() const override { return !Pending; }

    // The kernel: the centre of mass and every Jacobi coordinate; a fresh
    // start maps the records to it again, which does not give its bits.
    std::vector<double> SavedState(const TBodyList& Objects) const override;
    void Resume(const TBodyList& Objects, std::span<const double> State) override;
    static std::vector<TStatePart> StateParts(std::size_t Bodies);

    // The corrector's coefficients (a_i, b_i) for h = 1.
    static std::span<const double> CorrectorDrifts();
    static std::span<const double> CorrectorKicks();
    // For comparison only: steps without the correctors.
    void SetCorrected(bool Value)
    {
        Corrected = Value;
        Left.Forget();
    }

private:
    void Start(const TBodyList& Objects);
    void TakeMasses(const TBodyList& Objects);
    void ToJacobi(const TBodyList& Objects, std::vector<TKeplerState>& Into) const;
    void ToRecords(const std::vector<TKeplerState>& From, const TBodyList& Objects) const;
    void DriftAll(std::vector<TKeplerState>& State, double Dt) const;
    void KickAll(std::vector<TKeplerState>& State, const TBodyList& Objects, TForceField& Forces, double Dt,
                 bool Check);
    void Correct(std::vector<TKeplerState>& State, const TBodyList& Objects, TForceField& Forces, bool Inverse);
    void CheckBound(const std::vector<TKeplerState>& State, const TBodyList& Objects) const;
    void MapOut(const std::vector<TKeplerState>& From, const TBodyList& Objects, TForceField& Forces);
    void PutBack(const TBodyList& Objects, TForceField& Forces, bool WasPending);

    bool Corrected = true;
    bool OnDemand = false;
    // The records hold the kernel, not yet mapped to the bodies.
    bool Pending = false;
    double StepSize = 0.0; // the h of the correction
    // Jacobi position k is the live list's body Order[k]; Eta[k] is the mass
    // of bodies 0 .. k, Mu[k] = G Eta[k].
    std::vector<std::int32_t> Order;
    std::vector<double> Mass, Eta, Mu;
    // Kernel[0] is the centre of mass; Output the corrected bodies; Before
    // the records and KernelBefore the kernel at the start of a step, to put
    // back on a refusal.
    std::vector<TKeplerState> Kernel, Output, Before, KernelBefore;
    std::vector<double> AccX, AccY;
    std::vector<PMasseObjekt> Partners; // of the kick, in Jacobi order
    TLeftBodies Left;
};
