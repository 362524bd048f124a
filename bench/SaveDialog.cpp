/*
 * Sets up a save dialog and runs it modally, giving the outcome as an optional path.
 */
#include "bench/SaveDialog.h"

#include <QFileDialog>
#include <QStringList>

QFileDialog* NewSaveDialog(QWidget* Parent, const QString& Title, const QString& Filters)
{
    // A non-null Parent deletes the dialog; otherwise the caller must.
    auto* Dialog = new QFileDialog(Parent, Title);
    Dialog->setAcceptMode(QFileDialog::AcceptSave);
    Dialog->setFileMode(QFileDialog::AnyFile);
    Dialog->setNameFilter(Filters);
    Dialog->setOption(QFileDialog::DontConfirmOverwrite);
    return Dialog;
}

std::optional<QString> ChosenFile(QFileDialog* Dialog)
{
    if (Dialog->exec() != QDialog::Accepted)
        return std::nullopt;
    const QStringList Files = Dialog->selectedFiles();
    // first() must not be called on an empty list.
    if (Files.isEmpty())
        return std::nullopt;
    return Files.first();
}
