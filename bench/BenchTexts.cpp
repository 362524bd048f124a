/*
 * Builds the captions and result lines of the benchmark by translating the protocol's text
 * patterns through Qt and then filling in the numbers.
 */
#include "bench/BenchTexts.h"

#include "shared/BenchProtocol.h"
#include "gui/NumberFormat.h"

#include <QCoreApplication>

namespace {

QString Translated(const char* Text)
{
    return QCoreApplication::translate(BenchTexts::Context, Text);
}

} // namespace

QString ThreadSettingCaption(std::int32_t ThreadCount)
{
    const char* Pattern = ThreadSettingPattern(ThreadCount);
    // Only the plural has a number to fill in.
    return Pattern == BenchTexts::Threads ? Translated(Pattern).arg(ThreadCount) : Translated(Pattern);
}

QString BodyCountCaption(std::int32_t BodyCount)
{
    return Translated(BenchTexts::Bodies).arg(BodyCount);
}

// Combines both captions with the rate to one decimal: 4, 400 and 97.0 give "400 MasseObjekte:
// 97.0 Calcs/s (4 Threads)" in German, apart from the user's decimal separator.
QString ResultLineText(std::int32_t ThreadCount, std::int32_t BodyCount, double Rate)
{
    return Translated(BenchTexts::ResultLine)
        .arg(BodyCountCaption(BodyCount), FormatFixed(Rate, 1), ThreadSettingCaption(ThreadCount));
}
