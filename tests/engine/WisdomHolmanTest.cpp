// The method for one dominant mass: two bodies move on the exact Kepler
// orbit, a planetary system keeps its energy bounded and small and the
// correctors make it much smaller, bodies it cannot handle are refused and
// left where they were, and a saved state resumes to the same bits.
#include <gtest/gtest.h>

#include "engine/WisdomHolman.h"
#include "tests/common/MakeBody.h"
#include "tests/common/SingleThreadForces.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <stdexcept>

namespace {

constexpr double Infinity = std::numeric_limits<double>::infinity();
constexpr double SolarMass = 1.98847e30;

// A body of mass Mass on a circular orbit of radius R about the star at the
// origin, started at angle Phase.
void AddCircular(TGSystem& System, const char* Name, double Mass, double R, double Phase)
{
    const double V = std::sqrt(GravityConstant * SolarMass / R);
    System.AddObject(
        MakeBody(Name, Mass, 1e3, R * std::cos(Phase), R * std::sin(Phase), -V * std::sin(Phase), V * std::cos(Phase)));
}

double Energy(const TGSystem& System)
{
    double E = 0.0;
    for (std::int32_t I = 0; I < System.GetCount(); ++I) {
        const TMasseObjekt& A = *System.GetObject(I);
        E += 0.5 * A.Mass * (A.SpeedX * A.SpeedX + A.SpeedY * A.SpeedY);
        for (std::int32_t J = I + 1; J < System.GetCount(); ++J) {
            const TMasseObjekt& B = *System.GetObject(J);
            E -= GravityConstant * A.Mass * B.Mass / std::hypot(A.PosX - B.PosX, A.PosY - B.PosY);
        }
    }
    return E;
}

// The Sun with Earth, Jupiter and Saturn by mass and distance.
void Planets(TGSystem& System)
{
    System.AddObject(MakeBody("Sonne", SolarMass, 1e3, 0.0, 0.0, 0.0, 0.0));
    AddCircular(System, "Erde", 5.97e24, AstronomicalUnit, 0.3);
    AddCircular(System, "Jupiter", 1.898e27, 5.2 * AstronomicalUnit, 2.0);
    AddCircular(System, "Saturn", 5.68e26, 9.58 * AstronomicalUnit, 4.0);
}

} // namespace

// The drift is exact for two bodies and the interaction is zero, so after
// ten orbits the planet is back where it started to round-off, at an
// eccentricity of 0.1 and of 0.9 (measured: the worst, e = 0.9 at 20 steps
// an orbit, 4.5e-11 a, 1.7e-10 a before the drift's series reached |z| = 1.
// What is left is no fault of the drift, which is within a few units of
// round-off: the correction's chain of drifts back and forth past the
// pericentre stretches each rounding by 1e4 and more, so a change of one
// unit anywhere moves the return by 1e-11 a either way).
TEST(WisdomHolman, TwoBodiesFollowTheExactKeplerOrbit)
{
    for (const double E : {0.1, 0.9})
        for (const int PerOrbit : {20, 100}) {
            TGSystem System;
            const double A = AstronomicalUnit;
            const double Mu = GravityConstant * (SolarMass + 1.0);
            System.AddObject(MakeBody("Sonne", SolarMass, 1e3, 0.0, 0.0, 0.0, 0.0));
            System.AddObject(
                MakeBody("Planet", 1.0, 1e3, A * (1.0 - E), 0.0, 0.0, std::sqrt(Mu / A * (1.0 + E) / (1.0 - E))));
            const double Period = 2.0 * std::numbers::pi * std::sqrt(A * A * A / Mu);
            TWisdomHolman Method;
            TSingleThreadForces Forces(System);
            for (int Step = 0; Step < 10 * PerOrbit; ++Step)
                ASSERT_NO_THROW(Method.Step(System, Forces, Period / PerOrbit, Infinity, 0.0))
                    << "e = " << E << ", " << PerOrbit << " steps an orbit, step " << Step;
            const TMasseObjekt& S = *System.GetObject(0);
            const TMasseObjekt& P = *System.GetObject(1);
            const double Miss = std::hypot(P.PosX - S.PosX - A * (1.0 - E), P.PosY - S.PosY) / A;
            EXPECT_LT(Miss, 2e-10) << "e = " << E << ", " << PerOrbit << " steps an orbit";
        }
}

