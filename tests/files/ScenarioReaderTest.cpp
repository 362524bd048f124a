// What the reader makes of small documents: the node counting, defaults,
// skipped bodies, and the cases where nothing changes.
#include "files/ScenarioReader.h"
#include "tests/files/ScenarioTestFiles.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

// One line per live body: name#colour m= d= p=(x,y) v=(x,y), joined by "; ".
// Numbers in 17 significant digits, so a value read a bit off shows.
std::string Dump(const TGSystem& System)
{
    std::string Text;
    // Only the numeric part goes through this buffer. Six numbers of at most 24 characters and
    // their labels fit easily, while the name, which has no length limit, is appended as a string.
    char Line[512];
    for (std::int32_t I = 0; I < System.GetCount(); ++I) {
        const TMasseObjekt& B = *System.GetObject(I);
        // The cast prints a negative colour as its bits. In the case Colours the text FFFFFFFF80
        // keeps its low 32 bits and so appears here as FFFFFF80.
        std::snprintf(Line, sizeof Line, "#%08X m=%.17g d=%.17g p=(%.17g,%.17g) v=(%.17g,%.17g)",
                      static_cast<std::uint32_t>(B.Color), B.Mass, B.Diameter, B.PosX, B.PosY, B.SpeedX, B.SpeedY);
        Text += (I > 0 ? "; " : "") + B.Name + Line;
    }
    return Text;
}

// This and FromBackup are the dumps of the two bodies that FillLiveAndBackup creates, so they must
// change together with it.
const std::string Unchanged = "Alt#00FFFFFF m=2 d=2 p=(0,0) v=(0,0)";
const std::string FromBackup = "Sicherung#00FFFFFF m=1 d=1 p=(0,0) v=(0,0)";

// Nothing is added between the root tag and Inner, because text there would count as a node and
// shift the default names. The first node of Inner has index 0.
std::string G(const std::string& Inner)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<gsystem name=\"GSystem\">" + Inner + "</gsystem>\r\n";
}

// Mass and diameter must both be valid and not zero, or the reader drops the body; this is what a
// case adds to have its body kept.
const std::string Unit = "<mainattr d=\"1\" m=\"1\"/>";

// The dump of a body that has only Unit inside: a missing colour reads as 00FFFFFF, and missing
// position and speed as zeros.
std::string WhiteUnit(const std::string& Name)
{
    return Name + "#00FFFFFF m=1 d=1 p=(0,0) v=(0,0)";
}

struct TReadCase {
    // Becomes the test's name, so it must be unique in the table and consist of letters, digits
    // and underscores.
    const char* Label;
    std::string Xml;
    std::string Expected; // Dump of the live list after reading
};

class Reading : public ::testing::TestWithParam<TReadCase> { };

// A load can end in three ways. Usable bodies replace the live list; a gsystem root with nodes but
// no usable body brings the backup back; an empty root, or one that is not an unprefixed gsystem,
// changes nothing.
TEST_P(Reading, GivesTheExpectedLiveList)
{
    TScratchDir Dir;
    const std::string File = Dir.File("case.xgs");
    WriteText(File, GetParam().Xml);
    TGSystem System;
    FillLiveAndBackup(System);
    // No row expects an exception: a well-formed document with a foreign root is ignored without
    // an error, and a throw here would fail the case.
    LoadFromXML(System, File);
    EXPECT_EQ(Dump(System), GetParam().Expected);
    // Reading never touches the backup.
    System.RestoreBackup();
    // In the rows where the reader itself restored the backup, this is the second restore, so it
    // also shows that restoring does not use the backup up.
    EXPECT_EQ(Dump(System), FromBackup);
}

