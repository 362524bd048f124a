// The texts of numbers and colours in scenario files. Numbers are written with
// FormatGeneral (NumberText.h); these read them back and write colours.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Leading blanks or tabs, an optional sign, digits with an optional '.' (at
// least one digit), an optional exponent, nothing after; at most 255
// characters; '.' on every locale. Sets Value to the correctly rounded double
// and returns true, or returns false and leaves Value alone. A value beyond
// the range of double is refused rather than turned into an infinity or 0,
// except the 15-digit form of the largest double, which reads as that.
bool ParseScenarioNumber(std::string_view Text, double& Value);

// Hexadecimal digits only (no prefix, sign or blanks), a value that fits in
// 64 bits; the colour is its low 32 bits. Returns false and leaves Color alone
// otherwise.
bool ParseScenarioColor(std::string_view Text, std::int32_t& Color);

// Eight uppercase hexadecimal digits, two's complement for negative values.
std::string FormatScenarioColor(std::int32_t Color);
