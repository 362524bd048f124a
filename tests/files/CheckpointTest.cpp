// Checkpoint files: every field of every body back with its bits, and every
// damaged, cut or foreign file refused with its name and the reason.
#include <gtest/gtest.h>

#include "files/Checkpoint.h"
#include "files/Crc32.h"
#include "tests/common/MakeBody.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Bodies whose numbers a decimal file would lose or mangle: NaN with a
// payload, -0, infinities, subnormals, the last bit of a mantissa; names
// with a NUL, a line break and non-ASCII bytes.
std::vector<TMasseObjekt> AwkwardBodies()
{
    std::vector<TMasseObjekt> Bodies(4);
    Bodies[0].Name = "Sonne";
    Bodies[0].Color = 0x00FFFF;
    Bodies[0].Mass = 1.989e30;
    Bodies[0].Diameter = 1.392e9;
    Bodies[0].PosX = std::nextafter(1.0, 2.0);
    Bodies[0].SpeedY = -0.0;
    Bodies[0].ForceX = 123.5;
    Bodies[1].Name = std::string("a\0b\nc\xc3\xa4", 7);
    Bodies[1].Color = -1;
    Bodies[1].Mass = std::bit_cast<double>(0x7FF8DEADBEEF0001ull);
    Bodies[1].Diameter = std::numeric_limits<double>::denorm_min();
    Bodies[1].PosY = -std::numeric_limits<double>::infinity();
    Bodies[1].ForceY = std::numeric_limits<double>::max();
    Bodies[2].Name = std::string(300, 'x');
    Bodies[2].SpeedX = 1e-300;
    Bodies[3].Name = "";
    return Bodies;
}

std::unique_ptr<TGSystem> SystemOf(const std::vector<TMasseObjekt>& Bodies)
{
    auto System = std::make_unique<TGSystem>();
    for (const TMasseObjekt& B : Bodies)
        System->Objects.Add(CopyObject(B));
    return System;
}

std::vector<std::uint64_t> Bits(const TMasseObjekt& B)
{
    std::vector<std::uint64_t> Result;
    for (const double V : {B.Mass, B.Diameter, B.ForceX, B.ForceY, B.SpeedX, B.SpeedY, B.PosX, B.PosY})
        Result.push_back(std::bit_cast<std::uint64_t>(V));
    return Result;
}

TRunState SomeState()
{
    TRunState State;
    State.Steps = 0x123456789ull;
    State.ElapsedTime = std::nextafter(86400.0, 0.0);
    State.TimeStep = 3600.0;
    return State;
}

// The adaptive method's state over Bodies bodies, each part filled with
// numbers a decimal file would mangle.
std::vector<double> AdaptiveState(std::size_t Bodies)
{
    std::size_t Total = 0;
    for (const TStatePart& Part : MethodStateParts(TIntegratorKind::Ias15, Bodies))
        Total += Part.Count;
    std::vector<double> State(Total);
    const double Awkward[] = {-0.0, 1.5, std::bit_cast<double>(0x7FF8DEADBEEF0001ull),
                              std::numeric_limits<double>::denorm_min(), std::nextafter(1.0, 0.0)};
    for (std::size_t I = 0; I < Total; ++I)
        State[I] = Awkward[I % std::size(Awkward)] * static_cast<double>(I + 1);
    return State;
}

void ExpectSameBits(const std::vector<double>& A, const std::vector<double>& B)
{
    ASSERT_EQ(A.size(), B.size());
    for (std::size_t I = 0; I < A.size(); ++I)
        EXPECT_EQ(std::bit_cast<std::uint64_t>(A[I]), std::bit_cast<std::uint64_t>(B[I])) << I;
}

std::string FileText(const std::string& Path)
{
    std::ifstream In(Path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(In), {});
}

// The message of the refusal of Bytes, or "accepted".
std::string Refusal(std::string_view Bytes)
{
    try {
        ParseCheckpoint(Bytes, "run/state.ckpt");
    } catch (const std::runtime_error& E) {
        return E.what();
    }
    return "accepted";
}

void PutU32(std::string& Bytes, std::size_t At, std::uint32_t Value)
{
    std::memcpy(Bytes.data() + At, &Value, 4);
}

// A file whose checksum is made right again after a change, so that the
// check under test is the one that refuses it.
void Reseal(std::string& Bytes)
{
    PutU32(Bytes, Bytes.size() - 4, Crc32(std::string_view(Bytes).substr(0, Bytes.size() - 4)));
}

} // namespace

