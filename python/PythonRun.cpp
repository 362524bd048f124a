/*
 * Runs one simulation for a caller that steps it, reads and edits its bodies and saves it. The
 * constructor builds a system from the options and hands it to a driver, which then owns it; later
 * calls reach the bodies through System() while the driver is parked between runs. Step and
 * Integrate copy Options, take the current state and give both to RunInChunks, then turn a failed
 * step or an overflow into an exception. Setters check their value first and throw before changing
 * anything. Some settings live in both Options and the driver, and the two must be kept in step.
 */
#include "python/PythonRun.h"

#include "engine/ForceKind.h"
#include "engine/IntegratorKind.h"
#include "files/ExactDump.h"
#include "files/FileBytes.h"
#include "files/ScenarioWriter.h"

#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

// More threads than this is a typing error, as on the command line.
constexpr std::int64_t MaxThreads = 256;

// Maps a field to a pointer to member, so that Read and Write choose the field once and then use
// the same pointer for each body. A value outside the enumeration falls through to PosX, matching
// Label's "x".
double TMasseObjekt::*Member(TBodyField Field)
{
    switch (Field) {
    case TBodyField::PosX:
        return &TMasseObjekt::PosX;
    case TBodyField::PosY:
        return &TMasseObjekt::PosY;
    case TBodyField::SpeedX:
        return &TMasseObjekt::SpeedX;
    case TBodyField::SpeedY:
        return &TMasseObjekt::SpeedY;
    case TBodyField::Mass:
        return &TMasseObjekt::Mass;
    case TBodyField::Diameter:
        return &TMasseObjekt::Diameter;
    }
    return &TMasseObjekt::PosX;
}

// The module's name of the field, for its messages.
const char* Label(TBodyField Field)
{
    switch (Field) {
    case TBodyField::PosX:
        return "x";
    case TBodyField::PosY:
        return "y";
    case TBodyField::SpeedX:
        return "vx";
    case TBodyField::SpeedY:
        return "vy";
    case TBodyField::Mass:
        return "m";
    case TBodyField::Diameter:
        return "d";
    }
    return "x";
}

std::string Number(double Value)
{
    // With %g a double takes at most six significant digits, a sign and an exponent, such as
    // -1.23457e-308, so 32 characters are ample.
    char Text[32];
    std::snprintf(Text, sizeof Text, "%g", Value);
    return Text;
}

// Refuses NaN and both infinities. Setters call it before their range check, so these values get a
// message of their own.
void CheckFinite(const std::string& What, double Value)
{
    if (!std::isfinite(Value))
        throw std::invalid_argument(What + ": not a finite number: " + Number(Value));
}

// The refusals of a body's value; Where names the body in the message.
void CheckValue(TBodyField Field, double Value, const std::string& Where)
{
    const std::string What = Label(Field);
    if (!std::isfinite(Value))
        throw std::invalid_argument(What + ": not a finite number" + Where + ": " + Number(Value));
    // A body without a diameter or a mass is not a body (TGSystem::AddObject);
    // a negative diameter only a merge of negative ones makes.
    if (Field == TBodyField::Diameter && !(Value > 0.0))
        throw std::invalid_argument(What + ": expected a diameter above 0" + Where + ", got " + Number(Value));
    // A negative mass passes; only zero is refused, and -0.0 compares equal to zero.
    if (Field == TBodyField::Mass && Value == 0.0)
        throw std::invalid_argument(What + ": expected a mass other than 0" + Where);
}

std::string AtIndex(std::size_t Index)
{
    return " at index " + std::to_string(Index);
}

// The count must match exactly: a shorter list is refused as well as a longer one, so the loops
// that follow can index by either length.
void CheckLength(const char* What, std::size_t Given, std::size_t Wanted)
{
    if (Given != Wanted)
        throw std::invalid_argument(std::string(What) + ": expected " + std::to_string(Wanted) +
                                    " values, one a body, got " + std::to_string(Given));
}

void CheckColor(std::int64_t Color, std::size_t Index)
{
    // The test is made on the 64-bit value, so the later cast to 32 bits loses nothing: the
    // largest colour accepted is 16777215.
    if (Color < 0 || Color > 0xFFFFFF)
        throw std::invalid_argument("colors: expected a colour from 0 to 0xFFFFFF" + AtIndex(Index) + ", got " +
                                    std::to_string(Color));
}

