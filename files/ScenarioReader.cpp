// Reading scenario files.
//
// The reader is lenient about content and strict about form: an attribute it
// cannot use falls back to its default and a body without a usable mass or
// diameter is skipped silently, but a document that is not well-formed XML
// fails with the parser's message. Child nodes of <gsystem> are counted as a
// DOM sees them with blank text dropped: elements of any name, comments,
// processing instructions and other text count, whitespace between elements
// does not. A body without a name is named "M" and its node index.
//
// The parser never touches the network or any file but the one given: no DTD
// is loaded, entities are not substituted, and a document that declares any
// entity is refused as a whole.
//
// An element may have at most MaxAttributes attributes. The parser checks an
// element's attributes against each other for duplicates, which takes time
// growing with the square of their count: a single element of a megabyte of
// attributes took twenty seconds. The parser is fed in small chunks, and
// between two chunks the size of its attribute table (which only ever grows)
// tells whether an element has gone far past the limit; then it is given no
// more, so that the check covers only what it holds. The exact limit is applied to the tree.
#include "files/ScenarioReader.h"

#include "files/FileBytes.h"
#include "files/FileError.h"
#include "files/PrintableText.h"
#include "files/ScenarioNumbers.h"
#include "files/XmlHandles.h"

#include <libxml/SAX2.h>
#include <libxml/globals.h>
#include <libxml/xmlerror.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>
#include <vector>

