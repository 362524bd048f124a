// The shipped example scenarios are exactly what kelvara-make-examples
// writes: nobody edited them by hand, and the program still builds them.
#include "tests/common/ReadText.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

std::set<std::string> Scenarios(const fs::path& Folder)
{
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