// Ends a run up to a simulated time once the driver has reached it.
class TUntil final : public TChunkAgreement {
public:
    // Holds only a reference and a bare pointer, so the driver and Inner must outlive it. Inner
    // may be null, and then the driver's own decision is taken as it stands.
    TUntil(const TGSystemThread& Driver, double Time, TChunkAgreement* Inner) : Driver(Driver), Time(Time), Inner(Inner)
    {
    }
    TChunkDecision Agree(const TChunkDecision& Mine) override
    {
        // Inner is asked even when the time has been reached, and the rest of its decision is
        // kept; only the number of steps is replaced by zero to end the run.
        TChunkDecision Agreed = Inner != nullptr ? Inner->Agree(Mine) : Mine;
        if (Driver.GetElapsedTime() >= Time)
            Agreed.Steps = 0;
        return Agreed;
    }

private:
    const TGSystemThread& Driver;
    double Time;
    TChunkAgreement* Inner;
};

} // namespace

namespace {

// Every kind whose name reads back as itself: the engine's name table, so a
// kind added there is offered here without a change.
template <typename TKind, typename TName, typename TFrom>
std::vector<std::string> NamesOf(TName Name, TFrom From)
{
    std::vector<std::string> Names;
    // The counter is an int because a std::uint8_t would wrap from 255 to 0 and the loop would
    // never end.
    for (int Value = 0; Value <= std::numeric_limits<std::uint8_t>::max(); ++Value) {
        const auto Kind = static_cast<TKind>(Value);
        const std::optional<TKind> Back = From(Name(Kind));
        // Comparing with Kind drops values that merely share a name: if 200 were given the name of
        // kind 0, it would read back as 0 and not be listed a second time.
        if (Back && *Back == Kind)
            Names.emplace_back(Name(Kind));
    }
    return Names;
}

} // namespace

std::vector<std::string> MethodNames()
{
    return NamesOf<TIntegratorKind>(IntegratorName, IntegratorFromName);
}

std::vector<std::string> ForceNames()
{
    return NamesOf<TForceKind>(ForceName, ForceFromName);
}

// Joins names for an error message: three names give "a, b or c", two give "a or b", one stands
// alone and an empty list gives an empty text.
std::string Choices(const std::vector<std::string>& Names)
{
    std::string Text;
    for (std::size_t I = 0; I < Names.size(); ++I) {
        if (I > 0)
            Text += I + 1 == Names.size() ? " or " : ", ";
        Text += Names[I];
    }
    return Text;
}

TPythonRun::TPythonRun(const TRunOptions& Given) : Options(Given)
{
    Options.Control.Progress = TProgressMode::Off;
    // A checkpoint at any step may be resumed: there is no end to pass.
    Options.Steps = std::numeric_limits<std::uint64_t>::max();
    TStartPoint Start = StartOfRun(Options);
    SettleStart(Options, Start);
    // The system is moved into the driver two statements on, so whatever is needed from
    // Start.System has to be taken or set before that. The system keeps a pointer to Log, which
    // therefore has to stay at its address as long as the system uses it.
    TimeScale = Start.System->Settings.TimePerSecond;
    Start.System->MergeLog = &Log;
    Driver = std::make_unique<TDriverGuard>(new TGSystemThread(true, Options.Threads, std::move(Start.System)));
    (*Driver)->SetPublishing(false); // the bodies are read from the parked driver, never drawn
    // Start.State was not moved with the system and is still whole here; the driver takes it over
    // before the first run.
    TakeStart(**Driver, Options.Control, Start.State);
    // Step and Integrate copy Options, so the control settings used for the start are cleared here
    // and do not reach later runs. The clearing also resets Progress, which is why it is switched
    // off a second time.
    Options.Control = {};
    Options.Control.Progress = TProgressMode::Off;
}

TPythonRun::~TPythonRun() = default;

