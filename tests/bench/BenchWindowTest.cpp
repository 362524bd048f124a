// The benchmark window: its controls, the tick sequence of a run, Stop, Save
// and the failures a user can meet. Ticks are driven by calling OnRunTimer
// directly (the driver runs in between, briefly), except in the one case that
// lets the real timer run, with a shorter interval set by the test.
#include "shared/BenchProtocol.h"
#include "bench/BenchTexts.h"
#include "bench/BenchWindow.h"
#include "driver/CalcThread.h"
#include "gui/KelvaraApplication.h"

#include "tests/common/ModalDialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFrame>
#include <QListWidget>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <utility>

namespace {

QStringList Lines(const TBenchWindow& Form)
{
    QStringList Result;
    for (int Row = 0; Row < Form.ResultList->count(); ++Row)
        Result.append(Form.ResultList->item(Row)->text());
    return Result;
}

// The steps the test lets measurement M (1-based) make: each measurement a
// different count, so that each line's rate tells which steps it counted.
std::uint64_t StepsOfMeasurement(int M)
{
    return 10 * static_cast<std::uint64_t>(M) + 3;
}

// The lines a complete run must list, in order, when measurement M made
// StepsOfMeasurement(M) steps of one second: a rate of M + 0.3 per second.
QStringList ExpectedLines(int ThreadItem, int BodyItem)
{
    QStringList Result;
    for (int E = 0; E <= BodyItem; ++E)
        for (int S = 0; S <= ThreadItem; ++S)
            Result.append(QStringLiteral("%1 MasseObjekte: %2.3 Calcs/s (%3)")
                              .arg(BodyCounts[E])
                              .arg(Result.size() + 1)
                              .arg(QString::fromStdString(ThreadSettingText(ThreadSettings[S]))));
    return Result;
}

// Ticks until the run ends; returns the number of ticks, or -1 past Limit.
int TickUntilIdle(TBenchWindow& Form, int Limit)
{
    for (int Tick = 1; Tick <= Limit; ++Tick) {
        Form.OnRunTimer();
        if (!Form.RunTimer->isActive())
            return Tick;
    }
    return -1;
}

// Types FileName into the dialog's name field, as a user would.
// (selectFile leaves the field alone while it has the focus.)
void TypeFileName(QFileDialog* Dialog, const QString& FileName)
{
    auto* Edit = Dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    QVERIFY(Edit);
    Edit->setText(FileName);
}

QByteArray ReadAll(const QString& FileName)
{
    QFile File(FileName);
    if (!File.open(QIODevice::ReadOnly))
        return "<unreadable>";
    return File.readAll();
}

void WriteAll(const QString& FileName, const QByteArray& Content)
{
    QFile File(FileName);
    QVERIFY(File.open(QIODevice::WriteOnly));
    File.write(Content);
}

} // namespace

class TestBenchWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> Folder;
    std::unique_ptr<TBenchWindow> Form;
    // Parent of the pollers that wait for dialogs; a case that fails early
    // must not leave one behind for the next case.
    std::unique_ptr<QObject> Pollers;
    QString ErrorText;

    void OnNextModal(std::function<void(QWidget*)> Action) { ::OnNextModal(Pollers.get(), std::move(Action)); }

    // Accepts the save dialog with FileName.
    void AnswerSaveDialog(const QString& FileName)
    {
        OnNextModal([FileName](QWidget* Modal) {
            auto* Dialog = qobject_cast<QFileDialog*>(Modal);
            QVERIFY(Dialog);
            TypeFileName(Dialog, FileName);
            static_cast<QDialog*>(Dialog)->accept(); // QFileDialog::accept is protected
        });
    }

    // Closes the next error box and keeps its text in ErrorText.
    void CatchErrorBox()
    {
        OnNextModal([this](QWidget* Modal) {
            auto* Box = qobject_cast<QMessageBox*>(Modal);
            QVERIFY(Box);
            ErrorText = Box->text();
            Box->accept();
        });
    }

    void Select(int ThreadItem, int BodyItem)
    {
        Form->ThreadBox->setCurrentIndex(ThreadItem);
        Form->BodyBox->setCurrentIndex(BodyItem);
    }

    void VerifyIdle(bool SaveEnabled)
    {
        QVERIFY(!Form->RunTimer->isActive());
        QVERIFY(Form->StartButton->isEnabled());
        QVERIFY(!Form->StopButton->isEnabled());
        QCOMPARE(Form->SaveButton->isEnabled(), SaveEnabled);
        QVERIFY(Form->SystemThread == nullptr);
    }

