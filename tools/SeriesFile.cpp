/*
 * Samples a running simulation into a CSV file and picks up an earlier file on resume. The
 * constructor settles the sampling interval and, for a resumed run, reads the file back, cuts it
 * after the last line that still counts, and recovers LastStep, NextTime and StartEnergy from the
 * lines it keeps. StepsToNext then tells how far the run may go, Due whether the boundary reached
 * needs a line, and Write adds that line and moves on the state the other two read.
 */
#include "tools/SeriesFile.h"

#include "engine/Conservation.h"
#include "engine/GSystem.h"
#include "files/OpenRegularFile.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string_view>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The energy visits every pair: beyond this many bodies a sample would cost
// more than the steps between two of them, and the energy columns stay empty.
constexpr std::int32_t MaxEnergyBodies = 1 << 17;

// Series files of long runs: read back on resume, so bounded.
constexpr std::size_t MaxSeriesBytes = std::size_t(1) << 32;

[[noreturn]] void Fail(const std::string& Path, const std::string& What)
{
    throw std::runtime_error("cannot write the series \"" + Path + "\": " + What);
}

std::string ReadAll(int Fd, const std::string& Path)
{
    std::string Text;
    char Buffer[1 << 16];
    for (;;) {
        const ssize_t Got = ::read(Fd, Buffer, sizeof Buffer);
        // The stop signals are caught without SA_RESTART, so one may interrupt this read; it is
        // then simply tried again.
        if (Got < 0 && errno == EINTR)
            continue;
        if (Got < 0)
            Fail(Path, std::strerror(errno));
        if (Got == 0)
            return Text;
        Text.append(Buffer, static_cast<std::size_t>(Got));
        if (Text.size() > MaxSeriesBytes)
            Fail(Path, "it is larger than 4 GB");
    }
}

// The step of a data line (its first field), or nothing for a line that
// does not begin with one.
std::optional<std::uint64_t> LineStep(std::string_view Line)
{
    std::uint64_t Step = 0;
    std::size_t I = 0;
    for (; I < Line.size() && Line[I] >= '0' && Line[I] <= '9'; ++I)
        Step = Step * 10 + static_cast<std::uint64_t>(Line[I] - '0');
    // The digits must end at a comma: "120,0.5" gives 120, while the header or a bare "120" gives
    // nothing.
    if (I == 0 || I >= Line.size() || Line[I] != ',')
        return std::nullopt;
    return Step;
}

// The fourth field of a data line: its energy, or nothing when empty.
std::optional<double> LineEnergy(std::string_view Line)
{
    std::size_t At = 0;
    for (int Field = 0; Field < 3; ++Field) {
        At = Line.find(',', At);
        if (At == std::string_view::npos)
            return std::nullopt;
        ++At;
    }
    // Without a further comma find returns npos, and substr cuts the huge count down to the rest
    // of the line.
    const std::string Text(Line.substr(At, Line.find(',', At) - At));
    if (Text.empty())
        return std::nullopt;
    char* End = nullptr;
    const double Value = std::strtod(Text.c_str(), &End);
    return End != nullptr && *End == '\0' ? std::optional<double>(Value) : std::nullopt;
}

// Needs a line that LineStep accepted, which guarantees the first comma.
double TimeField(std::string_view Line)
{
    const std::size_t First = Line.find(',');
    const std::string Text(Line.substr(First + 1, Line.find(',', First + 1) - First - 1));
    return std::strtod(Text.c_str(), nullptr);
}

} // namespace

bool TakeSeriesOption(const std::string& Arg, TCliArgs& Args, TSeriesOptions& Series)
{
    if (Arg == "--series") {
        Series.Path = Args.TakeText(Arg);
        Series.OwnsEverySteps = true;
    } else if (Arg == "--every-time") {
        Series.EveryTime = Args.TakeNumber(Arg);
        // Written as a negation so that NaN is refused too.
        if (!(Series.EveryTime > 0.0))
            throw TUsageError("--every-time needs a simulated time above 0 s");
    } else if (Arg == "--every-steps" && Series.OwnsEverySteps) {
        // With "--series A --every-steps 10 --checkpoint B --every-steps 50", the 10 is taken here
        // and the 50 is left to the caller.
        Series.EverySteps = Args.TakeCount(Arg, std::numeric_limits<std::int64_t>::max());
        if (Series.EverySteps == 0)
            throw TUsageError("--every-steps needs a step count of at least 1");
    } else {
        if (Arg == "--checkpoint")
            Series.OwnsEverySteps = false;
        return false;
    }
    return true;
}

