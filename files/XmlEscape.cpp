/*
 * Escapes text for attribute values one code point at a time. The decoder checks the sequence at
 * the front of the remaining text and reports its length; the loop then writes an entity, a
 * character reference, U+FFFD or the original bytes, and moves on by that length.
 */
#include "files/XmlEscape.h"

#include <cstdint>

namespace {

constexpr std::string_view Replacement = "\xEF\xBF\xBD"; // U+FFFD

// Length of the well-formed UTF-8 sequence at the start of Text (no overlong
// forms, no surrogates, nothing above U+10FFFF), or 0. Sets CodePoint.
std::size_t DecodeUtf8(std::string_view Text, std::uint32_t& CodePoint)
{
    // The cast matters where char is signed: a byte such as 0xE2 would otherwise turn negative and
    // break the comparisons and shifts.
    const auto Byte = [&](std::size_t I) { return static_cast<std::uint8_t>(Text[I]); };
    const std::uint8_t Lead = Byte(0);
    if (Lead < 0x80) {
        CodePoint = Lead;
        return 1;
    }
    std::size_t Length;
    std::uint32_t Min;
    if ((Lead & 0xE0) == 0xC0) {
        Length = 2;
        Min = 0x80;
        CodePoint = Lead & 0x1F;
    } else if ((Lead & 0xF0) == 0xE0) {
        Length = 3;
        Min = 0x800;
        CodePoint = Lead & 0x0F;
    } else if ((Lead & 0xF8) == 0xF0) {
        Length = 4;
        Min = 0x10000;
        CodePoint = Lead & 0x07;
    } else {
        return 0;
    }
    if (Text.size() < Length)
        return 0;
    for (std::size_t I = 1; I < Length; ++I) {
        if ((Byte(I) & 0xC0) != 0x80)
            return 0;
        // Each continuation byte adds six bits: E2 82 AC goes from 0x2 over 0x82 to 0x20AC.
        CodePoint = (CodePoint << 6) | (Byte(I) & 0x3F);
    }
    // Min catches overlong forms: C0 AF decodes to 0x2F, which is below 0x80.
    if (CodePoint < Min || CodePoint > 0x10FFFF || (CodePoint >= 0xD800 && CodePoint <= 0xDFFF))
        return 0;
    return Length;
}

} // namespace

void AppendXmlAttribute(std::string& Out, std::string_view Utf8)
{
    while (!Utf8.empty()) {
        std::uint32_t C = 0;
        const std::size_t Length = DecodeUtf8(Utf8, C);
        // Only one byte is skipped, so decoding can resume at the next valid sequence. A cut-off
        // E2 82 at the end gives two replacements.
        if (Length == 0) {
            Out += Replacement;
            Utf8.remove_prefix(1);
            continue;
        }
        switch (C) {
        case '&':
            Out += "&amp;";
            break;
        case '<':
            Out += "&lt;";
            break;
        case '>':
            Out += "&gt;";
            break;
        case '"':
            Out += "&quot;";
            break;
        case '\t':
        case '\n':
        case '\r':
            Out += "&#" + std::to_string(C) + ";";
            break;
        default:
            // Tab, line feed and carriage return are also below 0x20 and must have their own cases
            // above.
            if (C < 0x20 || C == 0xFFFE || C == 0xFFFF)
                Out += Replacement;
            else if (C >= 0x7F && C <= 0x9F)
                Out += "&#" + std::to_string(C) + ";";
            else
                Out.append(Utf8.data(), Length);
        }
        Utf8.remove_prefix(Length);
    }
}
