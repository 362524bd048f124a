// The benchmark window in English (--lang en): every caption is the English
// translation of the German one in the same place, no German is left in the
// items and result lines, and the German window keeps the protocol's bytes.
#include "shared/BenchProtocol.h"
#include "bench/BenchTexts.h"
#include "bench/BenchWindow.h"
#include "gui/KelvaraApplication.h"
#include "gui/Language.h"
#include "tests/common/ShownTexts.h"

#include <QComboBox>
#include <QDir>
#include <QListWidget>
#include <QLocale>
#include <QMap>
#include <QtTest>

namespace {

using TTexts = QMap<QString, QString>;

// The window's texts with one result line in the list.
TTexts WindowTexts(TBenchWindow& Window)
{
    Window.ResultList->addItem(ResultLineText(4, 400, 97.0));
    TTexts Texts;
    for (const TShownText& Shown : ShownTexts(&Window))
        Texts.insert(Shown.Where, Shown.Text);
    return Texts;
}

bool IsItem(const QString& Where)
{
    return Where.contains(QStringLiteral(":item")) || Where.endsWith(QStringLiteral(":current"));
}

} // namespace

class BenchEnglishTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void GermanThenEnglish()
    {
        TTexts German;
        {
            TBenchWindow Window;
            German = WindowTexts(Window);
            // Without --lang the items and lines are the protocol's own bytes.
            QCOMPARE(Window.ThreadBox->itemText(0), QString::fromStdString(ThreadSettingText(0)));
            QCOMPARE(Window.BodyBox->itemText(4), QString::fromStdString(BodyCountText(6400)));
            QCOMPARE(Window.ResultList->item(0)->text(), QString::fromStdString(FormatResultLine(4, 400, "97.0")));
        }

        QVERIFY(InstallLanguage(TLanguage::English));
        TBenchWindow Window;
        const TTexts English = WindowTexts(Window);
        QCOMPARE(English.keys(), German.keys());
        QStringList Faults;
        for (auto It = English.cbegin(); It != English.cend(); ++It) {
            if (const QStringList Found = GermanIn(It.value()); !Found.isEmpty())
                Faults << QStringLiteral("%1: \"%2\" (%3)").arg(It.key(), It.value(), Found.join(QStringLiteral(", ")));
            if (IsItem(It.key()))
                continue;
            const QString Source = German.value(It.key());
            const QStringList Expected = EnglishFor(Source);
            if (Expected.isEmpty() ? It.value() != Source : !Expected.contains(It.value()))
                Faults << QStringLiteral("%1: \"%2\" for \"%3\"").arg(It.key(), It.value(), Source);
        }
        QVERIFY2(Faults.isEmpty(), qPrintable(Faults.join(QLatin1Char('\n'))));
        QCOMPARE(Window.ThreadBox->itemText(0), QStringLiteral("1 thread opt."));
        QCOMPARE(Window.ThreadBox->currentText(), QStringLiteral("4 threads"));
        QCOMPARE(Window.BodyBox->currentText(), QStringLiteral("400 bodies"));
        QCOMPARE(Window.ResultList->item(0)->text(), QStringLiteral("400 bodies: 97.0 steps/s (4 threads)"));
        QCOMPARE(Window.SaveDialog->nameFilters(), QStringList{QStringLiteral("Text document (*.txt)")});

        // For a person to look at.
        Window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&Window));
        const QString File = QDir::current().filePath(QStringLiteral("bench-window-en.png"));
        QVERIFY(Window.grab().toImage().save(File));
        qInfo("wrote %s", qPrintable(File));
    }
};

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    KelvaraApplication Application(argc, argv);
    BenchEnglishTest Test;
    return QTest::qExec(&Test, argc, argv);
}
#include "BenchEnglishTest.moc"
