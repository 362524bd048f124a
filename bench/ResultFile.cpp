#include "ResultFile.h"

#include <QSaveFile>

#include <stdexcept>

namespace {

[[noreturn]] void Fail(const QString& FileName, const QString& Reason)
{
    throw std::runtime_error(
        QStringLiteral("Die Datei \"%1\" konnte nicht gespeichert werden: %2").arg(FileName, Reason).toStdString());
}

} // namespace

void SaveResultFile(const QString& FileName, const QStringList& Lines)
{
    QByteArray Content;
    for (const QString& Line : Lines) {
        Content += Line.toUtf8();
        Content += "\r\n";
    }
    QSaveFile File(FileName);
    if (!File.open(QIODevice::WriteOnly))
        Fail(FileName, File.errorString());
    if (File.write(Content) != Content.size())
        Fail(FileName, File.errorString()); // QSaveFile drops its temporary file
    if (!File.commit())
        Fail(FileName, File.errorString());
}
