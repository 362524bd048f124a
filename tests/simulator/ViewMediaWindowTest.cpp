// Pictures and videos of the main window's view, its key help and the key
// that centres the view, against the real windows and driver.
#include "simulator/KeyHelpWindow.h"
#include "simulator/ViewRecording.h"
#include "tests/common/ModalDialogs.h"
#include "tests/simulator/ProgramWindows.h"
#include "tests/simulator/TestMain.h"
#include "tests/video/VideoProbe.h"

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QKeySequence>
#include <QShortcut>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <set>

namespace {

// The keys the main window answers to, as its shortcuts name them.
std::set<QString> WindowKeys()
{
    std::set<QString> Keys;
    for (const QShortcut* Shortcut : SimulatorWindow->findChildren<QShortcut*>())
        Keys.insert(Shortcut->key().toString(QKeySequence::PortableText));
    return Keys;
}

} // namespace

class ViewMediaWindowTest : public QObject {
    Q_OBJECT
    QTemporaryDir Dir;

    QString In(const QString& Name) const { return QDir(Dir.path()).filePath(Name); }

private slots:
    void initTestCase()
    {
        QVERIFY(Dir.isValid());
        QVERIFY(CreateProgramWindowsWithoutTimers());
    }
    void cleanupTestCase() { QVERIFY(DestroyProgramWindows()); }

    // A second of recording while the simulation runs: a file a player reads
    // with as many frames as the recording says it took, about 30 a second,
    // of the paint box's size; a status line says that it records.
    void ARecordedVideoHoldsTheFramesItCounted()
    {
        Simulation->Run();
        SimulatorWindow->resize(642, 512);
        QCoreApplication::processEvents();
        const QSize Box = SimulatorWindow->ViewBox->size();
        const QString Path = In(QStringLiteral("view") + QString::fromLatin1(VideoEnding(PreferredVideoKind())));
        QElapsedTimer Clock;
        Clock.start();
        SimulatorWindow->StartRecording(Path);
        QVERIFY(SimulatorWindow->Recording->Recording());
        QTest::qWait(1000);
        const std::uint64_t Frames = SimulatorWindow->Recording->Frames();
        // Every slot of the frame rate is a frame or counted as left out.
        const auto Slots = static_cast<std::uint64_t>(Clock.elapsed() * 30 / 1000) + 1;
        TModalCatcher Catcher; // the message that says what the video holds
        const std::optional<TVideoOutcome> Outcome = SimulatorWindow->Recording->Stop();
        QVERIFY(Outcome && !Outcome->Error);
        QCOMPARE(Outcome->Frames, Frames);
        QVERIFY2(
            Frames >= 10 && Frames + Outcome->Dropped + 2 >= Slots && Frames + Outcome->Dropped <= Slots + 1,
            qPrintable(QStringLiteral("%1 frames, %2 dropped, %3 slots").arg(Frames).arg(Outcome->Dropped).arg(Slots)));
        const std::string Codec = PreferredVideoKind() == TVideoKind::Mp4 ? "h264" : "vp9";
        QCOMPARE(QString::fromStdString(ProbeVideo(Path.toStdString())),
                 QString::fromStdString(Codec + "," + std::to_string(Box.width() & ~1) + "," +
                                        std::to_string(Box.height() & ~1) + "," + std::to_string(Frames)));
        QVERIFY(!SimulatorWindow->Recording->Recording());
        Simulation->Pause();
    }

    // The saved picture is the paint box as shown, status lines included.
    void ASavedPictureIsTheViewAsShown()
    {
        Simulation->Pause();
        SimulatorWindow->ViewBox->repaint();
        QImage Shown(SimulatorWindow->ViewBox->size(), QImage::Format_RGB32);
        SimulatorWindow->ViewBox->render(&Shown);
        SimulatorWindow->SavePicture(In(QStringLiteral("view.png")));
        const QImage Saved(In(QStringLiteral("view.png")));
        QCOMPARE(Saved.size(), Shown.size());
        QCOMPARE(Saved.convertToFormat(QImage::Format_RGB32), Shown);
        // At a chosen size: the same view around the same middle.
        SimulatorWindow->SavePicture(In(QStringLiteral("large.png")), Shown.size() * 2);
        const QImage Large(In(QStringLiteral("large.png")));
        QCOMPARE(Large.size(), Shown.size() * 2);
        const QPoint Middle(Shown.width() / 2, Shown.height() / 2);
        const QPoint LargeMiddle(Large.width() / 2, Large.height() / 2);
        for (int Y = -40; Y <= 40; ++Y)
            for (int X = -40; X <= 40; ++X)
                QCOMPARE(Large.pixel(LargeMiddle + QPoint(X, Y)), Shown.pixel(Middle + QPoint(X, Y)));
    }

    // F1 lists every key of the main window.
    void TheKeyHelpListsEveryKey()
    {
        QTest::keyClick(SimulatorWindow, Qt::Key_F1);
        QVERIFY(SimulatorWindow->KeyHelp->isVisible());
        QString Listed;
        for (int Row = 0; Row < SimulatorWindow->KeyHelp->Keys->rowCount(); ++Row)
            Listed += SimulatorWindow->KeyHelp->Keys->item(Row, 0)->text() + QLatin1Char(' ');
        const std::map<QString, QString> Written = {{QStringLiteral("Space"), QStringLiteral("Leertaste")},
                                                    {QStringLiteral("Del"), QStringLiteral("Entf")},
                                                    {QStringLiteral("PgUp"), QStringLiteral("Bild auf")},
                                                    {QStringLiteral("PgDown"), QStringLiteral("Bild ab")},
                                                    {QStringLiteral("Left"), QStringLiteral("Pfeiltasten")},
                                                    {QStringLiteral("Right"), QStringLiteral("Pfeiltasten")},
                                                    {QStringLiteral("Up"), QStringLiteral("Pfeiltasten")},
                                                    {QStringLiteral("Down"), QStringLiteral("Pfeiltasten")},
                                                    {QStringLiteral("Num++"), QStringLiteral("+")},
                                                    {QStringLiteral("Num+-"), QStringLiteral("−")},
                                                    {QStringLiteral("-"), QStringLiteral("−")}};
        for (QString Key : WindowKeys()) {
            if (const auto It = Written.find(Key); It != Written.end())
                Key = It->second;
            Key.replace(QStringLiteral("Ctrl"), QStringLiteral("Strg"))
                .replace(QStringLiteral("Shift"), QStringLiteral("Umschalt"));
            QVERIFY2(Listed.contains(Key), qPrintable(Key + QStringLiteral(" is not in: ") + Listed));
        }
        SimulatorWindow->KeyHelp->hide();
    }

    // C brings the selected body back to the middle after a pan.
    void CentreBringsTheSelectionBack()
    {
        Simulation->SelectBody(3, false);
        Simulation->PanBy(120 - Simulation->View().OffsetX, 0);
        Simulation->PanBy(0, -40 - Simulation->View().OffsetY);
        QTest::keyClick(SimulatorWindow, Qt::Key_C);
        QCOMPARE(Simulation->View().OffsetX, 0);
        QCOMPARE(Simulation->View().OffsetY, 0);
        QCOMPARE(Simulation->View().Selected, 3);
    }
};

KELVARA_QTEST_MAIN(ViewMediaWindowTest)
#include "ViewMediaWindowTest.moc"
