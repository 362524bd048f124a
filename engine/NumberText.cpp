/*
 * Formats a double by letting to_chars round it once to 15 digits, then placing the separator or
 * the exponent purely as text, so no second rounding can creep in.
 */
#include "engine/NumberText.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace {

constexpr int SignificantDigits = 15;

void StripTrailingZeros(std::string& Digits)
{
    while (!Digits.empty() && Digits.back() == '0')
        Digits.pop_back();
}

} // namespace

std::string FormatGeneral(double Value, char DecimalSeparator)
{
    if (std::isnan(Value))
        return "NaN";
    if (std::isinf(Value))
        return Value < 0 ? "-INF" : "INF";
    // Also true for -0.0, which therefore prints without a sign.
    if (Value == 0.0)
        return "0";

    // The correctly rounded 15-digit mantissa and its decimal exponent, with
    // no locale involved: "d.dddddddddddddde+XX".
    char Buffer[64];
    // The precision counts digits after the point, hence one less than 15.
    const auto Result = std::to_chars(Buffer, Buffer + sizeof Buffer, std::fabs(Value), std::chars_format::scientific,
                                      SignificantDigits - 1);
    const std::string Scientific(Buffer, Result.ptr);
    const std::size_t EPos = Scientific.find('e');
    std::string Digits = Scientific.substr(0, 1) + Scientific.substr(2, EPos - 2);
    const int Exponent = std::atoi(Scientific.c_str() + EPos + 1);

    std::string Text = Value < 0 ? "-" : "";
    // The exponent is read after rounding: 999999999999999.9 becomes 1.00000000000000e+15 and so
    // prints as 1E15.
    if (Exponent >= -5 && Exponent < SignificantDigits) {
        if (Exponent >= 0) {
            // At exponent 14 this starts at the end of the 15 digits and gives an empty string.
            std::string Fraction = Digits.substr(static_cast<std::size_t>(Exponent) + 1);
            StripTrailingZeros(Fraction);
            Text += Digits.substr(0, static_cast<std::size_t>(Exponent) + 1);
            if (!Fraction.empty())
                Text += DecimalSeparator + Fraction;
        } else {
            StripTrailingZeros(Digits);
            Text += '0';
            Text += DecimalSeparator;
            // For 0.00012 the exponent is -4, so three zeros go before 12.
            Text.append(static_cast<std::size_t>(-Exponent - 1), '0');
            Text += Digits;
        }
        return Text;
    }
    std::string Fraction = Digits.substr(1);
    StripTrailingZeros(Fraction);
    Text += Digits[0];
    if (!Fraction.empty())
        Text += DecimalSeparator + Fraction;
    Text += 'E';
    if (Exponent < 0)
        Text += '-';
    Text += std::to_string(std::abs(Exponent));
    return Text;
}
