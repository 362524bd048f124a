/*
 * Builds a window whose table lists each key or mouse action beside its effect. The rows come from
 * one constant array of German source texts, which the constructor translates and copies into
 * table items. An added array entry therefore becomes a row without any other change.
 */
#include "simulator/KeyHelpWindow.h"

#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// One table row. Both members point to string literals, so nothing here has to be freed.
struct TKeyText {
    const char* Key;
    const char* Does;
};

// Marked here, translated where shown.
const TKeyText KeyTexts[] = {
    {QT_TRANSLATE_NOOP("TKeyHelpWindow", "Leertaste"),
     QT_TRANSLATE_NOOP("TKeyHelpWindow", "Starten, oder anhalten, wenn es läuft")},
    {QT_TRANSLATE_NOOP("TKeyHelpWindow", "R"), QT_TRANSLATE_NOOP("TKeyHelpWindow", "Zurücksetzen (wie der Knopf)")},
    {QT_TRANSLATE_NOOP("TKeyHelpWindow", "Strg+O / Strg+S"), QT_TRANSLATE_NOOP("TKeyHelpWindow", "Öffnen / Speichern")},
    {QT_TRANSLATE_NOOP("TKeyHelpWindow", "+ / −"),
     QT_TRANSLATE_NOOP("TKeyHelpWindow", "Größerer / kleinerer Zeitschritt")},
    {QT_TRANSLATE_NOOP("TKeyHelpWindow", "Bild auf / Bild ab"),
     QT_TRANSLATE_NOOP("TKeyHelpWindow", "Um eine Stufe des Mausrads hinein- / herauszoomen")},
    {QT_TRANSLATE_NOOP("TKeyHelpWindow", "Pfeiltasten"),
     QT_TRANSLATE_NOOP("TKeyHelpWindow", "Die Ansicht um 40 Pixel in diese Richtung verschieben")},
    {QT_TRANSLATE_NOOP("TKeyHelpWindow", "F"), QT_TRANSLATE_NOOP("TKeyHelpWindow", "Ansicht an alle Objekte anpassen")},
    {QT_TRANSLATE_NOOP("TKeyHelpWindow", "C"),
     QT_TRANSLATE_NOOP("TKeyHelpWindow", "Ansicht auf das ausgewählte Objekt zentrieren")},
    {QT_TRANSLATE_NOOP("TKeyHelpWindow", "Entf"), QT_TRANSLATE_NOOP("TKeyHelpWindow", "Ausgewähltes Objekt löschen")},
    {QT_TRANSLATE_NOOP("TKeyHelpWindow", "Strg+Z / Strg+Umschalt+Z"),
     QT_TRANSLATE_NOOP("TKeyHelpWindow", "Rückgängig / Wiederherstellen")},
    {QT_TRANSLATE_NOOP("TKeyHelpWindow", "Esc"), QT_TRANSLATE_NOOP("TKeyHelpWindow", "Einwerfen beenden")},
    {QT_TRANSLATE_NOOP("TKeyHelpWindow", "P"), QT_TRANSLATE_NOOP("TKeyHelpWindow", "Ansicht als PNG-Bild speichern")},
    {QT_TRANSLATE_NOOP("TKeyHelpWindow", "Umschalt+P"),
     QT_TRANSLATE_NOOP("TKeyHelpWindow", "Ansicht als PNG-Bild in einer gewählten Größe speichern")},
    {QT_TRANSLATE_NOOP("TKeyHelpWindow", "V"),
     QT_TRANSLATE_NOOP("TKeyHelpWindow", "Video der Ansicht aufnehmen / Aufnahme beenden")},
    {QT_TRANSLATE_NOOP("TKeyHelpWindow", "E"),
     QT_TRANSLATE_NOOP("TKeyHelpWindow", "Energieverlauf seit dem Bezugspunkt zeigen")},
    {QT_TRANSLATE_NOOP("TKeyHelpWindow", "F1"), QT_TRANSLATE_NOOP("TKeyHelpWindow", "Diese Übersicht")},
    {QT_TRANSLATE_NOOP("TKeyHelpWindow", "Strg+Q"), QT_TRANSLATE_NOOP("TKeyHelpWindow", "Beenden")},
    {QT_TRANSLATE_NOOP("TKeyHelpWindow", "Ziehen"),
     QT_TRANSLATE_NOOP("TKeyHelpWindow",
                       "Ansicht verschieben; beim Einwerfen ein Objekt mit dem Zug als Geschwindigkeit einwerfen")},
    {QT_TRANSLATE_NOOP("TKeyHelpWindow", "Mausrad"),
     QT_TRANSLATE_NOOP("TKeyHelpWindow", "Um die Mitte der Ansicht zoomen")},
    {QT_TRANSLATE_NOOP("TKeyHelpWindow", "Klick"),
     QT_TRANSLATE_NOOP("TKeyHelpWindow", "Nächstes Objekt auswählen; die Ansicht folgt ihm")},
};

} // namespace

// Qt::Window makes this a window of its own even when it has a parent; the parent still deletes
// it. The texts are translated once, here, so an open window keeps the language it was built with.
TKeyHelpWindow::TKeyHelpWindow(QWidget* Parent) : QWidget(Parent, Qt::Window)
{
    setObjectName(QStringLiteral("KeyHelp"));
    setWindowTitle(tr("Tasten und Maus"));
    auto* Layout = new QVBoxLayout(this);
    // The row count is taken from the array, so the loop below reaches each entry exactly once and
    // never reads past its end.
    Keys = new QTableWidget(static_cast<int>(std::size(KeyTexts)), 2, this);
    Keys->setObjectName(QStringLiteral("KeyTable"));
    Keys->setHorizontalHeaderLabels({tr("Taste"), tr("Wirkung")});
    Keys->verticalHeader()->hide();
    // The table is for reading only: cells can be neither edited nor selected.
    Keys->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Keys->setSelectionMode(QAbstractItemView::NoSelection);
    for (int Row = 0; Row < Keys->rowCount(); ++Row) {
        // tr() looks texts up under the class name, so the context in the array's
        // QT_TRANSLATE_NOOP marks must stay "TKeyHelpWindow"; with another one the lookup would
        // fall back to the German text. The table takes ownership of the items.
        Keys->setItem(Row, 0, new QTableWidgetItem(tr(KeyTexts[Row].Key)));
        Keys->setItem(Row, 1, new QTableWidgetItem(tr(KeyTexts[Row].Does)));
    }
    // Has to follow the loop, because the widths are measured from the texts already in the cells.
    Keys->resizeColumnsToContents();
    // The column with the effects takes the width that is left, also when the window is resized.
    Keys->horizontalHeader()->setStretchLastSection(true);
    Layout->addWidget(Keys);
    resize(560, 520);
}
