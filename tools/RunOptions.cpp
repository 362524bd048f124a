// The options of kelvara-cli run, the start scenario and the result files.
#include "tools/RunOptions.h"

#include "files/ExactDump.h"
#include "files/FileBytes.h"
#include "files/ScenarioReader.h"
#include "files/ScenarioWriter.h"
#include "engine/DiscGalaxy.h"
#include "engine/NumberText.h"

#include <cmath>
#include <exception>
#include <limits>
#include <stdexcept>

namespace {

// More threads than this is a typing error, not a plan.
constexpr std::uint64_t MaxThreads = 256;

// TSource::None doubles as "not chosen yet", so a second source is refused even when it is the
// same option again, as in --cube 10 --cube 20.
void SetSource(TRunOptions& Options, TSource Source)
{
    if (Options.Source != TSource::None)
        throw TUsageError("give only one of FILE, --cube, --spiral and --disc");
    Options.Source = Source;
}

} // namespace

// Works through the arguments once, each branch taking its option's own values from Args before
// the next argument is looked at. Single values are judged on the spot; rules between options wait
// until the loop has ended, so that the order on the command line does not matter. The Given flags
// record what was typed, for TakeFileSettings and StartOfRun to tell it from a default.
TRunOptions ParseRunOptions(TCliArgs& Args)
{
    TRunOptions Options;
    bool StepsGiven = false;
    while (!Args.AtEnd()) {
        const std::string Arg = Args.Take();
        if (Arg == "--cube" || Arg == "--spiral" || Arg == "--disc") {
            // The source is claimed before its count is read, so a second source is reported as
            // such whatever number follows it.
            SetSource(Options, Arg == "--cube" ? TSource::Cube : Arg == "--spiral" ? TSource::Spiral : TSource::Disc);
            Options.Count = static_cast<std::int32_t>(Args.TakeCount(Arg, MaxGeneratedBodies));
        } else if (Arg == "--steps") {
            Options.Steps = Args.TakeCount(Arg, std::numeric_limits<std::int64_t>::max());
            // Steps is 0 by default, so the number alone could not tell --steps 0 from no --steps.
            StepsGiven = true;
        } else if (Arg == "--until") {
            Options.Until = Args.TakeNumber(Arg);
            if (*Options.Until < 0.0)
                throw TUsageError("--until: expected a simulated time of 0 s or more");
        } else if (Arg == "--integrator") {
            const std::string Name = Args.TakeText(Arg);
            const std::optional<TIntegratorKind> Kind = IntegratorFromName(Name);
            if (!Kind)
                throw TUsageError("--integrator: unknown method '" + Name + "' (" + IntegratorChoices() + ")");
            Options.Integrator = *Kind;
            Options.IntegratorGiven = true;
        } else if (Arg == "--tolerance") {
            Options.Tolerance = Args.TakeNumber(Arg);
            // Negated so that NaN fails too; --max-step and --dt below use the same form.
            if (!(Options.Tolerance > 0.0))
                throw TUsageError("--tolerance: expected a number above 0");
            Options.ToleranceGiven = true;
        } else if (Arg == "--forces") {
            const std::string Name = Args.TakeText(Arg);
            const std::optional<TForceKind> Kind = ForceFromName(Name);
            if (!Kind)
                throw TUsageError("--forces: unknown kind '" + Name + "' (exact or tree)");
            Options.Forces = *Kind;
            Options.ForcesGiven = true;
        } else if (Arg == "--theta") {
            Options.Theta = Args.TakeNumber(Arg);
            if (!ValidTheta(Options.Theta))
                throw TUsageError("--theta: expected an opening angle above 0 and at most 1");
            Options.ThetaGiven = true;
        } else if (Arg == "--max-step") {
            Options.MaxStep = Args.TakeNumber(Arg);
            if (!(Options.MaxStep > 0.0))
                throw TUsageError("--max-step: expected a time above 0 s");
            Options.MaxStepGiven = true;
        } else if (Arg == "--softening") {
            Options.Softening = Args.TakeNumber(Arg);
            if (!ValidSoftening(Options.Softening))
                throw TUsageError("--softening: expected a length of 0 m or more");
            Options.SofteningGiven = true;
        } else if (Arg == "--threads") {
            Options.Threads = static_cast<std::int32_t>(Args.TakeCount(Arg, MaxThreads));
        } else if (Arg == "--dt") {
            Options.TimeStep = Args.TakeNumber(Arg);
            // A step of 0 or less never reaches --until and never moves the bodies.
            if (!(Options.TimeStep > 0.0) || Options.TimeStep > MaxStartMagnitude)
                throw TUsageError("--dt: expected a time step above 0 s and at most " +
                                  FormatGeneral(MaxStartMagnitude) + " s");
            Options.TimeStepGiven = true;
        } else if (Arg == "--save") {
            Options.SavePath = Args.TakeText(Arg);
        } else if (Arg == "--mpi") {
            Options.Mpi = true;
        } else if (Arg == "--dump-exact") {
            Options.DumpPath = Args.TakeText(Arg);
        } else if (Arg == "--spacing") {
            Options.Generator.Spacing = Args.TakeNumber(Arg);
        } else if (Arg == "--impulse") {
            Options.Generator.Impulse = Args.TakeNumber(Arg);
        } else if (Arg == "--mass") {
            // The two values are taken in the order minimum, maximum; each call moves Args on, so
            // these statements must not change places.
            Options.Generator.MassMin = Args.TakeNumber(Arg);
            Options.Generator.MassMax = Args.TakeNumber(Arg);
        } else if (Arg == "--diameter") {
            Options.Generator.DiameterMin = Args.TakeNumber(Arg);
            Options.Generator.DiameterMax = Args.TakeNumber(Arg);
        } else if (TakeSeriesOption(Arg, Args, Options.Series)) {
        } else if (TakeRunControlOption(Arg, Args, Options.Control)) {
        } else if (Arg.size() > 1 && Arg[0] == '-') {
            // Reached only when both Take functions above returned false. They read their option
            // while being tested, which is why their branches are empty.
            throw TUsageError("unknown option '" + Arg + "'");
        } else {
            // Everything left is a file name, a lone "-" included, since the test above asks for
            // more than one character.
            SetSource(Options, TSource::File);
            Options.File = Arg;
        }
    }
    // A resumed run starts from its checkpoint; a scenario given as well is
    // not read, so that the interrupted command line can be run again as it was.
    if (Options.Source == TSource::None && !Options.Control.ResumePath)
        throw TUsageError("no start scenario: give FILE.xgs, --cube N, --spiral N or --disc N");
    // With the flag instead of the number, --steps 0 --until 5 is refused as well.
    if (StepsGiven && Options.Until)
        throw TUsageError("give only one of --steps and --until");
    if (Options.Mpi && Options.Until)
        throw TUsageError("--mpi runs a number of steps: give --steps, not --until");
    // Judges only what the command line says; a scenario file's own forces reach Options later, in
    // TakeFileSettings.
    if (Options.Mpi && Options.ForcesGiven && Options.Forces != TForceKind::Exact)
        throw TUsageError("--mpi steps only with exact forces: leave out --forces or give --forces exact");
    CheckRunControl(Options.Control);
    CheckSeriesOptions(Options.Series);
    if (Options.Series.Path && Options.Until)
        throw TUsageError("--series samples a number of steps: give --steps, not --until");
    // A checkpoint counts steps; a run up to a time has none to resume to.
    if ((Options.Control.CheckpointPath || Options.Control.ResumePath) && Options.Until)
        throw TUsageError("--checkpoint and --resume run a number of steps: give --steps, not --until");
    return Options;
}

