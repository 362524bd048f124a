// kelvara-cli bench: the benchmark's measuring protocol for scripts and
// continuous measurement. Prints the benchmark window's result lines (with
// '.' as the decimal separator), or with --json one JSON object per line.
#include "tools/Commands.h"

#include "shared/BenchProtocol.h"
#include "tools/BenchSeries.h"
#include "engine/DiscGalaxy.h"
#include "engine/GravityReference.h"
#include "shared/Scenes.h"
#include "engine/TreeError.h"

#include <cstdio>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace {

// More threads than this is a typing error, not a plan.
constexpr std::uint64_t MaxThreads = 256;
constexpr double MaxSeconds = 1e6;

// "25,100,400": whole numbers from Min to Max, separated by commas.
std::vector<std::uint64_t> TakeList(TCliArgs& Args, const std::string& Option, std::uint64_t Min, std::uint64_t Max)
{
    const std::string Text = Args.TakeText(Option);
    std::vector<std::uint64_t> Values;
    std::size_t Begin = 0;
    while (true) {
        const std::size_t End = Text.find(',', Begin);
        TCliArgs Item({Text.substr(Begin, End == std::string::npos ? std::string::npos : End - Begin)});
        const std::uint64_t Value = Item.TakeCount(Option, Max);
        if (Value < Min)
            throw TUsageError(Option + ": expected whole numbers from " + std::to_string(Min) + " to " +
                              std::to_string(Max) + ", got '" + Text +
                              "'"); // NOLINT(performance-inefficient-string-concatenation): a message, made once
        Values.push_back(Value);
        if (End == std::string::npos)
            break;
        Begin = End + 1;
    }
    return Values;
}

struct TBenchOptions {
    TBenchPlan Plan;
    bool Json = false;
    bool Reference = false;
    bool IntegratorGiven = false;
};

// The tree's error on each scene the series will measure, before it runs.
struct TSceneError {
    std::int32_t Bodies;
    TForceError Error;
};

TBenchOptions ParseOptions(TCliArgs& Args)
{
    TBenchOptions Options;
    while (!Args.AtEnd()) {
        const std::string Arg = Args.Take();
        if (Arg == "--bodies") {
            Options.Plan.Bodies.clear();
            for (std::uint64_t Count : TakeList(Args, Arg, 1, std::numeric_limits<std::uint16_t>::max()))
                Options.Plan.Bodies.push_back(static_cast<std::uint16_t>(Count));
        } else if (Arg == "--threads") {
            Options.Plan.Threads.clear();
            for (std::uint64_t Count : TakeList(Args, Arg, 0, MaxThreads))
                Options.Plan.Threads.push_back(static_cast<std::int32_t>(Count));
        } else if (Arg == "--seconds") {
            Options.Plan.Seconds = Args.TakeNumber(Arg);
            // The upper bound keeps the sleep within what the clock's
            // nanosecond count can hold.
            if (!(Options.Plan.Seconds > 0.0 && Options.Plan.Seconds <= MaxSeconds))
                throw TUsageError("--seconds: expected a time above 0 and at most 1e6");
        } else if (Arg == "--json") {
            Options.Json = true;
        } else if (Arg == "--reference") {
            Options.Reference = true;
        } else if (Arg == "--integrator") {
            const std::string Name = Args.TakeText(Arg);
            const std::optional<TIntegratorKind> Kind = IntegratorFromName(Name);
            if (!Kind)
                throw TUsageError("--integrator: unknown method '" + Name + "' (" + IntegratorChoices() + ")");
            Options.Plan.Integrator = *Kind;
            Options.IntegratorGiven = true;
        } else if (Arg == "--forces") {
            const std::string Name = Args.TakeText(Arg);
            const std::optional<TForceKind> Kind = ForceFromName(Name);
            if (!Kind)
                throw TUsageError("--forces: unknown kind '" + Name + "' (exact or tree)");
            Options.Plan.Forces = *Kind;
        } else if (Arg == "--theta") {
            Options.Plan.Theta = Args.TakeNumber(Arg);
            if (!ValidTheta(Options.Plan.Theta))
                throw TUsageError("--theta: expected an opening angle above 0 and at most 1");
        } else if (Arg == "--disc") {
            Options.Plan.Disc = true;
        } else {
            throw TUsageError("unknown argument '" + Arg + "'");
        }
    }
    return Options;
}

// Pairs a second (counted once) that a measurement's force evaluations stand
// for, on the bodies it ended with.
double PairRate(const TBenchMeasurement& M, const TGSystem& System)
{
    const double Count = System.GetCount();
    return M.Seconds > 0.0 ? static_cast<double>(M.Evaluations) * Count * (Count - 1.0) / 2.0 / M.Seconds : 0.0;
}

