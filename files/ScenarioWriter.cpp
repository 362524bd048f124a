// Writing scenario files. The layout is produced here byte for byte rather
// than through an XML serializer, because the files are compared and diffed
// as text and the layout is part of the format.
#include "files/ScenarioWriter.h"

#include "files/FileBytes.h"
#include "engine/NumberText.h"
#include "files/ScenarioNumbers.h"
#include "files/XmlEscape.h"

namespace {

constexpr const char* LineEnd = "\r\n";

// The leading space lets calls be chained straight after an element name: "id" with the value "3"
// appends ` id="3"`. Only Value is escaped; Name goes out as it stands, so it must already be a
// valid XML name.
void AppendAttribute(std::string& Out, const char* Name, std::string_view Value)
{
    Out += ' ';
    Out += Name;
    Out += "=\"";
    AppendXmlAttribute(Out, Value);
    Out += '"';
}

// Writes one self-closing child of a body, indented for the second level. The two attributes come
// out in the order given, so the caller must pass the name that sorts first as NameA.
void AppendPair(std::string& Out, const char* Element, const char* NameA, double A, const char* NameB, double B)
{
    Out += "    <";
    Out += Element;
    AppendAttribute(Out, NameA, FormatGeneral(A));
    AppendAttribute(Out, NameB, FormatGeneral(B));
    Out += "/>";
    Out += LineEnd;
}

} // namespace

std::string ScenarioText(const TGSystem& System, const std::string& SystemName)
{
    std::string Out = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";
    Out += LineEnd;
    // Attributes in ascending order of their names; the run settings only
    // where they differ from saying nothing.
    const TScenarioSettings& Settings = System.Settings;
    Out += "<gsystem";
    // The order of these tests is the order in the file, so a new setting belongs at its
    // alphabetical place, not at the end. A value of 0.0 is left out, while a NaN compares unequal
    // to 0.0 and is written.
    if (Settings.Forces != TForceKind::Exact)
        AppendAttribute(Out, "forces", ForceName(Settings.Forces));
    if (Settings.Integrator != TIntegratorKind::Euler)
        AppendAttribute(Out, "integrator", IntegratorName(Settings.Integrator));
    if (Settings.MaxStep != 0.0)
        AppendAttribute(Out, "maxstep", FormatGeneral(Settings.MaxStep));
    AppendAttribute(Out, "name", SystemName);
    if (Settings.Softening != 0.0)
        AppendAttribute(Out, "softening", FormatGeneral(Settings.Softening));
    if (Settings.Theta != 0.0)
        AppendAttribute(Out, "theta", FormatGeneral(Settings.Theta));
    if (Settings.TimePerSecond != 0.0)
        AppendAttribute(Out, "timepersecond", FormatGeneral(Settings.TimePerSecond));
    if (Settings.TimeStep != 0.0)
        AppendAttribute(Out, "timestep", FormatGeneral(Settings.TimeStep));
    if (Settings.Tolerance != 0.0)
        AppendAttribute(Out, "tolerance", FormatGeneral(Settings.Tolerance));
    // The start tag is still open here. Without bodies it is closed as an empty element, and the
    // early return keeps the end tag below from being added.
    if (System.GetCount() == 0) {
        Out += "/>";
        Out += LineEnd;
        return Out;
    }
    Out += '>';
    Out += LineEnd;
    for (std::int32_t I = 0; I < System.GetCount(); ++I) {
        const TMasseObjekt& Body = *System.GetObject(I);
        Out += "  <masseobj";
        AppendAttribute(Out, "color", FormatScenarioColor(Body.Color));
        // The id is the body's current index in the list, counted from 0, so it can change between
        // two saves when bodies before it are removed.
        AppendAttribute(Out, "id", std::to_string(I));
        AppendAttribute(Out, "name", Body.Name);
        Out += '>';
        Out += LineEnd;
        AppendPair(Out, "mainattr", "d", Body.Diameter, "m", Body.Mass);
        AppendPair(Out, "position", "kX", Body.PosX, "kY", Body.PosY);
        AppendPair(Out, "speed", "kX", Body.SpeedX, "kY", Body.SpeedY);
        Out += "  </masseobj>";
        Out += LineEnd;
    }
    Out += "</gsystem>";
    Out += LineEnd;
    return Out;
}

void SaveToXML(const TGSystem& System, const std::string& FileName, const std::string& SystemName)
{
    // The document is built completely in memory first, so an exception while building it comes
    // before the file is touched.
    WriteFileAtomically(FileName, ScenarioText(System, SystemName));
}