TEST(Crc32, KnownValuesAndContinuation)
{
    EXPECT_EQ(Crc32(""), 0u);
    EXPECT_EQ(Crc32("123456789"), 0xCBF43926u);
    EXPECT_EQ(Crc32("The quick brown fox jumps over the lazy dog"), 0x414FA339u);
    // Every split of a text longer than the eight-byte stride, so that the
    // fast loop and the byte loop meet at every offset.
    const std::string Text = "Kelvara checkpoints keep every bit of every body";
    for (std::size_t Split = 0; Split <= Text.size(); ++Split)
        EXPECT_EQ(Crc32(Text.substr(Split), Crc32(Text.substr(0, Split))), Crc32(Text)) << Split;
}

TEST(Checkpoint, BodiesAndStateComeBackWithTheirBits)
{
    const auto Bodies = AwkwardBodies();
    const auto System = SystemOf(Bodies);
    for (const bool WithIntegrator : {false, true}) {
        TRunState State = SomeState();
        if (WithIntegrator) {
            State.Method = TIntegratorKind::Ias15;
            State.Tolerance = std::nextafter(1e-11, 1.0);
            State.MethodState = AdaptiveState(Bodies.size());
        }
        const std::string Bytes = CheckpointBytes(*System, State);
        EXPECT_EQ(Bytes, CheckpointBytes(Bodies, State)) << "a copy and the live list give the same file";
        const TCheckpoint Read = ParseCheckpoint(Bytes, "x");
        EXPECT_EQ(Read.State.Steps, State.Steps);
        EXPECT_EQ(std::bit_cast<std::uint64_t>(Read.State.ElapsedTime),
                  std::bit_cast<std::uint64_t>(State.ElapsedTime));
        EXPECT_EQ(Read.State.TimeStep, State.TimeStep);
        EXPECT_EQ(Read.State.Method, State.Method);
        EXPECT_EQ(std::bit_cast<std::uint64_t>(Read.State.Tolerance), std::bit_cast<std::uint64_t>(State.Tolerance));
        ExpectSameBits(Read.State.MethodState, State.MethodState);
        ASSERT_EQ(Read.System->GetCount(), static_cast<std::int32_t>(Bodies.size()));
        EXPECT_EQ(Read.System->Backup.Count(), 0);
        for (std::size_t I = 0; I < Bodies.size(); ++I) {
            const TMasseObjekt& B = *Read.System->GetObject(static_cast<std::int32_t>(I));
            EXPECT_EQ(B.Name, Bodies[I].Name) << I;
            EXPECT_EQ(B.Color, Bodies[I].Color) << I;
            EXPECT_EQ(Bits(B), Bits(Bodies[I])) << I;
            EXPECT_EQ(B.MergePartner, nullptr);
        }
    }
    const TCheckpoint Empty = ParseCheckpoint(CheckpointBytes(std::span<const TMasseObjekt>(), {}), "x");
    EXPECT_EQ(Empty.System->GetCount(), 0);
}

// The tree's forces and theta come back; exact forces add no byte, so their
// files are those written before there was a choice, and a bad forces
// section is refused like any other.
TEST(Checkpoint, TheForcesComeBackAndExactOnesAddNothing)
{
    const auto Bodies = AwkwardBodies();
    TRunState Exact = SomeState();
    Exact.Theta = 0.3; // no meaning without the tree
    TRunState Tree = SomeState();
    Tree.Forces = TForceKind::Tree;
    Tree.Theta = 0.7;
    EXPECT_EQ(CheckpointBytes(Bodies, Exact), CheckpointBytes(Bodies, SomeState()));
    const std::string Bytes = CheckpointBytes(Bodies, Tree);
    ASSERT_EQ(Bytes.size(), CheckpointBytes(Bodies, Exact).size() + 16 + 4 + 4 + 8);
    const TCheckpoint Read = ParseCheckpoint(Bytes, "x");
    EXPECT_EQ(Read.State.Forces, TForceKind::Tree);
    EXPECT_EQ(Read.State.Theta, 0.7);
    EXPECT_EQ(ParseCheckpoint(CheckpointBytes(Bodies, Exact), "x").State.Forces, TForceKind::Exact);

    // The section is the last before the checksum: name length, "tree", theta.
    const std::size_t NameAt = Bytes.size() - 4 - 8 - 4;
    std::string Unknown = Bytes;
    std::memcpy(Unknown.data() + NameAt, "fmm!", 4);
    Reseal(Unknown);
    EXPECT_NE(Refusal(Unknown).find("names forces 'fmm!'"), std::string::npos) << Refusal(Unknown);
    for (const double Theta : {0.0, -0.5, 1.5, std::numeric_limits<double>::quiet_NaN()}) {
        std::string Bad = Bytes;
        std::memcpy(Bad.data() + NameAt + 4, &Theta, 8);
        Reseal(Bad);
        EXPECT_NE(Refusal(Bad).find("theta outside (0, 1]"), std::string::npos) << Theta << ": " << Refusal(Bad);
    }
}

