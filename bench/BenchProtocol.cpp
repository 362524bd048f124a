/*
 * Builds the benchmark lattice and the protocol's result texts without Qt. FormatResultLine joins
 * the body count, a rate the caller has already formatted and the thread setting; FormatFixedC can
 * supply that rate in a form independent of the locale.
 */
#include "BenchProtocol.h"

#include <charconv>
#include <cmath>

void CreateBenchCube(TGSystem& System, std::uint16_t Count)
{
    System.CreateCube(Count, BenchSpacing, BenchMass, BenchMass, BenchDiameter, BenchDiameter);
}

std::string ThreadSettingText(std::int32_t ThreadCount)
{
    if (ThreadCount == 0)
        return "1 Thread opt.";
    if (ThreadCount == 1)
        return "1 Thread";
    return std::to_string(ThreadCount) + " Threads";
}

std::string BodyCountText(std::int32_t BodyCount)
{
    return std::to_string(BodyCount) + " MasseObjekte";
}

std::string FormatResultLine(std::int32_t ThreadCount, std::int32_t BodyCount, std::string_view RateText)
{
    std::string Line = BodyCountText(BodyCount);
    Line += ": ";
    Line += RateText;
    Line += " Calcs/s (";
    Line += ThreadSettingText(ThreadCount);
    Line += ')';
    return Line;
}

std::string FormatFixedC(double Value, int Decimals)
{
    if (std::isnan(Value))
        return "NaN";
    if (std::isinf(Value))
        return Value > 0 ? "INF" : "-INF";
    // A sign, 309 digits and the point take 311 characters, so 330 plus Decimals always suffices
    // and the error code needs no check.
    std::string Buffer(330 + static_cast<std::size_t>(Decimals), '\0'); // the largest double has 309 digits
    const auto Result = std::to_chars(Buffer.data(), Buffer.data() + Buffer.size(), Value, std::chars_format::fixed, Decimals);
    // to_chars writes no terminator; Result.ptr marks the end, so 97.0 with one decimal is cut to
    // four characters.
    Buffer.resize(static_cast<std::size_t>(Result.ptr - Buffer.data()));
    return Buffer;
}