namespace {

// Parse options: NONET forbids network access. Left out on purpose: NOENT
// (entity substitution), DTDLOAD, DTDATTR, DTDVALID (loading external DTDs
// and their defaults), HUGE (which lifts the limits on nesting depth and text
// sizes), RECOVER (which would accept broken documents).
constexpr int ParseOptions = XML_PARSE_NONET;

void InitXmlOnce()
{
    // libxml2 sets up its global tables on first use; doing it once here keeps
    // two threads loading at the same time from racing on it.
    static const bool Done = (xmlInitParser(), true);
    (void)Done;
}

// The most attributes an element may have. The format's elements use at
// most seven; the rest is room for what other programs add.
constexpr int MaxAttributes = 64;
// The parser's attribute table holds five entries per attribute and grows
// to twice what the element in hand needs: beyond this size an element has
// more than MaxAttributes.
constexpr int AttributeTableLimit = 10 * (MaxAttributes + 1);
// What the parser is given at a time: small enough that an element's
// attributes are looked at every few thousand bytes.
constexpr std::size_t FeedBytes = 4096;

// Parser state the SAX hooks report into.
struct TParseState {
    bool EntityDeclared = false;
    bool TooManyAttributes = false;
    // The first fatal error: later ones are often only its consequences.
    bool HasError = false;
    std::string Message;
    int Line = 0;
    int Column = 0;
};

TParseState& StateOf(void* Context)
{
    return *static_cast<TParseState*>(static_cast<xmlParserCtxt*>(Context)->_private);
}

void RefuseEntity(void* Context)
{
    StateOf(Context).EntityDeclared = true;
    xmlStopParser(static_cast<xmlParserCtxt*>(Context));
}

void OnEntityDecl(void* Context, const xmlChar*, int, const xmlChar*, const xmlChar*, xmlChar*)
{
    RefuseEntity(Context);
}

void OnUnparsedEntityDecl(void* Context, const xmlChar*, const xmlChar*, const xmlChar*, const xmlChar*)
{
    RefuseEntity(Context);
}

void KeepError(TParseState& State, const xmlError* Error)
{
    State.HasError = true;
    State.Message = Error->message != nullptr ? Error->message : "unknown error";
    while (!State.Message.empty() && (State.Message.back() == '\n' || State.Message.back() == ' '))
        State.Message.pop_back();
    State.Message = PrintableText(State.Message);
    State.Line = Error->line;
    State.Column = Error->int2;
}

// Errors are kept for the exception, not printed.
void CollectError(void* Context, xmlError* Error)
{
    TParseState& State = StateOf(Context);
    if (State.HasError || Error == nullptr || Error->level != XML_ERR_FATAL)
        return;
    KeepError(State, Error);
}

// Errors the library raises without a parser at hand (a byte the declared
// encoding cannot convert): kept as well, and never printed, so that the
// message is one line of this program's. Usually the first sign of trouble.
void CollectLooseError(void* Context, xmlError* Error)
{
    auto& State = *static_cast<TParseState*>(Context);
    if (State.HasError || Error == nullptr || Error->level < XML_ERR_ERROR)
        return;
    KeepError(State, Error);
}

void IgnoreGenericError(void*, const char*, ...) { }

// Sends what the library would print on this thread to State while a
// document is parsed; the handlers are the thread's own.
class TErrorRoute {
public:
    explicit TErrorRoute(TParseState& State)
        : OldStructured(xmlStructuredError)
        , OldStructuredContext(xmlStructuredErrorContext)
        , OldGeneric(xmlGenericError)
        , OldGenericContext(xmlGenericErrorContext)
    {
        xmlSetStructuredErrorFunc(&State, CollectLooseError);
        xmlSetGenericErrorFunc(nullptr, IgnoreGenericError);
    }
    ~TErrorRoute()
    {
        xmlSetStructuredErrorFunc(OldStructuredContext, OldStructured);
        xmlSetGenericErrorFunc(OldGenericContext, OldGeneric);
    }
    TErrorRoute(const TErrorRoute&) = delete;
    TErrorRoute& operator=(const TErrorRoute&) = delete;

private:
    xmlStructuredErrorFunc OldStructured;
    void* OldStructuredContext;
    xmlGenericErrorFunc OldGeneric;
    void* OldGenericContext;
};

// The document handed to the parser a chunk at a time.
struct TFeed {
    std::string_view Rest;
    xmlParserCtxt* Parser = nullptr;
    TParseState* State = nullptr;
};

int FeedChunk(void* Context, char* Buffer, int Length)
{
    TFeed& Feed = *static_cast<TFeed*>(Context);
    // No more input is the way to stop: the parser ends at the end of what
    // it holds (stopping it here would free the buffer it is filling).
    if (Feed.State->TooManyAttributes || Feed.Parser->maxatts > AttributeTableLimit) {
        Feed.State->TooManyAttributes = true;
        return -1;
    }
    const std::size_t Count = std::min({Feed.Rest.size(), FeedBytes, static_cast<std::size_t>(std::max(Length, 0))});
    std::memcpy(Buffer, Feed.Rest.data(), Count);
    Feed.Rest.remove_prefix(Count);
    return static_cast<int>(Count);
}

// The first element, in document order, with more than MaxAttributes attributes.
const xmlNode* ElementWithTooManyAttributes(const xmlNode* Node)
{
    for (; Node != nullptr; Node = Node->next) {
        if (Node->type != XML_ELEMENT_NODE)
            continue;
        int Count = 0;
        for (const xmlAttr* Attr = Node->properties; Attr != nullptr && Count <= MaxAttributes; Attr = Attr->next)
            ++Count;
        if (Count > MaxAttributes)
            return Node;
        if (const xmlNode* Inner = ElementWithTooManyAttributes(Node->children))
            return Inner;
    }
    return nullptr;
}

[[noreturn]] void FailMalformed(const TParseState& State, const std::string& FileName)
{
    if (!State.HasError)
        throw TFileError(TFileProblem::NotWellFormed, FileName);
    throw TFileError(TFileProblem::NotWellFormed, FileName, State.Message, State.Line, State.Column);
}

TXmlDoc Parse(std::string_view Text, const std::string& FileName)
{
    InitXmlOnce();
    if (Text.size() > MaxScenarioBytes || Text.size() > INT_MAX)
        throw TFileError(TFileProblem::TooLarge, FileName, std::to_string(MaxScenarioBytes >> 20));
    TXmlParser Parser(xmlNewParserCtxt());
    if (!Parser)
        throw std::bad_alloc();
    TParseState State;
    Parser->_private = &State;
    Parser->sax->entityDecl = OnEntityDecl;
    Parser->sax->unparsedEntityDecl = OnUnparsedEntityDecl;
    Parser->sax->serror = CollectError;

    TFeed Feed{Text, Parser.get(), &State};
    TXmlDoc Doc;
    {
        const TErrorRoute Route(State);
        Doc.reset(xmlCtxtReadIO(Parser.get(), FeedChunk, nullptr, &Feed, FileName.c_str(), nullptr, ParseOptions));
    }
    if (State.EntityDeclared)
        throw TFileError(TFileProblem::DeclaresEntities, FileName);
    if (State.TooManyAttributes)
        throw TFileError(TFileProblem::TooManyAttributes, FileName, std::to_string(MaxAttributes),
                         xmlSAX2GetLineNumber(Parser.get()));
    if (!Doc || !Parser->wellFormed)
        FailMalformed(State, FileName);
    if (const xmlNode* Crowded = ElementWithTooManyAttributes(xmlDocGetRootElement(Doc.get())))
        throw TFileError(TFileProblem::TooManyAttributes, FileName, std::to_string(MaxAttributes),
                         xmlGetLineNo(Crowded));
    return Doc;
}

bool IsNamed(const xmlNode* Node, const char* Name)
{
    return xmlStrcmp(Node->name, reinterpret_cast<const xmlChar*>(Name)) == 0;
}

// An element whose qualified name is exactly Name: "x:masseobj" is not
// "masseobj", an unprefixed element in a default namespace is.
bool IsElement(const xmlNode* Node, const char* Name)
{
    return Node->type == XML_ELEMENT_NODE && (Node->ns == nullptr || Node->ns->prefix == nullptr) &&
           IsNamed(Node, Name);
}

bool IsBlankText(const xmlNode* Node)
{
    if (Node->type != XML_TEXT_NODE)
        return false;
    for (const xmlChar* C = Node->content; C != nullptr && *C != 0; ++C)
        if (*C != ' ' && *C != '\t' && *C != '\r' && *C != '\n')
            return false;
    return true;
}

// The node counts as the document's child nodes are counted: anything but blank text.
bool IsCountedNode(const xmlNode* Node)
{
    return !IsBlankText(Node);
}

// The first child whose DOM node name is Name. A processing instruction's
// node name is its target, so <?position?> can be that child too; it has no
// attributes, which leaves the fields at their defaults.
const xmlNode* FirstChildNamed(const xmlNode* Parent, const char* Name)
{
    for (const xmlNode* Child = Parent->children; Child != nullptr; Child = Child->next)
        if (IsElement(Child, Name) || (Child->type == XML_PI_NODE && IsNamed(Child, Name)))
            return Child;
    return nullptr;
}

// The value of the unprefixed attribute Name, if the element has one.
bool GetAttribute(const xmlNode* Node, const char* Name, std::string& Value)
{
    if (Node->type != XML_ELEMENT_NODE)
        return false;
    for (const xmlAttr* Attr = Node->properties; Attr != nullptr; Attr = Attr->next) {
        if (Attr->ns != nullptr || xmlStrcmp(Attr->name, reinterpret_cast<const xmlChar*>(Name)) != 0)
            continue;
        // With entity declarations refused, the value's nodes are plain text.
        TXmlText Text(xmlNodeListGetString(Node->doc, Attr->children, 1));
        Value = Text ? reinterpret_cast<const char*>(Text.get()) : "";
        return true;
    }
    return false;
}

void ReadNumber(const xmlNode* Node, const char* Name, double& Field)
{
    std::string Text;
    if (GetAttribute(Node, Name, Text))
        ParseScenarioNumber(Text, Field);
}

void ReadPair(const xmlNode* Body, const char* ChildName, const char* NameX, const char* NameY, double& X, double& Y)
{
    if (const xmlNode* Child = FirstChildNamed(Body, ChildName)) {
        ReadNumber(Child, NameX, X);
        ReadNumber(Child, NameY, Y);
    }
}

struct TBodyFree {
    void operator()(PMasseObjekt Body) const { FreeObject(Body); }
};
using TOwnedBody = std::unique_ptr<TMasseObjekt, TBodyFree>;

// The body of a <masseobj> element that is the NodeIndex-th counted child of
// <gsystem>, or null when it has no usable mass or diameter.
TOwnedBody ReadBody(const xmlNode* Node, int NodeIndex)
{
    TOwnedBody Body(NewObject());
    // Spelt as an insert: "M" + to_string trips a false -Wrestrict in g++ 12.
    Body->Name = std::to_string(NodeIndex);
    Body->Name.insert(Body->Name.begin(), 'M');
    Body->Color = 0xFFFFFF;
    std::string Text;
    if (GetAttribute(Node, "name", Text))
        Body->Name = Text;
    if (GetAttribute(Node, "color", Text))
        ParseScenarioColor(Text, Body->Color);
    ReadPair(Node, "position", "kX", "kY", Body->PosX, Body->PosY);
    ReadPair(Node, "speed", "kX", "kY", Body->SpeedX, Body->SpeedY);
    ReadPair(Node, "mainattr", "m", "d", Body->Mass, Body->Diameter);
    if (Body->Mass == 0.0 || Body->Diameter == 0.0)
        return nullptr;
    return Body;
}

// A setting of the run: a positive finite number, else nothing said.
double ReadSetting(const xmlNode* Root, const char* Name)
{
    double Value = 0.0;
    ReadNumber(Root, Name, Value);
    return std::isfinite(Value) && Value > 0.0 ? Value : 0.0;
}

// The optional attributes of <gsystem> that say how to run the scenario; an
// unknown method or kind of forces counts as none, and so does an opening
// angle the tree does not take.
TScenarioSettings ReadSettings(const xmlNode* Root)
{
    TScenarioSettings Settings;
    std::string Text;
    if (GetAttribute(Root, "integrator", Text))
        Settings.Integrator = IntegratorFromName(Text).value_or(TIntegratorKind::Euler);
    Settings.TimeStep = ReadSetting(Root, "timestep");
    Settings.TimePerSecond = ReadSetting(Root, "timepersecond");
    Settings.Tolerance = ReadSetting(Root, "tolerance");
    if (GetAttribute(Root, "forces", Text))
        Settings.Forces = ForceFromName(Text).value_or(TForceKind::Exact);
    Settings.Theta = ReadSetting(Root, "theta");
    if (!ValidTheta(Settings.Theta))
        Settings.Theta = 0.0;
    Settings.MaxStep = ReadSetting(Root, "maxstep");
    Settings.Softening = ReadSetting(Root, "softening");
    if (!ValidSoftening(Settings.Softening))
        Settings.Softening = 0.0;
    return Settings;
}

} // namespace