// The window's scenario comes back whole (the reset point's bodies with
// their bits, four run settings, whose settings are in force); a run's
// checkpoint, which has none, keeps its bytes; a method it does not know
// and a later version of the section are refused.
TEST(Checkpoint, TheWindowsScenarioComesBackWhole)
{
    const auto Bodies = AwkwardBodies();
    TRunState State = SomeState();
    TScenarioState Scenario;
    Scenario.InForce = {TIntegratorKind::Yoshida4, 187000.0, 1e8, 1e-9, TForceKind::Exact, 0.5, 2e19, 0.0};
    Scenario.Own = {TIntegratorKind::Leapfrog, 3.0, 0.0, 2e-11, TForceKind::Tree, 0.7, 0.0, 86400.0};
    Scenario.Settings = {TIntegratorKind::Ias15, 0.0, 0.0, 0.0, TForceKind::Exact, 0.0};
    Scenario.BackupSettings = {TIntegratorKind::Euler, 60.0, 7.0, 0.0, TForceKind::Tree, 0.3};
    Scenario.OwnInForce = false;
    Scenario.Backup = {Bodies[1], Bodies[0]};
    const std::string Bytes = CheckpointBytes(Bodies, State, &Scenario);
    const TCheckpoint Read = ParseCheckpoint(Bytes, "autosave");
    ASSERT_TRUE(Read.Scenario);
    const TScenarioState& Back = *Read.Scenario;
    EXPECT_EQ(Back.InForce, Scenario.InForce);
    EXPECT_EQ(Back.Own, Scenario.Own);
    EXPECT_EQ(Back.Settings, Scenario.Settings);
    EXPECT_EQ(Back.BackupSettings, Scenario.BackupSettings);
    EXPECT_FALSE(Back.OwnInForce);
    ASSERT_EQ(Back.Backup.size(), 2u);
    EXPECT_EQ(Back.Backup[0].Name, Bodies[1].Name);
    EXPECT_EQ(Bits(Back.Backup[0]), Bits(Bodies[1]));
    EXPECT_EQ(Bits(Back.Backup[1]), Bits(Bodies[0]));
    EXPECT_FALSE(ParseCheckpoint(CheckpointBytes(Bodies, SomeState()), "run").Scenario);

    // The section's first setting's method name follows its header.
    const std::size_t At = Bytes.find("SCEN");
    ASSERT_NE(At, std::string::npos);
    std::string Unknown = Bytes;
    std::memcpy(Unknown.data() + At + 16 + 4, "zzzzzzzz", 8); // "yoshida4"
    Reseal(Unknown);
    EXPECT_NE(Refusal(Unknown).find("names a method 'zzzzzzzz'"), std::string::npos) << Refusal(Unknown);
    std::string Later = Bytes;
    PutU32(Later, At + 4, 2);
    Reseal(Later);
    EXPECT_NE(Refusal(Later).find("its section 'SCEN' has version 2"), std::string::npos) << Refusal(Later);
}

TEST(Checkpoint, CutFilesAreRefusedAsTruncated)
{
    const std::string Bytes = CheckpointBytes(AwkwardBodies(), SomeState());
    for (const std::size_t Length :
         {std::size_t(8), std::size_t(23), std::size_t(24), std::size_t(100), Bytes.size() / 2, Bytes.size() - 1}) {
        const std::string Message = Refusal(std::string_view(Bytes).substr(0, Length));
        EXPECT_NE(Message.find("Cannot read checkpoint \"run/state.ckpt\": it is truncated"), std::string::npos)
            << Length << ": " << Message;
    }
    for (const std::size_t Length : {std::size_t(0), std::size_t(5)})
        EXPECT_NE(Refusal(std::string_view(Bytes).substr(0, Length)).find("it is not a checkpoint"), std::string::npos)
            << Length;
    EXPECT_NE(Refusal(Bytes + "x").find("more than the"), std::string::npos);
}