void TPythonRun::SetIntegrator(const std::string& Name)
{
    const std::optional<TIntegratorKind> Kind = IntegratorFromName(Name);
    if (!Kind)
        throw std::invalid_argument("integrator: unknown method '" + Name + "' (" + Choices(MethodNames()) + ")");
    // Options must hold the new method before AskedTimeStep reads them below, or the step would be
    // worked out for the old one.
    Options.Integrator = *Kind;
    (*Driver)->SetIntegrator(*Kind);
    // Without a step given the adaptive method chooses its own, the others
    // take the default one.
    (*Driver)->SetTimeStep(AskedTimeStep(Options));
}

std::string TPythonRun::Integrator() const
{
    return std::string(IntegratorName((*Driver)->GetIntegrator()));
}

void TPythonRun::SetTolerance(double Value)
{
    CheckFinite("tolerance", Value);
    // Written as a negation like the other lower bounds; zero and negative values are refused.
    if (!(Value > 0.0))
        throw std::invalid_argument("tolerance: expected a number above 0");
    (*Driver)->SetTolerance(Value);
}

double TPythonRun::Tolerance() const
{
    return (*Driver)->GetTolerance();
}

void TPythonRun::SetForces(const std::string& Name)
{
    const std::optional<TForceKind> Kind = ForceFromName(Name);
    if (!Kind)
        throw std::invalid_argument("forces: unknown kind '" + Name + "' (" + Choices(ForceNames()) + ")");
    (*Driver)->SetForces(*Kind);
}

std::string TPythonRun::Forces() const
{
    return std::string(ForceName((*Driver)->GetForces()));
}

void TPythonRun::SetTheta(double Value)
{
    CheckFinite("theta", Value);
    if (!ValidTheta(Value))
        throw std::invalid_argument("theta: expected an opening angle above 0 and at most 1");
    (*Driver)->SetTheta(Value);
}

double TPythonRun::Theta() const
{
    return (*Driver)->GetTheta();
}

void TPythonRun::SetSoftening(double Value)
{
    CheckFinite("softening", Value);
    if (!ValidSoftening(Value))
        throw std::invalid_argument("softening: expected a length of 0 m or more");
    (*Driver)->SetSoftening(Value);
}

double TPythonRun::Softening() const
{
    return (*Driver)->GetSoftening();
}

void TPythonRun::SetTimeStep(double Value)
{
    CheckFinite("dt", Value);
    // Recorded in Options as a step the caller gave, so that a later SetIntegrator passes this
    // value on through AskedTimeStep. Zero and negative steps are accepted here; Integrate is what
    // refuses to run with them.
    Options.TimeStep = Value;
    Options.TimeStepGiven = true;
    (*Driver)->SetTimeStep(Value);
}

double TPythonRun::TimeStep() const
{
    return AskedTimeStep(Options);
}

void TPythonRun::SetMaxStep(double Value)
{
    CheckFinite("max_step", Value);
    if (Value < 0.0)
        throw std::invalid_argument("max_step: expected 0 (none) or a time above 0 s");
    // Kept in Options as well, because each run hands a copy of them to RunInChunks.
    Options.MaxStep = Value;
    (*Driver)->SetMaxStep(Value);
}

double TPythonRun::MaxStep() const
{
    return (*Driver)->GetMaxStep();
}

void TPythonRun::SetThreads(std::int64_t Count)
{
    // The range is checked before narrowing to 32 bits; otherwise 4294967297 would arrive as 1.
    // Zero is accepted.
    if (Count < 0 || Count > MaxThreads)
        throw std::invalid_argument("threads: expected a whole number from 0 to " + std::to_string(MaxThreads) +
                                    ", got " + std::to_string(Count));
    (*Driver)->SetThreadCount(static_cast<std::int32_t>(Count));
}

std::int32_t TPythonRun::Threads() const
{
    return (*Driver)->GetThreadCount();
}

void TPythonRun::SetTimePerSecond(double Value)
{
    CheckFinite("time_per_second", Value);
    if (Value < 0.0)
        throw std::invalid_argument("time_per_second: expected 0 (none) or a number above 0");
    // Does not touch the driver: the value is held here until Save writes it into the settings.
    TimeScale = Value;
}

double TPythonRun::Time() const
{
    return (*Driver)->GetElapsedTime();
}

std::uint64_t TPythonRun::Steps() const
{
    // The driver took the checkpoint's steps with its run state.
    return (*Driver)->GetStepCount();
}

