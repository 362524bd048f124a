// Renders every page of the settings window and the data table window into
// PNG files in the build folder, for a person to look at.
#include "simulator/DataTableWindow.h"
#include "simulator/SettingsWindow.h"
#include "simulator/Simulation.h"

#include "engine/GSystem.h"
#include "driver/GSystemThread.h"

#include <QDir>
#include <QHeaderView>
#include <QSet>
#include <QLocale>
#include <QScrollBar>
#include <QTableWidget>
#include <QTabWidget>
#include <QTest>

#include <chrono>
#include <memory>

// Shows the real windows, grabs them as images, saves those to the current folder and then checks
// their pixels, so that an empty or unchanged picture fails without anyone looking. The settings
// slot walks through the tabs of one window; the table slot compares a grab before scrolling with
// one after it. Both destroy their windows before they wait for the driver threads to be released.
class WindowPicturesTest : public QObject {
    Q_OBJECT

    static void SettingsPagesOf(TSimulation& Simulation)
    {
        TSettingsWindow Window(Simulation);
        Window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&Window));
        // Indexed by Page, so the names follow the order of the tabs and each page needs one.
        const char* Names[] = {"darstellung", "objekte", "threads", "genauigkeit"};
        QList<QImage> Pictures;
        for (int Page = 0; Page < Window.Pages->count(); ++Page) {
            Window.Pages->setCurrentIndex(Page);
            const QImage Picture = Window.grab().toImage();
            const QString File = QDir::current().filePath(
                QStringLiteral("settings-%1.png").arg(QLatin1String(Names[Page])));
            QVERIFY(Picture.save(File));
            qInfo("wrote %s", qPrintable(File));
            // The picture shows this page's controls where they lie.
            QWidget* Sheet = Window.Pages->currentWidget();
            const QList<QWidget*> Controls = Sheet->findChildren<QWidget*>();
            int Drawn = 0;
            for (QWidget* Control : Controls) {
                // Only visible widgets without child widgets are examined; a container would show
                // several colours through its children even if one of them stayed blank.
                if (!Control->isVisible() || Control->findChildren<QWidget*>().size() > 0)
                    continue;
                // The control's place is converted to window coordinates, which match the
                // picture's pixels at a device pixel ratio of 1.
                const QImage Area = Picture.copy(QRect(Control->mapTo(&Window, QPoint(0, 0)), Control->size()));
                QSet<QRgb> Colours;
                for (int y = 0; y < Area.height(); ++y)
                    for (int x = 0; x < Area.width(); ++x)
                        Colours.insert(Area.pixel(x, y));
                QVERIFY2(Colours.size() > 1, qPrintable(Control->objectName()));
                ++Drawn;
            }
            // Without a minimum, a page with no controls would pass, as the loop would have
            // checked nothing.
            QVERIFY2(Drawn >= 2, Names[Page]);
            for (const QImage& Other : Pictures)
                QVERIFY2(Picture != Other, Names[Page]);
            Pictures << Picture;
        }
    }

