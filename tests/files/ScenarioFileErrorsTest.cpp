// Files that cannot be read or written: the error names the file and the
// reason, the system stays as it was, and a failed save never harms the
// file it was meant to replace.
#include "tests/common/LoadRefused.h"
#include "files/ScenarioReader.h"
#include "tests/files/ScenarioTestFiles.h"
#include "files/ScenarioWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The document the writer makes of one body "Neu" of 1 kg and 1 m at rest at the origin.
const std::string OneBody = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<gsystem name=\"GSystem\">\r\n"
                            "  <masseobj color=\"00FFFFFF\" id=\"0\" name=\"Neu\">\r\n"
                            "    <mainattr d=\"1\" m=\"1\"/>\r\n    <position kX=\"0\" kY=\"0\"/>\r\n"
                            "    <speed kX=\"0\" kY=\"0\"/>\r\n  </masseobj>\r\n</gsystem>\r\n";

const std::string Scenario =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<gsystem name=\"GSystem\">\r\n"
    "  <masseobj name=\"Neu\">\r\n    <mainattr d=\"1\" m=\"1\"/>\r\n  </masseobj>\r\n</gsystem>\r\n";

struct TBadFileCase {
    const char* Label;
    std::string Content; // empty: no such file; "/": a folder
    std::string Reason;  // part of the expected message
};

class LoadingABadFile : public ::testing::TestWithParam<TBadFileCase> { };

TEST_P(LoadingABadFile, FailsNamingFileAndReasonAndChangesNothing)
{
    TScratchDir Dir;
    const std::string File = Dir.File("kaputt.xgs");
    if (GetParam().Content == "/")
        fs::create_directory(File);
    else if (!GetParam().Content.empty())
        WriteText(File, GetParam().Content);
    TGSystem System;
    FillLiveAndBackup(System);
    EXPECT_EQ(LoadingRefused(System, File, GetParam().Reason, [&] { LoadFromXML(System, File); }), "");
    System.RestoreBackup();
    EXPECT_EQ(LiveNames(System), "Sicherung");
}

INSTANTIATE_TEST_SUITE_P(
    Files, LoadingABadFile,
    ::testing::Values(
        TBadFileCase{"Missing", "", "No such file or directory"}, TBadFileCase{"Folder", "/", "Is a directory"},
        TBadFileCase{"EmptyFile", " ", "not a well-formed XML document"},
        TBadFileCase{"UnclosedTag", "<gsystem>\r\n  <masseobj>\r\n</gsystem>\r\n", "(line 3, column 11)"},
        TBadFileCase{"TwoRoots", "<gsystem/><gsystem/>", "line 1"},
        TBadFileCase{"DuplicateAttribute", "<gsystem><masseobj name=\"a\" name=\"b\"/></gsystem>",
                     "Attribute name redefined"},
        TBadFileCase{"BadUtf8", "<gsystem><masseobj name=\"\xFF\"/></gsystem>", "line 1"},
        TBadFileCase{"UndeclaredEntity", "<gsystem><masseobj name=\"&foo;\"/></gsystem>", "foo"},
        TBadFileCase{"ForbiddenCharacterReference", "<gsystem><masseobj name=\"&#1;\"/></gsystem>", "line 1"},
        TBadFileCase{"TruncatedSave", Scenario.substr(0, Scenario.size() / 2), "not a well-formed XML document"}),
    [](const auto& Info) { return std::string(Info.param.Label); });

// Bytes the declared encoding cannot convert: the library's own report of
// them becomes the message, on one line, and nothing is printed around it.
TEST(Loading, AnEncodingErrorIsTheMessageAndNothingIsPrinted)
{
    TScratchDir Dir;
    const std::string File = Dir.File("kodiert.xgs");
    WriteText(File,
              "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n<gsystem><masseobj name=\"\x82\x20\xff\"/></gsystem>");
    TGSystem System;
    FillLiveAndBackup(System);
    ::testing::internal::CaptureStderr();
    const std::string Problems = LoadingRefused(System, File, "input conversion failed",
                                                [&] { LoadFromXML(System, File); });
    const std::string Printed = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(Problems, "");
    EXPECT_EQ(Printed, "");
    EXPECT_EQ(ErrorOf([&] { LoadFromXML(System, File); }).find('\n'), std::string::npos);
}

