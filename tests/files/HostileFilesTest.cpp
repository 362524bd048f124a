// Documents built to hurt the reader: entity expansion, external entities and
// DTDs, absurd nesting and absurd sizes. Each fails quickly with an error that
// names the file, or is read without fetching anything.
#include "files/Checkpoint.h"
#include "tests/common/LoadRefused.h"
#include "files/ScenarioReader.h"
#include "tests/files/ScenarioTestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string BillionLaughs()
{
    std::string Dtd = "<!ENTITY lol0 \"lol\">";
    for (int I = 1; I < 10; ++I)
        Dtd += "<!ENTITY lol" + std::to_string(I) + " \"" + [&] {
            std::string Ten;
            for (int K = 0; K < 10; ++K)
                Ten += "&lol" + std::to_string(I - 1) + ";";
            return Ten;
        }() + "\">";
    return "<?xml version=\"1.0\"?><!DOCTYPE gsystem [" + Dtd +
           "]><gsystem><masseobj name=\"&lol9;\"><mainattr d=\"1\" m=\"1\"/></masseobj>&lol9;</gsystem>";
}

std::string DeepNesting(int Depth)
{
    std::string Text = "<gsystem>";
    for (int I = 0; I < Depth; ++I)
        Text += "<a>";
    for (int I = 0; I < Depth; ++I)
        Text += "</a>";
    return Text + "</gsystem>";
}

// An element with Count attributes a0="1", a1="1", ...
std::string Crowded(const char* Element, int Count)
{
    std::string Text = std::string("<") + Element;
    for (int I = 0; I < Count; ++I)
        Text += " a" + std::to_string(I) + "=\"1\"";
    return Text + "/>";
}

struct THostileCase {
    const char* Label;
    std::string Xml;
    std::string Reason;
};

class HostileDocument : public ::testing::TestWithParam<THostileCase> { };

TEST_P(HostileDocument, FailsWithAnErrorAndChangesNothing)
{
    TScratchDir Dir;
    const std::string File = Dir.File("boese.xgs");
    WriteText(File, GetParam().Xml);
    TGSystem System;
    FillLiveAndBackup(System);
    EXPECT_EQ(LoadingRefused(System, File, GetParam().Reason, [&] { LoadFromXML(System, File); }), "");
}

INSTANTIATE_TEST_SUITE_P(
    Documents, HostileDocument,
    ::testing::Values(
        THostileCase{"BillionLaughs", BillionLaughs(), "declares entities"},
        THostileCase{"InternalEntity",
                     "<!DOCTYPE gsystem [<!ENTITY n \"Sonne\">]><gsystem><masseobj name=\"&n;\"/></gsystem>",
                     "declares entities"},
        THostileCase{"ExternalEntity",
                     "<!DOCTYPE gsystem [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
                     "<gsystem><masseobj name=\"&x;\"/>&x;</gsystem>",
                     "declares entities"},
        THostileCase{"ExternalParameterEntity",
                     "<!DOCTYPE gsystem [<!ENTITY % p SYSTEM \"http://127.0.0.1:9/p.dtd\"> %p;]><gsystem/>",
                     "declares entities"},
        THostileCase{"UnparsedEntity",
                     "<!DOCTYPE gsystem [<!NOTATION n SYSTEM \"n\"><!ENTITY u SYSTEM \"u\" NDATA n>]><gsystem/>",
                     "declares entities"},
        THostileCase{"DeepNesting", DeepNesting(100000), "Excessive depth"},
        // The parser's check for duplicates takes the square of the count:
        // a megabyte of one element's attributes took twenty seconds.
        THostileCase{"ThousandsOfAttributes", "<gsystem>" + Crowded("masseobj", 20000) + "</gsystem>",
                     "an element has more than 64 attributes"},
        THostileCase{"OneAttributeTooMany",
                     "<gsystem>\n<masseobj>\n" + Crowded("mainattr", 65) + "</masseobj></gsystem>",
                     "an element has more than 64 attributes (line 3)"},
        THostileCase{"HugeName", "<gsystem><" + std::string(20 << 20, 'a') + "/></gsystem>", "line 1"},
        THostileCase{"HugeAttribute", "<gsystem><masseobj name=\"" + std::string(20 << 20, 'a') + "\"/></gsystem>",
                     "line 1"}),
    [](const auto& Info) { return std::string(Info.param.Label); });

// An external DTD is neither fetched nor used: its default attribute values
// do not reach the bodies.
TEST(HostileDocument, ExternalDtdIsNotLoaded)
{
    TScratchDir Dir;
    WriteText(Dir.File("vorgabe.dtd"), "<!ATTLIST masseobj name CDATA \"AusDtd\">");
    WriteText(Dir.File("mit-dtd.xgs"), "<!DOCTYPE gsystem SYSTEM \"vorgabe.dtd\"><gsystem><masseobj><mainattr d=\"1\" "
                                       "m=\"1\"/></masseobj></gsystem>");
    TGSystem System;
    LoadFromXML(System, Dir.File("mit-dtd.xgs"));
    EXPECT_EQ(LiveNames(System), "M0");
}

TEST(HostileDocument, AsManyAttributesAsAllowedAreRead)
{
    TGSystem System;
    LoadScenarioText(System,
                     "<gsystem><masseobj name=\"Voll\"><mainattr d=\"1\" m=\"1\"" + Crowded("", 62).substr(1) +
                         "</masseobj></gsystem>",
                     "voll");
    EXPECT_EQ(LiveNames(System), "Voll");
}

TEST(HostileDocument, InternalDefaultAttributesAreNotApplied)
{
    TGSystem System;
    LoadScenarioText(System,
                     "<!DOCTYPE gsystem [<!ATTLIST masseobj name CDATA \"AusDtd\">]><gsystem><masseobj><mainattr "
                     "d=\"1\" m=\"1\"/></masseobj></gsystem>",
                     "intern");
    EXPECT_EQ(LiveNames(System), "M0");
}

TEST(HostileFile, BeyondTheSizeLimitIsRefusedBeforeParsing)
{
    TScratchDir Dir;
    const std::string File = Dir.File("riesig.xgs");
    WriteText(File, "<gsystem>");
    std::filesystem::resize_file(File, MaxScenarioBytes + 1); // sparse: costs no disk
    TGSystem System;
    FillLiveAndBackup(System);
    EXPECT_EQ(LoadingRefused(System, File, "\"" + File + "\": larger than 64 MiB", [&] { LoadFromXML(System, File); }),
              "");
}

// A device may never end and a pipe may never answer: both are refused at
// once, before a byte is read (a pipe nobody writes to would block the
// open), and so are they as checkpoints.
TEST(HostileFile, DevicesAndPipesAreRefusedAtOnce)
{
    TScratchDir Dir;
    const std::string Pipe = Dir.File("rohr.xgs");
    ASSERT_EQ(::mkfifo(Pipe.c_str(), 0644), 0);
    for (const std::string& File : {std::string("/dev/zero"), Pipe}) {
        TGSystem System;
        FillLiveAndBackup(System);
        EXPECT_EQ(LoadingRefused(System, File, "not a regular file", [&] { LoadFromXML(System, File); }), "");
        EXPECT_EQ(LoadingRefused(System, File, "not a regular file", [&] { ReadCheckpoint(File); }), "");
    }
}

} // namespace