private slots:
    // Set before any window exists, so that numbers are written the German way whatever the
    // machine's own locale.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }

    void SettingsPages()
    {
        {
            TSimulation Simulation; // the default scenario from the working folder
            // A failed check in there returns only from the helper, so the simulation is still
            // destroyed and the wait below still runs.
            SettingsPagesOf(Simulation);
        }
        QVERIFY(TGSystemThread::WaitAllReleased(std::chrono::seconds(10)));
    }

    void DataTable()
    {
        auto System = std::make_unique<TGSystem>();
        System->CreateSpiral(40, 1e3, 1e9, 1e25, 1e29, 1e8, 1e9);
        // The driver takes the system over and System is null from here on; the bodies are read
        // through Published().
        TGSystemThread* Driver = new TGSystemThread(true, 0, std::move(System));
        {
            TDataTableWindow Window;
            Window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&Window));
            QTableWidget* Grid = Window.Table;
            FillTable(*Driver->Published(), Grid);
            const QImage Table = Window.grab().toImage();
            const QString File = QDir::current().filePath(QStringLiteral("table.png"));
            QVERIFY(Table.save(File));
            qInfo("wrote %s", qPrintable(File));
            // Each cell of the first row holds its text: not one colour.
            const int Frame = Grid->frameWidth();
            const int HeaderHeight = Grid->horizontalHeader()->height();
            // Cell positions are relative to the viewport, so the frame and the header's height
            // are added. No width is added for a vertical header, so the table must not show one.
            auto CellArea = [&](int Row, int Column) {
                return QRect(Grid->mapTo(&Window, QPoint(Frame + Grid->columnViewportPosition(Column),
                                                         Frame + HeaderHeight + Grid->rowViewportPosition(Row))),
                             QSize(Grid->columnWidth(Column), Grid->rowHeight(Row)));
            };
            // Compares every pixel with the one at the top middle. An empty area counts as blank
            // and so fails the checks below.
            auto Blank = [](const QImage& Area) {
                for (int y = 0; y < Area.height(); ++y)
                    for (int x = 0; x < Area.width(); ++x)
                        if (Area.pixel(x, y) != Area.pixel(Area.width() / 2, 0))
                            return false;
                return true;
            };
            // Two pixels are cut off each side so that grid lines at the edge do not pass for
            // text.
            for (int Column = 0; Column < 5; ++Column)
                QVERIFY(!Blank(Table.copy(CellArea(0, Column).adjusted(2, 2, -2, -2))));
            // The 144 must equal the width of the name column: shifted by as much, the same
            // rectangle covers the header beside it.
            const QRect NamesHeader(Grid->mapTo(&Window, QPoint(Frame, Frame)), QSize(144, HeaderHeight));
            const QImage NameRow = Table.copy(CellArea(0, 0));
            const QImage MassHeader = Table.copy(NamesHeader.translated(144, 0));

            // Narrowed and scrolled sideways and down: the names and the
            // header stay in place.
            Window.resize(420, 200);
            // Lets the resize take effect first; the scroll bar's maximum read next depends on the
            // new width.
            QTest::qWait(50);
            Grid->horizontalScrollBar()->setValue(Grid->horizontalScrollBar()->maximum());
            Grid->verticalScrollBar()->setValue(10);
            // Filling the table again must keep both scroll positions, as the picture is taken
            // afterwards.
            FillTable(*Driver->Published(), Grid);
            const QImage Moved = Window.grab().toImage();
            const QString Scrolled = QDir::current().filePath(QStringLiteral("table-scrolled.png"));
            QVERIFY(Moved.save(Scrolled));
            qInfo("wrote %s", qPrintable(Scrolled));
            QCOMPARE(Moved.copy(NamesHeader), Table.copy(NamesHeader));
            QVERIFY(Moved.copy(NamesHeader.translated(144, 0)) != MassHeader); // the other columns moved
            // bottomLeft() is still inside the header, so one pixel further down the first visible
            // row begins. CellArea would not do here, since column 0 has a negative position once
            // scrolled sideways.
            const QImage TopName = Moved.copy(QRect(NamesHeader.bottomLeft() + QPoint(0, 1), NameRow.size()));
            // Checked first because a blank area would also differ from row 0's name.
            QVERIFY(!Blank(TopName.copy(TopName.rect().adjusted(2, 2, -2, -2))));
            QVERIFY(TopName != NameRow); // row 10's name, not row 0's
        }
        // The window is already gone here, so nothing reads from the driver while it ends.
        Driver->Terminate();
        QVERIFY(TGSystemThread::WaitAllReleased(std::chrono::seconds(10)));
    }
};

// Creates the QApplication that widgets need before the first one is constructed.
QTEST_MAIN(WindowPicturesTest)
#include "WindowPicturesTest.moc"