std::uint64_t TPythonRun::ForceEvaluations() const
{
    return (*Driver)->GetForceEvaluations();
}

std::int32_t TPythonRun::Count() const
{
    return System().GetCount();
}

// Advances by Count further steps and returns whether the run was stopped before it was done.
// Between may be null; otherwise RunInChunks consults it.
bool TPythonRun::Step(std::uint64_t Count, TChunkAgreement* Between)
{
    // Subtracting from the maximum cannot wrap, whereas Steps() + Count could. With 10 steps done,
    // a Count of the maximum less 10 still passes and one more is refused.
    if (Count > std::numeric_limits<std::uint64_t>::max() - Steps())
        throw std::invalid_argument("step: too many steps");
    TRunOptions Run = Options;
    // The limit is a total and not an increment: after 100 steps, Step(50) sets it to 150, and
    // Start carries the 100 already done.
    Run.Steps = Steps() + Count;
    TRunState Start = State();
    const TRunOutcome Outcome = RunInChunks(**Driver, Run, Start, Between, false);
    // The driver's error is looked at before the outcome, so a failed step is reported as such
    // even if an overflow is noted too.
    const std::string Error = (*Driver)->LastError();
    if (!Error.empty())
        throw std::runtime_error("a calculation step failed: " + Error);
    if (Outcome.Overflow)
        throw std::runtime_error(OverflowText(Outcome));
    return Outcome.Stopped;
}

bool TPythonRun::Integrate(double Time, TChunkAgreement* Between)
{
    CheckFinite("integrate", Time);
    // A time already reached is not an error: nothing is calculated and the run counts as not
    // stopped.
    if (Time <= this->Time())
        return false;
    // With a step of zero or below, the simulated time would never get to a later Time and the run
    // would have no end.
    if (!(AskedTimeStep(Options) > 0.0))
        throw std::invalid_argument("integrate: the time step dt must be above 0 to reach a later time, it is " +
                                    Number(Options.TimeStep));
    TRunOptions Run = Options;
    // The step limit is put out of reach so that the time ends the run, through the driver's limit
    // and Until together: the limit sets where the last step lands, and Until asks for no more
    // steps once it is there.
    Run.Steps = std::numeric_limits<std::uint64_t>::max();
    TRunState Start = State();
    Start.Steps = 0;
    TUntil Until(**Driver, Time, Between);
    // The driver lands the last step on the limit and parks there, as in
    // kelvara-cli run --until; the limit goes again afterwards.
    (*Driver)->SetTimeLimit(Time);
    TRunOutcome Outcome;
    try {
        Outcome = RunInChunks(**Driver, Run, Start, &Until, false);
    } catch (...) {
        (*Driver)->SetTimeLimit(std::numeric_limits<double>::infinity());
        // The limit is lifted on this path as well, since a later Step would otherwise still run
        // up against the old time.
        throw;
    }
    (*Driver)->SetTimeLimit(std::numeric_limits<double>::infinity());
    const std::string Error = (*Driver)->LastError();
    if (!Error.empty())
        throw std::runtime_error("a calculation step failed: " + Error);
    if (Outcome.Overflow)
        throw std::runtime_error(OverflowText(Outcome));
    return Outcome.Stopped;
}

// Out must have room for Count() values; they are written in list order, the same order that
// Write, Names and Colors use.
void TPythonRun::Read(TBodyField Field, double* Out) const
{
    const auto Value = Member(Field);
    const TBodyList& Objects = System().Objects;
    const std::int32_t N = Objects.Count();
    for (std::int32_t I = 0; I < N; ++I)
        Out[I] = Objects[I]->*Value;
}

void TPythonRun::Write(TBodyField Field, std::span<const double> Values)
{
    const TBodyList& Objects = System().Objects;
    CheckLength(Label(Field), Values.size(), static_cast<std::size_t>(Objects.Count()));
    // All values are checked before the first is stored, so a refused call leaves every body as it
    // was. SetNames and SetColors keep to the same order.
    for (std::size_t I = 0; I < Values.size(); ++I)
        CheckValue(Field, Values[I], AtIndex(I));
    const auto Value = Member(Field);
    for (std::size_t I = 0; I < Values.size(); ++I)
        Objects[static_cast<std::int32_t>(I)]->*Value = Values[I];
}

