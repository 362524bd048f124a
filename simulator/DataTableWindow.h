// The data table window "Datentabelle": every body with its mass, diameter,
// position and velocity, refreshed at each measuring tick of the simulation,
// when its bodies are replaced, and when the window is shown.
#pragma once

#include <QWidget>

class QHideEvent;
class QShowEvent;
class QTableWidget;
class TSimulation;
struct TPublishedBodies;

class TDataTableWindow : public QWidget {
    Q_OBJECT
public:
    // Without a simulation the grid shows what FillTable writes into it.
    explicit TDataTableWindow(TSimulation* Simulation = nullptr, QWidget* Parent = nullptr);

    // Five columns. The header row is the grid's horizontal header, so grid
    // row r shows body r; column 0 holds the names. Cells are read-only.
    QTableWidget* Table; // objectName StringGrid1

    void FormHide();

protected:
    void hideEvent(QHideEvent* Event) override;
    // A table that was never shown had no size of its own, so its refreshes
    // wrote only the top row; now that it has one, every row on screen is
    // filled at once rather than at the next tick.
    void showEvent(QShowEvent* Event) override;

private:
    void Refresh();

    TSimulation* Simulation;
};

// Brings the grid up to date with a copy of the bodies the driver published
// (TSimulation::Published, so it never waits for a step): the row count follows
// every body, but only the rows on screen (and the one partly shown below
// them) are formatted and written, so a refresh costs the same for ten bodies
// as for ten thousand. Rows scrolled out of view keep their last texts.
void FillTable(const TPublishedBodies& Bodies, QTableWidget* Table);
