// The simulator's windows in English (--lang en): every text a person sees is
// the English translation of the German text in the same place, and no German
// is left. The German texts themselves are checked byte for byte by the
// window tests of each window, which run without a translation.
#include "simulator/ConservationLines.h"
#include "simulator/DrawSystem.h"
#include "engine/GSystem.h"
#include "gui/Language.h"
#include "tests/common/ModalDialogs.h"
#include "tests/simulator/ProgramWindows.h"
#include "files/ScenarioReader.h"
#include "tests/common/ShownTexts.h"
#include "tests/simulator/TestMain.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMap>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>

namespace {

using TTexts = QMap<QString, QString>;

// The texts of the three windows, keyed by where they are shown.
TTexts ProgramTexts()
{
    FillTable(*Simulation->Published(), DataTableWindow->Table); // the header comes with the first refresh
    TTexts Texts;
    for (QWidget* Window : {static_cast<QWidget*>(SimulatorWindow), static_cast<QWidget*>(SettingsWindow),
                            static_cast<QWidget*>(DataTableWindow)})
        for (const TShownText& Shown : ShownTexts(Window))
            Texts.insert(Window->objectName() + QLatin1Char('/') + Shown.Where, Shown.Text);
    return Texts;
}

QString NoGerman(const QStringList& Texts)
{
    QStringList Faults;
    for (const QString& Text : Texts)
        if (const QStringList Found = GermanIn(Text); !Found.isEmpty())
            Faults << QStringLiteral("\"%1\" (%2)").arg(Text, Found.join(QStringLiteral(", ")));
    return Faults.join(QLatin1Char('\n'));
}

QImage Stacked(const QList<QImage>& Pictures)
{
    int Width = 0, Height = 0;
    for (const QImage& Picture : Pictures) {
        Width = std::max(Width, Picture.width());
        Height += Picture.height();
    }
    QImage Sheet(Width, Height, QImage::Format_RGB32);
    Sheet.fill(Qt::white);
    QPainter Painter(&Sheet);
    int Top = 0;
    for (const QImage& Picture : Pictures) {
        Painter.drawImage(0, Top, Picture);
        Top += Picture.height();
    }
    return Sheet;
}

} // namespace

class EnglishWindowsTest : public QObject {
    Q_OBJECT

    TTexts German;

private slots:
    // German first, as the program starts without --lang; then English for
    // the rest of the process.
    void initTestCase()
    {
        QVERIFY(CreateProgramWindowsWithoutTimers());
        German = ProgramTexts();
        QVERIFY(DestroyProgramWindows());
        QVERIFY(German.size() > 50);
        QVERIFY(InstallLanguage(TLanguage::English));
        QVERIFY(CreateProgramWindowsWithoutTimers());
    }
    void cleanupTestCase() { QVERIFY(DestroyProgramWindows()); }

    void EveryTextIsItsTranslation()
    {
        const TTexts English = ProgramTexts();
        QCOMPARE(English.keys(), German.keys());
        QStringList Faults;
        for (auto It = English.cbegin(); It != English.cend(); ++It) {
            const QString Source = German.value(It.key());
            const QStringList Expected = EnglishFor(Source);
            // Numbers and names have no translation and stay as they are.
            if (Expected.isEmpty() ? It.value() != Source : !Expected.contains(It.value()))
                Faults << QStringLiteral("%1: \"%2\" for \"%3\"").arg(It.key(), It.value(), Source);
        }
        QVERIFY2(Faults.isEmpty(), qPrintable(Faults.join(QLatin1Char('\n'))));
        const QString Left = NoGerman(English.values());
        QVERIFY2(Left.isEmpty(), qPrintable(Left));
        QCOMPARE(SettingsWindow->Pages->tabText(0), QStringLiteral("Display"));
    }

