// The results chart of the benchmark: the rules of TBenchChartData (series
// per thread setting, decade ranges), the chart following a real run of the
// window and its driver, the logarithmic axes, saving as PNG and SVG, and the
// button "Diagramm" beside the benchmark window's own controls.
#include "bench/BenchChartData.h"
#include "bench/BenchChartWindow.h"
#include "shared/BenchProtocol.h"
#include "tools/BenchSeries.h"
#include "bench/BenchWindow.h"
#include "gui/KelvaraApplication.h"

#include "tests/common/ModalDialogs.h"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QImageReader>
#include <QLineEdit>
#include <QLineSeries>
#include <QListWidget>
#include <QLocale>
#include <QLogValueAxis>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

struct TExpectedPoint {
    int ThreadCount;
    double Bodies;
    double Rate;
};

QRect InWindow(const QWidget* Control, const QWidget* Window)
{
    return QRect(Control->mapTo(Window, QPoint(0, 0)), Control->size());
}

// The series the chart shows, as (thread setting name, points).
QList<QPair<QString, QList<QPointF>>> ShownSeries(const TBenchChartWindow& Chart)
{
    QList<QPair<QString, QList<QPointF>>> Result;
    for (QAbstractSeries* Series : Chart.Chart->series()) {
        auto* Line = qobject_cast<QLineSeries*>(Series);
        if (!Line)
            return {{QStringLiteral("<not a line series>"), {}}};
        Result.append({Line->name(), Line->points()});
    }
    return Result;
}

QList<QPair<QString, QList<QPointF>>> ExpectedSeries(const QList<TExpectedPoint>& Points)
{
    QList<QPair<QString, QList<QPointF>>> Result;
    for (const TExpectedPoint& Point : Points) {
        const QString Name = QString::fromStdString(ThreadSettingText(Point.ThreadCount));
        auto Found = std::find_if(Result.begin(), Result.end(),
                                  [&](const auto& Series) { return Series.first == Name; });
        if (Found == Result.end())
            Found = Result.insert(Result.end(), {Name, {}});
        Found->second.append(QPointF(Point.Bodies, Point.Rate));
    }
    return Result;
}

} // namespace

