// The Python module's run without Python: stopped between two chunks it is
// whole at a step boundary; a run to a time lands on it and leaves no time
// limit behind; refused values change nothing; a checkpoint goes on to the
// bits of the run that was never stopped.
#include <gtest/gtest.h>

#include "python/PythonRun.h"

#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Builds fresh options on each call, so two runs made from them start from the same bodies and
// their dumps can be compared bit for bit.
TRunOptions Solsys()
{
    TRunOptions Options;
    Options.Source = TSource::File;
    Options.File = KELVARA_SOLSYS_FILE;
    return Options;
}

// Stops the run at the chunk boundary it is asked at the Stop-th time.
class TStopAt final : public TChunkAgreement {
public:
    explicit TStopAt(int Stop) : Stop(Stop) { }
    TChunkDecision Agree(const TChunkDecision& Mine) override
    {
        TChunkDecision Agreed = Mine;
        // Counts first and then compares: with Stop at 3 the calls give 1, 2 and 3, so the third
        // is the first to answer true.
        Agreed.Stop = ++Asked >= Stop;
        return Agreed;
    }
    int Asked = 0;

private:
    int Stop;
};

std::vector<double> Field(const TPythonRun& Run, TBodyField Which)
{
    // Read gets a bare pointer without a length, so the buffer must already hold one value for
    // each body.
    std::vector<double> Values(static_cast<std::size_t>(Run.Count()));
    Run.Read(Which, Values.data());
    return Values;
}

std::string Dump(const TPythonRun& Run, const std::string& Name)
{
    // The process id keeps test processes running side by side from writing the same file.
    const std::filesystem::path Path = std::filesystem::temp_directory_path() /
                                       (std::to_string(::getpid()) + "-" + Name);
    Run.DumpExact(Path.string());
    std::string Text;
    if (std::FILE* In = std::fopen(Path.c_str(), "rb")) {
        char Buffer[4096];
        // Appends just the Got bytes, because the last block is usually shorter than the buffer; a
        // count of 0 ends the loop.
        for (std::size_t Got; (Got = std::fread(Buffer, 1, sizeof Buffer, In)) > 0;)
            Text.append(Buffer, Got);
        std::fclose(In);
    }
    std::filesystem::remove(Path);
    return Text;
}

} // namespace

TEST(PythonRun, AStoppedRunIsWholeAtAStepBoundary)
{
    for (const char* Method : {"euler", "ias15"}) {
        SCOPED_TRACE(Method);
        TPythonRun Run(Solsys());
        Run.SetIntegrator(Method);
        Run.SetTimeStep(3600.0);
        TStopAt Stop(3);
        // The end time 1e300 is far out of reach, so only the agreement ends this run, and the
        // return value true reports that stop.
        EXPECT_TRUE(Run.Integrate(1e300, &Stop));
        EXPECT_EQ(Stop.Asked, 3);
        const std::uint64_t Stopped = Run.Steps();
        EXPECT_GT(Stopped, 0u);
        EXPECT_FALSE(Run.Step(5, nullptr));
        EXPECT_EQ(Run.Steps(), Stopped + 5);

        TPythonRun Again(Solsys());
        Again.SetIntegrator(Method);
        Again.SetTimeStep(3600.0);
        // The reference makes the same number of steps in one call; equal dumps then show that the
        // stop left no trace in the state.
        Again.Step(Stopped + 5, nullptr);
        EXPECT_EQ(Dump(Run, "stopped.txt"), Dump(Again, "straight.txt"));
    }
}

TEST(PythonRun, IntegrateLandsOnTheTime)
{
    TPythonRun Run(Solsys());
    Run.SetTimeStep(3600.0);
    // Ten full steps reach 36000 s and a shortened eleventh covers the remaining 900 s.
    Run.Integrate(3600.0 * 10.25, nullptr);
    EXPECT_EQ(Run.Time(), 3600.0 * 10.25);
    EXPECT_EQ(Run.Steps(), 11u);
    // Steps after it are not held at the time reached.
    Run.Step(3, nullptr);
    EXPECT_EQ(Run.Steps(), 14u);
    EXPECT_EQ(Run.Time(), 3600.0 * 13.25);
    Run.Integrate(3600.0 * 20.0, nullptr);
    EXPECT_EQ(Run.Time(), 3600.0 * 20.0);
    // From 13.25 to 20 hours are 6.75 steps, so six full ones and a shortened one: 14 + 7 = 21.
    EXPECT_EQ(Run.Steps(), 21u);
}

TEST(PythonRun, RefusedValuesChangeNothing)
{
    TPythonRun Run(Solsys());
    const std::vector<double> Before = Field(Run, TBodyField::Diameter);
    std::vector<double> Bad = Before;
    Bad.back() = -1.0;
    EXPECT_THROW(Run.Write(TBodyField::Diameter, Bad), std::invalid_argument);
    Bad.back() = std::nan("");
    EXPECT_THROW(Run.Write(TBodyField::Diameter, Bad), std::invalid_argument);
    // What is left are valid values, but one too few, so now the length alone is the reason to
    // refuse.
    Bad.pop_back();
    EXPECT_THROW(Run.Write(TBodyField::Diameter, Bad), std::invalid_argument);
    EXPECT_EQ(Field(Run, TBodyField::Diameter), Before);

    const std::vector<double> One{1.0}, Two{1.0, 2.0};
    EXPECT_THROW(Run.Add(Two, Two, Two, One, Two, Two, nullptr, {}), std::invalid_argument);
    const std::vector<double> Zero{0.0};
    EXPECT_THROW(Run.Add(Zero, One, One, One, One, One, nullptr, {}), std::invalid_argument);
    EXPECT_EQ(Run.Count(), static_cast<std::int32_t>(Before.size()));
    Run.Add(Two, Two, Two, Two, Two, Two, nullptr, {});
    EXPECT_EQ(Run.Count(), static_cast<std::int32_t>(Before.size()) + 2);
    // The name carries the zero-based index: with ten bodies before, the last one added is M11.
    EXPECT_EQ(Run.Names().back(), "M" + std::to_string(Before.size() + 1));
}

TEST(PythonRun, ACheckpointGoesOnToTheSameBits)
{
    const std::filesystem::path Path = std::filesystem::temp_directory_path() /
                                       (std::to_string(::getpid()) + "-python-run-test.ckpt");
    TPythonRun Whole(Solsys());
    Whole.SetIntegrator("ias15");
    Whole.SetTimeStep(86400.0);
    Whole.SetThreads(2);
    Whole.Step(20, nullptr);
    Whole.Checkpoint(Path.string());
    Whole.Step(20, nullptr);

    // Only the path is set; integrator, step count and bodies have to come from the checkpoint.
    TRunOptions Resume;
    Resume.Control.ResumePath = Path.string();
    TPythonRun Resumed(Resume);
    std::filesystem::remove(Path);
    EXPECT_EQ(Resumed.Steps(), 20u);
    EXPECT_EQ(Resumed.Integrator(), "ias15");
    Resumed.Step(20, nullptr);
    EXPECT_EQ(Dump(Resumed, "resumed.txt"), Dump(Whole, "whole.txt"));
}
