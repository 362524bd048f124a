// FillTable against a driver that is never started, so the bodies stay put.
// The table shows what the driver published: each change made here is
// published as a window's change is (Republish) before the table is filled.
#include "simulator/DataTableWindow.h"
#include "tests/common/MakeBody.h"
#include "tests/common/TestScenes.h"

#include "engine/GSystem.h"
#include "driver/GSystemThread.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QLocale>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>

#include <chrono>
#include <memory>

namespace {

// A cell that was never filled has no item. It reads as empty text here, so a comparison with it
// fails as a mismatch instead of dereferencing null.
QString Cell(const QTableWidget* Grid, int Row, int Column)
{
    const QTableWidgetItem* Item = Grid->item(Row, Column);
    return Item ? Item->text() : QString();
}

// Looks for the item itself and not its text, so a body with an empty name would still count as
// written. Column 0 stands for the whole row.
bool Written(const QTableWidget* Grid, int Row)
{
    return Grid->item(Row, 0) != nullptr;
}

} // namespace

// Qt Test runs init and cleanup around each test function and each data row, so every case starts
// with a new driver, an empty system and a grid that was never filled.
class DataTableTest : public QObject {
    Q_OBJECT

    TGSystemThread* Driver = nullptr;
    TDataTableWindow* Window = nullptr;

    // The bodies are changed through this reference without a step lock, which works only because
    // no driver thread is stepping them.
    TGSystem& System() { return *Driver->System(); }
    QTableWidget* Grid() { return Window->Table; }
    // Republish must come first: FillTable reads the published copy, so a change made through
    // System() would otherwise stay invisible to the grid.
    void Fill()
    {
        Driver->Republish();
        FillTable(*Driver->Published(), Grid());
    }

private slots:
    void init()
    {
        // The default locale is process-wide, and the "de" data row leaves it German. Resetting it
        // here keeps the numbers in later cases independent of the order they run in.
        QLocale::setDefault(QLocale::c());
        Driver = new TGSystemThread(true, 0, std::make_unique<TGSystem>());
        Window = new TDataTableWindow;
        Window->show();
        // The tests on visible rows depend on the viewport's real height, so the window has to be
        // on screen before anything is filled.
        QVERIFY(QTest::qWaitForWindowExposed(Window));
    }

    void cleanup()
    {
        delete Window;
        // The driver is ended with Terminate and not deleted here; the wait then fails the case if
        // the release takes more than ten seconds.
        Driver->Terminate();
        QVERIFY(TGSystemThread::WaitAllReleased(std::chrono::seconds(10)));
    }

    void StartsAsAnEmptyReadOnlyGrid()
    {
        QCOMPARE(Window->windowTitle(), QStringLiteral("Datentabelle"));
        QCOMPARE(Grid()->columnCount(), 5);
        // The sum counts the header as a row: four empty body rows plus the header make five.
        QCOMPARE(Grid()->rowCount() + 1, 5);
        QCOMPARE(Grid()->horizontalHeader()->sectionSize(0), 64);
        QCOMPARE(Grid()->editTriggers(), QAbstractItemView::NoEditTriggers);
    }