class TestBenchChart : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> Folder;
    std::unique_ptr<TBenchWindow> Form;
    std::unique_ptr<QObject> Pollers;
    QString ErrorText;

    void OnNextModal(std::function<void(QWidget*)> Action) { ::OnNextModal(Pollers.get(), std::move(Action)); }

    // Answers the chart's save dialog as a user would: choose the kind, type
    // the name, press Save. Before is run while the dialog is open.
    void AnswerSaveDialog(const QString& FileName, int FilterIndex, std::function<void()> Before = {})
    {
        OnNextModal([FileName, FilterIndex, Before](QWidget* Modal) {
            auto* Dialog = qobject_cast<QFileDialog*>(Modal);
            QVERIFY(Dialog);
            auto* Kind = Dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
            QVERIFY(Kind);
            Kind->setCurrentIndex(FilterIndex);
            emit Kind->activated(FilterIndex); // what a choice with the mouse sends
            auto* Edit = Dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            QVERIFY(Edit);
            Edit->setText(FileName);
            if (Before)
                Before();
            static_cast<QDialog*>(Dialog)->accept(); // QFileDialog::accept is protected
        });
    }

    void CatchErrorBox()
    {
        OnNextModal([this](QWidget* Modal) {
            auto* Box = qobject_cast<QMessageBox*>(Modal);
            QVERIFY(Box);
            ErrorText = Box->text();
            Box->accept();
        });
    }

    TBenchChartWindow& Chart() { return *Form->ChartWindow; }

    void FillChart()
    {
        for (std::int32_t Threads : {0, 1, 2})
            for (std::int32_t Bodies : {25, 100, 400})
                Chart().AddResult(Threads, Bodies, 1e6 / Bodies * (Threads + 1));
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
        Form->ChartWindow->SaveDialog->setOption(QFileDialog::DontUseNativeDialog);
        Form->show();
    }

    void cleanup()
    {
        Pollers.reset();
        Form.reset();
        QDir::setCurrent(QStringLiteral(KELVARA_PNG_DIR));
        Folder.reset();
    }

    void decadeRange_data()
    {
        QTest::addColumn<double>("Low");
        QTest::addColumn<double>("High");
        QTest::addColumn<double>("Min");
        QTest::addColumn<double>("Max");
        QTest::newRow("default lattices") << 25.0 << 400.0 << 10.0 << 1000.0;
        QTest::newRow("within one decade") << 1.3 << 6.3 << 1.0 << 10.0;
        QTest::newRow("on decades: inside the borders") << 10.0 << 1000.0 << 1.0 << 10000.0;
        QTest::newRow("one value on a decade") << 100.0 << 100.0 << 10.0 << 1000.0;
        QTest::newRow("one value") << 97.0 << 97.0 << 10.0 << 100.0;
        QTest::newRow("below one") << 0.25 << 97.0 << 0.1 << 100.0;
        QTest::newRow("just past decades") << 999.9 << 1000.1 << 100.0 << 10000.0;
        QTest::newRow("large rates") << 4.0e5 << 2.5e6 << 1.0e5 << 1.0e7;
    }

    void decadeRange()
    {
        QFETCH(double, Low);
        QFETCH(double, High);
        QFETCH(double, Min);
        QFETCH(double, Max);
        const TLogRange Range = DecadeRange(Low, High);
        QCOMPARE(Range.Min, Min);
        QCOMPARE(Range.Max, Max);
    }

    void dataKeepsOneSeriesPerThreadSetting()
    {
        TBenchChartData Data;
        QCOMPARE(Data.BodyRange().Min, 10.0); // every lattice offered
        QCOMPARE(Data.BodyRange().Max, 10000.0);
        Data.AddResult(0, 25, 500.0);
        Data.AddResult(4, 25, 300.0);
        Data.AddResult(0, 100, 50.0);
        Data.AddResult(4, 100, 0.0); // no step: nothing to draw on a log axis
        Data.AddResult(4, 400, 2.5);
        const std::vector<TChartSeries>& Series = Data.Series();
        QCOMPARE(Series.size(), std::size_t{2});
        QCOMPARE(Series[0].ThreadCount, 0);
        QCOMPARE(Series[0].Points.size(), std::size_t{2});
        QCOMPARE(Series[0].Points[1].Bodies, 100.0);
        QCOMPARE(Series[0].Points[1].Rate, 50.0);
        QCOMPARE(Series[1].ThreadCount, 4);
        QCOMPARE(Series[1].Points.size(), std::size_t{2});
        QCOMPARE(Series[1].Points[1].Bodies, 400.0);
        QCOMPARE(Data.BodyRange().Min, 10.0);
        QCOMPARE(Data.BodyRange().Max, 1000.0);
        QCOMPARE(Data.RateRange().Min, 1.0);
        QCOMPARE(Data.RateRange().Max, 1000.0);
        Data.Clear();
        QVERIFY(Data.Series().empty());
    }

    // A tiny run of the real window and driver; before each boundary tick the
    // test fixes how many steps the measurement made, so every rate is known.
    void chartFollowsTheRun()
    {
        QTest::mouseClick(Form->ChartButton, Qt::LeftButton);
        QVERIFY(Chart().isVisible());
        QVERIFY(Chart().isWindow());
        Form->ThreadBox->setCurrentIndex(2); // thread settings 0, 1, 2
        Form->BodyBox->setCurrentIndex(1);   // 25 and 100 bodies
        QTest::mouseClick(Form->StartButton, Qt::LeftButton);
        QVERIFY(Chart().Chart->series().isEmpty());

        QList<TExpectedPoint> Expected;
        for (int Tick = 1; Tick <= 61; ++Tick) {
            const bool Boundary = Tick > 1 && (Tick - 1) % 10 == 0;
            const int M = (Tick - 1) / 10; // measurements ended with this tick
            if (Boundary) {
                Form->SystemThread->Pause(false, true);
                Form->SystemThread->RunSteps(10 * static_cast<std::uint64_t>(M) + 3); // rate M + 0.3
                Expected.append({ThreadSettings[(M - 1) % 3], static_cast<double>(BodyCounts[(M - 1) / 3]), M + 0.3});
            }
            Form->OnRunTimer();
            QCOMPARE(Form->ResultList->count(), Expected.size());
            QCOMPARE(ShownSeries(Chart()), ExpectedSeries(Expected));
        }
        QVERIFY(!Form->RunTimer->isActive());
        QCOMPARE(Chart().Chart->series().size(), 3);

        // Both axes logarithmic to base 10, every line on both, ranges in decades.
        const QList<QAbstractAxis*> Horizontal = Chart().Chart->axes(Qt::Horizontal);
        const QList<QAbstractAxis*> Vertical = Chart().Chart->axes(Qt::Vertical);
        QCOMPARE(Horizontal.size(), 1);
        QCOMPARE(Vertical.size(), 1);
        auto* Bodies = qobject_cast<QLogValueAxis*>(Horizontal.first());
        auto* Rates = qobject_cast<QLogValueAxis*>(Vertical.first());
        QVERIFY(Bodies && Rates);
        QCOMPARE(Bodies->base(), 10.0);
        QCOMPARE(Rates->base(), 10.0);
        QCOMPARE(Bodies->min(), 10.0);
        QCOMPARE(Bodies->max(), 1000.0);
        QCOMPARE(Rates->min(), 1.0);
        QCOMPARE(Rates->max(), 10.0);
        for (QAbstractSeries* Series : Chart().Chart->series()) {
            QCOMPARE(Series->attachedAxes().size(), 2);
            QVERIFY(Series->attachedAxes().contains(Bodies));
            QVERIFY(Series->attachedAxes().contains(Rates));
        }

        // A new run starts an empty chart.
        Form->ThreadBox->setCurrentIndex(0);
        Form->BodyBox->setCurrentIndex(0);
        QTest::mouseClick(Form->StartButton, Qt::LeftButton);
        QVERIFY(Chart().Chart->series().isEmpty());
        QCOMPARE(Bodies->min(), 10.0);
        QCOMPARE(Bodies->max(), 10000.0);
        Form->OnStopClicked();
    }

    void savePicture_data()
    {
        QTest::addColumn<QString>("Typed");
        QTest::addColumn<int>("Filter");
        QTest::addColumn<QString>("Written");
        QTest::addColumn<bool>("Svg");
        QTest::addColumn<QByteArray>("Format"); // of an image
        QTest::newRow("PNG") << "chart.png" << 0 << "chart.png" << false << QByteArray("png");
        QTest::newRow("SVG") << "chart.svg" << 1 << "chart.svg" << true << QByteArray();
        QTest::newRow("no ending, PNG chosen") << "diagramm" << 0 << "diagramm.png" << false << QByteArray("png");
        QTest::newRow("no ending, SVG chosen") << "diagramm" << 1 << "diagramm.svg" << true << QByteArray();
        QTest::newRow("the ending decides") << "Chart.SVG" << 0 << "Chart.SVG" << true << QByteArray();
        // Other endings are written in the format they name.
        QTest::newRow("JPEG") << "chart.jpg" << 0 << "chart.jpg" << false << QByteArray("jpeg");
        QTest::newRow("BMP, upper case") << "chart.BMP" << 1 << "chart.BMP" << false << QByteArray("bmp");
    }

    void savePicture()
    {
        QFETCH(QString, Typed);
        QFETCH(int, Filter);
        QFETCH(QString, Written);
        QFETCH(bool, Svg);
        QFETCH(QByteArray, Format);
        FillChart();
        QTest::mouseClick(Form->ChartButton, Qt::LeftButton);
        QVERIFY(QTest::qWaitForWindowExposed(&Chart()));
        QCOMPARE(Chart().SaveDialog->nameFilters(),
                 (QStringList{QStringLiteral("PNG-Bild (*.png)"), QStringLiteral("SVG-Grafik (*.svg)")}));
        const QString FileName = QDir::current().filePath(Written);
        AnswerSaveDialog(QDir::current().filePath(Typed), Filter);
        CatchErrorBox(); // an error would otherwise wait for a click forever
        QTest::mouseClick(Chart().SaveButton, Qt::LeftButton);
        QVERIFY2(ErrorText.isEmpty(), qPrintable(ErrorText));
        // The picture alone: no temporary file stays behind.
        QCOMPARE(QDir::current().entryList(QDir::Files | QDir::Hidden),
                 (QStringList{Written, QStringLiteral("solsys.xgs")}));

        const QSize Size = Chart().ChartView->size();
        if (Svg) {
            QSvgRenderer Renderer(FileName);
            QVERIFY(Renderer.isValid());
            QCOMPARE(Renderer.viewBox(), QRect(QPoint(0, 0), Size));
            QFile File(FileName);
            QVERIFY(File.open(QIODevice::ReadOnly));
            const QByteArray Text = File.readAll();
            // Texts stay texts: the axis titles and the legend.
            for (const char* Word : {"MasseObjekte", "Calcs/s", "1 Thread opt.", "2 Threads"})
                QVERIFY2(Text.contains(Word), Word);
        } else {
            QImageReader Reader(FileName);
            Reader.setDecideFormatFromContent(true);
            QCOMPARE(Reader.format(), Format);
            const QImage Image = Reader.read();
            QVERIFY2(!Image.isNull(), qPrintable(Reader.errorString()));
            QCOMPARE(Image.size(), Size * Chart().ChartView->devicePixelRatio());
            // Lines of three colours and text on white: far more than a few colours.
            QSet<QRgb> Colours;
            for (int Y = 0; Y < Image.height(); Y += 2)
                for (int X = 0; X < Image.width(); X += 2)
                    Colours.insert(Image.pixel(X, Y));
            QVERIFY2(Colours.size() > 20, qPrintable(QString::number(Colours.size())));
        }
    }

    // An ending that names no format Qt can write is refused with a message,
    // and nothing is written.
    void unknownEndingIsRefused()
    {
        FillChart();
        QTest::mouseClick(Form->ChartButton, Qt::LeftButton);
        QVERIFY(QTest::qWaitForWindowExposed(&Chart()));
        AnswerSaveDialog(QDir::current().filePath(QStringLiteral("chart.xyz")), 0);
        CatchErrorBox();
        QTest::mouseClick(Chart().SaveButton, Qt::LeftButton);
        QVERIFY2(ErrorText.startsWith(QStringLiteral("Das Diagramm kann nicht als \"chart.xyz\" gespeichert werden")),
                 qPrintable(ErrorText));
        QVERIFY2(ErrorText.contains(QStringLiteral(".png")) && ErrorText.contains(QStringLiteral(".svg")),
                 qPrintable(ErrorText));
        QCOMPARE(QDir::current().entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("solsys.xgs")});
    }

    void saveIntoMissingFolderShowsError()
    {
        FillChart();
        QTest::mouseClick(Form->ChartButton, Qt::LeftButton);
        const QString Missing = QDir::current().filePath(QStringLiteral("gone"));
        QVERIFY(QDir().mkdir(Missing));
        const QString FileName = Missing + QStringLiteral("/chart.svg");
        // The folder disappears while the dialog is open.
        AnswerSaveDialog(FileName, 1, [&] {
            QVERIFY(QDir(Missing).removeRecursively());
            CatchErrorBox();
        });
        QTest::mouseClick(Chart().SaveButton, Qt::LeftButton);
        QTRY_VERIFY(!ErrorText.isEmpty());
        QVERIFY2(ErrorText.contains(FileName), qPrintable(ErrorText));
        QVERIFY(!QFile::exists(FileName));
    }

    // The benchmark window keeps its size and the places of its controls; the
    // new button sits in the button row and covers none of them.
    void diagrammButtonCoversNothing()
    {
        TBenchWindow& W = *Form;
        QCOMPARE(W.size(), QSize(336, 308));
        QCOMPARE(InWindow(W.RunProgress, &W), QRect(0, 0, 336, 30));
        QCOMPARE(InWindow(W.MeasurementProgress, &W), QRect(0, 30, 336, 10));
        QCOMPARE(InWindow(W.ControlPanel, &W), QRect(0, 40, 336, 64));
        QCOMPARE(InWindow(W.ResultList, &W), QRect(0, 104, 336, 204));
        QCOMPARE(InWindow(W.ThreadBox, &W).topLeft(), QPoint(0, 42));
        QCOMPARE(W.ThreadBox->width(), 168);
        QCOMPARE(InWindow(W.BodyBox, &W).topLeft(), QPoint(168, 42));
        QCOMPARE(W.BodyBox->width(), 168);
        const int BelowCombos = InWindow(W.ThreadBox, &W).bottom();
        int LeftEdge = -1;
        for (QPushButton* Button : {W.StartButton, W.StopButton, W.SaveButton, W.ChartButton}) {
            const QRect Place = InWindow(Button, &W);
            QVERIFY(Place.top() > BelowCombos);
            QVERIFY(InWindow(W.ControlPanel, &W).contains(Place));
            QVERIFY(Place.left() > LeftEdge); // Start, Stop, Save, Diagramm from left to right
            LeftEdge = Place.right();
        }

        QCOMPARE(W.ChartButton->text(), QStringLiteral("Diagramm"));
        QVERIFY(W.ChartButton->isVisible());
        QVERIFY(W.ChartButton->isEnabled());
        const QRect Button = InWindow(W.ChartButton, &W);
        QVERIFY(W.rect().contains(Button));
        const QList<QWidget*> Others{W.RunProgress, W.MeasurementProgress, W.ThreadBox,  W.BodyBox,
                                     W.StartButton, W.StopButton,          W.SaveButton, W.ResultList};
        for (QWidget* Control : Others) {
            QVERIFY2(!InWindow(Control, &W).intersects(Button), Control->metaObject()->className());
            // ... and nothing covers another control's centre.
            QWidget* Top = W.childAt(InWindow(Control, &W).center());
            QVERIFY(Top == Control || Control->isAncestorOf(Top));
        }
        QCOMPARE(W.childAt(Button.center()), W.ChartButton);
    }

    // Closing the benchmark window ends the program with the chart still open.
    void closingTheWindowLeavesNoChartBehind()
    {
        QTest::mouseClick(Form->ChartButton, Qt::LeftButton);
        QVERIFY(Chart().isVisible());
        // The program's own loop, which ends when its last window closes.
        QTimer::singleShot(0, Form.get(), [this] { Form->close(); });
        QTimer StillRunning;
        StillRunning.setSingleShot(true);
        QObject::connect(&StillRunning, &QTimer::timeout, [] { QApplication::exit(7); });
        StillRunning.start(5000);
        QCOMPARE(QApplication::exec(), 0);
    }

    // The default series (thread settings 0 to 4 on 25, 100 and 400 bodies),
    // each measurement timed by a steady clock over half a second instead of
    // ten timer ticks, drawn for a person to look at.
    void pictureAfterDefaultSeries()
    {
        QTest::mouseClick(Form->ChartButton, Qt::LeftButton);
        QVERIFY(QTest::qWaitForWindowExposed(&Chart()));
        TBenchPlan Plan;
        Plan.Seconds = 0.5;
        int Measured = 0;
        RunBenchSeries(Plan, [&](const TBenchMeasurement& Result, const TGSystem&) {
            Chart().AddResult(Result.Threads, Result.Bodies, Result.StepsPerSecond);
            ++Measured;
        });
        QCOMPARE(Measured, 15);
        QCOMPARE(Chart().Chart->series().size(), 5);
        for (QAbstractSeries* Series : Chart().Chart->series())
            QCOMPARE(static_cast<QLineSeries*>(Series)->count(), 3);
        QApplication::processEvents(); // the legend lays itself out from the event loop
        Chart().SavePicture(QStringLiteral(KELVARA_PNG_DIR "/bench-chart.png"));
        QVERIFY(!QImage(QStringLiteral(KELVARA_PNG_DIR "/bench-chart.png")).isNull());
    }
};

int main(int argc, char** argv)
{
    KelvaraApplication Application(argc, argv);
    Application.setApplicationName(QStringLiteral("KelvaraBench"));
    TestBenchChart Test;
    return QTest::qExec(&Test, argc, argv);
}

#include "BenchChartTest.moc"
