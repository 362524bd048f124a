/*
 * Turns a run into one block of bytes and back: a header, tagged sections that each carry a
 * version and a length, and a checksum at the end. Serialise works out the size of every section
 * first, allocates once and fills the block through TWriter, so each size function must agree byte
 * for byte with its Put function. ParseCheckpoint checks the file as a whole, gives each section a
 * TReader of its own and, after the last one, fits the method's state to the number of bodies.
 */
#include "files/Checkpoint.h"

#include "files/Crc32.h"
#include "files/FileBytes.h"
#include "files/PrintableText.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <optional>
#include <stdexcept>

static_assert(std::endian::native == std::endian::little,
              "checkpoints are written as the memory holds the numbers; a big-endian build needs byte swaps here");

namespace {

constexpr char Magic[8] = {'K', 'V', 'L', 'R', 'C', 'K', 'P', 'T'};
// Magic, format version, a word written as 0 and skipped on reading, and the length of the whole
// file: 24 bytes.
constexpr std::size_t HeaderBytes = 8 + 4 + 4 + 8;
// Tag, version and length: 16 bytes. The length counts the content after them, not these bytes
// themselves.
constexpr std::size_t SectionHeaderBytes = 4 + 4 + 8;
constexpr std::size_t TrailerBytes = 4;
// 72 bytes in all, the least a body can take; ReadBodies divides by it to bound the count a file
// announces.
constexpr std::size_t BodyFixedBytes = 4 + 4 + 8 * 8; // name length, colour, eight doubles

// Tags are exactly four bytes with no closing zero, filled up with a blank, so they are compared
// with memcmp and printed with an explicit length.
constexpr char RunTag[4] = {'R', 'U', 'N', ' '};
constexpr char BodyTag[4] = {'B', 'O', 'D', 'Y'};
constexpr char IntegratorTag[4] = {'I', 'N', 'T', 'G'};
constexpr char ForcesTag[4] = {'F', 'R', 'C', 'E'};
constexpr char StepTag[4] = {'S', 'T', 'E', 'P'};
constexpr char ScenarioTag[4] = {'S', 'C', 'E', 'N'};
// The content decides the version: 1 when MaxStep is 0 and nothing is stored for it, 2 when it
// follows the three other numbers.
constexpr std::uint32_t RunVersion = 2;
constexpr std::uint32_t RunVersionWithoutMaxStep = 1;
constexpr std::uint32_t BodyVersion = 1;
// The default step's section stays as it was before methods had named
// parts, so that its files keep their bytes.
constexpr std::uint32_t DefaultStepVersion = 1;
constexpr std::uint32_t NamedPartsVersion = 2;
// Version 3 came with the choice of the leapfrogs' order: the layout of
// version 2, where "leapfrog" and "yoshida4" name the drift-kick-drift
// forms; in versions 1 and 2 they name the kick-drift-kick ones a run of
// that time stepped with. Other methods are still written as version 2, so
// that readers before the choice take those checkpoints.
constexpr std::uint32_t IntegratorVersion = 3;
// Chosen in the same way: version 2 has the softening length after theta, version 1 ends with
// theta.
constexpr std::uint32_t ForcesVersion = 2;
constexpr std::uint32_t UnsoftenedForcesVersion = 1; // no softening length
constexpr std::uint32_t StepVersion = 1;
constexpr std::uint32_t ScenarioVersion = 1;
// A bit of the scenario's flag word. ReadScenario looks at this bit alone and ignores the others.
constexpr std::uint32_t OwnInForceFlag = 1;

// Large enough for any system the list can hold with long names; a file
// beyond it is not one of ours.
constexpr std::size_t FileLimit = std::size_t(1) << 30;

// Used on both sides: PutIntegrator writes version 3 for these two methods only, and
// ParseCheckpoint refuses a version 3 section that names another.
bool RenamedInVersion3(TIntegratorKind Method)
{
    return Method == TIntegratorKind::Leapfrog || Method == TIntegratorKind::Yoshida4;
}

// What a method of a section before version 3 means now.
TIntegratorKind OlderMethod(TIntegratorKind Method)
{
    // A version 2 section naming Leapfrog becomes LeapfrogKdk. Other kinds pass through unchanged,
    // so a LeapfrogKdk run, which is written as version 2 under its own name, reads back as
    // itself.
    return Method == TIntegratorKind::Leapfrog   ? TIntegratorKind::LeapfrogKdk
           : Method == TIntegratorKind::Yoshida4 ? TIntegratorKind::Yoshida4Kdk
                                                 : Method;
}

// Writes into bytes sized beforehand, so that the largest system costs one
// allocation and straight copies.
class TWriter {
public:
    // Keeps only a pointer into Bytes and checks no bounds: the string must have its final size
    // already and must not be resized while the writer is in use.
    explicit TWriter(std::string& Bytes) : At(Bytes.data()) { }
    template <typename T>
    void Put(const T& Value)
    {
        std::memcpy(At, &Value, sizeof(T));
        At += sizeof(T);
    }
    void PutBytes(const void* Data, std::size_t Count)
    {
        // An empty vector may hand over a null pointer, which memcpy must not be given even for a
        // count of 0.
        if (Count > 0)
            std::memcpy(At, Data, Count);
        At += Count;
    }
    // Length is the content's length without this header; the reader uses it to find the next
    // section.
    void PutSection(const char (&Tag)[4], std::uint32_t Version, std::uint64_t Length)
    {
        PutBytes(Tag, 4);
        Put(Version);
        Put(Length);
    }

private:
    char* At;
};

// A body named "Sun" takes 72 + 3 = 75 bytes.
std::size_t BodyBytes(const TMasseObjekt& B)
{
    return BodyFixedBytes + B.Name.size();
}

void PutBody(TWriter& Out, const TMasseObjekt& B)
{
    Out.Put(static_cast<std::uint32_t>(B.Name.size()));
    Out.PutBytes(B.Name.data(), B.Name.size());
    Out.Put(B.Color);
    // ReadBodies takes the eight numbers in this same order; nothing in the file names them, so a
    // change here needs the same change there and a new BodyVersion.
    for (const double Value : {B.Mass, B.Diameter, B.ForceX, B.ForceY, B.SpeedX, B.SpeedY, B.PosX, B.PosY})
        Out.Put(Value);
}

// The parts of State's method over Bodies bodies; throws when its state does
// not fill them (a caller's mistake: a driver's state always does).
std::vector<TStatePart> PartsOf(const TRunState& State, std::size_t Bodies)
{
    // A method that starts afresh has no state. It is written with no parts and reads back as an
    // empty state.
    if (State.MethodState.empty())
        return {};
    std::vector<TStatePart> Parts = MethodStateParts(State.Method, Bodies);
    std::size_t Total = 0;
    for (const TStatePart& Part : Parts)
        Total += Part.Count;
    // PutIntegrator copies Part.Count numbers for each part straight out of MethodState, so a
    // state shorter than its parts would be read past its end.
    if (Total != State.MethodState.size())
        throw std::invalid_argument("the method's state of " + std::to_string(State.MethodState.size()) +
                                    " numbers does not fit " + std::to_string(Bodies) + " bodies");
    return Parts;
}

std::size_t IntegratorBytes(const TRunState& State, const std::vector<TStatePart>& Parts)
{
    // The default step stores an empty name's length (4 bytes) and a count of no numbers (8
    // bytes), 12 in all.
    if (State.Method == TIntegratorKind::Euler)
        return 4 + 8;
    // Name length, name, tolerance and number of parts; then for each part its name's length,
    // name, count and numbers. A part with a four-letter name and ten numbers adds 4 + 4 + 8 + 80
    // = 96 bytes.
    std::size_t Bytes = 4 + IntegratorName(State.Method).size() + 8 + 4;
    for (const TStatePart& Part : Parts)
        Bytes += 4 + Part.Name.size() + 8 + 8 * Part.Count;
    return Bytes;
}

void PutIntegrator(TWriter& Out, const TRunState& State, const std::vector<TStatePart>& Parts, std::size_t Length)
{
    if (State.Method == TIntegratorKind::Euler) {
        // This is the layout ReadIntegratorV1 takes: the empty name stands for the default step,
        // and no tolerance is stored for it.
        Out.PutSection(IntegratorTag, DefaultStepVersion, Length);
        Out.Put(std::uint32_t{0});
        Out.Put(std::uint64_t{0});
        return;
    }
    Out.PutSection(IntegratorTag, RenamedInVersion3(State.Method) ? IntegratorVersion : NamedPartsVersion, Length);
    const std::string_view Name = IntegratorName(State.Method);
    Out.Put(static_cast<std::uint32_t>(Name.size()));
    Out.PutBytes(Name.data(), Name.size());
    Out.Put(State.Tolerance);
    Out.Put(static_cast<std::uint32_t>(Parts.size()));
    // MethodState is one flat run of numbers in the order of the parts; Next moves through it by
    // each part's count and ends exactly at its end, as PartsOf has checked.
    const double* Next = State.MethodState.data();
    for (const TStatePart& Part : Parts) {
        Out.Put(static_cast<std::uint32_t>(Part.Name.size()));
        Out.PutBytes(Part.Name.data(), Part.Name.size());
        Out.Put(static_cast<std::uint64_t>(Part.Count));
        Out.PutBytes(Next, 8 * Part.Count);
        Next += Part.Count;
    }
}

std::size_t SettingsBytes(const TScenarioSettings& S)
{
    // Two names with their lengths, and six numbers.
    return 4 + IntegratorName(S.Integrator).size() + 4 + ForceName(S.Forces).size() + std::size_t{6} * 8;
}

// Here the default step goes by its own name rather than by an empty one, since ReadSettings looks
// the name up directly. The order of the fields must stay that of ReadSettings.
void PutSettings(TWriter& Out, const TScenarioSettings& S)
{
    const std::string_view Method = IntegratorName(S.Integrator);
    Out.Put(static_cast<std::uint32_t>(Method.size()));
    Out.PutBytes(Method.data(), Method.size());
    Out.Put(S.TimeStep);
    Out.Put(S.TimePerSecond);
    Out.Put(S.Tolerance);
    const std::string_view Forces = ForceName(S.Forces);
    Out.Put(static_cast<std::uint32_t>(Forces.size()));
    Out.PutBytes(Forces.data(), Forces.size());
    Out.Put(S.Theta);
    Out.Put(S.Softening);
    Out.Put(S.MaxStep);
}

std::size_t ScenarioBytes(const TScenarioState& S)
{
    // The flag word and the number of backup bodies, both of which are written even when there is
    // no backup.
    std::size_t Bytes = 4 + 4;
    for (const TScenarioSettings* Settings : {&S.InForce, &S.Own, &S.Settings, &S.BackupSettings})
        Bytes += SettingsBytes(*Settings);
    for (const TMasseObjekt& B : S.Backup)
        Bytes += BodyBytes(B);
    return Bytes;
}

void PutScenario(TWriter& Out, const TScenarioState& S)
{
    // The four settings carry no tags and are told apart by position alone, so this list, the one
    // in ScenarioBytes and the one in ReadScenario must stay in the same order.
    for (const TScenarioSettings* Settings : {&S.InForce, &S.Own, &S.Settings, &S.BackupSettings})
        PutSettings(Out, *Settings);
    Out.Put(S.OwnInForce ? OwnInForceFlag : std::uint32_t{0});
    // From here on the layout is that of the 'BODY' section, a count and then the bodies, which
    // lets ReadScenario use ReadBodies. That function insists on reaching the end of the section,
    // so the backup has to stay last.
    Out.Put(static_cast<std::uint32_t>(S.Backup.size()));
    for (const TMasseObjekt& B : S.Backup)
        PutBody(Out, B);
}

// Each(Visit) calls Visit once per body, in list order.
template <typename TEach>
std::string Serialise(std::size_t Count, const TEach& Each, const TRunState& State, const TScenarioState* Window)
{
    // The file holds the count in 32 bits; a larger one would be cut off by the cast further down.
    if (Count > std::numeric_limits<std::uint32_t>::max())
        throw std::length_error("too many bodies for a checkpoint");
    std::size_t Bodies = 4;
    // First of two walks over the bodies, this one for the sizes and the later one for the bytes.
    // The bodies must not change in between: a name that grew would push the writer past the end
    // of the block.
    Each([&](const TMasseObjekt& B) { Bodies += BodyBytes(B); });
    const std::size_t Run = 8 + 8 + 8 + (State.MaxStep != 0.0 ? 8 : 0);
    const std::vector<TStatePart> Parts = PartsOf(State, Count);
    const std::size_t Integrator = IntegratorBytes(State, Parts);
    const std::string_view ForcesName = ForceName(State.Forces);
    const bool Softened = State.Softening != 0.0;
    // Zero means that the section is left out, which is how exact forces without softening are
    // stored; the reader then keeps the defaults of TRunState. Unlike Run, Bodies and Integrator,
    // the sizes of the optional sections include their section header.
    const std::size_t Forces = State.Forces == TForceKind::Exact && !Softened
                                   ? 0
                                   : SectionHeaderBytes + 4 + ForcesName.size() + 8 + (Softened ? 8 : 0);
    const std::string_view StepName = StepKindName(State.Step);
    const std::size_t Step = State.Step == TStepKind::Unknown ? 0 : SectionHeaderBytes + 4 + StepName.size();
    if (Window && Window->Backup.size() > std::numeric_limits<std::uint32_t>::max())
        throw std::length_error("too many bodies for a checkpoint");
    const std::size_t Scenario = Window ? SectionHeaderBytes + ScenarioBytes(*Window) : 0;
    // The factor 3 is for the headers of the sections that are always there: 'RUN ', 'BODY' and
    // 'INTG'. One body named "Sun" under the default step, with exact unsoftened forces, no
    // largest step, an unknown step kind and no scenario, gives 24 + 48 + 24 + 79 + 12 + 4 = 191
    // bytes.
    const std::size_t Total = HeaderBytes + 3 * SectionHeaderBytes + Run + Bodies + Integrator + Forces + Step +
                              Scenario + TrailerBytes;

    std::string Bytes(Total, '\0');
    TWriter Out(Bytes);
    Out.PutBytes(Magic, sizeof Magic);
    Out.Put(CheckpointVersion);
    Out.Put(std::uint32_t{0});
    Out.Put(static_cast<std::uint64_t>(Total));

    // The version and the extra number below hang on the same condition as the size in Run; all
    // three must change together.
    Out.PutSection(RunTag, State.MaxStep != 0.0 ? RunVersion : RunVersionWithoutMaxStep, Run);
    Out.Put(State.Steps);
    Out.Put(State.ElapsedTime);
    Out.Put(State.TimeStep);
    if (State.MaxStep != 0.0)
        Out.Put(State.MaxStep);

    Out.PutSection(BodyTag, BodyVersion, Bodies);
    Out.Put(static_cast<std::uint32_t>(Count));
    Each([&](const TMasseObjekt& B) { PutBody(Out, B); });

    PutIntegrator(Out, State, Parts, Integrator);

    if (Forces > 0) {
        // The header's own bytes come off again here, because a section's length covers its
        // content only.
        Out.PutSection(ForcesTag, Softened ? ForcesVersion : UnsoftenedForcesVersion, Forces - SectionHeaderBytes);
        Out.Put(static_cast<std::uint32_t>(ForcesName.size()));
        Out.PutBytes(ForcesName.data(), ForcesName.size());
        Out.Put(State.Theta);
        if (Softened)
            Out.Put(State.Softening);
    }

    if (Step > 0) {
        Out.PutSection(StepTag, StepVersion, Step - SectionHeaderBytes);
        Out.Put(static_cast<std::uint32_t>(StepName.size()));
        Out.PutBytes(StepName.data(), StepName.size());
    }

    if (Scenario > 0) {
        Out.PutSection(ScenarioTag, ScenarioVersion, Scenario - SectionHeaderBytes);
        PutScenario(Out, *Window);
    }

    // The sum covers everything before it, the header included, so it can be taken only once all
    // sections are in place.
    const std::uint32_t Sum = Crc32(std::string_view(Bytes.data(), Total - TrailerBytes));
    std::memcpy(Bytes.data() + Total - TrailerBytes, &Sum, sizeof Sum);
    return Bytes;
}

// Reads what the checks before it have vouched for; a content that ends
// early (a section whose own length disagrees with what it holds) is an
// error of the file, named by Fail.
class TReader {
public:
    // Holds a view of the bytes and a reference to the name, so both must outlive the reader.
    TReader(std::string_view Bytes, const std::string& FileName) : Rest(Bytes), FileName(FileName) { }
    bool AtEnd() const { return Rest.empty(); }
    std::size_t Left() const { return Rest.size(); }
    template <typename T>
    T Take()
    {
        T Value;
        // Names of any length stand between the numbers, so a number can start at any address;
        // copying it out avoids a misaligned read.
        std::memcpy(&Value, Bytes(sizeof(T)), sizeof(T));
        return Value;
    }
    // Fills Values as it is sized by the caller, who must have held that size against Left()
    // first, before allocating for it.
    void PutInto(std::vector<double>& Values)
    {
        if (!Values.empty())
            std::memcpy(Values.data(), Bytes(8 * Values.size()), 8 * Values.size());
    }
    // Every read of the content passes through here, so this one check keeps them all inside the
    // section. The pointer goes into the caller's buffer and is not zero-terminated.
    const char* Bytes(std::size_t Count)
    {
        if (Rest.size() < Count)
            Fail("a section ends before its content does");
        const char* At = Rest.data();
        Rest.remove_prefix(Count);
        return At;
    }
    [[noreturn]] void Fail(const std::string& Reason) const
    {
        throw std::runtime_error("Cannot read checkpoint \"" + FileName + "\": " + Reason);
    }

private:
    std::string_view Rest;
    const std::string& FileName;
};

// A tag or name from the file, quoted and safe to print.
std::string Quoted(std::string_view Text)
{
    // Appended, not "'" + ...: that trips a false -Wrestrict in g++ 12.
    std::string Result(1, '\'');
    Result += PrintableText(Text);
    Result += '\'';
    return Result;
}

std::string TagText(const char* Tag)
{
    return Quoted(std::string_view(Tag, 4));
}

// Asks for one exact version. Where an older one is still read, the caller lets that through first
// and comes here only with the rest, so the message names the newest version.
void CheckVersion(const TReader& In, const char* Tag, std::uint32_t Version, std::uint32_t Known)
{
    if (Version != Known)
        In.Fail("its section " + TagText(Tag) + " has version " + std::to_string(Version) +
                ", this program reads version " + std::to_string(Known));
}

std::unique_ptr<TGSystem> ReadBodies(TReader& In)
{
    const auto Count = In.Take<std::uint32_t>();
    // Checked before Reserve, so that a wrong count cannot ask for memory the file could never
    // fill: 1000 bodies need at least 72000 bytes after the count. The second bound is there
    // because the list counts in 32-bit signed numbers.
    if (Count > In.Left() / BodyFixedBytes || Count > std::uint32_t(std::numeric_limits<std::int32_t>::max()))
        In.Fail("it announces " + std::to_string(Count) + " bodies, more than it holds");
    auto System = std::make_unique<TGSystem>();
    System->Objects.Reserve(static_cast<std::int32_t>(Count));
    for (std::uint32_t I = 0; I < Count; ++I) {
        const auto Length = In.Take<std::uint32_t>();
        const char* Name = In.Bytes(Length);
        // The list owns the record from here on, so nothing below can leak it.
        std::unique_ptr<TMasseObjekt, void (*)(PMasseObjekt)> Record(NewObject(), FreeObject);
        // Add comes before release: if Add throws, Record still frees the object.
        System->Objects.Add(Record.get());
        const PMasseObjekt B = Record.release();
        B->Name.assign(Name, Length);
        B->Color = In.Take<std::int32_t>();
        for (double* Value :
             {&B->Mass, &B->Diameter, &B->ForceX, &B->ForceY, &B->SpeedX, &B->SpeedY, &B->PosX, &B->PosY})
            *Value = In.Take<double>();
    }
    // Serves the live bodies and the scenario's backup alike; in both, the bodies are the last
    // thing in their section.
    if (!In.AtEnd())
        In.Fail("its section 'BODY' holds more than its bodies");
    return System;
}

void ReadRun(TReader& In, std::uint32_t Version, TRunState& State)
{
    State.Steps = In.Take<std::uint64_t>();
    State.ElapsedTime = In.Take<double>();
    State.TimeStep = In.Take<double>();
    if (Version == RunVersion) {
        State.MaxStep = In.Take<double>();
        // Written as a negation so that a NaN is refused too. A largest step of 0 belongs in a
        // version 1 section, which has no such number.
        if (!(State.MaxStep > 0.0))
            In.Fail("its section 'RUN ' holds a largest step that is not positive");
    }
    if (!In.AtEnd())
        In.Fail("its section 'RUN ' holds more than its numbers");
}

TIntegratorKind MethodNamed(const TReader& In, const std::string& Name)
{
    if (Name.empty())
        return TIntegratorKind::Euler;
    const std::optional<TIntegratorKind> Kind = IntegratorFromName(Name);
    // The default step is stored under the empty name, so its own name is refused like an unknown
    // one.
    if (!Kind || *Kind == TIntegratorKind::Euler)
        In.Fail("it was written with the integrator " + Quoted(Name) + ", which this program does not have");
    return *Kind;
}

// The section as every method wrote it before its parts were named: the
// tolerance first, then the parts in order, for a method other than the
// default step.
void ReadIntegratorV1(TReader& In, TRunState& State)
{
    const auto Length = In.Take<std::uint32_t>();
    State.Method = MethodNamed(In, std::string(In.Bytes(Length), Length));
    const auto Count = In.Take<std::uint64_t>();
    // Dividing what is left avoids multiplying a count from the file, which could overflow. The
    // remainder matters as well: 25 bytes left would pass for 3 numbers by the division alone.
    if (Count != In.Left() / 8 || In.Left() % 8 != 0)
        In.Fail("its section 'INTG' announces " + std::to_string(Count) + " numbers but holds " +
                std::to_string(In.Left()) + " bytes");
    std::vector<double> Numbers(static_cast<std::size_t>(Count));
    for (double& Value : Numbers)
        Value = In.Take<double>();
    // The default step has no tolerance in front, so all its numbers are state. Whether they fit
    // the bodies is left to CheckStateFits.
    if (State.Method == TIntegratorKind::Euler) {
        State.MethodState = std::move(Numbers);
        return;
    }
    if (Numbers.empty())
        In.Fail("its section 'INTG' lacks the method's tolerance");
    State.Tolerance = Numbers[0];
    // With the tolerance alone this leaves an empty state, and the method starts afresh.
    State.MethodState.assign(Numbers.begin() + 1, Numbers.end());
}

// A part as the file has it, kept aside until the number of bodies is known, since the sections
// may come in any order.
struct TReadPart {
    std::string Name;
    std::vector<double> Values;
};

// Reads versions 2 and 3, which share this layout; ParseCheckpoint sorts out afterwards what the
// method's name means.
void ReadIntegratorV2(TReader& In, TRunState& State, std::vector<TReadPart>& Parts)
{
    const auto Length = In.Take<std::uint32_t>();
    State.Method = MethodNamed(In, std::string(In.Bytes(Length), Length));
    State.Tolerance = In.Take<double>();
    const auto Count = In.Take<std::uint32_t>();
    // Each part takes at least its name's length and its count.
    if (Count > In.Left() / 12)
        In.Fail("its section 'INTG' announces " + std::to_string(Count) + " parts, more than it holds");
    Parts.resize(Count);
    for (TReadPart& Part : Parts) {
        const auto NameLength = In.Take<std::uint32_t>();
        Part.Name.assign(In.Bytes(NameLength), NameLength);
        const auto Numbers = In.Take<std::uint64_t>();
        // Compared by division: a count of 2^61 times 8 would wrap to 0 in 64 bits and slip past a
        // check by multiplication.
        if (Numbers > In.Left() / 8)
            In.Fail("its part '" + Part.Name + "' announces " + std::to_string(Numbers) +
                    " numbers, more than it holds");
        Part.Values.resize(static_cast<std::size_t>(Numbers));
        In.PutInto(Part.Values);
    }
    if (!In.AtEnd())
        In.Fail("its section 'INTG' holds more than its parts");
}

// The named parts in the method's order, each once and of the size the
// bodies give it; none at all for a method that starts afresh.
void AssembleParts(const TReader& In, TRunState& State, std::vector<TReadPart>& Read, std::size_t Bodies)
{
    if (Read.empty())
        return;
    // The method is already translated by OlderMethod here, so an older 'leapfrog' section is held
    // against the parts of LeapfrogKdk.
    const std::vector<TStatePart> Parts = MethodStateParts(State.Method, Bodies);
    const std::string Method(IntegratorName(State.Method));
    for (const TReadPart& Part : Read) {
        const auto Known = [&](const TStatePart& P) { return P.Name == Part.Name; };
        if (std::find_if(Parts.begin(), Parts.end(), Known) == Parts.end())
            In.Fail("the state of '" + Method + "' has no part '" + Part.Name + "'");
        // Without this the search below would take the first of two parts of one name and drop the
        // other unnoticed.
        if (std::count_if(Read.begin(), Read.end(), [&](const TReadPart& P) { return P.Name == Part.Name; }) > 1)
            In.Fail("the part '" + Part.Name + "' of the state of '" + Method + "' is there twice");
    }
    for (const TStatePart& Part : Parts) {
        const auto Found = std::find_if(Read.begin(), Read.end(),
                                        [&](const TReadPart& P) { return P.Name == Part.Name; });
        if (Found == Read.end())
            In.Fail("the state of '" + Method + "' lacks its part '" + std::string(Part.Name) + "'");
        if (Found->Values.size() != Part.Count)
            In.Fail("the part '" + std::string(Part.Name) + "' of the state of '" + Method + "' holds " +
                    std::to_string(Found->Values.size()) + " numbers, not the " + std::to_string(Part.Count) + " of " +
                    std::to_string(Bodies) + " bodies");
        // Appended in the method's order, whatever the order in the file, because MethodState has
        // no names and a driver goes by position.
        State.MethodState.insert(State.MethodState.end(), Found->Values.begin(), Found->Values.end());
    }
}

// A method's state, however it was written, fills its parts for the bodies
// exactly, so that what was read writes again and a driver can take it.
void CheckStateFits(const TReader& In, const TRunState& State, std::size_t Bodies)
{
    if (State.MethodState.empty())
        return;
    std::size_t Total = 0;
    for (const TStatePart& Part : MethodStateParts(State.Method, Bodies))
        Total += Part.Count;
    // Parts read by name already fit after AssembleParts; this catches the unnamed numbers of a
    // version 1 section, whose total is the only thing that can be checked.
    if (State.MethodState.size() != Total)
        In.Fail("the state of '" + std::string(IntegratorName(State.Method)) + "' holds " +
                std::to_string(State.MethodState.size()) + " numbers, not the " + std::to_string(Total) + " of " +
                std::to_string(Bodies) + " bodies");
}

void ReadForces(TReader& In, std::uint32_t Version, TRunState& State)
{
    const auto Length = In.Take<std::uint32_t>();
    const std::string Name(In.Bytes(Length), Length);
    const std::optional<TForceKind> Kind = ForceFromName(Name);
    if (!Kind)
        In.Fail("its section 'FRCE' names forces " + Quoted(Name) + ", which this program does not have");
    State.Forces = *Kind;
    State.Theta = In.Take<double>();
    // Checked for exact forces too, since theta is in the section whatever the kind.
    if (!ValidTheta(State.Theta))
        In.Fail("its section 'FRCE' holds a theta outside (0, 1]");
    if (Version == ForcesVersion) {
        State.Softening = In.Take<double>();
        // Zero is refused because an unsoftened run is stored as version 1, without this number.
        if (!ValidSoftening(State.Softening) || State.Softening == 0.0)
            In.Fail("its section 'FRCE' holds a softening length that is not positive and finite");
    }
    if (!In.AtEnd())
        In.Fail("its section 'FRCE' holds more than its numbers");
}

void ReadStep(TReader& In, TRunState& State)
{
    const auto Length = In.Take<std::uint32_t>();
    const std::string_view Name(In.Bytes(Length), Length);
    State.Step = Name == StepKindName(TStepKind::OneThread) ? TStepKind::OneThread
                 : Name == StepKindName(TStepKind::Phased)  ? TStepKind::Phased
                                                            : TStepKind::Unknown;
    // An unknown step is stored by leaving the section out. Its name is empty, so a section with
    // an empty name ends up here as well.
    if (State.Step == TStepKind::Unknown)
        In.Fail("its section 'STEP' names the step " + Quoted(Name) + ", which this program does not have");
    if (!In.AtEnd())
        In.Fail("its section 'STEP' holds more than its name");
}

// Checks no end of section, because more settings, the flag word or the backup follow in the same
// reader.
TScenarioSettings ReadSettings(TReader& In)
{
    TScenarioSettings S;
    const auto MethodLength = In.Take<std::uint32_t>();
    const std::string Method(In.Bytes(MethodLength), MethodLength);
    const std::optional<TIntegratorKind> Kind = IntegratorFromName(Method);
    if (!Kind)
        In.Fail("its section 'SCEN' names a method " + Quoted(Method) + ", which this program does not have");
    S.Integrator = *Kind;
    S.TimeStep = In.Take<double>();
    S.TimePerSecond = In.Take<double>();
    S.Tolerance = In.Take<double>();
    const auto ForcesLength = In.Take<std::uint32_t>();
    const std::string Forces(In.Bytes(ForcesLength), ForcesLength);
    const std::optional<TForceKind> ForceKind = ForceFromName(Forces);
    if (!ForceKind)
        In.Fail("its section 'SCEN' names forces " + Quoted(Forces) + ", which this program does not have");
    S.Forces = *ForceKind;
    S.Theta = In.Take<double>();
    S.Softening = In.Take<double>();
    S.MaxStep = In.Take<double>();
    return S;
}

TScenarioState ReadScenario(TReader& In)
{
    TScenarioState S;
    for (TScenarioSettings* Settings : {&S.InForce, &S.Own, &S.Settings, &S.BackupSettings})
        *Settings = ReadSettings(In);
    S.OwnInForce = (In.Take<std::uint32_t>() & OwnInForceFlag) != 0;
    // The bodies as the live ones are read, then copied out of their list.
    const std::unique_ptr<TGSystem> Backup = ReadBodies(In);
    S.Backup.reserve(static_cast<std::size_t>(Backup->GetCount()));
    // The records belong to the temporary system and go with it on return, so the scenario takes
    // copies.
    for (std::int32_t I = 0; I < Backup->GetCount(); ++I)
        S.Backup.push_back(*Backup->GetObject(I));
    return S;
}

} // namespace

