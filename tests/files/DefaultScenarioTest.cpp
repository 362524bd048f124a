// Where the programs find "solsys.xgs": the current folder first, then the
// copy installed under the executable's prefix; when neither exists the
// error names both places.
#include "files/DefaultScenario.h"
#include "files/ExampleScenarios.h"
#include "tests/files/ScenarioTestFiles.h"

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

// Runs a test inside Dir and goes back afterwards.
class TInFolder {
public:
    // Previous is initialised before the constructor body runs, so it holds the old folder. If
    // changing to Dir throws, the destructor never runs.
    explicit TInFolder(const fs::path& Dir) : Previous(fs::current_path()) { fs::current_path(Dir); }
    ~TInFolder() { fs::current_path(Previous); }

private:
    fs::path Previous;
};

} // namespace

TEST(DefaultScenario, InstalledCopyLiesBesideTheProgramsFolder)
{
    // The prefix is the program's path without its last two parts: /opt/kelvara/bin/Kelvara gives
    // /opt/kelvara, and share/kelvara/solsys.xgs is appended. An empty program path gives no
    // prefix, so only the relative name remains.
    EXPECT_EQ(DefaultScenarioCandidates("/opt/kelvara/bin/Kelvara"),
              (std::vector<std::string>{"solsys.xgs", "/opt/kelvara/share/kelvara/solsys.xgs"}));
    EXPECT_EQ(DefaultScenarioCandidates(""), (std::vector<std::string>{"solsys.xgs"}));
}

TEST(DefaultScenario, CurrentFolderComesFirstThenTheInstalledCopy)
{
    TScratchDir Prefix;
    fs::create_directories(Prefix.Root() / "bin");
    fs::create_directories(Prefix.Root() / "share" / "kelvara");
    fs::create_directories(Prefix.Root() / "work");
    const std::string Installed = (Prefix.Root() / "share" / "kelvara" / "solsys.xgs").string();
    WriteText(Installed, "<gsystem/>");
    const auto Places = DefaultScenarioCandidates(Prefix.Root() / "bin" / "Kelvara");

    // Declared after Prefix and so destroyed before it: the process leaves the work folder before
    // the scratch folder's own destructor runs.
    TInFolder Work(Prefix.Root() / "work");
    EXPECT_EQ(FirstExistingScenario(Places), Installed);
    // The relative name lands in the work folder. Now both candidates exist, and the earlier one
    // must win, returned as the bare name.
    WriteText("solsys.xgs", "<gsystem/>");
    EXPECT_EQ(FirstExistingScenario(Places), "solsys.xgs");
}

TEST(DefaultScenario, NoneFoundNamesEveryPlaceTried)
{
    TScratchDir Dir;
    TInFolder Inside(Dir.Root());
    const auto Places = DefaultScenarioCandidates(Dir.Root() / "bin" / "Kelvara");
    try {
        FirstExistingScenario(Places);
        // Reached only when the lookup returns normally; without it the test would pass without
        // checking any message.
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& Error) {
        const std::string Message = Error.what();
        for (const std::string& Place : Places)
            EXPECT_NE(Message.find(Place), std::string::npos) << Message;
    }
    // The running program's own lookup fails the same way here.
    EXPECT_THROW(DefaultScenarioPath(), std::runtime_error);
}

TEST(ExampleScenarios, FolderBesideTheScenarioThenInstalledThenBuildTree)
{
    EXPECT_EQ(
        ExampleFolderCandidates("/opt/kelvara/bin/Kelvara"),
        (std::vector<fs::path>{"scenarios", "/opt/kelvara/share/kelvara/scenarios", "/opt/kelvara/data/scenarios"}));
    EXPECT_EQ(ExampleFolderCandidates(""), (std::vector<fs::path>{"scenarios"}));
}

TEST(ExampleScenarios, ListsTheScenarioFilesByName)
{
    TScratchDir Folder;
    // Created in reverse order of name, so a list in order of creation would fail the checks
    // below.
    WriteText((Folder.Root() / "Trojaner.xgs").string(), "<gsystem/>");
    WriteText((Folder.Root() / "Achterschleife.xgs").string(), "<gsystem/>");
    WriteText((Folder.Root() / "README.md").string(), "text");
    // A folder with the right extension must not be listed, so two entries remain.
    fs::create_directories(Folder.Root() / "Ordner.xgs");
    const auto Found = ExampleScenarios(Folder.Root());
    // Stops the test on a wrong count, since the lines below index into Found.
    ASSERT_EQ(Found.size(), 2u);
    EXPECT_EQ(Found[0].Name, "Achterschleife");
    EXPECT_EQ(Found[0].Path, Folder.Root() / "Achterschleife.xgs");
    EXPECT_EQ(Found[1].Name, "Trojaner");
    // A missing folder and an empty path both give an empty list, not an exception.
    EXPECT_TRUE(ExampleScenarios(Folder.Root() / "fehlt").empty());
    EXPECT_TRUE(ExampleScenarios({}).empty());
}
