/*
 * Builds the benchmark's texts by filling values into the patterns of BenchTexts; the result line
 * is put together from the finished body and thread texts. Beside them stand the efficiency figure
 * and a number format that ignores the locale.
 */
#include "shared/BenchProtocol.h"

#include <charconv>
#include <cmath>
#include <initializer_list>

namespace {

// Pattern with %1, %2, ... replaced by the values in order, as the window's
// translated texts are filled in. The patterns hold each mark once.
std::string Filled(std::string_view Pattern, std::initializer_list<std::string_view> Values)
{
    std::string Text;
    for (std::size_t I = 0; I < Pattern.size(); ++I) {
        const char Digit = I + 1 < Pattern.size() ? Pattern[I + 1] : '\0';
        // For '0' or the end of the text the difference is negative and wraps to a huge index, so
        // no value matches. A mark without a value stays in the text as it is.
        const std::size_t Index = static_cast<std::size_t>(Digit - '1');
        if (Pattern[I] == '%' && Digit >= '1' && Index < Values.size()) {
            Text += Values.begin()[Index];
            ++I;
        } else {
            Text += Pattern[I];
        }
    }
    return Text;
}

} // namespace

const char* ThreadSettingPattern(std::int32_t ThreadCount)
{
    if (ThreadCount == 0)
        return BenchTexts::OneThreadOptimised;
    if (ThreadCount == 1)
        return BenchTexts::OneThread;
    return BenchTexts::Threads;
}

std::string ThreadSettingText(std::int32_t ThreadCount)
{
    return Filled(ThreadSettingPattern(ThreadCount), {std::to_string(ThreadCount)});
}

std::string BodyCountText(std::int32_t BodyCount)
{
    return Filled(BenchTexts::Bodies, {std::to_string(BodyCount)});
}

std::string FormatResultLine(std::int32_t ThreadCount, std::int32_t BodyCount, std::string_view RateText)
{
    // The order here is that of the marks %1, %2 and %3, not that of the parameters.
    return Filled(BenchTexts::ResultLine, {BodyCountText(BodyCount), RateText, ThreadSettingText(ThreadCount)});
}

double ThreadEfficiency(double Rate, std::int32_t Threads, double OneThreadRate)
{
    // With 4 threads at a rate of 300 against 100 for one thread: 300 / (4 * 100) = 0.75. Threads
    // must be at least 1.
    return Rate / (static_cast<double>(Threads) * OneThreadRate);
}

std::string FormatFixedC(double Value, int Decimals)
{
    if (std::isnan(Value))
        return "NaN";
    if (std::isinf(Value))
        return Value > 0 ? "INF" : "-INF";
    // Beyond the 309 digits and the decimals there is room for sign and point, so to_chars cannot
    // run out of space.
    std::string Buffer(330 + static_cast<std::size_t>(Decimals), '\0'); // the largest double has 309 digits
    const auto Result = std::to_chars(Buffer.data(), Buffer.data() + Buffer.size(), Value, std::chars_format::fixed,
                                      Decimals);
    Buffer.resize(static_cast<std::size_t>(Result.ptr - Buffer.data()));
    return Buffer;
}
