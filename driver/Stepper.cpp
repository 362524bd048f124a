#include "driver/Stepper.h"

#include "driver/Captured.h"

#include <stdexcept>
#include <utility>

namespace {

constexpr TBodyRange Everything{0, -1};

} // namespace

TStepper::TStepper(TGSystem& System, TCrew& Crew, const std::atomic<bool>& AbandonStep)
    : System(System)
    , Crew(Crew)
    , AbandonStep(AbandonStep)
{
    WisdomHolman.SetOutputOnDemand(true);
}

std::exception_ptr TStepper::Synchronise()
{
    if (Method == TIntegratorKind::Euler)
        return nullptr;
    return Captured([&] { IntegratorFor(Method).Synchronise(System, *this); });
}

bool TStepper::Synchronised() const
{
    return Method == TIntegratorKind::Euler || IntegratorFor(Method).Synchronised();
}

std::exception_ptr TStepper::Step(const TStepOrder& Order, double& Taken)
{
    LastGivenUp = false;
    // The bodies after the last step, with the forces it was taken with,
    // before another method, other forces or another softening take over.
    if (Order.Method != Method || (Order.Forces == TForceKind::Tree) != TreeStep || Order.Theta != TreeTheta ||
        Order.Softening != System.Softening())
        if (std::exception_ptr Error = Synchronise())
            return Error;
    double Dt = Order.TimeStep;
    TreeStep = Order.Forces == TForceKind::Tree;
    TreeTheta = Order.Theta;
    if (Order.Softening != System.Softening()) {
        System.SetSoftening(Order.Softening);
        IntegratorFor(Method).Restart(); // its forces were another gravity's
    }
    Radau.SetLargestStep(Order.MaxStep);
    if (TreeStep && Share != nullptr)
        return std::make_exception_ptr(std::runtime_error("only exact forces can be shared with other processes"));
    Crew.BeginStep(Share != nullptr);
    std::exception_ptr Error;
    // Only the default step alone can be given up and taken again: the
    // methods move bodies between their force evaluations, and the other
    // processes of a shared step wait for this one.
    System.SetAbandonFlag(Order.Method == TIntegratorKind::Euler && Share == nullptr ? &AbandonStep : nullptr);
    if (Order.Method == TIntegratorKind::Euler) {
        Method = Order.Method;
        if (Dt >= Order.Room)
            Dt = Order.Room;
        EffectiveTimeStep.store(Dt, std::memory_order_relaxed);
        if (Share == nullptr && Crew.ThreadCount() == 0 && !TreeStep) {
            Error = Captured([&] { System.CalcStep(Dt); });
            LastGivenUp = !Error && System.CalcStepAbandoned();
        } else {
            Error = PhasedStep(Dt);
        }
        if (LastGivenUp) {
            Crew.Policy().StepGivenUp();
            return nullptr;
        }
        if (!Error)
            CountEvaluation();
    } else {
        Error = MethodStep(Order.Method, Order.TimeStep, Order.Room, Order.Tolerance, Dt);
        if (!Error)
            EffectiveTimeStep.store(Dt, std::memory_order_relaxed);
    }
    Taken = Dt;
    return Error;
}

// One step of a method, then the contact pass on what its last evaluation
// found. A method that was not the last one's starts afresh.
std::exception_ptr TStepper::MethodStep(TIntegratorKind Next, double Requested, double Room, double Accuracy,
                                        double& Taken)
{
    TIntegrator& Integrator = IntegratorFor(Next);
    if (Next != Method) {
        Integrator.Restart();
        Method = Next;
    }
    std::exception_ptr Error = Captured([&] {
        Taken = Integrator.Step(System, *this, Requested, Room, Accuracy);
        System.ResolveContacts();
    });
    if (Error)
        Integrator.Restart();
    return Error;
}

TIntegrator& TStepper::IntegratorFor(TIntegratorKind Kind)
{
    return const_cast<TIntegrator&>(std::as_const(*this).IntegratorFor(Kind));
}

