// The benchmark protocol's texts (BenchProtocol.h) in the window's language:
// in German they are the protocol's own bytes, in English their translation.
#pragma once

#include <QString>

#include <cstdint>

// The items of the thread and body count boxes, and the names of the chart's lines.
QString ThreadSettingCaption(std::int32_t ThreadCount);
QString BodyCountCaption(std::int32_t BodyCount);
// The result line with the user's decimal separator.
QString ResultLineText(std::int32_t ThreadCount, std::int32_t BodyCount, double Rate);
