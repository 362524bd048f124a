#include "simulator/DataTableWindow.h"

#include "driver/PublishedBodies.h"
#include "simulator/ExponentFormat.h"
#include "simulator/Simulation.h"
#include "gui/ToolbarIcons.h"

#include <QHeaderView>
#include <QHideEvent>
#include <QShowEvent>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr int ColumnCount = 5;
// The grid starts with the toolkit's default of 5 x 5 empty cells (a header
// row and four rows) and 64-pixel columns; the first refresh widens them.
constexpr int InitialRows = 4;
constexpr int InitialColumnWidth = 64;
constexpr int ColumnWidth = 144;
// Low rows, so that about a dozen fit into the window's initial height.
constexpr int RowHeight = 24;

QString HeaderText(int Column)
{
    static const char* const Texts[ColumnCount] = {
        QT_TRANSLATE_NOOP("TDataTableWindow", "Objekt"), QT_TRANSLATE_NOOP("TDataTableWindow", "Masse"),
        QT_TRANSLATE_NOOP("TDataTableWindow", "Durchmesser"), QT_TRANSLATE_NOOP("TDataTableWindow", "Position X / Y"),
        QT_TRANSLATE_NOOP("TDataTableWindow", "Geschw. X / Y")};
    return TDataTableWindow::tr(Texts[Column]);
}

// What a row shows of one body, copied from the published bodies before the
// texts are formatted.
struct TRowValues {
    QString Name;
    double Mass, Diameter, PosX, PosY, SpeedX, SpeedY;
};

void SetCell(QTableWidget* Grid, int Row, int Column, const QString& Text)
{
    if (QTableWidgetItem* Item = Grid->item(Row, Column)) {
        if (Item->text() != Text)
            Item->setText(Text);
        return;
    }
    auto* Item = new QTableWidgetItem(Text);
    Item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    // The names are the row titles: shaded like the header.
    if (Column == 0)
        Item->setBackground(Grid->palette().button());
    Grid->setItem(Row, Column, Item);
}

// The rows on screen: from the top visible row through as many rows as are
// fully visible, which also covers the partly visible row below them.
// Returns an empty range (First > Last) when no row is on screen.
void RowsOnScreen(const QTableWidget* Grid, int& First, int& Last)
{
    First = Grid->rowAt(0);
    Last = First - 1;
    if (First < 0)
        return;
    const int Height = Grid->viewport()->height();
    int FullyVisible = 0;
    for (int Row = First; Row < Grid->rowCount(); ++Row) {
        if (Grid->rowViewportPosition(Row) + Grid->rowHeight(Row) > Height)
            break;
        ++FullyVisible;
    }
    Last = First + FullyVisible;
}

// Keeps the names in place while the other columns scroll sideways: a second
// view of the same cells that shows only column 0, laid over the grid's left
// edge and scrolled up and down together with it.
class TFixedNameColumn : public QTableView {
public:
    explicit TFixedNameColumn(QTableWidget* Grid) : QTableView(Grid), Grid(Grid)
    {
        setObjectName(QStringLiteral("StringGrid1Names"));
        setModel(Grid->model());
        setSelectionModel(Grid->selectionModel());
        setFocusPolicy(Qt::NoFocus);
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        verticalHeader()->hide();
        verticalHeader()->setDefaultSectionSize(Grid->verticalHeader()->defaultSectionSize());
        horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        horizontalHeader()->setHighlightSections(false);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        for (int Column = 1; Column < ColumnCount; ++Column)
            setColumnHidden(Column, true);
        setColumnWidth(0, Grid->columnWidth(0));

        connect(verticalScrollBar(), &QScrollBar::valueChanged, Grid->verticalScrollBar(), &QScrollBar::setValue);
        connect(Grid->verticalScrollBar(), &QScrollBar::valueChanged, verticalScrollBar(), &QScrollBar::setValue);
        connect(Grid->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int Column, int, int Width) {
            if (Column == 0) {
                setColumnWidth(0, Width);
                Place();
            }
        });
        Grid->viewport()->stackUnder(this);
        Viewport = Grid->viewport();
        Viewport->installEventFilter(this);
        Place();
    }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        // The viewport is resized after the grid has laid out its scroll bars.
        // Compared by the pointer kept at construction: the filter also sees
        // the viewport's last events while the grid is being destroyed, when
        // the grid must no longer be called.
        if (Watched == Viewport && Event->type() == QEvent::Resize)
            Place();
        return QTableView::eventFilter(Watched, Event);
    }

