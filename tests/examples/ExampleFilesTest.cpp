// The shipped example scenarios are exactly what kelvara-make-examples
// writes: nobody edited them by hand, and the program still builds them.
// Their largest steps for the adaptive method only guard it.
#include "tests/common/ReadText.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::set<std::string> Scenarios(const fs::path& Folder)
{
    // A set sorts the names, so the order in which the directory lists them doesn't matter.
    std::set<std::string> Names;
    for (const fs::directory_entry& Entry : fs::directory_iterator(Folder))
        if (Entry.path().extension() == ".xgs")
            Names.insert(Entry.path().filename().string());
    return Names;
}

} // namespace

TEST(ExampleFiles, RegeneratingGivesTheSameBytes)
{
    const fs::path Shipped = KELVARA_SCENARIOS_DIR;
    const fs::path Fresh = fs::temp_directory_path() / ("kelvara-examples-" + std::to_string(::getpid()));
    fs::remove_all(Fresh);
    const std::string Command = std::string("'") + KELVARA_MAKE_EXAMPLES + "' '" + Fresh.string() + "'";
    ASSERT_EQ(std::system(Command.c_str()), 0);
    ASSERT_EQ(Scenarios(Fresh), Scenarios(Shipped));
    EXPECT_EQ(Scenarios(Shipped).size(), 8u);
    for (const std::string& Name : Scenarios(Shipped))
        EXPECT_TRUE(ReadText(Fresh / Name) == ReadText(Shipped / Name))
            << Name << " differs from what the program writes";
    fs::remove_all(Fresh);
}

namespace {

struct TAdaptiveRun {
    std::string Dump;
    long long Evaluations = -1;
};

// kelvara-cli run on the shipped example Name with the adaptive method and Args.
TAdaptiveRun RunAdaptive(const std::string& Name, const std::string& Args)
{
    const fs::path Base = fs::temp_directory_path() / ("kelvara-example-steps-" + std::to_string(::getpid()));
    const std::string Command = std::string("'") + KELVARA_CLI + "' run '" + KELVARA_SCENARIOS_DIR + "/" + Name +
                                ".xgs' --integrator ias15 --quiet " + Args + " --dump-exact '" + Base.string() +
                                ".txt' >'" + Base.string() + ".out'";
    EXPECT_EQ(std::system(Command.c_str()), 0) << Command;
    TAdaptiveRun Run;
    Run.Dump = ReadText(Base.string() + ".txt");
    const std::string Out = ReadText(Base.string() + ".out");
    const auto At = Out.find("force evaluations ");
    if (At != std::string::npos)
        Run.Evaluations = std::stoll(Out.substr(At + 18));
    fs::remove(Base.string() + ".txt");
    fs::remove(Base.string() + ".out");
    return Run;
}

} // namespace

// Every example's largest step (maxstep) lies above the steps the adaptive
// method takes there on its own, so it changes no bit of a run up to the
// time below; and it keeps the file's step (a fixed method's, or a short
// first one) from capping the adaptive method, which it did at the cost of
// the evaluations measured (AMD EPYC Zen 5: Doppelstern 83,404 against 5169,
// Trojaner 80,417 against 2292, Planetenring 67,469 against 21,889).
// Pythagoras keeps its first step as its largest, for its chaotic ending.
TEST(ExampleFiles, TheAdaptiveMethodsLargestStepOnlyGuards)
{
    const struct {
        const char* Name;
        const char* Until;
        const char* TimeStep; // the file's
        double Fewer;         // evaluations with maxstep at most this part of those capped at the step
    } Cases[] = {
        {"Achterschleife", "3.1773e7", "86400", 0.8},
        {"Doppelstern", "2e7", "3600", 0.1},
        {"Erde-Mond-Satellit", "2.36e6", "600", 0.5},
        {"Trojaner", "1e9", "187000", 0.1},
        {"Planetenring", "86400", "20", 0.5},
        // The galaxies' cap binds only at the start (the 20,000-star file
        // has the same settings and takes seconds a run).
        {"Galaxienkollision", "1e15", "6e13", 0.9},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        const std::string Span = std::string("--threads 2 --until ") + Case.Until;
        const TAdaptiveRun File = RunAdaptive(Case.Name, Span);
        const TAdaptiveRun Unbounded = RunAdaptive(Case.Name, Span + " --max-step 1e300");
        const TAdaptiveRun Capped = RunAdaptive(Case.Name, Span + " --max-step " + Case.TimeStep);
        EXPECT_FALSE(File.Dump.empty());
        EXPECT_TRUE(File.Dump == Unbounded.Dump) << "the largest step bounds a step";
        ASSERT_GT(Capped.Evaluations, 0);
        EXPECT_LE(static_cast<double>(File.Evaluations), Case.Fewer * static_cast<double>(Capped.Evaluations));
    }
}