// Three planets, 1000 years at a 4-day step: the energy error stays small,
// and the correctors make it smaller by orders of magnitude (measured:
// 6.6e-13 against 8.9e-10 without them).
TEST(WisdomHolman, CorrectorsKeepAPlanetarySystemsEnergy)
{
    double Worst[2] = {};
    for (const bool Corrected : {true, false}) {
        TGSystem System;
        Planets(System);
        const double Start = Energy(System);
        TWisdomHolman Method;
        Method.SetCorrected(Corrected);
        TSingleThreadForces Forces(System);
        for (int Step = 1; Step <= 1000 * 365 / 4; ++Step) {
            Method.Step(System, Forces, 4 * 86400.0, Infinity, 0.0);
            if (Step % 50 == 0)
                Worst[Corrected] = std::max(Worst[Corrected], std::abs(Energy(System) / Start - 1.0));
        }
    }
    EXPECT_LT(Worst[true], 1e-11);
    EXPECT_LT(Worst[false], 1e-7);
    EXPECT_LT(Worst[true], Worst[false] / 100.0);
}

// An unbound body and a close pair are refused with a message naming the
// body, and every body is left as it was before the step.
TEST(WisdomHolman, RefusesWhatItCannotHandle)
{
    const struct {
        const char* What;
        void (*Add)(TGSystem&);
        const char* Message;
    } Cases[] = {
        {"unbound", [](TGSystem& S) { S.AddObject(MakeBody("Komet", 1e10, 1e3, 3 * AstronomicalUnit, 0.0, 0.0, 3e4)); },
         "'Komet' is not bound to the central mass 'Sonne'"},
        {"close pair", [](TGSystem& S) { AddCircular(S, "Mond", 1e22, 5.2 * AstronomicalUnit + 1e8, 2.0); },
         "'Jupiter' comes too close to another body"},
    };
    for (const auto& Case : Cases) {
        TGSystem System;
        Planets(System);
        Case.Add(System);
        std::vector<double> Copy;
        for (std::int32_t I = 0; I < System.GetCount(); ++I)
            Copy.insert(Copy.end(), {System.GetObject(I)->PosX, System.GetObject(I)->SpeedY});
        TWisdomHolman Method;
        TSingleThreadForces Forces(System);
        try {
            Method.Step(System, Forces, 86400.0, Infinity, 0.0);
            ADD_FAILURE() << Case.What << " was not refused";
        } catch (const std::runtime_error& Error) {
            EXPECT_NE(std::string(Error.what()).find(Case.Message), std::string::npos) << Error.what();
        }
        for (std::int32_t I = 0; I < System.GetCount(); ++I) {
            EXPECT_EQ(System.GetObject(I)->PosX, Copy[2 * static_cast<std::size_t>(I)]) << Case.What;
            EXPECT_EQ(System.GetObject(I)->SpeedY, Copy[2 * static_cast<std::size_t>(I) + 1]) << Case.What;
        }
    }
}