// A default name is "M" plus the body's index among the root's child nodes, not among the bodies.
// In TextAndProcessingInstructionsCount the instruction is 0, the text 1, the first body 2, the
// CDATA section 3 although it holds just a blank, and the second body 4, which gives M2 and M4. A
// bad mass or diameter costs the whole body, while a bad colour or coordinate falls back to its
// default.
INSTANTIATE_TEST_SUITE_P(
    Documents, Reading,
    ::testing::Values(
        TReadCase{"AllFields",
                  G("<masseobj color=\"000000FF\" id=\"7\" name=\"A\"><mainattr d=\"2\" m=\"3\"/>"
                    "<position kX=\"4\" kY=\"5\"/><speed kX=\"6\" kY=\"-7\"/></masseobj>"),
                  "A#000000FF m=3 d=2 p=(4,5) v=(6,-7)"},
        TReadCase{"ChildOrderAndUnknownsDoNotMatter",
                  G("<masseobj extra=\"x\" name=\"A\">text<speed kY=\"-7\" kX=\"6\"/><foo/><position kY=\"5\" "
                    "kX=\"4\" kZ=\"9\"/><mainattr m=\"3\" d=\"2\">ignored</mainattr></masseobj>"),
                  "A#00FFFFFF m=3 d=2 p=(4,5) v=(6,-7)"},
        TReadCase{"NameFromNodeIndex", G("<masseobj>" + Unit + "</masseobj>"), WhiteUnit("M0")},
        TReadCase{"CommentCountsBlankLinesDoNot",
                  G("\r\n\r\n  <!-- c -->\r\n\r\n  <other/>\r\n  <masseobj>" + Unit + "</masseobj>\r\n"),
                  WhiteUnit("M2")},
        TReadCase{"TextAndProcessingInstructionsCount",
                  G("<?pi data?>text<masseobj>" + Unit + "</masseobj><![CDATA[ ]]><masseobj>" + Unit + "</masseobj>"),
                  WhiteUnit("M2") + "; " + WhiteUnit("M4")},
        TReadCase{"SkippedBodiesStillCount", G("<masseobj name=\"ohne\"/><masseobj>" + Unit + "</masseobj>"),
                  WhiteUnit("M1")},
        TReadCase{"EmptyNameIsKept", G("<masseobj name=\"\">" + Unit + "</masseobj>"), WhiteUnit("")},
        TReadCase{"EscapedAndUnicodeNames",
                  G("<masseobj name=\"a&amp;b&lt;&#9;&#x263C;\">" + Unit +
                    "</masseobj>"
                    "<masseobj name=\"Sonne \xE2\x98\x89 \xC3\x9C\">" +
                    Unit + "</masseobj>"),
                  WhiteUnit("a&b<\t\xE2\x98\xBC") + "; " + WhiteUnit("Sonne \xE2\x98\x89 \xC3\x9C")},
        TReadCase{"Latin1DocumentGivesUtf8Names",
                  "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><gsystem><masseobj name=\"\xDC\">" + Unit +
                      "</masseobj></gsystem>",
                  WhiteUnit("\xC3\x9C")},
        TReadCase{"Colours",
                  G("<masseobj color=\"ff\">" + Unit + "</masseobj><masseobj color=\"#FF0000\">" + Unit +
                    "</masseobj><masseobj color=\"$FF\">" + Unit + "</masseobj><masseobj color=\"FFFFFFFF80\">" + Unit +
                    "</masseobj>"),
                  "M0#000000FF m=1 d=1 p=(0,0) v=(0,0); " + WhiteUnit("M1") + "; " + WhiteUnit("M2") +
                      "; M3#FFFFFF80 m=1 d=1 p=(0,0) v=(0,0)"},
        TReadCase{"MassGrammar",
                  G("<masseobj name=\"comma\"><mainattr d=\"1\" m=\"1,5E7\"/></masseobj>"
                    "<masseobj name=\"plain\"><mainattr d=\"1\" m=\"1.5e7\"/></masseobj>"
                    "<masseobj name=\"leading\"><mainattr d=\"1\" m=\" 1.5e7\"/></masseobj>"
                    "<masseobj name=\"trailing\"><mainattr d=\"1\" m=\"1.5e7 \"/></masseobj>"
                    "<masseobj name=\"overflow\"><mainattr d=\"1\" m=\"1e400\"/></masseobj>"
                    "<masseobj name=\"negative\"><mainattr d=\"-1\" m=\"-2\"/></masseobj>"),
                  "plain#00FFFFFF m=15000000 d=1 p=(0,0) v=(0,0); leading#00FFFFFF m=15000000 d=1 p=(0,0) "
                  "v=(0,0); negative#00FFFFFF m=-2 d=-1 p=(0,0) v=(0,0)"},
        TReadCase{"InvalidCoordinatesStayZero",
                  G("<masseobj name=\"A\">" + Unit +
                    "<position kX=\"INF\" kY=\"NaN\"/><speed kX=\"1e\" "
                    "kY=\"0x10\"/></masseobj>"),
                  WhiteUnit("A")},
        TReadCase{"BodiesWithoutMassOrDiameterAreDropped",
                  G("<masseobj name=\"a\"/><masseobj name=\"b\"><mainattr d=\"0\" m=\"1\"/></masseobj>"
                    "<masseobj name=\"c\"><mainattr d=\"1\"/></masseobj><masseobj name=\"d\">" +
                    Unit + "</masseobj>"),
                  WhiteUnit("d")},
        TReadCase{"FirstPositionWins",
                  G("<masseobj name=\"A\">" + Unit +
                    "<position kX=\"1\" kY=\"2\"/><position kX=\"3\" "
                    "kY=\"4\"/></masseobj>"),
                  "A#00FFFFFF m=1 d=1 p=(1,2) v=(0,0)"},
        TReadCase{"FirstPositionWithoutAttributesLeavesZero",
                  G("<masseobj name=\"A\">" + Unit + "<position/><position kX=\"3\" kY=\"4\"/></masseobj>"),
                  WhiteUnit("A")},
        TReadCase{"DefaultNamespaceIsFinePrefixesAreOtherNames",
                  "<gsystem xmlns=\"urn:k\" xmlns:x=\"urn:x\"><masseobj name=\"A\" x:name=\"B\">" + Unit +
                      "<x:position kX=\"1\"/></masseobj><x:masseobj name=\"C\">" + Unit + "</x:masseobj></gsystem>",
                  WhiteUnit("A")},
        TReadCase{"NoUsableBodyRestoresTheBackup", G("<masseobj name=\"a\"/><masseobj name=\"b\"/>"), FromBackup},
        TReadCase{"OnlyACommentRestoresTheBackup", G("<!-- leer -->"), FromBackup},
        TReadCase{"OnlyWhitespaceChangesNothing", G("\r\n  \t\r\n"), Unchanged},
        TReadCase{"EmptyRootChangesNothing", "<gsystem name=\"GSystem\"/>", Unchanged},
        TReadCase{"RootNameIsCaseSensitive", "<GSystem><masseobj>" + Unit + "</masseobj></GSystem>", Unchanged},
        TReadCase{"OtherRootChangesNothing", "<scene><masseobj>" + Unit + "</masseobj></scene>", Unchanged},
        TReadCase{"PrefixedRootChangesNothing",
                  "<k:gsystem xmlns:k=\"urn:k\"><masseobj>" + Unit + "</masseobj></k:gsystem>", Unchanged}),
    [](const auto& Info) { return std::string(Info.param.Label); });

// No backup was ever saved here, so the fallback for a document without usable bodies has nothing
// to bring back and the live list ends up empty.
TEST(ReadingIntoAFreshSystem, NoUsableBodyLeavesItEmpty)
{
    TScratchDir Dir;
    WriteText(Dir.File("a.xgs"), G("<masseobj name=\"a\"/>"));
    TGSystem System;
    // With a body in place beforehand, a count of 0 shows that the list was cleared and not merely
    // left as it was.
    System.Objects.Add(MakeBody("Neu", 1.0, 1.0));
    LoadFromXML(System, Dir.File("a.xgs"));
    EXPECT_EQ(System.GetCount(), 0);
}

TEST(ReadingIntoAFreshSystem, DoesNotSaveTheBackup)
{
    TScratchDir Dir;
    WriteText(Dir.File("a.xgs"), G("<masseobj name=\"a\">" + Unit + "</masseobj>"));
    TGSystem System;
    LoadFromXML(System, Dir.File("a.xgs"));
    // Checked first, because after a load that did nothing the backup check below would pass
    // without proving anything.
    ASSERT_EQ(LiveNames(System), "a");
    EXPECT_FALSE(System.Backup.EverHeld());
}

} // namespace
