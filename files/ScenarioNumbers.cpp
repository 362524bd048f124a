/*
 * Reads numbers and colours from scenario text and writes colours back. ParseScenarioNumber first
 * walks the text to check its form, then leaves the conversion to from_chars, with a second, wider
 * conversion only when the value is out of range for double. Both parsers work on a local result
 * and set the output only on success, so a caller can preset a default and ignore the return
 * value.
 */
#include "files/ScenarioNumbers.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <cstdio>

namespace {

constexpr std::size_t MaxNumberLength = 255;
constexpr long double LargestWrittenDouble = 1.79769313486232e308L;

bool IsDigit(char C)
{
    return C >= '0' && C <= '9';
}

int HexValue(char C)
{
    if (C >= '0' && C <= '9')
        return C - '0';
    if (C >= 'A' && C <= 'F')
        return C - 'A' + 10;
    if (C >= 'a' && C <= 'f')
        return C - 'a' + 10;
    return -1;
}

} // namespace

bool ParseScenarioNumber(std::string_view Text, double& Value)
{
    if (Text.size() > MaxNumberLength)
        return false;
    const std::size_t N = Text.size();
    std::size_t I = 0;
    while (I < N && (Text[I] == ' ' || Text[I] == '\t'))
        ++I;
    // from_chars takes neither blanks nor a '+', so it starts after them.
    std::size_t Start = I;
    if (I < N && (Text[I] == '+' || Text[I] == '-')) {
        if (Text[I] == '+')
            Start = I + 1;
        ++I;
    }
    std::size_t Digits = 0;
    for (; I < N && IsDigit(Text[I]); ++I)
        ++Digits;
    if (I < N && Text[I] == '.')
        for (++I; I < N && IsDigit(Text[I]); ++I)
            ++Digits;
    // This also turns away "inf" and "nan", which from_chars would take, and "+-5", where the
    // second sign stands in place of a digit.
    if (Digits == 0)
        return false;
    if (I < N && (Text[I] == 'e' || Text[I] == 'E')) {
        ++I;
        if (I < N && (Text[I] == '+' || Text[I] == '-'))
            ++I;
        std::size_t ExponentDigits = 0;
        for (; I < N && IsDigit(Text[I]); ++I)
            ++ExponentDigits;
        if (ExponentDigits == 0)
            return false;
    }
    if (I != N)
        return false;

    double Result = 0.0;
    const char* const First = Text.data() + Start;
    const char* const End = Text.data() + N;
    const auto [Ptr, Error] = std::from_chars(First, End, Result, std::chars_format::general);
    if (Error == std::errc() && Ptr == End) {
        Value = Result;
        return true;
    }
    if (Error != std::errc::result_out_of_range)
        return false;
    // Fifteen digits of the largest doubles round up past the largest double
    // ("1.79769313486232E308"); such a text is read as the largest double, so
    // that no finite number the writer wrote is lost. Anything larger or too
    // small for a double stays invalid.
    long double Wide = 0.0L;
    const auto Widened = std::from_chars(First, End, Wide, std::chars_format::general);
    if (Widened.ec != std::errc() || Widened.ptr != End || std::fabs(Wide) > LargestWrittenDouble)
        return false;
    // Out of range also covers values too close to zero: 1e-400 may fit a wider long double and
    // must not become the largest double.
    if (std::fabs(Wide) < 1.0L)
        return false;
    Value = Wide < 0 ? -std::numeric_limits<double>::max() : std::numeric_limits<double>::max();
    return true;
}

bool ParseScenarioColor(std::string_view Text, std::int32_t& Color)
{
    if (Text.empty())
        return false;
    std::uint64_t Result = 0;
    for (char C : Text) {
        const int Digit = HexValue(C);
        // Checked before the shift, which would push the top four bits out: sixteen F digits fit,
        // a seventeenth does not, while leading zeros cost nothing.
        if (Digit < 0 || Result > (UINT64_MAX >> 4))
            return false;
        Result = (Result << 4) | static_cast<std::uint64_t>(Digit);
    }
    // Higher bits are dropped: 1FF0000FF keeps FF0000FF, which is -16776961.
    Color = static_cast<std::int32_t>(static_cast<std::uint32_t>(Result));
    return true;
}

std::string FormatScenarioColor(std::int32_t Color)
{
    char Buffer[16];
    // Through unsigned, -1 prints as FFFFFFFF and 255 as 000000FF.
    std::snprintf(Buffer, sizeof Buffer, "%08X", static_cast<unsigned>(static_cast<std::uint32_t>(Color)));
    return Buffer;
}