void CheckSeriesOptions(const TSeriesOptions& Series)
{
    if (Series.EveryTime > 0.0 && !Series.Path)
        throw TUsageError("--every-time needs --series FILE.csv");
    if (Series.EveryTime > 0.0 && Series.EverySteps > 0)
        throw TUsageError("give only one of --every-steps and --every-time for --series");
}

std::uint64_t DefaultSeriesSteps(std::uint64_t TotalSteps)
{
    // Rounds up, so 2500 steps give a sample every 3; at least 1, because Due and StepsToNext
    // divide by it.
    return std::max<std::uint64_t>(1, (TotalSteps + 999) / 1000);
}

TSeriesFile::TSeriesFile(const TSeriesOptions& Options, std::uint64_t FirstStep, std::uint64_t TotalSteps)
    : Path(*Options.Path)
    , EverySteps(Options.EverySteps)
    , EveryTime(Options.EveryTime)
    , TotalSteps(TotalSteps)
{
    if (EverySteps == 0 && EveryTime == 0.0)
        EverySteps = DefaultSeriesSteps(TotalSteps);
    // Opened without O_TRUNC, since a resumed run must read the old lines before anything is cut.
    const int Fd = OpenRegularFile(Path, "series", O_RDWR);
    std::size_t Keep = 0;
    try {
        if (FirstStep > 0) {
            // Resumed: keep the lines before the checkpoint's step.
            const std::string Text = ReadAll(Fd, Path);
            const std::string Header = std::string(SeriesHeader) + "\n";
            if (!Text.empty() && Text.compare(0, Header.size(), Header) != 0)
                throw std::runtime_error("cannot resume the series \"" + Path +
                                         "\": its first line is not the header " + SeriesHeader);
            Keep = Text.empty() ? 0 : Header.size();
            for (std::size_t At = Keep; At < Text.size();) {
                const std::size_t End = Text.find('\n', At);
                if (End == std::string::npos)
                    break; // a line cut off by the kill
                const std::string_view Line(Text.data() + At, End - At);
                const std::optional<std::uint64_t> Step = LineStep(Line);
                // Resuming at step 100 with lines for 0, 50, 100 and 150 keeps 0 and 50, so step
                // 100 can be sampled afresh.
                if (!Step || *Step >= FirstStep)
                    break;
                // Errors are relative to the energy at step 0, which a resumed run can only get
                // from the file.
                if (*Step == 0)
                    StartEnergy = LineEnergy(Line);
                LastStep = Step;
                // The same formula as in Write, so that sampling goes on at the same multiples.
                if (EveryTime > 0.0)
                    NextTime = (std::floor(TimeField(Line) / EveryTime) + 1.0) * EveryTime;
                Keep = End + 1;
                At = End + 1;
            }
        }
        // A new run has Keep at 0 and empties the file. The seek matters on resume: ReadAll left
        // the offset at the old end, and writing there after the cut would leave a gap of zero
        // bytes.
        if (::ftruncate(Fd, static_cast<off_t>(Keep)) != 0 || ::lseek(Fd, 0, SEEK_END) < 0)
            Fail(Path, std::strerror(errno));
    } catch (...) {
        ::close(Fd);
        throw;
    }
    // Unlike fopen, fdopen with "w" does not truncate, so the kept lines survive. From here on Out
    // owns the descriptor.
    Out = ::fdopen(Fd, "w");
    if (Out == nullptr) {
        ::close(Fd);
        Fail(Path, std::strerror(errno));
    }
    if (Keep == 0 && (std::fprintf(Out, "%s\n", SeriesHeader) < 0 || std::fflush(Out) != 0))
        Fail(Path, std::strerror(errno));
}