private:
    void Place()
    {
        const int Frame = Grid->frameWidth();
        setGeometry(Frame, Frame, Grid->columnWidth(0),
                    Grid->horizontalHeader()->height() + Grid->viewport()->height());
    }

    QTableWidget* Grid;
    QWidget* Viewport = nullptr;
};

} // namespace

TDataTableWindow::TDataTableWindow(TSimulation* Simulation, QWidget* Parent)
    : QWidget(Parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint)
    , Simulation(Simulation)
{
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(tr("Datentabelle"));
    setWindowIcon(KelvaraWindowIcon());
    move(402, 185);
    resize(769, 297);

    Table = new QTableWidget(InitialRows, ColumnCount, this);
    Table->setObjectName(QStringLiteral("StringGrid1"));
    Table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Table->verticalHeader()->hide();
    Table->verticalHeader()->setDefaultSectionSize(RowHeight);
    Table->horizontalHeader()->setDefaultSectionSize(InitialColumnWidth);
    Table->horizontalHeader()->setHighlightSections(false);
    for (int Column = 0; Column < ColumnCount; ++Column)
        Table->setHorizontalHeaderItem(Column, new QTableWidgetItem(QString()));

    new TFixedNameColumn(Table);

    auto* Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->addWidget(Table);

    if (Simulation) {
        connect(Simulation, &TSimulation::Measured, this, &TDataTableWindow::Refresh);
        connect(Simulation, &TSimulation::BodiesReplaced, this, &TDataTableWindow::Refresh);
    }
}

void TDataTableWindow::Refresh()
{
    if (Simulation)
        FillTable(*Simulation->Published(), Table);
}

void TDataTableWindow::showEvent(QShowEvent* Event)
{
    QWidget::showEvent(Event);
    Refresh();
}

void TDataTableWindow::hideEvent(QHideEvent* Event)
{
    QWidget::hideEvent(Event);
    FormHide();
}

void TDataTableWindow::FormHide()
{
    // Hiding changes nothing: the simulation's ticks keep refreshing the grid.
}

void FillTable(const TPublishedBodies& Bodies, QTableWidget* Table)
{
    QTableWidget* Grid = Table;
    std::vector<TRowValues> Rows;
    int First = 0;
    {
        // The row count and the bodies read come from one published copy,
        // so they agree, and a refresh never waits for the step in progress.
        const int Count = Bodies.Count;
        if (Grid->rowCount() != Count) {
            Grid->setRowCount(Count);
            // Lay the rows out now rather than at the next paint, so that a
            // list that shrank below the scroll position shows its rows in
            // this refresh.
            Grid->doItemsLayout();
        }
        int Last = 0;
        RowsOnScreen(Grid, First, Last);
        Last = std::min(Last, Count - 1);
        for (int Row = First; Row <= Last; ++Row) {
            const auto I = static_cast<std::size_t>(Row);
            Rows.push_back({QString::fromStdString(Bodies.Name[I]), Bodies.Mass[I], Bodies.Diameter[I], Bodies.PosX[I],
                            Bodies.PosY[I], Bodies.SpeedX[I], Bodies.SpeedY[I]});
        }
    }

    QHeaderView* Header = Grid->horizontalHeader();
    if (Header->defaultSectionSize() < ColumnWidth) {
        Header->setDefaultSectionSize(ColumnWidth);
        for (int Column = 0; Column < ColumnCount; ++Column)
            Header->resizeSection(Column, ColumnWidth);
    }
    for (int Column = 0; Column < ColumnCount; ++Column) {
        QTableWidgetItem* Item = Grid->horizontalHeaderItem(Column);
        if (!Item)
            Grid->setHorizontalHeaderItem(Column, new QTableWidgetItem(HeaderText(Column)));
        else if (Item->text() != HeaderText(Column))
            Item->setText(HeaderText(Column));
    }

    const QString Joint = QStringLiteral(" / ");
    for (std::size_t Index = 0; Index < Rows.size(); ++Index) {
        const TRowValues& Values = Rows[Index];
        const int Row = First + static_cast<int>(Index);
        SetCell(Grid, Row, 0, Values.Name);
        SetCell(Grid, Row, 1, FormatExponent(Values.Mass, 6));
        SetCell(Grid, Row, 2, FormatExponent(Values.Diameter, 6));
        SetCell(Grid, Row, 3, FormatExponent(Values.PosX, 2) + Joint + FormatExponent(Values.PosY, 2));
        SetCell(Grid, Row, 4, FormatExponent(Values.SpeedX, 2) + Joint + FormatExponent(Values.SpeedY, 2));
    }
}