    void RowsFollowTheBodiesInListOrder_data()
    {
        // Both data rows describe the same body and differ only in the decimal sign. Mass and
        // diameter carry five decimals, position and speed one, so 1.2e-3 becomes 1.2E-03.
        QTest::addColumn<QString>("Locale");
        QTest::addColumn<QString>("Mass");
        QTest::addColumn<QString>("Diameter");
        QTest::addColumn<QString>("Position");
        QTest::addColumn<QString>("Speed");
        QTest::newRow("C") << "C"
                           << "2.00000E+30"
                           << "1.39200E+09"
                           << "1.5E+11 / 0.0E+00"
                           << "-3.0E+04 / 1.2E-03";
        QTest::newRow("de") << "de"
                            << "2,00000E+30"
                            << "1,39200E+09"
                            << "1,5E+11 / 0,0E+00"
                            << "-3,0E+04 / 1,2E-03";
    }
    void RowsFollowTheBodiesInListOrder()
    {
        QFETCH(QString, Locale);
        QFETCH(QString, Mass);
        QFETCH(QString, Diameter);
        QFETCH(QString, Position);
        QFETCH(QString, Speed);
        // Set after init has built the window under the C locale, so the "de" row also shows that
        // the format follows the default locale at the time of the fill.
        QLocale::setDefault(Locale == QLatin1String("de") ? QLocale(QLocale::German, QLocale::Germany) : QLocale::c());
        System().AddObject(MakeBody("Sonne", 2e30, 1.392e9, AstronomicalUnit, 0.0, -3e4, 1.2e-3));
        System().AddObject(MakeBody("Erde", 6e24, 1.2e7, 0.0, 0.0, 0.0, 0.0));
        System().AddObject(MakeBody("Mond", 7e22, 3.4e6, 0.0, 0.0, 0.0, 0.0));

        Fill();
        QCOMPARE(Grid()->rowCount() + 1, System().GetCount() + 1);
        const QStringList Headers = {"Objekt", "Masse", "Durchmesser", "Position X / Y", "Geschw. X / Y"};
        for (int Column = 0; Column < 5; ++Column) {
            QCOMPARE(Grid()->horizontalHeaderItem(Column)->text(), Headers[Column]);
            QCOMPARE(Grid()->columnWidth(Column), 144);
        }
        QCOMPARE(Cell(Grid(), 0, 0), QStringLiteral("Sonne"));
        QCOMPARE(Cell(Grid(), 0, 1), Mass);
        QCOMPARE(Cell(Grid(), 0, 2), Diameter);
        QCOMPARE(Cell(Grid(), 0, 3), Position);
        QCOMPARE(Cell(Grid(), 0, 4), Speed);
        QCOMPARE(Cell(Grid(), 1, 0), QStringLiteral("Erde"));
        QCOMPARE(Cell(Grid(), 2, 0), QStringLiteral("Mond"));
        QVERIFY(!(Grid()->item(0, 1)->flags() & Qt::ItemIsEditable));
    }

    void NoBodiesLeavesOnlyTheHeader()
    {
        // The first fill must remove the four initial blank rows and still write the header texts.
        Fill();
        QCOMPARE(Grid()->rowCount(), 0);
        QCOMPARE(Grid()->horizontalHeaderItem(0)->text(), QStringLiteral("Objekt"));
    }

    void ShrinkingListDropsRows()
    {
        MakeWindowCube(System(), 10);
        Fill();
        QCOMPARE(Grid()->rowCount(), 10);
        System().CreateSpiral(3, 1e3, 1e9, 1e20, 1e21, 1e5, 1e6);
        Fill();
        QCOMPARE(Grid()->rowCount(), 3);
        QCOMPARE(Cell(Grid(), 2, 0), QStringLiteral("M2"));
        // The cube names its bodies by index too (row 500 reads M500), so the name alone could be
        // left over from the first fill; the mass shows that the row was rewritten.
        QCOMPARE(Cell(Grid(), 2, 1), QStringLiteral("4.00000E+20"));
    }

    void WritesOnlyTheRowsOnScreen()
    {
        MakeWindowCube(System(), 1000);
        Fill();
        QCOMPARE(Grid()->rowCount(), 1000);

        // Every row that shows on screen is written, the partly shown one at
        // the bottom included, and hardly any more.
        const int Height = Grid()->viewport()->height();
        int OnScreen = 0;
        // A row counts as soon as its top edge lies above the viewport's bottom. With a height of
        // 100 and rows of 30, the tops 0, 30, 60 and 90 give four rows, the last one cut off.
        while (Grid()->rowViewportPosition(OnScreen) < Height)
            QVERIFY(Written(Grid(), OnScreen++));
        QVERIFY(OnScreen >= 5);
        // Row OnScreen itself is left unchecked, which allows the fill one row beyond the visible
        // ones.
        QVERIFY(!Written(Grid(), OnScreen + 1));
        QVERIFY(!Written(Grid(), 500));

        // Scrolled to rows never shown: empty until the next refresh.
        System().GetObject(0)->Mass = 5.0;
        QCoreApplication::processEvents(); // lets the grid lay out its new rows
        Grid()->scrollTo(Grid()->model()->index(500, 0), QAbstractItemView::PositionAtTop);
        QCOMPARE(Grid()->rowAt(0), 500);
        QVERIFY(!Written(Grid(), 500));
        Fill();
        QCOMPARE(Cell(Grid(), 500, 0), QStringLiteral("M500"));
        // The last row at least partly visible after the scroll: with 12 rows on screen, row 511.
        QVERIFY(Written(Grid(), 500 + OnScreen - 1));
        // A row out of view keeps the text of its last refresh.
        QCOMPARE(Cell(Grid(), 0, 1), QStringLiteral("1.00000E+29"));
        Grid()->scrollToTop();
        Fill();
        QCOMPARE(Cell(Grid(), 0, 1), QStringLiteral("5.00000E+00"));
    }