std::vector<std::string> TPythonRun::Names() const
{
    const TBodyList& Objects = System().Objects;
    std::vector<std::string> Names;
    Names.reserve(static_cast<std::size_t>(Objects.Count()));
    for (std::int32_t I = 0; I < Objects.Count(); ++I)
        Names.push_back(Objects[I]->Name);
    return Names;
}

void TPythonRun::SetNames(const std::vector<std::string>& Names)
{
    const TBodyList& Objects = System().Objects;
    CheckLength("names", Names.size(), static_cast<std::size_t>(Objects.Count()));
    for (std::size_t I = 0; I < Names.size(); ++I)
        if (Names[I].empty())
            throw std::invalid_argument("names: expected a name" + AtIndex(I) + ", got an empty one");
    for (std::size_t I = 0; I < Names.size(); ++I)
        Objects[static_cast<std::int32_t>(I)]->Name = Names[I];
}

std::vector<std::int32_t> TPythonRun::Colors() const
{
    const TBodyList& Objects = System().Objects;
    std::vector<std::int32_t> Colors(static_cast<std::size_t>(Objects.Count()));
    for (std::int32_t I = 0; I < Objects.Count(); ++I)
        Colors[static_cast<std::size_t>(I)] = Objects[I]->Color;
    return Colors;
}

void TPythonRun::SetColors(std::span<const std::int64_t> Colors)
{
    const TBodyList& Objects = System().Objects;
    CheckLength("colors", Colors.size(), static_cast<std::size_t>(Objects.Count()));
    for (std::size_t I = 0; I < Colors.size(); ++I)
        CheckColor(Colors[I], I);
    for (std::size_t I = 0; I < Colors.size(); ++I)
        Objects[static_cast<std::int32_t>(I)]->Color = static_cast<std::int32_t>(Colors[I]);
}

// Adds one body for each entry of Mass, whose length the other lists must match. A null Names asks
// for generated names and empty Colors leave the colour NewObject gave. Lengths, the limit and all
// values are checked before the first body is made, so refused input adds nothing.
void TPythonRun::Add(std::span<const double> Mass, std::span<const double> Diameter, std::span<const double> PosX,
                     std::span<const double> PosY, std::span<const double> SpeedX, std::span<const double> SpeedY,
                     const std::vector<std::string>* Names, std::span<const std::int64_t> Colors)
{
    const std::size_t N = Mass.size();
    CheckLength("d", Diameter.size(), N);
    CheckLength("x", PosX.size(), N);
    CheckLength("y", PosY.size(), N);
    CheckLength("vx", SpeedX.size(), N);
    CheckLength("vy", SpeedY.size(), N);
    if (Names != nullptr)
        CheckLength("names", Names->size(), N);
    if (!Colors.empty())
        CheckLength("colors", Colors.size(), N);
    if (N > static_cast<std::size_t>(MaxGeneratedBodies - Count()))
        throw std::invalid_argument("add: at most " + std::to_string(MaxGeneratedBodies) + " bodies");
    // A single body is most likely given as plain values, so its messages leave out the index.
    const bool One = N == 1;
    for (std::size_t I = 0; I < N; ++I) {
        const std::string Where = One ? "" : AtIndex(I);
        CheckValue(TBodyField::Mass, Mass[I], Where);
        CheckValue(TBodyField::Diameter, Diameter[I], Where);
        CheckValue(TBodyField::PosX, PosX[I], Where);
        CheckValue(TBodyField::PosY, PosY[I], Where);
        CheckValue(TBodyField::SpeedX, SpeedX[I], Where);
        CheckValue(TBodyField::SpeedY, SpeedY[I], Where);
        if (Names != nullptr && (*Names)[I].empty())
            throw std::invalid_argument("name: expected a name" + Where + ", got an empty one");
        if (!Colors.empty())
            CheckColor(Colors[I], I);
    }
    TGSystem& Target = System();
    // Taken once before the loop because the count grows with each body added. It numbers the
    // default names: adding two bodies to a system of three gives M3 and M4.
    const std::int32_t First = Target.GetCount();
    Target.Objects.Reserve(First + static_cast<std::int32_t>(N));
    for (std::size_t I = 0; I < N; ++I) {
        const PMasseObjekt Body = NewObject();
        if (Names != nullptr) {
            Body->Name = (*Names)[I];
        } else {
            Body->Name.assign(1, 'M');
            Body->Name += std::to_string(First + static_cast<std::int32_t>(I));
        }
        if (!Colors.empty())
            Body->Color = static_cast<std::int32_t>(Colors[I]);
        Body->Mass = Mass[I];
        Body->Diameter = Diameter[I];
        Body->PosX = PosX[I];
        Body->PosY = PosY[I];
        Body->SpeedX = SpeedX[I];
        Body->SpeedY = SpeedY[I];
        if (!Target.AddObject(Body)) {
            // A body the system did not accept still belongs to this function and must be freed
            // before throwing. Bodies added earlier in the loop stay in the system.
            FreeObject(Body);
            throw std::logic_error("add: the system refused a checked body");
        }
    }
}

