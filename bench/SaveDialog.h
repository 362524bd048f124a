// The save dialog of the result list and of the chart: any name may be typed,
// and an existing file is replaced without a question, as the result list
// has always been saved.
#pragma once

#include <QString>

#include <optional>

class QFileDialog;
class QWidget;

// A dialog for saving under Title, offering the kinds in Filters
// ("Textdokument (*.txt)", several separated by ";;").
QFileDialog* NewSaveDialog(QWidget* Parent, const QString& Title, const QString& Filters);

// Shows Dialog and returns the file the user chose, or nothing when the user
// cancelled.
std::optional<QString> ChosenFile(QFileDialog* Dialog);
