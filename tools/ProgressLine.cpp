/*
 * Turns a run's progress into one line of text and prints it to a stream at a limited rate. Show
 * drops calls that come too soon, then has ProgressText build the line, which leaves the wording
 * of the time left to DurationText. Finish closes a line that was rewritten in place.
 */
#include "tools/ProgressLine.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr auto MinInterval = std::chrono::milliseconds(250);

} // namespace

std::string DurationText(double Seconds)
{
    // The negated test also catches NaN, which fails every comparison; the upper bound keeps
    // infinity away from llround.
    if (!(Seconds >= 0.0) || Seconds > 1e9)
        return "?";
    // Rounding comes before the choice of units, so 59.7 becomes 60 and reads "1 min 00 s", not
    // "60 s".
    const auto Whole = static_cast<long long>(std::llround(Seconds));
    char Text[64];
    if (Whole < 60)
        std::snprintf(Text, sizeof Text, "%lld s", Whole);
    else if (Whole < 3600)
        std::snprintf(Text, sizeof Text, "%lld min %02lld s", Whole / 60, Whole % 60);
    else
        std::snprintf(Text, sizeof Text, "%lld h %02lld min", Whole / 3600, Whole / 60 % 60);
    return Text;
}

std::string ProgressText(const TProgress& P, const std::optional<TTimeTarget>& Up)
{
    if (Up) {
        const double Target = Up->Time;
        const double Share = Target > 0.0 ? std::min(100.0, 100.0 * P.SimulatedTime / Target) : 100.0;
        // Without a rate, a target already reached still has 0 s left; otherwise -1 makes
        // DurationText return "?".
        const double Left = Up->SimulatedPerSecond > 0.0
                                ? std::max(0.0, Target - P.SimulatedTime) / Up->SimulatedPerSecond
                            : P.SimulatedTime >= Target ? 0.0
                                                        : -1.0;
        char Text[256];
        std::snprintf(Text, sizeof Text,
                      "simulated time %.6g of %.6g s (%.1f %%), step %llu, %.1f steps/s, %d bodies, %s left",
                      P.SimulatedTime, Target, Share, static_cast<unsigned long long>(P.Steps), P.StepsPerSecond,
                      P.Bodies, DurationText(Left).c_str());
        return Text;
    }
    const double Share = P.TotalSteps > 0 ? 100.0 * static_cast<double>(P.Steps) / static_cast<double>(P.TotalSteps)
                                          : 100.0;
    // The counts are unsigned: without the min, Steps beyond TotalSteps would wrap to a huge
    // remainder.
    const double Left = P.StepsPerSecond > 0.0
                            ? static_cast<double>(P.TotalSteps - std::min(P.Steps, P.TotalSteps)) / P.StepsPerSecond
                            : -1.0;
    char Text[256];
    std::snprintf(Text, sizeof Text, "%s %llu of %llu (%.1f %%), simulated time %.6g s, %.1f %ss/s, %d bodies, %s left",
                  P.Unit, static_cast<unsigned long long>(P.Steps), static_cast<unsigned long long>(P.TotalSteps),
                  Share, P.SimulatedTime, P.StepsPerSecond, P.Unit, P.Bodies, DurationText(Left).c_str());
    return Text;
}

void TProgressLine::Show(const TProgress& Progress, bool Always, const std::optional<TTimeTarget>& Target)
{
    if (!Enabled)
        return;
    const auto Now = TClock::now();
    // Last holds no print time until Shown is set, so the first print skips the interval test.
    if (Shown && !Always && Now - Last < MinInterval)
        return;
    Last = Now;
    Shown = true;
    // On a terminal: back to the start of the line and clear the rest of it,
    // which a longer earlier line would otherwise leave behind.
    if (InPlace)
        std::fprintf(To, "\r%s\033[K", ProgressText(Progress, Target).c_str());
    else
        std::fprintf(To, "%s\n", ProgressText(Progress, Target).c_str());
    std::fflush(To);
}

void TProgressLine::Finish()
{
    if (Enabled && InPlace && Shown)
        std::fputc('\n', To);
    // A second Finish then adds no line break, and the next Show prints without waiting.
    Shown = false;
}