// The efficiency of each measurement with two threads or more, against the
// one-thread measurement (thread count 1) of the same body count before it.
class TEfficiency {
public:
    std::optional<double> Of(const TBenchMeasurement& M, double Rate)
    {
        if (M.Bodies != Bodies) {
            Bodies = M.Bodies;
            OneThread.reset();
        }
        if (M.Threads == 1)
            OneThread = Rate;
        if (M.Threads < 2 || !OneThread || !(*OneThread > 0.0))
            return std::nullopt;
        return ThreadEfficiency(Rate, M.Threads, *OneThread);
    }

private:
    std::int32_t Bodies = -1;
    std::optional<double> OneThread;
};

void PrintJson(const TBenchMeasurement& M, const TBenchOptions& Options, const TForceError* Error,
               std::optional<double> Efficiency)
{
    std::printf("{\"bodies\": %d, \"threads\": %d, \"steps\": %llu, \"seconds\": %s, \"steps_per_second\": %s",
                M.Bodies, M.Threads, static_cast<unsigned long long>(M.Steps), FormatFixedC(M.Seconds, 3).c_str(),
                FormatFixedC(M.StepsPerSecond, 1).c_str());
    if (Options.IntegratorGiven) {
        // The pairs an evaluation stands for, whichever way the threads cut them.
        const double Pairs = static_cast<double>(M.Bodies) * (M.Bodies - 1) / 2.0;
        const double PairRate = M.Seconds > 0.0 ? static_cast<double>(M.Evaluations) * Pairs / M.Seconds : 0.0;
        std::printf(", \"integrator\": \"%s\", \"force_evaluations\": %llu, \"pairs_per_second\": %s",
                    std::string(IntegratorName(Options.Plan.Integrator)).c_str(),
                    static_cast<unsigned long long>(M.Evaluations), FormatFixedC(PairRate, 0).c_str());
    }
    if (Error != nullptr)
        std::printf(", \"forces\": \"tree\", \"theta\": %g, \"force_error_median\": %.3e, \"force_error_p99\": %.3e",
                    Options.Plan.Theta, Error->Median, Error->Percentile99);
    if (Efficiency)
        std::printf(", \"efficiency\": %s", FormatFixedC(*Efficiency, 3).c_str());
    std::printf("}\n");
}

TForceError SceneError(const TBenchPlan& Plan, std::int32_t Bodies)
{
    TGSystem System;
    if (Plan.Disc)
        CreateDiscGalaxy(System, Bodies - 1);
    else
        CreateBenchCube(System, static_cast<std::uint16_t>(Bodies));
    return MeasureForceError(System, Plan.Theta);
}

} // namespace

int BenchCommand(TCliArgs& Args)
{
    const TBenchOptions Options = ParseOptions(Args);
    // The plain loops instead of the vector kernels, to see what the kernels gain.
    SetGravityReference(Options.Reference);
    const bool Tree = Options.Plan.Forces == TForceKind::Tree;
    std::int32_t Measured = -1;
    TForceError Error;
    TEfficiency Efficiencies;
    RunBenchSeries(Options.Plan, [&](const TBenchMeasurement& M, const TGSystem& System) {
        const std::optional<double> Efficiency = Efficiencies.Of(M, PairRate(M, System));
        // The error of the scene each body count starts from, once.
        if (Tree && M.Bodies != Measured) {
            Error = SceneError(Options.Plan, M.Bodies);
            Measured = M.Bodies;
            if (!Options.Json)
                std::printf(
                    "%s: force error against exact forces: median %.3e, 99th percentile %.3e (tree, theta %g)\n",
                    BodyCountText(M.Bodies).c_str(), Error.Median, Error.Percentile99, Options.Plan.Theta);
        }
        if (Options.Json)
            PrintJson(M, Options, Tree ? &Error : nullptr, Efficiency);
        else
            std::printf("%s\n", FormatResultLine(M.Threads, M.Bodies, FormatFixedC(M.StepsPerSecond, 1)).c_str());
        if (!Options.Json && Efficiency)
            std::printf("%s: efficiency %s (%d threads against %d times 1 thread)\n", BodyCountText(M.Bodies).c_str(),
                        FormatFixedC(*Efficiency, 3).c_str(), M.Threads, M.Threads);
        // One line per measurement as soon as it is known, also into a pipe.
        std::fflush(stdout);
    });
    return 0;
}