// The kernel saved after some steps and taken back by another instance
// continues to the bits of the run that never stopped; a fresh start from
// the records would not.
TEST(WisdomHolman, ASavedStateResumesToTheSameBits)
{
    TGSystem Whole, Resumed;
    Planets(Whole);
    TWisdomHolman First;
    TSingleThreadForces Forces(Whole);
    for (int Step = 0; Step < 20; ++Step)
        First.Step(Whole, Forces, 4 * 86400.0, Infinity, 0.0);
    const std::vector<double> State = First.SavedState(Whole.Objects);
    ASSERT_EQ(State.size(), 1 + 5 * 4u);
    for (std::int32_t I = 0; I < Whole.GetCount(); ++I) {
        const TMasseObjekt& B = *Whole.GetObject(I);
        Resumed.AddObject(MakeBody(B.Name.c_str(), B.Mass, B.Diameter, B.PosX, B.PosY, B.SpeedX, B.SpeedY));
    }
    TWisdomHolman Second, Fresh;
    Second.Resume(Resumed.Objects, State);
    TGSystem Restarted;
    for (std::int32_t I = 0; I < Whole.GetCount(); ++I) {
        const TMasseObjekt& B = *Whole.GetObject(I);
        Restarted.AddObject(MakeBody(B.Name.c_str(), B.Mass, B.Diameter, B.PosX, B.PosY, B.SpeedX, B.SpeedY));
    }
    TSingleThreadForces ResumedForces(Resumed), RestartedForces(Restarted);
    for (int Step = 0; Step < 20; ++Step) {
        First.Step(Whole, Forces, 4 * 86400.0, Infinity, 0.0);
        Second.Step(Resumed, ResumedForces, 4 * 86400.0, Infinity, 0.0);
        Fresh.Step(Restarted, RestartedForces, 4 * 86400.0, Infinity, 0.0);
    }
    bool FreshDiffers = false;
    for (std::int32_t I = 0; I < Whole.GetCount(); ++I) {
        EXPECT_EQ(std::memcmp(&Whole.GetObject(I)->PosX, &Resumed.GetObject(I)->PosX, sizeof(double)), 0);
        EXPECT_EQ(std::memcmp(&Whole.GetObject(I)->SpeedY, &Resumed.GetObject(I)->SpeedY, sizeof(double)), 0);
        FreshDiffers |= Whole.GetObject(I)->PosX != Restarted.GetObject(I)->PosX;
    }
    EXPECT_TRUE(FreshDiffers) << "the state should carry what the records do not";
    EXPECT_THROW(Second.Resume(Resumed.Objects, std::span<const double>(State).first(5)), std::invalid_argument);
}

namespace {

bool SameBits(const TGSystem& A, const TGSystem& B)
{
    if (A.GetCount() != B.GetCount())
        return false;
    for (std::int32_t I = 0; I < A.GetCount(); ++I) {
        const TMasseObjekt &P = *A.GetObject(I), &Q = *B.GetObject(I);
        for (const auto Field :
             {&TMasseObjekt::PosX, &TMasseObjekt::PosY, &TMasseObjekt::SpeedX, &TMasseObjekt::SpeedY})
            if (std::memcmp(&(P.*Field), &(Q.*Field), sizeof(double)) != 0)
                return false;
    }
    return true;
}

// Forces whose first evaluation fails, and then those of Inner.
class TFailingForces final : public TForceField {
public:
    explicit TFailingForces(TForceField& Inner) : Inner(Inner) { }
    void EvaluateForces() override
    {
        if (!Failed) {
            Failed = true;
            throw std::runtime_error("no forces");
        }
        Inner.EvaluateForces();
    }

private:
    TForceField& Inner;
    bool Failed = false;
};

} // namespace

