// The written layout byte for byte, escaping, and write-read round trips.
#include "files/ScenarioReader.h"
#include "tests/files/ScenarioTestFiles.h"
#include "files/ScenarioWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <thread>
#include <vector>

namespace {

// Writes systems out, compares the text with literal expectations, and reads it back to see what
// survives. The first tests pin the layout, the escaping and the number forms. The round trips
// then check that text which was read and written again stays the same, since numbers lose digits
// beyond the fifteenth on the first write and must not change after that. Some tests go through a
// file in a scratch folder, others work on the text alone.
TEST(Writing, TwoBodiesGiveTheDocumentedThirteenLines)
{
    TGSystem System;
    System.Objects.Add(MakeBody("M0", 1e29, 1e9));
    PMasseObjekt Second = MakeBody("M1", 1e29, 1e9);
    Second->PosX = AstronomicalUnit;
    Second->SpeedY = 1000.0;
    System.Objects.Add(Second);

    TScratchDir Dir;
    SaveToXML(System, Dir.File("zwei.xgs"), "GSystem");
    // The attributes come in alphabetical order, id is the body's place in the list, and lines end
    // in CR LF, the last one included.
    EXPECT_EQ(ReadText(Dir.File("zwei.xgs")), "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
                                              "<gsystem name=\"GSystem\">\r\n"
                                              "  <masseobj color=\"00FFFFFF\" id=\"0\" name=\"M0\">\r\n"
                                              "    <mainattr d=\"1000000000\" m=\"1E29\"/>\r\n"
                                              "    <position kX=\"0\" kY=\"0\"/>\r\n"
                                              "    <speed kX=\"0\" kY=\"0\"/>\r\n"
                                              "  </masseobj>\r\n"
                                              "  <masseobj color=\"00FFFFFF\" id=\"1\" name=\"M1\">\r\n"
                                              "    <mainattr d=\"1000000000\" m=\"1E29\"/>\r\n"
                                              "    <position kX=\"149597870691\" kY=\"0\"/>\r\n"
                                              "    <speed kX=\"0\" kY=\"1000\"/>\r\n"
                                              "  </masseobj>\r\n"
                                              "</gsystem>\r\n");

    // Read back, and with the second name missing it is still "M1".
    TGSystem Read;
    LoadFromXML(Read, Dir.File("zwei.xgs"));
    // Comparing the written texts covers all written fields of both bodies at once.
    EXPECT_EQ(ScenarioText(Read, "GSystem"), ScenarioText(System, "GSystem"));
    std::string Text = ReadText(Dir.File("zwei.xgs"));
    // The ten characters are the blank and name="M1", so the tag stays well-formed. The line
    // breaks between the bodies do not count as nodes, so the second body has index 1 and gets its
    // old name back.
    Text.erase(Text.find(" name=\"M1\""), 10);
    TGSystem Unnamed;
    LoadScenarioText(Unnamed, Text, "unnamed");
    EXPECT_EQ(LiveNames(Unnamed), "M0,M1");
}

TEST(Writing, EmptySystemIsTheShortRoot)
{
    TGSystem System;
    EXPECT_EQ(ScenarioText(System, "GSystem"),
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<gsystem name=\"GSystem\"/>\r\n");

    // Reading it back leaves the live bodies alone.
    TGSystem Other;
    FillLiveAndBackup(Other);
    // A root without child nodes means there is nothing to load. If it were treated like a
    // document without usable bodies, the backup would return and the list would hold "Sicherung".
    LoadScenarioText(Other, ScenarioText(System, "GSystem"), "empty");
    EXPECT_EQ(LiveNames(Other), "Alt");
}

TEST(Writing, EscapesWhatXmlNeedsAndReplacesWhatItCannotCarry)
{
    TGSystem System;
    // A hex escape swallows all hex digits that follow it, so each one here is followed by a
    // letter beyond f or by another escape.
    static constexpr char Name[] = "a&b<c>d\"e'f\tg\nh\ri\x01j\x7Fk\xC2\x85l\xFFm\xC3\xA4n\0o";
    // The length is passed without the closing NUL, which keeps the NUL inside the name; a string
    // made from the pointer alone would stop there.
    System.Objects.Add(MakeBody(std::string(Name, sizeof Name - 1), 1, 1));
    const std::string Text = ScenarioText(System, "Sys & \"Co\"");
    EXPECT_NE(Text.find("<gsystem name=\"Sys &amp; &quot;Co&quot;\">"), std::string::npos);
    // \x01 and NUL are not allowed in XML, and \xFF is not valid UTF-8, so each becomes U+FFFD,
    // the bytes EF BF BD. Tab, line feed, carriage return, \x7F and U+0085 (bytes C2 85, decimal
    // 133) become character references. The apostrophe stays, as the values stand in double
    // quotes.
    EXPECT_NE(Text.find("name=\"a&amp;b&lt;c&gt;d&quot;e'f&#9;g&#10;h&#13;i\xEF\xBF\xBDj&#127;k&#133;l\xEF\xBF\xBD"
                        "m\xC3\xA4n\xEF\xBF\xBDo\">"),
              std::string::npos)
        << Text;

    // Tab, line feed and carriage return come back as themselves, not as blanks.
    TGSystem Read;
    LoadScenarioText(Read, Text, "escaped");
    // The three replaced characters stay U+FFFD, so this loss is final; the rest of the name
    // equals what was written.
    EXPECT_EQ(Read.GetObject(0)->Name,
              "a&b<c>d\"e'f\tg\nh\ri\xEF\xBF\xBDj\x7Fk\xC2\x85l\xEF\xBF\xBDm\xC3\xA4n\xEF\xBF\xBDo");
}

// Numbers carry at most 15 significant digits, so 2/3 ends in a rounded 7. A whole number of 15
// digits such as 3e14 is written out, while 1e15 switches to 1E15. On the small side 1e-5 is still
// 0.00001, but -1.5e-7 takes an exponent.
TEST(Writing, ColoursAndNumbersUseTheFileForms)
{
    TGSystem System;
    PMasseObjekt Body = MakeBody("A", 3e14, 2.0 / 3.0);
    Body->Color = -1;
    Body->PosX = -1.5e-7;
    Body->PosY = 1e15;
    Body->SpeedX = 1e-5;
    // Negative zero is written as a plain 0, so its sign does not survive a save.
    Body->SpeedY = -0.0;
    System.Objects.Add(Body);
    const std::string Text = ScenarioText(System, "GSystem");
    EXPECT_NE(Text.find("<masseobj color=\"FFFFFFFF\" id=\"0\" name=\"A\">"), std::string::npos) << Text;
    EXPECT_NE(Text.find("<mainattr d=\"0.666666666666667\" m=\"300000000000000\"/>"), std::string::npos) << Text;
    EXPECT_NE(Text.find("<position kX=\"-1.5E-7\" kY=\"1E15\"/>"), std::string::npos) << Text;
    EXPECT_NE(Text.find("<speed kX=\"0.00001\" kY=\"0\"/>"), std::string::npos) << Text;
}

// Infinity and NaN are written as words that the reader does not accept as numbers. A coordinate
// then keeps its 0, but a body with such a mass is dropped on reading.
TEST(Writing, NonFiniteNumbersReadBackAsMissing)
{
    TGSystem System;
    PMasseObjekt Kept = MakeBody("kept", 1.0, 1.0);
    Kept->PosX = std::numeric_limits<double>::infinity();
    Kept->PosY = -std::numeric_limits<double>::infinity();
    Kept->SpeedX = std::numeric_limits<double>::quiet_NaN();
    Kept->SpeedY = 4.0;
    System.Objects.Add(Kept);
    System.Objects.Add(MakeBody("dropped", std::numeric_limits<double>::quiet_NaN(), 1.0));
    const std::string Text = ScenarioText(System, "GSystem");
    EXPECT_NE(Text.find("<position kX=\"INF\" kY=\"-INF\"/>"), std::string::npos);
    EXPECT_NE(Text.find("<speed kX=\"NaN\" kY=\"4\"/>"), std::string::npos);
    EXPECT_NE(Text.find("<mainattr d=\"1\" m=\"NaN\"/>"), std::string::npos);

    TGSystem Read;
    LoadScenarioText(Read, Text, "nonfinite");
    // Stops the test if no body was read, since the next line dereferences the first one.
    ASSERT_EQ(LiveNames(Read), "kept");
    const TMasseObjekt& Body = *Read.GetObject(0);
    EXPECT_EQ(Body.PosX, 0.0);
    EXPECT_EQ(Body.PosY, 0.0);
    EXPECT_EQ(Body.SpeedX, 0.0);
    EXPECT_EQ(Body.SpeedY, 4.0);
}

// A number of every scale, the text it is written as, and the value that text
// reads back as.
struct TWrittenNumber {
    double Value;
    const char* Text;
    // Differs from Value where 15 digits are too few: 0.1 + 0.2 is slightly more than 0.3, is
    // written as "0.3" and comes back as exactly 0.3.
    double ReadBack;
};

// The round trip below makes one body per entry and expects its extra body at id 10, so a change
// in the number of entries must be carried over there.
const TWrittenNumber WrittenNumbers[] = {
    {1.0 / 3.0, "0.333333333333333", 0.333333333333333},
    {-2.5e-9, "-2.5E-9", -2.5e-9},
    {6.02214076e23, "6.02214076E23", 6.02214076e23},
    {123456789.123456789, "123456789.123457", 123456789.123457},
    {3e14, "300000000000000", 3e14},
    {-7.0, "-7", -7.0},
    {1e-300, "1E-300", 1e-300},
    {5e-324, "4.94065645841247E-324", 5e-324},
    // Rounded up beyond the largest double on writing, it comes back as the
    // largest double rather than as an overflow.
    {1.7976931348623157e308, "1.79769313486232E308", 1.7976931348623157e308},
    {0.1 + 0.2, "0.3", 0.3},
};

// Works on the text, so the expectation does not depend on the number formatting under test: "-7"
// becomes "7". It would not suit a zero, which is written without a sign.
std::string Negated(const std::string& Text)
{
    return Text[0] == '-' ? Text.substr(1) : "-" + Text;
}

TEST(RoundTrip, KeepsOrderNamesColoursAndFifteenDigits)
{
    // Body i holds number i in every field, negated in every other one, so a
    // field written to or read from the wrong attribute shows.
    TGSystem System;
    std::string Expected;
    std::int32_t Index = 0;
    for (const TWrittenNumber& N : WrittenNumbers) {
        const double V = N.Value;
        // The arguments are mass, diameter, position x and y, speed x and y, in the order the
        // expected text and the checks below rely on.
        PMasseObjekt Body = MakeBody("K\xC3\xB6rper " + std::to_string(Index), V, -V, V, -V, V, -V);
        // Gives each body its own colour and covers both signs: indices 0 to 6 come out negative,
        // 7 to 9 positive.
        Body->Color = Index * 0x1234567 - 0x7000000;
        System.Objects.Add(Body);
        char Color[9];
        std::snprintf(Color, sizeof Color, "%08X", static_cast<std::uint32_t>(Body->Color));
        const std::string T = N.Text;
        Expected += std::string("  <masseobj color=\"") + Color + "\" id=\"" + std::to_string(Index) + "\" name=\"" +
                    Body->Name + "\">\r\n    <mainattr d=\"" + Negated(T) + "\" m=\"" + T + "\"/>\r\n" +
                    "    <position kX=\"" + T + "\" kY=\"" + Negated(T) + "\"/>\r\n    <speed kX=\"" + T + "\" kY=\"" +
                    Negated(T) + "\"/>\r\n  </masseobj>\r\n";
        ++Index;
    }
    System.Objects.Add(MakeBody("", 1.0, 1.0)); // an empty name survives too

    TScratchDir Dir;
    SaveToXML(System, Dir.File("rund.xgs"), "GSystem");
    const std::string Text = ReadText(Dir.File("rund.xgs"));
    // The bodies are searched for as one block directly after the root tag, so a wrong order or
    // anything extra between them fails as well.
    EXPECT_NE(Text.find("<gsystem name=\"GSystem\">\r\n" + Expected +
                        "  <masseobj color=\"00FFFFFF\" id=\"10\" "
                        "name=\"\">\r\n    <mainattr d=\"1\" m=\"1\"/>\r\n"),
              std::string::npos)
        << Text;

    TGSystem Read;
    LoadFromXML(Read, Dir.File("rund.xgs"));
    ASSERT_EQ(Read.GetCount(), System.GetCount());
    // The last body has no entry in WrittenNumbers, so the loop stops before it.
    for (std::int32_t I = 0; I < System.GetCount() - 1; ++I) {
        const TMasseObjekt& A = *System.GetObject(I);
        const TMasseObjekt& B = *Read.GetObject(I);
        const double R = WrittenNumbers[I].ReadBack;
        EXPECT_EQ(B.Name, A.Name);
        EXPECT_EQ(B.Color, A.Color);
        EXPECT_EQ(B.Mass, R) << I;
        EXPECT_EQ(B.Diameter, -R) << I;
        EXPECT_EQ(B.PosX, R) << I;
        EXPECT_EQ(B.PosY, -R) << I;
        EXPECT_EQ(B.SpeedX, R) << I;
        EXPECT_EQ(B.SpeedY, -R) << I;
        // The force and the merge partner are not in the file, so a body that was read must start
        // without them.
        EXPECT_EQ(B.ForceX, 0.0);
        EXPECT_EQ(B.MergePartner, nullptr);
    }
    // An empty name that is present is kept; only a missing one would be filled in, here as "M10".
    EXPECT_EQ(Read.GetObject(10)->Name, "");
    // A second pass changes nothing: the written precision is a fixed point.
    EXPECT_EQ(ScenarioText(Read, "GSystem"), Text);
}

// This compares the shipped file byte for byte with what the writer makes of it, so an edit by
// hand must keep the writer's form. Another attribute order, bare LF line ends or a sixteenth
// digit would fail. The root's name is passed in as an argument and must match the one in the
// file.
TEST(RoundTrip, DefaultScenarioIsInTheWrittenForm)
{
    const std::string Original = ReadText(KELVARA_SOLSYS_FILE);
    TGSystem System;
    LoadFromXML(System, KELVARA_SOLSYS_FILE);
    EXPECT_EQ(ScenarioText(System, "Sonnensystem"), Original);
}

} // namespace