    void ShrinkingWhileScrolledDownShowsTheRemainingRows()
    {
        MakeWindowCube(System(), 1000);
        Fill();
        // As above, the new rows must be laid out before the grid can scroll to row 500.
        QCoreApplication::processEvents();
        Grid()->scrollTo(Grid()->model()->index(500, 0), QAbstractItemView::PositionAtTop);
        Fill();
        QCOMPARE(Cell(Grid(), 500, 0), QStringLiteral("M500"));

        // Far fewer bodies, as after a reset: all of them are on screen now
        // and are written at once, not one refresh later.
        MakeWindowSpiral(System(), 5);
        // Names starting with S cannot come from the cube, so text left from the earlier fill
        // cannot pass the check below.
        for (int Index = 0; Index < 5; ++Index)
            System().GetObject(Index)->Name = QStringLiteral("S%1").arg(Index).toStdString();
        // One fill only: the visible range has to be worked out after the row count drops from
        // 1000 to 5, as the old top row 500 no longer exists.
        Fill();
        QCOMPARE(Grid()->rowCount(), 5);
        for (int Row = 0; Row < 5; ++Row)
            QCOMPARE(Cell(Grid(), Row, 0), QStringLiteral("S%1").arg(Row));
    }

    void RowsBeyondTheCountAreNeverWritten()
    {
        MakeWindowCube(System(), 2);
        Fill();
        QCOMPARE(Grid()->rowCount(), 2);
        QVERIFY(Written(Grid(), 1));
        QCOMPARE(Grid()->item(2, 0), nullptr);
    }

    void NamesStayInPlaceWhileScrolling()
    {
        MakeWindowCube(System(), 100);
        Fill();
        // Five columns of 144 pixels need 720, so a width of 400 guarantees a horizontal scroll
        // range.
        Window->resize(400, 200);
        QCoreApplication::processEvents();
        // The names are shown by a second table view, a child of the grid found by its object
        // name.
        auto* Names = Grid()->findChild<QTableView*>(QStringLiteral("StringGrid1Names"));
        QVERIFY(Names && Names->isVisible());
        Grid()->horizontalScrollBar()->setValue(Grid()->horizontalScrollBar()->maximum());
        QVERIFY(Grid()->horizontalScrollBar()->value() > 0);
        Grid()->verticalScrollBar()->setValue(30);
        // The view's position is relative to the grid, so an x equal to the frame width means it
        // still sits at the inner left edge although the columns have scrolled.
        QCOMPARE(Names->x(), Grid()->frameWidth());
        QCOMPARE(Names->width(), 144);
        QCOMPARE(Grid()->rowAt(0), 30);
        // Both views must have the same row at the top, or names would stand beside another body's
        // values.
        QCOMPARE(Names->rowAt(0), 30);
    }

    void RefreshesWhileHidden()
    {
        MakeWindowCube(System(), 3);
        Fill();
        Window->hide();
        // Row 1 already has its item from the first fill, so only a real rewrite while hidden can
        // show the new name.
        System().GetObject(1)->Name = "Umbenannt";
        Fill();
        QCOMPARE(Cell(Grid(), 1, 0), QStringLiteral("Umbenannt"));
    }
};

QTEST_MAIN(DataTableTest)
#include "DataTableTest.moc"
