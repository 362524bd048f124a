/*
 * Checks the text FormatGeneral gives for doubles, through a table of values with their exact
 * expected strings and a separate test that passes a decimal separator.
 */
#include <gtest/gtest.h>

#include "engine/NumberText.h"

#include <cmath>
#include <limits>

struct TextCase {
    double Value;
    const char* Text;
};

class GeneralForm : public ::testing::TestWithParam<TextCase> { };

TEST_P(GeneralForm, WritesAtMostFifteenSignificantDigits)
{
    EXPECT_EQ(FormatGeneral(GetParam().Value), GetParam().Text);
}

// The form follows the rounded value: 999999999999999.9 becomes 1E15 at fifteen digits, while 3e14
// is still written out. Cases are named by index because gtest names can't hold characters such as
// "-" or "."; a row inserted midway renumbers those after it.
INSTANTIATE_TEST_SUITE_P(
    Table, GeneralForm,
    ::testing::Values(TextCase{0.0, "0"}, TextCase{-0.0, "0"}, TextCase{0.5, "0.5"}, TextCase{-1.5, "-1.5"},
                      TextCase{1e3, "1000"}, TextCase{149597870691.0, "149597870691"},
                      TextCase{1e14, "100000000000000"}, TextCase{3e14, "300000000000000"}, TextCase{1e15, "1E15"},
                      TextCase{1e29, "1E29"}, TextCase{1.5e30, "1.5E30"}, TextCase{-2.5e-9, "-2.5E-9"},
                      TextCase{1.5e-7, "1.5E-7"}, TextCase{1e-5, "0.00001"}, TextCase{9.99e-6, "9.99E-6"},
                      TextCase{2.0 / 3.0, "0.666666666666667"}, TextCase{999999999999999.9, "1E15"},
                      TextCase{123456789.123456789, "123456789.123457"}, TextCase{1e9, "1000000000"},
                      TextCase{0.1 + 0.2, "0.3"}, TextCase{std::numeric_limits<double>::quiet_NaN(), "NaN"},
                      TextCase{std::numeric_limits<double>::infinity(), "INF"},
                      TextCase{-std::numeric_limits<double>::infinity(), "-INF"}),
    [](const auto& Info) { return "case" + std::to_string(Info.index); });

// Runs apart from the table, whose instantiated suite is named Table/GeneralForm.
TEST(GeneralForm, UsesTheGivenSeparator)
{
    EXPECT_EQ(FormatGeneral(1.5e30, ','), "1,5E30");
    EXPECT_EQ(FormatGeneral(0.25, ','), "0,25");
}