// TSource::None yields an empty system. StartOfRun does not get here with it after
// ParseRunOptions, which accepts a missing source only together with --resume, and a resumed run
// takes its bodies from the checkpoint.
std::unique_ptr<TGSystem> BuildStart(const TRunOptions& Options)
{
    auto System = std::make_unique<TGSystem>();
    const TGeneratorSettings& G = Options.Generator;
    switch (Options.Source) {
    case TSource::File:
        LoadFromXML(*System, Options.File);
        break;
    case TSource::Cube:
        System->CreateCube(Options.Count, G.Spacing, G.MassMin, G.MassMax, G.DiameterMin, G.DiameterMax);
        break;
    case TSource::Spiral:
        System->CreateSpiral(Options.Count, G.Impulse, G.Spacing, G.MassMin, G.MassMax, G.DiameterMin, G.DiameterMax);
        break;
    case TSource::Disc:
        CreateDiscGalaxy(*System, Options.Count - 1);
        break;
    case TSource::None:
        break;
    }
    return System;
}

// The command line wins over the settings, and the settings win over the defaults. A number
// replaces the default only if it is usable: a TimeStep of 0 in Settings leaves the default of 1 s
// in place. Method and forces have no such test and are taken whenever the command line was
// silent.
void TakeFileSettings(TRunOptions& Options, const TScenarioSettings& Settings)
{
    if (!Options.IntegratorGiven)
        Options.Integrator = Settings.Integrator;
    if (!Options.TimeStepGiven && Settings.TimeStep > 0.0) {
        Options.TimeStep = Settings.TimeStep;
        // Marks the step as chosen, or AskedTimeStep would answer infinity for Ias15 and the step
        // just taken would be lost.
        Options.TimeStepGiven = true;
    }
    if (!Options.ToleranceGiven && Settings.Tolerance > 0.0)
        Options.Tolerance = Settings.Tolerance;
    if (!Options.ForcesGiven)
        Options.Forces = Settings.Forces;
    if (!Options.ThetaGiven && ValidTheta(Settings.Theta))
        Options.Theta = Settings.Theta;
    if (!Options.MaxStepGiven && Settings.MaxStep > 0.0)
        Options.MaxStep = Settings.MaxStep;
    if (!Options.SofteningGiven && ValidSoftening(Settings.Softening))
        Options.Softening = Settings.Softening;
}

