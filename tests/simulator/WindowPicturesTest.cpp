// Renders every page of the settings window and the data table window into
// PNG files in the build folder, for a person to look at.
#include "Kelvara_Control.h"
#include "Kelvara_Table.h"

#include "GSystem.h"
#include "GSystemThread.h"

#include <QDir>
#include <QLocale>
#include <QScrollBar>
#include <QTableWidget>
#include <QTabWidget>
#include <QTest>

#include <chrono>
#include <memory>

class WindowPicturesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }

    void SettingsPages()
    {
        TForm2 Window;
        Window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&Window));
        const char* Names[] = {"darstellung", "objekte", "threads", "genauigkeit"};
        for (int Page = 0; Page < Window.PageControl1->count(); ++Page) {
            Window.PageControl1->setCurrentIndex(Page);
            const QString File = QDir::current().filePath(QStringLiteral("settings-%1.png").arg(QLatin1String(Names[Page])));
            QVERIFY(Window.grab().save(File));
            qInfo("wrote %s", qPrintable(File));
        }
    }

    void DataTable()
    {
        auto System = std::make_unique<TGSystem>();
        System->CreateSpiral(40, 1e3, 1e9, 1e25, 1e29, 1e8, 1e9);
        TGSystemThread* Driver = new TGSystemThread(true, 0, std::move(System));
        {
            TForm3 Window;
            Window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&Window));
            FillTable(Driver, Window.StringGrid1);
            const QString File = QDir::current().filePath(QStringLiteral("table.png"));
            QVERIFY(Window.grab().save(File));
            qInfo("wrote %s", qPrintable(File));

            // Narrowed and scrolled sideways and down: the names and the
            // header stay in place.
            Window.resize(420, 200);
            QTest::qWait(50);
            Window.StringGrid1->horizontalScrollBar()->setValue(Window.StringGrid1->horizontalScrollBar()->maximum());
            Window.StringGrid1->verticalScrollBar()->setValue(10);
            FillTable(Driver, Window.StringGrid1);
            const QString Scrolled = QDir::current().filePath(QStringLiteral("table-scrolled.png"));
            QVERIFY(Window.grab().save(Scrolled));
            qInfo("wrote %s", qPrintable(Scrolled));
        }
        Driver->Terminate();
        QVERIFY(TGSystemThread::WaitAllReleased(std::chrono::seconds(10)));
    }
};

QTEST_MAIN(WindowPicturesTest)
#include "WindowPicturesTest.moc"