TEST(Saving, ReplacesTheWholeContentAndKeepsThePermissions)
{
    TScratchDir Dir;
    const std::string File = Dir.File("alt.xgs");
    WriteText(File, std::string(10000, 'x'));
    fs::permissions(File, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    TGSystem System;
    System.Objects.Add(MakeBody("Neu", 1, 1));
    SaveToXML(System, File, "GSystem");
    EXPECT_EQ(ReadText(File).substr(0, 5), "<?xml");
    EXPECT_EQ(ReadText(File).find('x', 6), std::string::npos);
    EXPECT_EQ(fs::status(File).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // Nothing but the file is left in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(Dir.Root()), fs::directory_iterator()), 1);
}

// A save goes only to a regular file: a link (to a file, or dangling) and
// a pipe are refused and stay as they were, and so does what a link points
// to. As root in a shared folder, a link to /etc/passwd would otherwise have
// been replaced by the save.
TEST(Saving, NeverWritesThroughALinkOrReplacesWhatIsNotARegularFile)
{
    TScratchDir Dir;
    const std::string Target = Dir.File("ziel.xgs");
    WriteText(Target, "alt");
    fs::create_symlink(Target, Dir.File("link.xgs"));
    fs::create_symlink(Dir.File("fehlt.xgs"), Dir.File("lose.xgs"));
    ASSERT_EQ(::mkfifo(Dir.File("rohr.xgs").c_str(), 0644), 0);
    TGSystem System;
    System.Objects.Add(MakeBody("Neu", 1, 1));
    const struct {
        const char* Name;
        const char* Reason;
    } Cases[] = {
        {"link.xgs", "symbolic link"},
        {"lose.xgs", "symbolic link"},
        {"rohr.xgs", "not a regular file"},
    };
    for (const auto& Case : Cases) {
        const std::string File = Dir.File(Case.Name);
        const std::string Message = ErrorOf([&] { SaveToXML(System, File, "GSystem"); });
        EXPECT_NE(Message.find("\"" + File + "\""), std::string::npos) << Message;
        EXPECT_NE(Message.find(Case.Reason), std::string::npos) << Message;
    }
    EXPECT_TRUE(fs::is_symlink(Dir.File("link.xgs")));
    EXPECT_TRUE(fs::is_symlink(Dir.File("lose.xgs")));
    EXPECT_FALSE(fs::exists(Dir.File("fehlt.xgs")));
    EXPECT_TRUE(fs::is_fifo(Dir.File("rohr.xgs")));
    EXPECT_EQ(ReadText(Target), "alt");
    // Nothing else is left in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(Dir.Root()), fs::directory_iterator()), 4);
}

// The temporary files in Folder, by name.
std::vector<std::string> Temporaries(const fs::path& Folder)
{
    std::vector<std::string> Names;
    for (const auto& Entry : fs::directory_iterator(Folder))
        if (const std::string Name = Entry.path().filename().string(); Name.ends_with(".tmp"))
            Names.push_back(Name);
    std::sort(Names.begin(), Names.end());
    return Names;
}

// A save of File killed half way, as a full disk's SIGXFSZ kills a process
// that does not ignore it: what is left of its temporary file stays.
void KilledSave(const std::string& File)
{
    const pid_t Child = ::fork();
    if (Child == 0) {
        std::signal(SIGXFSZ, SIG_DFL);
        rlimit Small{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &Small);
        TGSystem System;
        for (int I = 0; I < 200; ++I)
            System.Objects.Add(MakeBody("Koerper", 1, 1));
        try {
            SaveToXML(System, File, "GSystem");
        } catch (...) {
        }
        ::_exit(0);
    }
    int Status = 0;
    ::waitpid(Child, &Status, 0);
    ASSERT_TRUE(WIFSIGNALED(Status) && WTERMSIG(Status) == SIGXFSZ) << "the save should have been killed";
}

void MakeOld(const fs::path& File)
{
    fs::last_write_time(File, fs::last_write_time(File) - std::chrono::minutes(1));
}

// A write killed half way leaves its temporary file; the next write of the
// same target removes it once it is too old to be a write in progress, and
// leaves those of other targets alone.
TEST(Saving, RemovesTheTemporaryFileAKilledSaveLeft)
{
    TScratchDir Dir;
    const std::string File = Dir.File("ziel.xgs");
    KilledSave(File);
    const std::vector<std::string> Own = Temporaries(Dir.Root());
    ASSERT_EQ(Own.size(), 1u);
    KilledSave(Dir.File("andere.xgs"));
    std::vector<std::string> Other = Temporaries(Dir.Root());
    std::erase(Other, Own[0]);
    ASSERT_EQ(Other.size(), 1u);
    MakeOld(Dir.Root() / Own[0]);
    MakeOld(Dir.Root() / Other[0]);

    TGSystem System;
    System.Objects.Add(MakeBody("Neu", 1, 1));
    SaveToXML(System, File, "GSystem");
    EXPECT_EQ(ReadText(File), OneBody);
    EXPECT_EQ(Temporaries(Dir.Root()), Other);

    // One that may still be written to is kept.
    KilledSave(File);
    ASSERT_EQ(Temporaries(Dir.Root()).size(), 2u);
    SaveToXML(System, File, "GSystem");
    EXPECT_EQ(Temporaries(Dir.Root()).size(), 2u);
}

// The longest name a folder takes: the temporary file must fit beside it.
TEST(Saving, TheLongestNameIsCreatedAndReplaced)
{
    TScratchDir Dir;
    const std::string File = Dir.File(std::string(255 - 4, 'n') + ".xgs");
    TGSystem System;
    System.Objects.Add(MakeBody("Neu", 1, 1));
    SaveToXML(System, File, "GSystem");
    EXPECT_EQ(ReadText(File), OneBody);
    WriteText(File, "alt");
    SaveToXML(System, File, "GSystem");
    EXPECT_EQ(ReadText(File), OneBody);
    EXPECT_EQ(std::distance(fs::directory_iterator(Dir.Root()), fs::directory_iterator()), 1);
}

struct TBadTargetCase {
    const char* Label;
    std::string Target; // relative to the scratch folder
    std::string Reason;
};

class SavingToABadPlace : public ::testing::TestWithParam<TBadTargetCase> { };

TEST_P(SavingToABadPlace, FailsNamingTheFile)
{
    TScratchDir Dir;
    fs::create_directory(Dir.File("ordner.xgs"));
    const std::string File = Dir.File(GetParam().Target);
    TGSystem System;
    System.Objects.Add(MakeBody("Neu", 1, 1));
    const std::string Message = ErrorOf([&] { SaveToXML(System, File, "GSystem"); });
    EXPECT_NE(Message.find("\"" + File + "\""), std::string::npos) << Message;
    EXPECT_NE(Message.find(GetParam().Reason), std::string::npos) << Message;
    EXPECT_EQ(LiveNames(System), "Neu");
    EXPECT_TRUE(fs::is_directory(Dir.File("ordner.xgs")));
    // No temporary file is left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(Dir.Root()), fs::directory_iterator()), 1);
}

INSTANTIATE_TEST_SUITE_P(Targets, SavingToABadPlace,
                         ::testing::Values(TBadTargetCase{"MissingFolder", "fehlt/neu.xgs", "No such file"},
                                           TBadTargetCase{"TargetIsAFolder", "ordner.xgs", "Is a directory"},
                                           TBadTargetCase{"NameTooLong", std::string(256, 'n'), "File name too long"}),
                         [](const auto& Info) { return std::string(Info.param.Label); });

TEST(Saving, WithoutPermissionFailsAndKeepsTheFile)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may write anywhere";
    TScratchDir Dir;
    const std::string File = Dir.File("alt.xgs");
    WriteText(File, Scenario);
    fs::permissions(Dir.Root(), fs::perms::owner_read | fs::perms::owner_exec);
    TGSystem System;
    const std::string Message = ErrorOf([&] { SaveToXML(System, File, "GSystem"); });
    EXPECT_NE(Message.find("Permission denied"), std::string::npos) << Message;
    EXPECT_EQ(ReadText(File), Scenario);
}

// A disk that fills up half way, made with the file size limit: write fails
// with EFBIG once the limit is reached.
TEST(Saving, AWriteThatFailsHalfWayKeepsTheOldFile)
{
    TScratchDir Dir;
    const std::string File = Dir.File("alt.xgs");
    WriteText(File, Scenario);
    TGSystem System;
    for (int I = 0; I < 100; ++I)
        System.Objects.Add(MakeBody("Koerper", 1, 1));

    const auto OldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit Old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &Old), 0);
    rlimit Small = Old;
    Small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &Small), 0);
    std::string Message;
    try {
        SaveToXML(System, File, "GSystem");
    } catch (const std::runtime_error& Error) {
        Message = Error.what();
    }
    ::setrlimit(RLIMIT_FSIZE, &Old);
    std::signal(SIGXFSZ, OldHandler);

    EXPECT_NE(Message.find("\"" + File + "\": File too large"), std::string::npos) << Message;
    EXPECT_EQ(ReadText(File), Scenario);
    EXPECT_EQ(std::distance(fs::directory_iterator(Dir.Root()), fs::directory_iterator()), 1);
}

} // namespace