// These names are stored in checkpoints and compared by ReadStep, so changing one makes the files
// that carry it unreadable.
std::string_view StepKindName(TStepKind Kind)
{
    switch (Kind) {
    case TStepKind::OneThread:
        return "one-thread";
    case TStepKind::Phased:
        return "phased";
    case TStepKind::Unknown:
        break;
    }
    return {};
}

std::string CheckpointBytes(const TGSystem& System, const TRunState& State)
{
    const auto Each = [&](const auto& Visit) {
        for (std::int32_t I = 0; I < System.GetCount(); ++I)
            Visit(*System.Objects[I]);
    };
    // Without a window there is no scenario, and the section is left out.
    return Serialise(static_cast<std::size_t>(System.GetCount()), Each, State, nullptr);
}

std::string CheckpointBytes(std::span<const TMasseObjekt> Bodies, const TRunState& State,
                            const TScenarioState* Scenario)
{
    const auto Each = [&](const auto& Visit) {
        for (const TMasseObjekt& B : Bodies)
            Visit(B);
    };
    return Serialise(Bodies.size(), Each, State, Scenario);
}

TCheckpoint ReadCheckpoint(const std::string& FileName)
{
    // The file's bytes live only until this statement ends. That is enough, because the result
    // copies its names and numbers and keeps no view of them.
    return ParseCheckpoint(ReadFileLimited(FileName, FileLimit), FileName);
}

