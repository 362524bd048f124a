// The number and colour texts of scenario attributes.
#include "files/ScenarioNumbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

namespace {

// Runs the number and colour parsers and the colour formatter against fixed texts. A table row
// pairs a text with an optional result, where nullopt means the parser must refuse it, and one
// parameterised body serves both the valid and the invalid number rows. The parser tests preload
// the output variable with a marker value, so they also show whether a refused text leaves the
// caller's value alone.
struct TNumberCase {
    std::string Text;
    std::optional<double> Value; // nullopt: not a valid number
};

class NumberText : public ::testing::TestWithParam<TNumberCase> { };

TEST_P(NumberText, ParsesExactlyTheValidForms)
{
    // The marker is the value of no row, so a parser that stored 0 or a partial result before
    // refusing the text would show.
    double Value = -123.0;
    const bool Valid = ParseScenarioNumber(GetParam().Text, Value);
    // This must be an ASSERT: the branch below dereferences the optional, which is undefined when
    // the parser accepts a text that has no expected value.
    ASSERT_EQ(Valid, GetParam().Value.has_value());
    if (Valid)
        EXPECT_EQ(Value, *GetParam().Value);
    else
        EXPECT_EQ(Value, -123.0) << "an invalid text leaves the field alone";
}

// Doubles are compared exactly here. 9007199254740993 is 2^53 + 1, halfway between two doubles,
// and must give the even neighbour 9007199254740992. The row with 250 blanks is 255 characters
// long and passes; its twin in the invalid table has 256 and is refused.
INSTANTIATE_TEST_SUITE_P(Valid, NumberText,
                         ::testing::Values(TNumberCase{"0", 0.0}, TNumberCase{"1.5e7", 1.5e7},
                                           TNumberCase{" 1.5e7", 1.5e7}, TNumberCase{"\t \t-2", -2.0},
                                           TNumberCase{"+3", 3.0}, TNumberCase{"-.5", -0.5}, TNumberCase{"5.", 5.0},
                                           TNumberCase{"1E+3", 1000.0}, TNumberCase{"1e-3", 0.001},
                                           TNumberCase{"0012", 12.0}, TNumberCase{"0.1", 0.1},
                                           TNumberCase{"1E29", 1e29}, TNumberCase{"149597870691", 149597870691.0},
                                           // correct rounding, including a tie and the smallest subnormal
                                           TNumberCase{"9007199254740993", 9007199254740992.0},
                                           TNumberCase{"2.2250738585072011e-308", 2.2250738585072011e-308},
                                           TNumberCase{"4.9E-324", std::numeric_limits<double>::denorm_min()},
                                           TNumberCase{"0.666666666666667", 0.666666666666667},
                                           TNumberCase{std::string(250, ' ') + "1.5e7", 1.5e7},
                                           // the largest double as the writer puts it, rounded up to 15 digits
                                           TNumberCase{"1.79769313486232E308", std::numeric_limits<double>::max()},
                                           TNumberCase{"-1.79769313486232E308", -std::numeric_limits<double>::max()}),
                         [](const auto& Info) { return "case" + std::to_string(Info.index); });

// Blanks and tabs may only stand in front, so "1.5e7 " and "\n1" are refused. Overflow (1e400) and
// underflow (1e-400) are refused too, instead of giving infinity or 0. The last row needs the
// length argument: without it the string would end at the NUL and be the valid text "1".
INSTANTIATE_TEST_SUITE_P(
    Invalid, NumberText,
    ::testing::Values(TNumberCase{"", {}}, TNumberCase{" ", {}}, TNumberCase{"1,5E7", {}}, TNumberCase{"1.5e7 ", {}},
                      TNumberCase{"\n1", {}}, TNumberCase{".", {}}, TNumberCase{"e5", {}}, TNumberCase{"1e", {}},
                      TNumberCase{"1e+", {}}, TNumberCase{"--1", {}}, TNumberCase{"+-1", {}}, TNumberCase{"- 1", {}},
                      TNumberCase{"0x10", {}}, TNumberCase{"1.5.2", {}}, TNumberCase{"1 5", {}}, TNumberCase{"NaN", {}},
                      TNumberCase{"nan", {}}, TNumberCase{"INF", {}}, TNumberCase{"-INF", {}},
                      TNumberCase{"infinity", {}}, TNumberCase{"1e400", {}}, TNumberCase{"1.79769313486233E308", {}},
                      TNumberCase{"-1e400", {}}, TNumberCase{"1e-400", {}}, TNumberCase{"1d5", {}},
                      TNumberCase{"\xD9\xA1", {}}, TNumberCase{std::string(251, ' ') + "1.5e7", {}},
                      TNumberCase{std::string("1\0", 2), {}}),
    [](const auto& Info) { return "case" + std::to_string(Info.index); });

struct TColorCase {
    std::string Text;
    std::optional<std::int32_t> Color;
};

class ColorText : public ::testing::TestWithParam<TColorCase> { };

TEST_P(ColorText, TakesTheLow32BitsOfA64BitHexValue)
{
    std::int32_t Color = 0x123456;
    const bool Valid = ParseScenarioColor(GetParam().Text, Color);
    ASSERT_EQ(Valid, GetParam().Color.has_value());
    // One comparison covers both outcomes: the expected colour if there is one, otherwise the
    // marker that must still be in place.
    EXPECT_EQ(Color, GetParam().Color.value_or(0x123456));
}

// The value may use 64 bits, of which the upper half is dropped: 123456789ABCDEF0 gives
// 0x9ABCDEF0, a negative colour. Leading zeros do not count towards the limit, but
// 10000000000000000 is 2^64 and no longer fits.
INSTANTIATE_TEST_SUITE_P(Table, ColorText,
                         ::testing::Values(TColorCase{"ff", 0xFF}, TColorCase{"00FFFFFF", 0xFFFFFF},
                                           TColorCase{"aBc", 0xABC}, TColorCase{"FFFFFFFF", -1},
                                           TColorCase{"123456789ABCDEF0", static_cast<std::int32_t>(0x9ABCDEF0)},
                                           TColorCase{"00000000000000000000FF", 0xFF},
                                           TColorCase{"10000000000000000", {}}, TColorCase{"", {}},
                                           TColorCase{"#FF0000", {}}, TColorCase{"$FF", {}}, TColorCase{"0xFF", {}},
                                           TColorCase{" FF", {}}, TColorCase{"FF ", {}}, TColorCase{"-1", {}},
                                           TColorCase{"+1", {}}, TColorCase{"G", {}}),
                         [](const auto& Info) { return "case" + std::to_string(Info.index); });

TEST(ColorText, WritesEightUppercaseDigits)
{
    EXPECT_EQ(FormatScenarioColor(0xFFFFFF), "00FFFFFF");
    EXPECT_EQ(FormatScenarioColor(0xFF), "000000FF");
    EXPECT_EQ(FormatScenarioColor(0xabcdef), "00ABCDEF");
    // A negative colour is written as its 32 bits, the same text that the table above reads back
    // as -1.
    EXPECT_EQ(FormatScenarioColor(-1), "FFFFFFFF");
    EXPECT_EQ(FormatScenarioColor(std::numeric_limits<std::int32_t>::min()), "80000000");
}

} // namespace
