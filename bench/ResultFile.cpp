/*
 * Joins the lines into one UTF-8 buffer for the atomic writer and turns its file errors into
 * translated messages.
 */
#include "bench/ResultFile.h"

#include "files/FileBytes.h"
#include "files/FileError.h"

#include <QCoreApplication>
#include <QFile>

#include <stdexcept>
#include <system_error>

void SaveResultFile(const QString& FileName, const QStringList& Lines)
{
    QByteArray Content;
    for (const QString& Line : Lines) {
        Content += Line.toUtf8();
        // Follows the last line too: "a" and "b" give six bytes, an empty list none.
        Content += "\r\n";
    }
    SaveFileBytes(FileName, Content);
}

void SaveFileBytes(const QString& FileName, const QByteArray& Bytes)
{
    try {
        WriteFileAtomically(QFile::encodeName(FileName).toStdString(),
                            std::string_view(Bytes.constData(), static_cast<std::size_t>(Bytes.size())));
    } catch (const TFileError& Error) {
        // One arg call fills both places, so a "%2" in the file name stays as typed.
        throw std::runtime_error(
            QCoreApplication::translate("SaveResultFile", "Die Datei \"%1\" konnte nicht gespeichert werden: %2")
                .arg(FileName, QString::fromStdString(Error.Detail))
                .toStdString());
    }
}