// Mapping the kernel to the bodies only when they are read gives, at every
// such point, the bits of mapping after every step, at one evaluation a
// step instead of eleven: at several output intervals, across a change of
// the step (which starts afresh from the bodies) and a refusal (which puts
// back the bodies of the step before).
TEST(WisdomHolman, BodiesMappedOnDemandAreTheBitsOfMappingEveryStep)
{
    for (const int Interval : {1, 3, 7, 40}) {
        TGSystem Every, OnDemand;
        Planets(Every);
        Planets(OnDemand);
        TWisdomHolman EveryStep, Lazy;
        Lazy.SetOutputOnDemand(true);
        TSingleThreadForces EveryForces(Every), LazyForces(OnDemand);
        for (int Step = 1; Step <= 120; ++Step) {
            // A shorter last step before a time limit, then the old one again.
            const double H = Step == 61 ? 1e5 : 4 * 86400.0;
            EveryStep.Step(Every, EveryForces, H, Infinity, 0.0);
            Lazy.Step(OnDemand, LazyForces, H, Infinity, 0.0);
            if (Step % Interval != 0)
                continue;
            EXPECT_FALSE(Interval > 1 && Lazy.Synchronised()) << "every " << Interval << ", step " << Step;
            Lazy.Synchronise(OnDemand, LazyForces);
            ASSERT_TRUE(SameBits(OnDemand, Every)) << "every " << Interval << ", step " << Step;
        }
        if (Interval > 1) {
            EXPECT_LT(LazyForces.Count * 2, EveryForces.Count) << "every " << Interval;
        }
        // A step whose evaluation fails leaves the last step's bodies, mapped
        // from the kernel the records held; both go on from them alike.
        for (int Step = 0; Step < 3; ++Step) {
            TFailingForces FailEvery(EveryForces), FailLazy(LazyForces);
            EXPECT_THROW(EveryStep.Step(Every, FailEvery, 4 * 86400.0, Infinity, 0.0), std::runtime_error);
            EXPECT_THROW(Lazy.Step(OnDemand, FailLazy, 4 * 86400.0, Infinity, 0.0), std::runtime_error);
            ASSERT_TRUE(SameBits(OnDemand, Every)) << "every " << Interval << ", after a failed step";
            EveryStep.Step(Every, EveryForces, 4 * 86400.0, Infinity, 0.0);
            Lazy.Step(OnDemand, LazyForces, 4 * 86400.0, Infinity, 0.0);
        }
        Lazy.Synchronise(OnDemand, LazyForces);
        EXPECT_TRUE(SameBits(OnDemand, Every)) << "every " << Interval << ", after the failed steps";
    }
}

// A body that falls through the central star merges with it on demand too,
// found touching at the middle of a step (the kick), where mapping after
// every step finds it half a step ahead: the same step or the next. The
// fall takes about one and a half steps inside the star, so a test of
// touching at the middle and at the mapping's end together would miss it.
TEST(WisdomHolman, ABodyFallingIntoTheStarMergesOnDemandToo)
{
    int MergedAt[2] = {-1, -1};
    for (const bool Lazy : {false, true}) {
        TGSystem System;
        System.AddObject(MakeBody("Sonne", SolarMass, 2e10, 0.0, 0.0, 0.0, 0.0));
        AddCircular(System, "Jupiter", 1.898e27, 5.2 * AstronomicalUnit, 2.0);
        const double Apocentre = 1.5e11, Pericentre = 2e9;
        const double Mu = GravityConstant * SolarMass;
        const double Speed = std::sqrt(2.0 * Mu * Pericentre / (Apocentre * (Apocentre + Pericentre)));
        System.AddObject(MakeBody("Komet", 1e15, 1e3, Apocentre, 0.0, 0.0, Speed));
        TWisdomHolman Method;
        Method.SetOutputOnDemand(Lazy);
        TSingleThreadForces Forces(System);
        for (int Step = 0; Step < 200 && MergedAt[Lazy] < 0; ++Step) {
            Method.Step(System, Forces, 0.8 * 86400.0, Infinity, 0.0);
            System.ResolveContacts();
            if (System.GetCount() == 2)
                MergedAt[Lazy] = Step;
        }
    }
    ASSERT_GE(MergedAt[false], 0) << "mapping after every step should merge the body";
    ASSERT_GE(MergedAt[true], 0) << "on demand";
    EXPECT_LE(std::abs(MergedAt[true] - MergedAt[false]), 1);
}