TSeriesFile::~TSeriesFile()
{
    if (Out != nullptr)
        std::fclose(Out);
}

bool TSeriesFile::Due(std::uint64_t Step, double Time) const
{
    // Keeps a step from being written twice, even when it is also the last one.
    if (LastStep && Step <= *LastStep)
        return false;
    if (Step == 0 || Step == TotalSteps)
        return true;
    if (EveryTime > 0.0)
        return Time >= NextTime;
    return Step % EverySteps == 0;
}

std::uint64_t TSeriesFile::StepsToNext(std::uint64_t Step, double Time, double TimeStep, bool Adaptive) const
{
    constexpr std::uint64_t Any = std::numeric_limits<std::uint64_t>::max();
    // At step 23 with a line every 10 this gives 7; on a boundary it gives the full 10, never 0.
    if (EveryTime == 0.0)
        return EverySteps - Step % EverySteps;
    if (!(TimeStep > 0.0))
        return Time < NextTime ? 1 : Any;
    // The time grows by rounded sums of the step: land one step short of
    // the estimate and go on one at a time, so no due boundary is passed;
    // an adaptive step may grow on the way, so halve the way instead.
    const double Estimate = std::ceil((NextTime - Time) / TimeStep);
    // Also catches a NaN estimate and a boundary already reached.
    if (!(Estimate >= 2.0))
        return 1;
    // Keeps the conversion below within the range of the integer.
    if (Estimate > 1e18)
        return Any;
    const auto Steps = static_cast<std::uint64_t>(Estimate);
    // With 10 steps estimated, a fixed step size goes 9 and an adaptive one 5, then the caller
    // asks again.
    return Adaptive ? std::max<std::uint64_t>(1, Steps / 2) : Steps - 1;
}

void TSeriesFile::Write(std::uint64_t Step, double Time, const TGSystem& System)
{
    const std::int32_t Count = System.GetCount();
    double MomentumX = 0.0;
    double MomentumY = 0.0;
    std::optional<double> Energy;
    if (Count <= MaxEnergyBodies) {
        const TConservation Values = ComputeConservation(TakeConservationInput(System));
        Energy = Values.Energy();
        MomentumX = Values.MomentumX;
        MomentumY = Values.MomentumY;
    } else {
        // Momentum needs one pass over the bodies instead of all pairs, so it is written for large
        // systems as well.
        for (std::int32_t I = 0; I < Count; ++I) {
            const TMasseObjekt& B = *System.GetObject(I);
            MomentumX += B.Mass * B.SpeedX;
            MomentumY += B.Mass * B.SpeedY;
        }
    }
    if (Step == 0)
        StartEnergy = Energy;
    char EnergyText[64] = "";
    char ErrorText[64] = "";
    if (Energy) {
        std::snprintf(EnergyText, sizeof EnergyText, "%.17g", *Energy);
        // A start energy of 0 leaves the error column empty. Dividing by the magnitude keeps the
        // sign of the change: from -2 to -1.99 gives +0.005.
        if (StartEnergy && *StartEnergy != 0.0)
            std::snprintf(ErrorText, sizeof ErrorText, "%.17g", (*Energy - *StartEnergy) / std::abs(*StartEnergy));
    }
    // Empty columns keep their commas, so LineEnergy finds its field by position. 17 significant
    // digits let a double be read back exactly.
    if (std::fprintf(Out, "%llu,%.17g,%d,%s,%s,%.17g,%.17g\n", static_cast<unsigned long long>(Step), Time, Count,
                     EnergyText, ErrorText, MomentumX, MomentumY) < 0 ||
        std::fflush(Out) != 0)
        Fail(Path, std::strerror(errno));
    LastStep = Step;
    // At time 7.3 with an interval of 1 the next sample is due at 8; multiples that one long step
    // jumped over share a single line.
    if (EveryTime > 0.0)
        NextTime = (std::floor(Time / EveryTime) + 1.0) * EveryTime;
}