// One flipped bit anywhere, header, bodies, checksum: refused, and the
// message names the file. Where the flip hits the version or the length, the
// message names that instead of the checksum.
TEST(Checkpoint, EveryFlippedBitIsRefused)
{
    std::vector<TMasseObjekt> Bodies = AwkwardBodies();
    Bodies[2].Name = "short";
    const std::string Good = CheckpointBytes(Bodies, SomeState());
    for (std::size_t At = 0; At < Good.size(); ++At) {
        for (const int Bit : {0, 5}) {
            std::string Bad = Good;
            Bad[At] = static_cast<char>(Bad[At] ^ (1 << Bit));
            const std::string Message = Refusal(Bad);
            ASSERT_EQ(Message.rfind("Cannot read checkpoint \"run/state.ckpt\": ", 0), 0u)
                << "byte " << At << " bit " << Bit << ": " << Message;
            const char* Expected = At < 8    ? "it is not a checkpoint"
                                   : At < 12 ? "format version"
                                   : At < 16 ? "checksum"
                                   : At < 24 ? "bytes"
                                             : "checksum does not match";
            EXPECT_NE(Message.find(Expected), std::string::npos) << "byte " << At << ": " << Message;
        }
    }
}

TEST(Checkpoint, OtherVersionsAndMalformedSectionsAreRefused)
{
    const std::string Good = CheckpointBytes(AwkwardBodies(), SomeState());
    std::string Later = Good;
    PutU32(Later, 8, CheckpointVersion + 1);
    Reseal(Later);
    EXPECT_NE(Refusal(Later).find("it has format version 2, this program reads version 1"), std::string::npos)
        << Refusal(Later);

    // The first section is "RUN " at byte 24; its version follows the tag.
    std::string RunVersion = Good;
    PutU32(RunVersion, 28, 7);
    Reseal(RunVersion);
    EXPECT_NE(Refusal(RunVersion).find("its section 'RUN ' has version 7"), std::string::npos) << Refusal(RunVersion);

    // An unknown tag is skipped, and what it stood for is then missing.
    std::string Unknown = Good;
    std::memcpy(Unknown.data() + 24, "XTRA", 4);
    Reseal(Unknown);
    EXPECT_NE(Refusal(Unknown).find("its section 'RUN ' is missing"), std::string::npos) << Refusal(Unknown);

    // A body count larger than the section can hold.
    const std::size_t BodyCountAt = 24 + 16 + 24 + 16;
    std::string Count = Good;
    PutU32(Count, BodyCountAt, 1000);
    Reseal(Count);
    EXPECT_NE(Refusal(Count).find("announces 1000 bodies"), std::string::npos) << Refusal(Count);
    PutU32(Count, BodyCountAt, 3);
    Reseal(Count);
    EXPECT_NE(Refusal(Count).find("holds more than its bodies"), std::string::npos) << Refusal(Count);
}

TEST(Checkpoint, ReadingAFileNamesItWhenItIsMissing)
{
    try {
        ReadCheckpoint("/no/such/folder/state.ckpt");
        FAIL() << "a missing file was read";
    } catch (const std::runtime_error& E) {
        EXPECT_NE(std::string(E.what()).find("/no/such/folder/state.ckpt"), std::string::npos) << E.what();
    }
}

// Damage that a checksum cannot see, because the file was sealed after it:
// the section reader must refuse it with the file's name or read bodies,
// never read past its bytes (the sanitizer builds watch), and what it read
// must write and read back to the same bytes.
TEST(Checkpoint, ResealedDamageIsRefusedOrReadSafely)
{
    std::vector<TMasseObjekt> Bodies = AwkwardBodies();
    Bodies[2].Name = "mid";
    TRunState State = SomeState();
    State.Method = TIntegratorKind::Ias15;
    State.MethodState = AdaptiveState(Bodies.size());
    const std::string Good = CheckpointBytes(Bodies, State);
    std::mt19937 Random(7);
    int Read = 0;
    for (int Trial = 0; Trial < 4000; ++Trial) {
        std::string Bad = Good.substr(0, Good.size() - 4);
        std::uniform_int_distribution<std::size_t> At(24, Bad.size() - 1);
        switch (Trial % 4) {
        case 0: // a few bytes anywhere past the header
            for (int K = 0; K < 3; ++K)
                Bad[At(Random)] = static_cast<char>(Random());
            break;
        case 1: // a length or count field made huge or small
            std::memset(Bad.data() + std::min(At(Random), Bad.size() - 4), Trial % 8 == 1 ? 0xFF : 0x00, 4);
            break;
        case 2: // cut inside the sections
            Bad.resize(At(Random));
            break;
        case 3: // bytes inserted inside the sections
            Bad.insert(At(Random), std::string(1 + Random() % 20, static_cast<char>(Random())));
            break;
        }
        Bad += "CRC!";
        const std::uint64_t Length = Bad.size();
        std::memcpy(Bad.data() + 16, &Length, 8);
        Reseal(Bad);
        try {
            const TCheckpoint Parsed = ParseCheckpoint(Bad, "run/state.ckpt");
            const std::string Again = CheckpointBytes(*Parsed.System, Parsed.State);
            EXPECT_EQ(CheckpointBytes(*ParseCheckpoint(Again, "again").System, Parsed.State), Again) << Trial;
            ++Read;
        } catch (const std::runtime_error& E) {
            ASSERT_EQ(std::string(E.what()).rfind("Cannot read checkpoint \"run/state.ckpt\": ", 0), 0u)
                << Trial << ": " << E.what();
        }
    }
    EXPECT_GT(Read, 0) << "some damage (inside a name or a number) leaves a readable file";
}