const TIntegrator& TStepper::IntegratorFor(TIntegratorKind Kind) const
{
    switch (Kind) {
    case TIntegratorKind::Leapfrog:
        return Leapfrog;
    case TIntegratorKind::Yoshida4:
        return Yoshida;
    case TIntegratorKind::LeapfrogKdk:
        return LeapfrogKdk;
    case TIntegratorKind::Yoshida4Kdk:
        return YoshidaKdk;
    case TIntegratorKind::WisdomHolman:
        return WisdomHolman;
    default:
        return Radau;
    }
}

// The force phase of the phased step alone, over every body; with a step
// share over this process's own, and then every body's force from its owner.
void TStepper::EvaluateForces()
{
    std::exception_ptr Error = ForcePhase(0.0, Share ? Share->ForceRange(System.GetCount()) : Everything);
    if (Share != nullptr)
        Error = Captured([&] { Share->ShareForces(System, Error); });
    if (Error)
        std::rethrow_exception(Error);
    CountEvaluation();
}

// The phased step. What the force ranges read is gathered once, before any
// range starts; the ranges of all threads then share it. With a step share
// the phases cover this process's own bodies, and the share's exchanges
// follow them; the share is told the outcome of the force phase even when it
// failed, so that no other process waits for this one in vain.
std::exception_ptr TStepper::PhasedStep(double Dt)
{
    std::exception_ptr Error = ForcePhase(Dt, Share ? Share->ForceRange(System.GetCount()) : Everything);
    // A pause during the force phase: no body has changed but for its forces
    // and merge partners, which the next force phase sets afresh, so the
    // step is given up and taken again after Run, to the same bits. The
    // partners of ranges that were complete go, so that none outlives a
    // body a window removes meanwhile.
    if (!Error && Share == nullptr && AbandonStep.load(std::memory_order_relaxed)) {
        for (std::int32_t I = 0; I < System.GetCount(); ++I)
            System.Objects[I]->MergePartner = nullptr;
        LastGivenUp = true;
        return nullptr;
    }
    if (Share != nullptr)
        Error = Captured([&] { Share->ShareContacts(System, Error); });
    if (!Error)
        Error = Captured([&] { System.ResolveContacts(); });
    if (!Error)
        Error = Crew.RunPhase(TCalcPhase::Move, Dt, System, Share ? Share->MoveRange(System) : Everything, nullptr);
    if (!Error && Share != nullptr)
        Error = Captured([&] { Share->ShareMoves(System); });
    return Error;
}

// The forces of every body (of Bodies with a step share): from the tree when
// the step asks for it and the tree can hold the bodies, else exactly. What
// the ranges read is prepared on the driver before any range starts.
std::exception_ptr TStepper::ForcePhase(double Dt, TBodyRange Bodies)
{
    bool Built = false;
    std::exception_ptr Error = Captured([&] {
        Built = TreeStep && Tree.Build(System.Objects, TreeTheta, System.SofteningSquared());
        if (!Built)
            System.PrepareStep();
    });
    if (Error)
        return Error;
    Error = Crew.RunPhase(TCalcPhase::Forces, Dt, System, Bodies, Built ? &Tree : nullptr);
    // A share whose processes claim ranges as they go hands out more until
    // none is left; what the first range read serves them all.
    while (!Error && Share != nullptr) {
        TBodyRange More;
        Error = Captured([&] { More = Share->NextForceRange(System); });
        if (Error || More.Start >= More.End)
            break;
        Error = Crew.RunPhase(TCalcPhase::Forces, Dt, System, More, nullptr);
    }
    return Error;
}

std::vector<double> TStepper::MethodState(TIntegratorKind Current) const
{
    // A method chosen but not stepped with yet starts afresh anyway.
    if (Current == TIntegratorKind::Euler || Current != Method)
        return {};
    return IntegratorFor(Current).SavedState(System.Objects);
}

void TStepper::ResumeMethod(TIntegratorKind Next, std::span<const double> State)
{
    if (Next == TIntegratorKind::Euler) {
        if (!State.empty())
            throw std::invalid_argument("the default step carries no state from one step to the next");
    } else {
        IntegratorFor(Next).Resume(System.Objects, State);
    }
    Method = Next;
}