namespace {

// Loading and saving use no shared state of their own; libxml2 is set up once.
// Under ThreadSanitizer this shows two windows or programs may do it at once.
TEST(RoundTrip, InSeveralThreadsAtOnce)
{
    TScratchDir Dir;
    std::vector<std::thread> Threads;
    // Sized before the threads start. Each thread assigns just its own element, so the vector
    // never moves and needs no lock.
    std::vector<std::string> Texts(4);
    for (int T = 0; T < 4; ++T)
        Threads.emplace_back([&, T] {
            // T is captured by value because the loop goes on changing it while the threads run.
            // Dir and Texts are captured by reference and outlive the threads, which are joined
            // before the test ends.
            TGSystem System;
            LoadFromXML(System, KELVARA_SOLSYS_FILE);
            const std::string File = Dir.File("copy" + std::to_string(T) + ".xgs");
            SaveToXML(System, File, "Sonnensystem");
            Texts[static_cast<std::size_t>(T)] = ReadText(File);
        });
    // The joins must come before the comparison: reading Texts while a thread may still assign to
    // it would be a data race.
    for (std::thread& Thread : Threads)
        Thread.join();
    for (const std::string& Text : Texts)
        EXPECT_EQ(Text, ReadText(KELVARA_SOLSYS_FILE));
}

} // namespace