// "leapfrog" and "yoshida4" changed meaning when the drift-kick-drift order
// came: a checkpoint of the time before names the kick-drift-kick forms so
// and resumes with them, the section's version telling the two apart. Other
// methods are written as before, so older readers take those checkpoints.
TEST(Checkpoint, TheIntegratorSectionsVersionSaysWhichLeapfrogItMeans)
{
    const auto VersionAt = [](const std::string& Bytes) {
        const std::size_t Tag = Bytes.find("INTG");
        std::uint32_t Version = 0;
        std::memcpy(&Version, Bytes.data() + Tag + 4, 4);
        return std::pair{Tag + 4, Version};
    };
    const struct {
        TIntegratorKind Written;
        std::uint32_t Version;
        TIntegratorKind ReadAsOlder;
    } Cases[] = {
        {TIntegratorKind::Leapfrog, 3, TIntegratorKind::LeapfrogKdk},
        {TIntegratorKind::Yoshida4, 3, TIntegratorKind::Yoshida4Kdk},
        {TIntegratorKind::LeapfrogKdk, 2, TIntegratorKind::LeapfrogKdk},
        {TIntegratorKind::Ias15, 2, TIntegratorKind::Ias15},
    };
    for (const auto& Case : Cases) {
        TRunState State = SomeState();
        State.Method = Case.Written;
        std::string Bytes = CheckpointBytes(AwkwardBodies(), State);
        const auto [At, Version] = VersionAt(Bytes);
        EXPECT_EQ(Version, Case.Version) << IntegratorName(Case.Written);
        EXPECT_EQ(ParseCheckpoint(Bytes, "x").State.Method, Case.Written);

        PutU32(Bytes, At, 2);
        Reseal(Bytes);
        EXPECT_EQ(ParseCheckpoint(Bytes, "x").State.Method, Case.ReadAsOlder) << IntegratorName(Case.Written);
        PutU32(Bytes, At, 3);
        Reseal(Bytes);
        if (Case.Version == 2) {
            EXPECT_NE(Refusal(Bytes).find("its section 'INTG' has version 3 for the integrator"), std::string::npos)
                << Refusal(Bytes);
        }
        PutU32(Bytes, At, 4);
        Reseal(Bytes);
        EXPECT_NE(Refusal(Bytes).find("its section 'INTG' has version 4, this program reads version 3"),
                  std::string::npos)
            << Refusal(Bytes);
    }
}