    void TitleStatusAndAbout()
    {
        SimulatorWindow->OnPauseClicked();
        QCOMPARE(SimulatorWindow->windowTitle(), QStringLiteral("Kelvara (paused)"));

        TStatusValues Values;
        Values.ObjectCount = 10;
        Values.HasSelection = true;
        Values.Name = "Sun";
        TStatusSwitches All;
        All.ObjectCount = All.TimeStep = All.CalcsPerSecond = All.BridgedTime = All.ElapsedDays = All.ThreadCount =
            All.Details = true;
        QStringList Lines = StatusLines(Values, All);
        QCOMPARE(Lines.first(), QStringLiteral("Number of bodies: 10"));
        Values.ThreadCount = 4;
        Lines += StatusLines(Values, All);
        Values.Method = TIntegratorKind::Yoshida4;
        const QStringList MethodLines = StatusLines(Values, All);
        QCOMPARE(MethodLines.at(2), QStringLiteral("Method: Yoshida 4th order"));
        Lines += MethodLines;
        Values.Forces = TForceKind::Tree;
        Values.Theta = 0.5;
        const QStringList ForceLines = StatusLines(Values, All);
        QCOMPARE(ForceLines.at(3), QString::fromUtf8("Forces: approximate (θ = 0.5)"));
        Lines += ForceLines;
        TConservation Now{1.0, -3.0, 2.0, 0.0, 1};
        TConservation Before{1.0, -2.0, 2.0, 0.0, 2};
        Lines += ConservationLines(Now, Before);
        QVERIFY(Lines.last().endsWith(QStringLiteral(" (merger)")));

        TModalCatcher Catcher;
        SimulatorWindow->OnAboutClicked();
        QCOMPARE(Catcher.MessageTitles, QStringList{QStringLiteral("About Kelvara")});
        QCOMPARE(Catcher.Messages.first(), AboutText());
        Lines += Catcher.MessageTitles + Catcher.Messages;
        const QString Left = NoGerman(Lines);
        QVERIFY2(Left.isEmpty(), qPrintable(Left));
    }

    // The messages of a person's own mistakes, through the real handlers.
    void Messages()
    {
        TModalCatcher Catcher;
        SettingsWindow->CountEdit->setText(QStringLiteral("70000"));
        SettingsWindow->CubeButton->click();
        SettingsWindow->CountEdit->setText(QStringLiteral("100"));
        SettingsWindow->MassMinEdit->setText(QStringLiteral("viel"));
        SettingsWindow->CubeButton->click();
        SettingsWindow->MassMinEdit->setText(QStringLiteral("1e25"));
        QCOMPARE(Catcher.Messages, (QStringList{QStringLiteral("The count must be between 0 and 65535!"),
                                                QStringLiteral("\"viel\" is an invalid float")}));
        const QString Left = NoGerman({Catcher.Messages.first()});
        QVERIFY2(Left.isEmpty(), qPrintable(Left));
    }

    // A file error in English: the same words kelvara-cli prints.
    void FileErrors()
    {
        QTemporaryDir Folder;
        QVERIFY(Folder.isValid());
        const QString Broken = Folder.filePath(QStringLiteral("kaputt.xgs"));
        QFile File(Broken);
        QVERIFY(File.open(QIODevice::WriteOnly));
        File.write("<gsystem>");
        File.close();
        const auto EngineText = [](const QString& Name) {
            try {
                TGSystem System;
                LoadFromXML(System, QFile::encodeName(Name).toStdString());
            } catch (const std::exception& Error) {
                return QString::fromUtf8(Error.what());
            }
            return QString();
        };
        {
            TModalCatcher Catcher;
            Catcher.FileName = Broken;
            SimulatorWindow->OpenButton->click();
            QCOMPARE(Catcher.Messages, QStringList{EngineText(Broken)});
            QVERIFY(Catcher.Messages.first().startsWith(QStringLiteral("Cannot read file ")));
        }
        {
            // One file dialog a test: a second one in a row may still hold
            // the first answer.
            const QString Missing = Folder.filePath(QStringLiteral("fehlt.xgs"));
            TModalCatcher Catcher;
            SimulatorWindow->OpenFromCommandLine(Missing);
            QCOMPARE(Catcher.Messages, QStringList{EngineText(Missing)});
            QVERIFY(Catcher.Messages.first().startsWith(QStringLiteral("Cannot open file ")));
        }
        Simulation->Run();
    }

    // For a person to look at: the main window with its status lines, and
    // every page of the settings window, one below the other.
    void Pictures()
    {
        SimulatorWindow->OnMeasureTimer();
        SimulatorWindow->OnRepaintTimer();
        const QString Main = QDir::current().filePath(QStringLiteral("main-window-en.png"));
        QVERIFY(SimulatorWindow->grab().toImage().save(Main));
        qInfo("wrote %s", qPrintable(Main));

        SettingsWindow->show();
        QVERIFY(QTest::qWaitForWindowExposed(SettingsWindow));
        QList<QImage> Pages;
        for (int Page = 0; Page < SettingsWindow->Pages->count(); ++Page) {
            SettingsWindow->Pages->setCurrentIndex(Page);
            Pages << SettingsWindow->grab().toImage();
        }
        SettingsWindow->Pages->setCurrentIndex(0);
        const QString Settings = QDir::current().filePath(QStringLiteral("settings-window-en.png"));
        QVERIFY(Stacked(Pages).save(Settings));
        qInfo("wrote %s", qPrintable(Settings));
    }
};

KELVARA_QTEST_MAIN(EnglishWindowsTest)
#include "EnglishWindowsTest.moc"