// Call it after TakeFileSettings, which may still change the method, the step and TimeStepGiven.
// With nothing given anywhere, Euler gets the default 1 s and Ias15 gets infinity.
double AskedTimeStep(const TRunOptions& Options)
{
    if (Options.Integrator == TIntegratorKind::Ias15 && !Options.TimeStepGiven)
        return std::numeric_limits<double>::infinity();
    return Options.TimeStep;
}

namespace {

// The option that made a generated body's Field, for a message.
struct TStartField {
    // Option and What are only words for the message.
    const char* Option;
    const char* What;
    // Pointers to members let one loop read each pair of fields; a quantity with a single member
    // names it in both X and Y.
    double TMasseObjekt::*X;
    double TMasseObjekt::*Y;
};

} // namespace

// Goes through the fields in the table's order and stops at the first that is out of range, so
// when several are too large only the earliest option is named.
void CheckGeneratedStart(const TRunOptions& Options, const TGSystem& System)
{
    if (Options.Source == TSource::File || Options.Source == TSource::None)
        return;
    static const TStartField Fields[] = {
        {"--spacing", "positions", &TMasseObjekt::PosX, &TMasseObjekt::PosY},
        {"--impulse", "speeds", &TMasseObjekt::SpeedX, &TMasseObjekt::SpeedY},
        {"--mass", "masses", &TMasseObjekt::Mass, &TMasseObjekt::Mass},
        {"--diameter", "diameters", &TMasseObjekt::Diameter, &TMasseObjekt::Diameter},
    };
    for (const TStartField& Field : Fields) {
        // The values 3, -5 and NaN take Largest to 3, 5 and then infinity, which no finite value
        // replaces, so one NaN is enough to trip the test after the loop. Without bodies it stays
        // 0 and passes.
        double Largest = 0.0;
        for (std::int32_t I = 0; I < System.GetCount(); ++I) {
            const TMasseObjekt& B = *System.GetObject(I);
            // Written so that NaN counts as too large.
            for (const double Value : {B.*Field.X, B.*Field.Y})
                if (!(std::abs(Value) <= Largest))
                    Largest = std::isnan(Value) ? std::numeric_limits<double>::infinity() : std::abs(Value);
        }
        // The limit itself is allowed: 1e150 squared is 1e300, still below the largest double of
        // about 1.8e308.
        if (Largest > MaxStartMagnitude)
            throw TUsageError(std::string(Field.Option) + ": the bodies' " + Field.What + " reach " +
                              FormatGeneral(Largest) + ", beyond " + FormatGeneral(MaxStartMagnitude) +
                              ", where the steps' products overflow");
    }
}

std::unique_ptr<TFileLock> PrepareOutputs(const TRunOptions& Options)
{
    // Walks over pointers, so no path is copied: the first star reaches the optional, the second
    // the text in it. Options that were not given are skipped.
    for (const std::optional<std::string>* Path :
         {&Options.SavePath, &Options.DumpPath, &Options.Control.CheckpointPath})
        if (*Path)
            CheckWritable(**Path);
    if (!Options.Control.CheckpointPath)
        return nullptr;
    // Claimed last, so that a path refused above leaves no claim behind. The caller has to keep
    // the result for the whole run; dropping it would end the claim at once.
    return std::make_unique<TFileLock>(*Options.Control.CheckpointPath);
}

// A failed save must not cost the user the exact dump as well, so each write runs inside Try and
// the error is held back until both had their turn.
void WriteResults(const TGSystem& System, const TRunOptions& Options)
{
    std::exception_ptr First;
    // Catches what derives from std::exception; anything else leaves WriteResults at once.
    const auto Try = [&](auto&& Write) {
        try {
            Write();
        } catch (const std::exception&) {
            // A second failure is dropped, so the error reported belongs to the save if both fail.
            if (!First)
                First = std::current_exception();
        }
    };
    if (Options.SavePath)
        Try([&] { SaveToXML(System, *Options.SavePath, "GSystem"); });
    if (Options.DumpPath)
        Try([&] { WriteExactDump(System, *Options.DumpPath); });
    // Rethrowing the stored pointer keeps the exception's own type and text for the caller.
    if (First)
        std::rethrow_exception(First);
}

double StepRate(std::uint64_t Steps, double Seconds)
{
    // 500 steps in 2 s give 250; a run too short for the clock gives 0 instead of a division by
    // zero.
    return Steps > 0 && Seconds > 0.0 ? static_cast<double>(Steps) / Seconds : 0.0;
}