private slots:
    void init()
    {
        Folder = std::make_unique<QTemporaryDir>();
        QVERIFY(Folder->isValid());
        QVERIFY(QFile::copy(QStringLiteral(KELVARA_SOLSYS), Folder->filePath(QStringLiteral("solsys.xgs"))));
        QVERIFY(QDir::setCurrent(Folder->path()));
        QLocale::setDefault(QLocale::c());
        Pollers = std::make_unique<QObject>();
        ErrorText.clear();
        Form = std::make_unique<TBenchWindow>();
        Form->SaveDialog->setOption(QFileDialog::DontUseNativeDialog);
        Form->show();
    }

    void cleanup()
    {
        Pollers.reset();
        Form.reset(); // ends a run that a failed case left behind
        QDir::setCurrent(QStringLiteral(KELVARA_PNG_DIR));
        Folder.reset();
    }

    void controlsAtStart()
    {
        QCOMPARE(Form->windowTitle(), QStringLiteral("KelvaraBench"));
        // Its own icon, not the application's (none in a test).
        QVERIFY(!Form->windowIcon().isNull());
        QCOMPARE(Form->size(), QSize(336, 308));
        QCOMPARE(Form->RunProgress->maximum(), 500);
        QCOMPARE(Form->RunProgress->height(), 30);
        QVERIFY(Form->RunProgress->isTextVisible());
        QCOMPARE(Form->MeasurementProgress->maximum(), 10);
        QCOMPARE(Form->MeasurementProgress->height(), 10);
        QCOMPARE(Form->ControlPanel->height(), 64);
        QCOMPARE(Form->ControlPanel->frameShape(), QFrame::NoFrame);
        QCOMPARE(Form->ThreadBox->width(), 168);
        QCOMPARE(Form->BodyBox->width(), 168);
        QVERIFY(Form->BodyBox->x() >= Form->ThreadBox->x() + 168);
        QVERIFY(Form->StartButton->y() > Form->ThreadBox->y());
        QCOMPARE(Form->ResultList->geometry().bottom(), Form->height() - 1);

        const QStringList ThreadItems{"1 Thread opt.", "1 Thread",  "2 Threads",  "3 Threads",  "4 Threads",
                                      "6 Threads",     "8 Threads", "10 Threads", "12 Threads", "16 Threads"};
        const QStringList BodyItems{"25 MasseObjekte", "100 MasseObjekte", "400 MasseObjekte", "1600 MasseObjekte",
                                    "6400 MasseObjekte"};
        QStringList Items;
        for (int Row = 0; Row < Form->ThreadBox->count(); ++Row)
            Items.append(Form->ThreadBox->itemText(Row));
        QCOMPARE(Items, ThreadItems);
        Items.clear();
        for (int Row = 0; Row < Form->BodyBox->count(); ++Row)
            Items.append(Form->BodyBox->itemText(Row));
        QCOMPARE(Items, BodyItems);
        QCOMPARE(Form->ThreadBox->currentIndex(), 4);
        QCOMPARE(Form->BodyBox->currentIndex(), 2);

        QCOMPARE(Form->StartButton->text(), QStringLiteral("Start"));
        QCOMPARE(Form->StopButton->text(), QStringLiteral("Stop"));
        QCOMPARE(Form->SaveButton->text(), QStringLiteral("Save"));
        QCOMPARE(Form->ResultList->count(), 0);
        QCOMPARE(Form->RunTimer->interval(), 1000);
        VerifyIdle(true);

        QCOMPARE(Form->SaveDialog->defaultSuffix(), QStringLiteral("txt"));
        QCOMPARE(Form->SaveDialog->nameFilters(), QStringList{QStringLiteral("Textdokument (*.txt)")});
        QCOMPARE(Form->SaveDialog->acceptMode(), QFileDialog::AcceptSave);
    }

    // Each control answers to its designer name, as the header's table says.
    void designerNamesFindTheControls()
    {
        const std::pair<const char*, QObject*> Controls[] = {
            {"ProgressBar1", Form->RunProgress}, {"ProgressBar2", Form->MeasurementProgress},
            {"Panel1", Form->ControlPanel},      {"ComboBox1", Form->ThreadBox},
            {"ComboBox2", Form->BodyBox},        {"Button1", Form->StartButton},
            {"Button2", Form->StopButton},       {"Button3", Form->SaveButton},
            {"Button4", Form->ChartButton},      {"ListBox1", Form->ResultList},
            {"Timer1", Form->RunTimer},          {"SaveDialog1", Form->SaveDialog}};
        for (const auto& [Name, Control] : Controls) {
            const QList<QObject*> Found = Form->findChildren<QObject*>(QLatin1String(Name));
            QVERIFY2(Found == QList<QObject*>{Control}, Name);
        }
    }

    void completeRun_data()
    {
        QTest::addColumn<int>("ThreadItem");
        QTest::addColumn<int>("BodyItem");
        QTest::addColumn<int>("Max");
        QTest::newRow("default selection") << 4 << 2 << 150;
        QTest::newRow("1 Thread opt., 25 MasseObjekte") << 0 << 0 << 10;
        QTest::newRow("3 Threads, 100 MasseObjekte") << 3 << 1 << 80;
        QTest::newRow("1 Thread opt., 400 MasseObjekte") << 0 << 2 << 30;
    }

    void completeRun()
    {
        QFETCH(int, ThreadItem);
        QFETCH(int, BodyItem);
        QFETCH(int, Max);
        Select(ThreadItem, BodyItem);
        QTest::mouseClick(Form->StartButton, Qt::LeftButton);
        QCOMPARE(Form->RunProgress->maximum(), Max);
        QVERIFY(Form->RunTimer->isActive());
        QVERIFY(!Form->StartButton->isEnabled());
        QVERIFY(Form->StopButton->isEnabled());
        QVERIFY(!Form->SaveButton->isEnabled());
        QVERIFY(Form->SystemThread != nullptr);

        // Before the tick that ends a measurement, the test decides how many
        // steps it made: the driver starts it afresh and makes exactly that
        // many (of one second each), then parks.
        auto FixSteps = [&](int Tick) {
            if (Tick > 1 && (Tick - 1) % 10 == 0) {
                Form->SystemThread->Pause(false, true);
                Form->SystemThread->RunSteps(StepsOfMeasurement((Tick - 1) / 10));
            }
        };
        // A line appears exactly at each tenth tick after the first.
        for (int Tick = 1; Tick <= Max; ++Tick) {
            FixSteps(Tick);
            Form->OnRunTimer();
            QCOMPARE(Form->ResultList->count(), (Tick - 1) / 10);
            QCOMPARE(Form->RunProgress->value(), Tick);
            QCOMPARE(Form->MeasurementProgress->value(), (Tick - 1) % 10 + 1);
            QVERIFY(Form->RunTimer->isActive());
        }
        FixSteps(Max + 1);
        Form->OnRunTimer(); // tick Max + 1 ends the run
        QCOMPARE(Form->MeasurementProgress->value(), 0);
        VerifyIdle(true);
        QCOMPARE(Lines(*Form), ExpectedLines(ThreadItem, BodyItem));
    }

    void noSelection_data()
    {
        QTest::addColumn<int>("ThreadItem");
        QTest::addColumn<int>("BodyItem");
        QTest::newRow("no thread setting") << -1 << 2;
        QTest::newRow("no body count") << 4 << -1;
        QTest::newRow("neither") << -1 << -1;
    }

    void noSelection()
    {
        QFETCH(int, ThreadItem);
        QFETCH(int, BodyItem);
        Select(ThreadItem, BodyItem);
        Form->OnStartClicked();
        QCOMPARE(Form->RunProgress->maximum(), 0);
        QCOMPARE(TickUntilIdle(*Form, 5), 1);
        QCOMPARE(Form->ResultList->count(), 0);
        VerifyIdle(true);
    }

    void stopBeforeFirstResult()
    {
        Form->OnStartClicked();
        for (int Tick = 0; Tick < 10; ++Tick)
            Form->OnRunTimer();
        QTest::mouseClick(Form->StopButton, Qt::LeftButton);
        QCOMPARE(Form->ResultList->count(), 0);
        VerifyIdle(false);
        QCOMPARE(Form->RunProgress->value(), 10);
        QVERIFY(TGSystemThread::WaitAllReleased(std::chrono::seconds(10)));
    }

    void stopKeepsMeasuredLines()
    {
        Form->OnStartClicked();
        for (int Tick = 0; Tick < 25; ++Tick)
            Form->OnRunTimer();
        QTest::mouseClick(Form->StopButton, Qt::LeftButton);
        QCOMPARE(Form->ResultList->count(), 2);
        VerifyIdle(true);
    }

    void failedStepEndsTheRun()
    {
        Select(2, 0); // thread counts 0, 1, 2 on 25 bodies
        Form->OnStartClicked();
        for (int Tick = 0; Tick <= 20; ++Tick)
            Form->OnRunTimer();
        QCOMPARE(Form->ResultList->count(), 2);
        static TDriverTestHooks Hooks; // outlives the run's driver
        Hooks.FailWorker = 1;          // the worker of the 2-thread measurement fails
        Form->SystemThread->SetTestHooks(&Hooks);
        QTRY_VERIFY(!Form->SystemThread->LastError().empty());
        const QString Error = QString::fromStdString(Form->SystemThread->LastError());
        CatchErrorBox();
        Form->OnRunTimer();
        QCOMPARE(ErrorText, Error);
        QCOMPARE(Form->ResultList->count(), 2);
        VerifyIdle(true);
        QVERIFY(TGSystemThread::WaitAllReleased(std::chrono::seconds(10)));
    }

    void startAgainClearsListAndUsesNewDriver()
    {
        Select(1, 0);
        Form->OnStartClicked();
        QCOMPARE(TickUntilIdle(*Form, 100), 21);
        QCOMPARE(Form->ResultList->count(), 2);
        QVERIFY(TGSystemThread::WaitAllReleased(std::chrono::seconds(10))); // the run's driver is gone

        Select(0, 0);
        Form->OnStartClicked();
        QCOMPARE(Form->ResultList->count(), 0);
        QCOMPARE(Form->RunProgress->value(), 0);
        QCOMPARE(Form->RunProgress->maximum(), 10);
        QVERIFY(Form->SystemThread != nullptr);
        QCOMPARE(TGSystemThread::LiveCount(), 1);
        // The new driver warms up on a lattice of 25 bodies and is stepping.
        QCOMPARE(Form->SystemThread->System()->GetCount(), 25);
        QTRY_VERIFY(Form->SystemThread->GetElapsedTime() > 0.0);
        QCOMPARE(TickUntilIdle(*Form, 100), 11);
        QCOMPARE(Form->ResultList->count(), 1);
    }

    // The default scenario is read whenever Start creates a driver.
    void startWithoutDefaultScenario_data()
    {
        QTest::addColumn<QByteArray>("Content");
        QTest::addColumn<bool>("Present");
        QTest::newRow("missing") << QByteArray() << false;
        QTest::newRow("not well-formed") << QByteArray("<?xml version=\"1.0\"?>\n<gsystem><masseobj") << true;
    }

    void startWithoutDefaultScenario()
    {
        QFETCH(QByteArray, Content);
        QFETCH(bool, Present);
        // Results of an earlier run stay, and so does Save.
        Select(0, 0);
        Form->OnStartClicked();
        QCOMPARE(TickUntilIdle(*Form, 20), 11);

        QFile::remove(QStringLiteral("solsys.xgs"));
        if (Present)
            WriteAll(QStringLiteral("solsys.xgs"), Content);
        CatchErrorBox();
        // The handler reports its error itself: the signal's other receivers still run.
        int OtherReceivers = 0;
        QObject::connect(Form->StartButton, &QPushButton::clicked, Form.get(), [&] { ++OtherReceivers; });
        QTest::mouseClick(Form->StartButton, Qt::LeftButton);
        QCOMPARE(OtherReceivers, 1);
        QVERIFY2(ErrorText.contains(QStringLiteral("solsys.xgs")), qPrintable(ErrorText));
        QCOMPARE(Form->ResultList->count(), 1);
        VerifyIdle(true);
        QCOMPARE(Form->RunProgress->value(), 10);

        Form->OnStopClicked(); // must not reach for a driver
        VerifyIdle(true);
        QVERIFY(TGSystemThread::WaitAllReleased(std::chrono::seconds(10)));
    }

    void saveWritesLinesWithCrLf_data()
    {
        QTest::addColumn<int>("ThreadItem");
        QTest::addColumn<int>("Count");
        QTest::newRow("before any run: empty file") << -2 << 0;
        QTest::newRow("one line") << 0 << 1;
        QTest::newRow("three lines") << 2 << 3;
    }

    void saveWritesLinesWithCrLf()
    {
        QFETCH(int, ThreadItem);
        QFETCH(int, Count);
        if (ThreadItem >= 0) {
            Select(ThreadItem, 0);
            Form->OnStartClicked();
            QVERIFY(TickUntilIdle(*Form, 100) > 0);
        }
        QCOMPARE(Form->ResultList->count(), Count);
        const QString FileName = QDir::current().filePath(QStringLiteral("results.txt"));
        WriteAll(FileName, "an older, longer file that the save replaces\r\n\r\n\r\n\r\n");

        AnswerSaveDialog(FileName);
        QTest::mouseClick(Form->SaveButton, Qt::LeftButton);

        QByteArray Expected;
        for (const QString& Line : Lines(*Form))
            Expected += Line.toUtf8() + "\r\n";
        QCOMPARE(ReadAll(FileName), Expected);
        // Only the scenario and the results: no temporary file stays behind.
        QCOMPARE(QDir::current().entryList(QDir::Files | QDir::Hidden).size(), 2);
    }

    void saveDefaultsToTxt()
    {
        AnswerSaveDialog(QDir::current().filePath(QStringLiteral("ergebnis")));
        QTest::mouseClick(Form->SaveButton, Qt::LeftButton);
        QVERIFY(QFile::exists(QStringLiteral("ergebnis.txt")));
    }

    void saveReplacesAFileOfTheLongestName()
    {
        // The save's temporary file has to fit beside the longest name a folder takes.
        const QString FileName = QDir::current().filePath(QString(251, QLatin1Char('r')) + QStringLiteral(".txt"));
        WriteAll(FileName, "an older file\r\n");
        OnNextModal([&](QWidget* Modal) {
            auto* Dialog = qobject_cast<QFileDialog*>(Modal);
            QVERIFY(Dialog);
            TypeFileName(Dialog, FileName);
            CatchErrorBox();
            static_cast<QDialog*>(Dialog)->accept(); // QFileDialog::accept is protected
        });
        QTest::mouseClick(Form->SaveButton, Qt::LeftButton);
        QVERIFY2(ErrorText.isEmpty(), qPrintable(ErrorText));
        QByteArray Expected;
        for (const QString& Line : Lines(*Form))
            Expected += Line.toUtf8() + "\r\n";
        QCOMPARE(ReadAll(FileName), Expected);
        QCOMPARE(QDir::current().entryList(QDir::Files | QDir::Hidden).size(), 2);
    }

    void saveIntoMissingFolderShowsError()
    {
        const QString Missing = QDir::current().filePath(QStringLiteral("gone"));
        QVERIFY(QDir().mkdir(Missing));
        const QString FileName = Missing + QStringLiteral("/results.txt");
        // The folder disappears while the dialog is open.
        OnNextModal([&](QWidget* Modal) {
            auto* Dialog = qobject_cast<QFileDialog*>(Modal);
            QVERIFY(Dialog);
            TypeFileName(Dialog, FileName);
            QVERIFY(QDir(Missing).removeRecursively());
            CatchErrorBox();
            static_cast<QDialog*>(Dialog)->accept(); // QFileDialog::accept is protected
        });
        QTest::mouseClick(Form->SaveButton, Qt::LeftButton);
        QTRY_VERIFY(!ErrorText.isEmpty());
        QVERIFY2(ErrorText.contains(FileName), qPrintable(ErrorText));
        QVERIFY(!QFile::exists(FileName));
        QVERIFY(!QDir(Missing).exists());
        VerifyIdle(true);
    }

    void saveCancelledWritesNothing()
    {
        OnNextModal([](QWidget* Modal) { qobject_cast<QDialog*>(Modal)->reject(); });
        QTest::mouseClick(Form->SaveButton, Qt::LeftButton);
        QCOMPARE(QDir::current().entryList(QDir::Files).size(), 1);
    }

    void resultLine_data()
    {
        QTest::addColumn<QLocale>("Locale");
        QTest::addColumn<int>("Threads");
        QTest::addColumn<int>("Bodies");
        QTest::addColumn<double>("Rate");
        QTest::addColumn<QString>("Line");
        const QLocale German(QLocale::German, QLocale::Germany);
        QTest::newRow("example") << QLocale::c() << 4 << 400 << 97.0 << "400 MasseObjekte: 97.0 Calcs/s (4 Threads)";
        QTest::newRow("comma locale") << German << 4 << 400 << 97.0 << "400 MasseObjekte: 97,0 Calcs/s (4 Threads)";
        QTest::newRow("optimised") << QLocale::c() << 0 << 25 << 12345.67
                                   << "25 MasseObjekte: 12345.7 Calcs/s (1 Thread opt.)";
        QTest::newRow("one thread, no grouping")
            << German << 1 << 6400 << 1234.04 << "6400 MasseObjekte: 1234,0 Calcs/s (1 Thread)";
        QTest::newRow("sixteen, zero") << QLocale::c() << 16 << 1600 << 0.0
                                       << "1600 MasseObjekte: 0.0 Calcs/s (16 Threads)";
    }

    void resultLine()
    {
        QFETCH(QLocale, Locale);
        QFETCH(int, Threads);
        QFETCH(int, Bodies);
        QFETCH(double, Rate);
        QFETCH(QString, Line);
        QLocale::setDefault(Locale);
        QCOMPARE(ResultLineText(Threads, Bodies, Rate), Line);
        QLocale::setDefault(QLocale::c());
    }

    // The real timer, shortened by the test; the window is rendered for a
    // person to look at.
    void runOnTimerAndRender()
    {
        Form->RunTimer->setInterval(20);
        Select(2, 0);
        QTest::mouseClick(Form->StartButton, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!Form->RunTimer->isActive(), 20000);
        QCOMPARE(Form->ResultList->count(), 3);
        VerifyIdle(true);
        // Each measurement ran for about ten intervals: its rate is positive.
        for (const QString& Line : Lines(*Form))
            QVERIFY2(!Line.contains(QStringLiteral(": 0.0 ")), qPrintable(Line));
        const QString Png = QStringLiteral(KELVARA_PNG_DIR "/KelvaraBench.png");
        QVERIFY(Form->grab().save(Png));
    }

    void closeDuringRun()
    {
        Form->RunTimer->setInterval(20);
        Select(9, 1);
        Form->OnStartClicked();
        // Close while the driver has its fifteen workers: "16 Threads" on 25 bodies.
        QTRY_VERIFY_WITH_TIMEOUT(Form->ResultList->count() >= 9, 30000);
        QVERIFY(Form->RunTimer->isActive());
        Form->close();
        Form.reset();
        // The driver and its workers end and release themselves.
        QVERIFY(TGSystemThread::WaitAllReleased(std::chrono::seconds(10)));
        QTest::qWait(100); // and no tick reaches the destroyed window
    }
};

int main(int argc, char** argv)
{
    KelvaraApplication Application(argc, argv);
    Application.setApplicationName(QStringLiteral("KelvaraBench"));
    TestBenchWindow Test;
    return QTest::qExec(&Test, argc, argv);
}

#include "BenchWindowTest.moc"
