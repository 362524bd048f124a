/*
 * Builds the dump in memory, a line per body with its name escaped, then hands the whole text to
 * the atomic writer.
 */
#include "files/ExactDump.h"

#include "files/FileBytes.h"

#include <cstdio>

namespace {

void AppendEscapedName(std::string& Text, const std::string& Name)
{
    for (const char C : Name) {
        switch (C) {
        case '\t':
            Text += "\\t";
            break;
        case '\n':
            Text += "\\n";
            break;
        case '\r':
            Text += "\\r";
            break;
        // Escaped too, so that a backslash followed by t in a name differs from a tab.
        case '\\':
            Text += "\\\\";
            break;
        default:
            Text += C;
        }
    }
}

} // namespace

std::string ExactDumpText(const TGSystem& System)
{
    std::string Text;
    // A double in %a takes at most 24 characters, so six with their tabs, the newline and the
    // terminator need 152.
    char Numbers[256];
    for (std::int32_t I = 0; I < System.GetCount(); ++I) {
        const TMasseObjekt& B = *System.GetObject(I);
        AppendEscapedName(Text, B.Name);
        std::snprintf(Numbers, sizeof Numbers, "\t%a\t%a\t%a\t%a\t%a\t%a\n", B.Mass, B.Diameter, B.PosX, B.PosY,
                      B.SpeedX, B.SpeedY);
        Text += Numbers;
    }
    return Text;
}

void WriteExactDump(const TGSystem& System, const std::string& FileName)
{
    WriteFileAtomically(FileName, ExactDumpText(System));
}