void LoadScenarioText(TGSystem& System, std::string_view Text, const std::string& FileName)
{
    const TXmlDoc Doc = Parse(Text, FileName);
    const xmlNode* Root = xmlDocGetRootElement(Doc.get());
    if (Root == nullptr || !IsElement(Root, "gsystem"))
        return;
    bool HasChildNodes = false;
    for (const xmlNode* Child = Root->children; Child != nullptr && !HasChildNodes; Child = Child->next)
        HasChildNodes = IsCountedNode(Child);
    if (!HasChildNodes)
        return;

    // Gather the new bodies first, so that running out of memory half way
    // leaves the old ones in place.
    std::vector<TOwnedBody> Bodies;
    int NodeIndex = 0;
    for (const xmlNode* Child = Root->children; Child != nullptr; Child = Child->next) {
        if (!IsCountedNode(Child))
            continue;
        if (IsElement(Child, "masseobj"))
            if (TOwnedBody Body = ReadBody(Child, NodeIndex))
                Bodies.push_back(std::move(Body));
        ++NodeIndex;
    }

    System.Objects.Reserve(static_cast<std::int32_t>(Bodies.size()));
    System.Settings = ReadSettings(Root);
    System.Objects.FreeAll();
    for (TOwnedBody& Body : Bodies)
        System.Objects.Add(Body.release());
    if (System.GetCount() == 0)
        System.RestoreBackup();
}

void LoadFromXML(TGSystem& System, const std::string& FileName)
{
    LoadScenarioText(System, ReadFileLimited(FileName, MaxScenarioBytes), FileName);
}