void TPythonRun::Remove(std::int64_t Index)
{
    TGSystem& Target = System();
    const std::int64_t N = Target.GetCount();
    // Negative indices count from the end: among 5 bodies, -1 means 4 and -5 means 0, while -6
    // becomes -1 and is refused.
    const std::int64_t At = Index < 0 ? Index + N : Index;
    if (At < 0 || At >= N)
        throw std::out_of_range("remove: no body " + std::to_string(Index) + " among " + std::to_string(N));
    // The pointer is fetched before the entry goes, since taking the body off the list and freeing
    // it are separate steps here.
    const PMasseObjekt Body = Target.GetObject(static_cast<std::int32_t>(At));
    Target.Objects.Delete(static_cast<std::int32_t>(At));
    FreeObject(Body);
}

TConservationInput TPythonRun::ConservationInput() const
{
    return TakeConservationInput(System());
}

// Sums mass times speed for each axis. A mass of 2 at speed 3 and a mass of 1 at speed -6 cancel
// to 0, and an empty system gives 0 for both.
void TPythonRun::Momentum(double& X, double& Y) const
{
    const TBodyList& Objects = System().Objects;
    X = 0.0;
    Y = 0.0;
    for (std::int32_t I = 0; I < Objects.Count(); ++I) {
        const TMasseObjekt& Body = *Objects[I];
        X += Body.Mass * Body.SpeedX;
        Y += Body.Mass * Body.SpeedY;
    }
}

void TPythonRun::Save(const std::string& Path)
{
    // The file carries the run's settings, so that the window and
    // kelvara-cli run it as it was run here.
    TScenarioSettings& Settings = System().Settings;
    Settings.Integrator = (*Driver)->GetIntegrator();
    // None where the adaptive method chose its steps, so that it chooses them
    // again wherever the file is run.
    const double Asked = AskedTimeStep(Options);
    // Zero stands for no step given, so a step that is infinite, not a number or not above zero is
    // written as none.
    Settings.TimeStep = Asked > 0.0 && std::isfinite(Asked) ? Asked : 0.0;
    Settings.TimePerSecond = TimeScale;
    // A tolerance equal to the default is stored as 0, meaning none given; theta is treated
    // likewise below. Note that these assignments change the settings of the live system and not
    // those of a copy.
    Settings.Tolerance = Tolerance() == DefaultTolerance ? 0.0 : Tolerance();
    Settings.Forces = (*Driver)->GetForces();
    Settings.Theta = Theta() == DefaultTheta ? 0.0 : Theta();
    Settings.Softening = Softening();
    Settings.MaxStep = (*Driver)->GetMaxStep();
    SaveToXML(System(), Path, "GSystem");
}

void TPythonRun::DumpExact(const std::string& Path) const
{
    WriteExactDump(System(), Path);
}

void TPythonRun::Checkpoint(const std::string& Path) const
{
    // The bytes are complete before the file is written, so a failure while building them leaves
    // the file at Path untouched.
    WriteFileAtomically(Path, CheckpointBytes(System(), State()));
}

// Gives the state that Step and Integrate start from and that Checkpoint stores beside the bodies.
TRunState TPythonRun::State() const
{
    // As kelvara-cli run writes it (RunInChunks); the driver is parked.
    return RunStateOf(**Driver, false);
}