// The method's state is written part by part under the parts' names: a file
// whose parts do not match the method's, by name or by size, is refused
// with the part's name; a method that starts afresh writes no parts.
TEST(Checkpoint, TheMethodStateIsReadByTheNamesOfItsParts)
{
    const auto Bodies = AwkwardBodies();
    TRunState State = SomeState();
    State.Method = TIntegratorKind::Ias15;
    State.MethodState = AdaptiveState(Bodies.size());
    const std::string Good = CheckpointBytes(Bodies, State);
    for (const TStatePart& Part : MethodStateParts(State.Method, Bodies.size()))
        EXPECT_NE(Good.find(Part.Name), std::string::npos) << Part.Name;
    const auto Renamed = [&](const std::string& From, const std::string& To) {
        std::string Bad = Good;
        const std::size_t At = Bad.find(From);
        EXPECT_NE(At, std::string::npos) << From;
        Bad.replace(At, From.size(), To);
        Reseal(Bad);
        return Refusal(Bad);
    };
    EXPECT_NE(Renamed(std::string("\x06\0\0\0last e", 10), std::string("\x06\0\0\0last f", 10))
                  .find("the state of 'ias15' has no part 'last f'"),
              std::string::npos);
    EXPECT_NE(Renamed(std::string("\x06\0\0\0last e", 10), std::string("\x06\0\0\0last b", 10))
                  .find("the part 'last b' of the state of 'ias15' is there twice"),
              std::string::npos);
    // The parts of four bodies in a file of three.
    std::vector<TMasseObjekt> Fewer(Bodies.begin(), Bodies.end() - 1);
    TRunState Three = State;
    Three.MethodState = AdaptiveState(Fewer.size());
    std::string Mixed = CheckpointBytes(Fewer, Three);
    const std::string Four = CheckpointBytes(Bodies, State);
    const std::size_t FourAt = Four.find("INTG"), ThreeAt = Mixed.find("INTG");
    Mixed = Mixed.substr(0, ThreeAt) + Four.substr(FourAt, Four.size() - 4 - FourAt) + "CRC!";
    const std::uint64_t Length = Mixed.size();
    std::memcpy(Mixed.data() + 16, &Length, 8);
    Reseal(Mixed);
    EXPECT_NE(Refusal(Mixed).find("the part 'position compensation' of the state of 'ias15' holds 8 numbers, not "
                                  "the 6 of 3 bodies"),
              std::string::npos)
        << Refusal(Mixed);
    // Starting afresh: the method and its tolerance, no parts.
    TRunState Fresh = State;
    Fresh.MethodState.clear();
    const TCheckpoint Read = ParseCheckpoint(CheckpointBytes(Bodies, Fresh), "x");
    EXPECT_EQ(Read.State.Method, TIntegratorKind::Ias15);
    EXPECT_EQ(Read.State.Tolerance, Fresh.Tolerance);
    EXPECT_TRUE(Read.State.MethodState.empty());
}

// Checkpoints written before the method's state had named parts: the
// tolerance was the first number of the method's section. They still read,
// the tolerance as the tolerance; one of the default step writes again to
// the very same bytes.
TEST(Checkpoint, FilesOfTheFirstLayoutStillRead)
{
    const std::string Dir = KELVARA_CHECKPOINTS_DIR;
    const TCheckpoint Adaptive = ReadCheckpoint(Dir + "/ias15-at-6.ckpt");
    EXPECT_EQ(Adaptive.State.Steps, 6u);
    EXPECT_EQ(Adaptive.State.Method, TIntegratorKind::Ias15);
    EXPECT_EQ(Adaptive.State.Tolerance, 1e-10);
    EXPECT_EQ(Adaptive.State.TimeStep, 2000.0);
    std::size_t Total = 0;
    for (const TStatePart& Part :
         MethodStateParts(TIntegratorKind::Ias15, static_cast<std::size_t>(Adaptive.System->GetCount())))
        Total += Part.Count;
    EXPECT_EQ(Adaptive.State.MethodState.size(), Total);
    // Written again in today's layout, it reads to the same state.
    const TCheckpoint Again = ParseCheckpoint(CheckpointBytes(*Adaptive.System, Adaptive.State), "again");
    EXPECT_EQ(Again.State.Tolerance, 1e-10);
    ExpectSameBits(Again.State.MethodState, Adaptive.State.MethodState);

    const TCheckpoint Leapfrog = ReadCheckpoint(Dir + "/leapfrog-at-6.ckpt");
    // Then the leapfrog was kick-drift-kick.
    EXPECT_EQ(Leapfrog.State.Method, TIntegratorKind::LeapfrogKdk);
    EXPECT_EQ(Leapfrog.State.Tolerance, DefaultTolerance);
    EXPECT_TRUE(Leapfrog.State.MethodState.empty());

    const std::string TreeBytes = FileText(Dir + "/tree-at-6.ckpt");
    const TCheckpoint Tree = ParseCheckpoint(TreeBytes, "tree");
    EXPECT_EQ(Tree.State.Method, TIntegratorKind::Euler);
    EXPECT_EQ(Tree.State.Forces, TForceKind::Tree);
    EXPECT_EQ(Tree.State.Theta, 0.7);
    EXPECT_EQ(CheckpointBytes(*Tree.System, Tree.State), TreeBytes);
}
