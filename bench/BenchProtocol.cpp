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

std::string FormatRateC(double Rate)
{
    if (std::isnan(Rate))
        return "NaN";
    if (std::isinf(Rate))
        return Rate > 0 ? "INF" : "-INF";
    char Buffer[400]; // fixed notation of the largest double with one decimal fits
    const auto Result = std::to_chars(Buffer, Buffer + sizeof Buffer, Rate, std::chars_format::fixed, 1);
    return std::string(Buffer, Result.ptr);
}
