// The benchmark's result file: the lines as listed, each ended by CR LF, no
// header and no byte-order mark.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Writes Lines to FileName, replacing an existing file, the way scenario files
// are saved (WriteFileAtomically): a failed save leaves an old file as it was
// and no partial file, and any name the folder takes can be saved.
// Throws std::runtime_error with the reason when the file cannot be written.
void SaveResultFile(const QString& FileName, const QStringList& Lines);

// Writes Bytes to FileName in the same way; the error names the file.
void SaveFileBytes(const QString& FileName, const QByteArray& Bytes);
