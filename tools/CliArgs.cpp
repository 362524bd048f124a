/*
 * Reads arguments through one shared, forward-only position; the numeric readers take their text
 * first, so a refused value is already consumed.
 */
#include "tools/CliArgs.h"

#include <charconv>
#include <cmath>

std::string TCliArgs::Take()
{
    if (AtEnd())
        throw TUsageError("missing argument");
    return Items[Position++];
}

std::string TCliArgs::TakeText(const std::string& Option)
{
    if (AtEnd())
        throw TUsageError(Option + " needs a value");
    return Items[Position++];
}

double TCliArgs::TakeNumber(const std::string& Option)
{
    const std::string Text = TakeText(Option);
    double Value = 0.0;
    const char* End = Text.data() + Text.size();
    const auto [Ptr, Error] = std::from_chars(Text.data(), End, Value);
    // "1.5x" parses as 1.5 but stops before End; "inf" and "nan" parse fully, so only isfinite
    // refuses them.
    if (Text.empty() || Error != std::errc() || Ptr != End || !std::isfinite(Value))
        throw TUsageError(Option + ": not a finite number: '" + Text + "'");
    return Value;
}

std::uint64_t TCliArgs::TakeCount(const std::string& Option, std::uint64_t Max)
{
    const std::string Text = TakeText(Option);
    std::uint64_t Value = 0;
    const char* End = Text.data() + Text.size();
    const auto [Ptr, Error] = std::from_chars(Text.data(), End, Value);
    // For an unsigned type "-1" is an error, not a wrap. Past 64 bits Value stays 0, which Max
    // would pass, so Error must be tested.
    if (Text.empty() || Error != std::errc() || Ptr != End || Value > Max)
        throw TUsageError(Option + ": expected a whole number from 0 to " + std::to_string(Max) + ", got '" + Text +
                          "'");
    return Value;
}