// The checks run from the outside in, so that the message names the first
// thing wrong as a person would see it: a file cut short says so rather than
// that its checksum is wrong, and a file of a later version says so even
// though its sections would not parse here.
TCheckpoint ParseCheckpoint(std::string_view Bytes, const std::string& FileName)
{
    TReader File(Bytes, FileName);
    if (Bytes.size() < HeaderBytes) {
        // Between 8 and 23 bytes there is room for the magic but not for the header, so a file cut
        // off there can still be told from a foreign one.
        if (Bytes.size() >= sizeof Magic && std::memcmp(Bytes.data(), Magic, sizeof Magic) == 0)
            File.Fail("it is truncated: it holds only " + std::to_string(Bytes.size()) + " bytes");
        File.Fail("it is not a checkpoint (" + std::to_string(Bytes.size()) + " bytes, too short for one)");
    }
    if (std::memcmp(File.Bytes(sizeof Magic), Magic, sizeof Magic) != 0)
        File.Fail("it is not a checkpoint (its first bytes are not a checkpoint's)");
    const auto Version = File.Take<std::uint32_t>();
    if (Version != CheckpointVersion)
        File.Fail("it has format version " + std::to_string(Version) + ", this program reads version " +
                  std::to_string(CheckpointVersion));
    File.Take<std::uint32_t>();
    const auto Announced = File.Take<std::uint64_t>();
    if (Bytes.size() < Announced)
        File.Fail("it is truncated: it holds " + std::to_string(Bytes.size()) + " of " + std::to_string(Announced) +
                  " bytes");
    if (Bytes.size() > Announced)
        File.Fail("it holds " + std::to_string(Bytes.size()) + " bytes, more than the " + std::to_string(Announced) +
                  " it announces");
    // The sizes agree by now, but 24 to 27 bytes would leave no room for the checksum after the
    // header, and the length of the sections' view below would wrap around.
    if (Announced < HeaderBytes + TrailerBytes)
        File.Fail("it announces a length of " + std::to_string(Announced) + " bytes, too short for a checkpoint");
    std::uint32_t Stored;
    std::memcpy(&Stored, Bytes.data() + Bytes.size() - TrailerBytes, sizeof Stored);
    if (Crc32(Bytes.substr(0, Bytes.size() - TrailerBytes)) != Stored)
        File.Fail("its checksum does not match its content: the file is damaged");

    TCheckpoint Result;
    bool HasRun = false, HasIntegrator = false;
    std::vector<TReadPart> Parts;
    // The sections fill what lies between header and checksum; in a file of 191 bytes that is 191
    // - 24 - 4 = 163.
    TReader Sections(Bytes.substr(HeaderBytes, Bytes.size() - HeaderBytes - TrailerBytes), FileName);
    while (!Sections.AtEnd()) {
        const char* Tag = Sections.Bytes(4);
        const auto SectionVersion = Sections.Take<std::uint32_t>();
        const auto Length = Sections.Take<std::uint64_t>();
        if (Length > Sections.Left())
            Sections.Fail("its section " + TagText(Tag) + " runs past the end of the file");
        // Taking the whole content here moves Sections to the next header however much of it is
        // used, so a section with a tag not listed below is passed over. The section's own reader
        // cannot run into its neighbour.
        TReader In(std::string_view(Sections.Bytes(static_cast<std::size_t>(Length)), Length), FileName);
        if (std::memcmp(Tag, RunTag, 4) == 0) {
            // Version 1 passes as it is; any other must be version 2.
            if (SectionVersion != RunVersionWithoutMaxStep)
                CheckVersion(In, Tag, SectionVersion, RunVersion);
            ReadRun(In, SectionVersion, Result.State);
            HasRun = true;
        } else if (std::memcmp(Tag, BodyTag, 4) == 0) {
            CheckVersion(In, Tag, SectionVersion, BodyVersion);
            Result.System = ReadBodies(In);
        } else if (std::memcmp(Tag, IntegratorTag, 4) == 0) {
            if (SectionVersion != DefaultStepVersion && SectionVersion != NamedPartsVersion)
                CheckVersion(In, Tag, SectionVersion, IntegratorVersion);
            if (SectionVersion == DefaultStepVersion)
                ReadIntegratorV1(In, Result.State);
            else
                ReadIntegratorV2(In, Result.State, Parts);
            // The translation depends on the section's version, which is known only here, so it is
            // done before the state is fitted to the method's parts.
            if (SectionVersion < IntegratorVersion)
                Result.State.Method = OlderMethod(Result.State.Method);
            else if (!RenamedInVersion3(Result.State.Method))
                In.Fail("its section 'INTG' has version " + std::to_string(SectionVersion) + " for the integrator " +
                        Quoted(std::string(IntegratorName(Result.State.Method))));
            // A flag is needed because the state of a run with the default step may look just like
            // one for which no section was read.
            HasIntegrator = true;
        } else if (std::memcmp(Tag, ForcesTag, 4) == 0) {
            if (SectionVersion != UnsoftenedForcesVersion)
                CheckVersion(In, Tag, SectionVersion, ForcesVersion);
            ReadForces(In, SectionVersion, Result.State);
        } else if (std::memcmp(Tag, StepTag, 4) == 0) {
            CheckVersion(In, Tag, SectionVersion, StepVersion);
            ReadStep(In, Result.State);
        } else if (std::memcmp(Tag, ScenarioTag, 4) == 0) {
            CheckVersion(In, Tag, SectionVersion, ScenarioVersion);
            Result.Scenario = ReadScenario(In);
        }
    }
    // 'FRCE', 'STEP' and 'SCEN' may be absent and leave their defaults; the writer itself omits
    // them when there is nothing to say.
    if (!HasRun || !Result.System || !HasIntegrator)
        File.Fail(std::string("its section ") +
                  (!HasRun          ? "'RUN '"
                   : !Result.System ? "'BODY'"
                                    : "'INTG'") +
                  " is missing");
    const auto Bodies = static_cast<std::size_t>(Result.System->GetCount());
    // Only after the loop, since 'INTG' may stand before 'BODY' and the size of each part depends
    // on the number of bodies.
    AssembleParts(File, Result.State, Parts, Bodies);
    CheckStateFits(File, Result.State, Bodies);
    return Result;
}
