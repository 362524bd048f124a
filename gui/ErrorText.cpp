/*
 * Turns a caught exception into the text shown to the user. File errors are worded from their
 * fields according to the kind of problem, running out of memory has a fixed sentence, and
 * anything else falls back to its own what() text. The German sentences are also the lookup keys
 * for translation under the context "ErrorText", so changing one here detaches it from its
 * translation.
 */
#include "gui/ErrorText.h"

#include "files/FileError.h"

#include <QCoreApplication>

#include <new>

namespace {

QString FileErrorText(const TFileError& Error)
{
    const QString File = QString::fromStdString(Error.FileName);
    const QString Detail = QString::fromStdString(Error.Detail);
    // There is no default case; a value without a case of its own leaves the switch and gets the
    // what() text below.
    switch (Error.Problem) {
    case TFileProblem::CannotOpen:
        // Both strings go into a single arg call, which fills the places in one pass. With chained
        // calls, a file named a%2.xgs would have its own %2 replaced by the detail.
        return QCoreApplication::translate("ErrorText", "Die Datei \"%1\" kann nicht geöffnet werden: %2")
            .arg(File, Detail);
    case TFileProblem::CannotRead:
        return QCoreApplication::translate("ErrorText", "Die Datei \"%1\" kann nicht gelesen werden: %2")
            .arg(File, Detail);
    // Detail is put directly before "MiB", so it has to hold the bare number.
    case TFileProblem::TooLarge:
        return QCoreApplication::translate("ErrorText", "Die Datei \"%1\" kann nicht gelesen werden: größer als %2 MiB")
            .arg(File, Detail);
    case TFileProblem::NotWellFormed:
        // Without a detail the position is left out as well, even if Line and Column are set.
        if (Detail.isEmpty())
            return QCoreApplication::translate(
                       "ErrorText", "Die Datei \"%1\" kann nicht gelesen werden: kein wohlgeformtes XML-Dokument")
                .arg(File);
        return QCoreApplication::translate("ErrorText", "Die Datei \"%1\" kann nicht gelesen werden: kein "
                                                        "wohlgeformtes XML-Dokument (Zeile %2, Spalte %3): %4")
            .arg(File, QString::number(Error.Line), QString::number(Error.Column), Detail);
    case TFileProblem::DeclaresEntities:
        return QCoreApplication::translate(
                   "ErrorText", "Die Datei \"%1\" kann nicht gelesen werden: das Dokument deklariert Entitäten, die "
                                "Szenariodateien nicht verwenden")
            .arg(File);
    case TFileProblem::TooManyAttributes:
        return QCoreApplication::translate(
                   "ErrorText",
                   "Die Datei \"%1\" kann nicht gelesen werden: ein Element hat mehr als %2 Attribute (Zeile %3)")
            .arg(File, Detail, QString::number(Error.Line));
    case TFileProblem::CannotWrite:
        return QCoreApplication::translate("ErrorText", "Die Datei \"%1\" kann nicht geschrieben werden: %2")
            .arg(File, Detail);
    case TFileProblem::DefaultMissing:
        return QCoreApplication::translate("ErrorText", "%1: das Standardszenario wurde nicht gefunden; gesucht in %2")
            .arg(File, Detail);
    }
    return QString::fromUtf8(Error.what());
}

} // namespace

QString ErrorText(const std::exception& Error)
{
    // The dynamic type decides, so the exception must arrive by reference; a copy sliced to
    // std::exception would lose the file fields.
    if (const auto* File = dynamic_cast<const TFileError*>(&Error))
        return FileErrorText(*File);
    if (dynamic_cast<const std::bad_alloc*>(&Error))
        return QCoreApplication::translate("ErrorText", "Nicht genug Speicher");
    return QString::fromUtf8(Error.what());
}
