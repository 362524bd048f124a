/*
 * Copies text piece by piece: printable ASCII passes through, a multi-byte sequence that
 * PrintableSequence accepts is copied whole, and anything else is escaped one byte at a time. Each
 * pass removes at least one byte from the view, so the loop ends even on broken input.
 */
#include "files/PrintableText.h"

#include <cstdint>
#include <cstdio>

namespace {

void AppendEscaped(std::string& Out, unsigned char Byte)
{
    char Hex[8];
    std::snprintf(Hex, sizeof Hex, "\\x%02X", Byte);
    Out += Hex;
}

// The length of the valid UTF-8 sequence at the start of Text that encodes
// a printable character (no C1 control, no surrogate, no overlong form), or 0.
std::size_t PrintableSequence(std::string_view Text)
{
    const auto Byte = [&](std::size_t I) { return static_cast<unsigned char>(Text[I]); };
    const unsigned char First = Byte(0);
    std::size_t Length = 0;
    std::uint32_t Code = 0;
    // 0xC0 and 0xC1 could only begin overlong forms, so two-byte leads start at 0xC2.
    if (First >= 0xC2 && First <= 0xDF) {
        Length = 2;
        Code = First & 0x1Fu;
    } else if (First >= 0xE0 && First <= 0xEF) {
        Length = 3;
        Code = First & 0x0Fu;
    } else if (First >= 0xF0 && First <= 0xF4) {
        Length = 4;
        Code = First & 0x07u;
    } else {
        return 0;
    }
    if (Text.size() < Length)
        return 0;
    for (std::size_t I = 1; I < Length; ++I) {
        if ((Byte(I) & 0xC0u) != 0x80u)
            return 0;
        // Each continuation byte adds six bits: E2 82 AC gives 0x2, 0x82, then 0x20AC.
        Code = (Code << 6) | (Byte(I) & 0x3Fu);
    }
    const bool Overlong = (Length == 3 && Code < 0x800) || (Length == 4 && Code < 0x10000);
    const bool Surrogate = Code >= 0xD800 && Code <= 0xDFFF;
    if (Overlong || Surrogate || Code > 0x10FFFF || (Code >= 0x80 && Code <= 0x9F))
        return 0;
    return Length;
}

} // namespace

std::string PrintableText(std::string_view Text)
{
    std::string Out;
    Out.reserve(Text.size());
    while (!Text.empty()) {
        const auto First = static_cast<unsigned char>(Text[0]);
        if (First >= 0x20 && First < 0x7F) {
            Out += Text[0];
            Text.remove_prefix(1);
            continue;
        }
        if (const std::size_t Length = First >= 0x80 ? PrintableSequence(Text) : 0) {
            Out.append(Text.substr(0, Length));
            Text.remove_prefix(Length);
            continue;
        }
        // Only the first byte goes, and the next pass judges the rest afresh: C2 9B, a C1 control,
        // becomes \xC2\x9B.
        AppendEscaped(Out, First);
        Text.remove_prefix(1);
    }
    return Out;
}
