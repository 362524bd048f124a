// The data table window "Datentabelle": every body with its mass, diameter,
// position and velocity, refreshed once a second by the main window.
#pragma once

#include <QWidget>

class QHideEvent;
class QTableWidget;
class TGSystemThread;

class TDataTableWindow : public QWidget {
    Q_OBJECT
public:
    explicit TDataTableWindow(QWidget* Parent = nullptr);

    // Five columns. The header row is the grid's horizontal header, so grid
    // row r shows body r; column 0 holds the names. Cells are read-only.
    QTableWidget* Table; // objectName StringGrid1

    void FormHide();

protected:
    void hideEvent(QHideEvent* Event) override;
};

extern TDataTableWindow* DataTableWindow;

// Brings the grid up to date with the driver's system: the row count follows
// every body, but only the rows on screen (and the one partly shown below
// them) are formatted and written, so a refresh costs the same for ten bodies
// as for ten thousand. Rows scrolled out of view keep their last texts.
void FillTable(TGSystemThread* SystemThread, QTableWidget* Table);
