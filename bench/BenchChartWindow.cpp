/*
 * Shows benchmark rates against body counts as lines on two logarithmic axes and saves the chart
 * as a picture. New results and clearing change ChartData first, then Refresh brings the lines,
 * axis ranges and label formats into step with it. Saving runs from the dialog through
 * SavePicture, which chooses vector or pixel output by the file ending. The whole picture is built
 * in memory before SaveFileBytes is called, so a failed rendering throws without reaching the
 * file.
 */
#include "bench/BenchChartWindow.h"

#include "bench/BenchTexts.h"
#include "gui/KelvaraApplication.h"
#include "gui/WidgetSvg.h"
#include "bench/ResultFile.h"
#include "bench/SaveDialog.h"

#include <QBuffer>
#include <QChart>
#include <QChartView>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageWriter>
#include <QHBoxLayout>
#include <QLineSeries>
#include <QLocale>
#include <QLogValueAxis>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>
#include <string_view>
#include <system_error>

namespace {

constexpr int InitialWidth = 640;
constexpr int InitialHeight = 440;

// The axis is created without a parent; the chart takes ownership when the constructor passes it
// to addAxis.
QLogValueAxis* NewLogAxis(const QString& Title)
{
    auto* Axis = new QLogValueAxis;
    Axis->setBase(10.0);
    Axis->setTitleText(Title);
    Axis->setMinorTickCount(-1); // 2 ... 9 within each decade
    return Axis;
}

} // namespace

TBenchChartWindow::TBenchChartWindow(QWidget* Parent) : QWidget(Parent, Qt::Window)
{
    setWindowTitle(tr("KelvaraBench - Diagramm"));
    resize(InitialWidth, InitialHeight);

    Chart = new QChart;
    // The labels read like the result lines: the user's decimal separator,
    // no grouping.
    QLocale Locale;
    Locale.setNumberOptions(QLocale::OmitGroupSeparator);
    Chart->setLocale(Locale);
    // Without this switch the axis labels would ignore the locale set above.
    Chart->setLocalizeNumbers(true);
    Chart->legend()->setAlignment(Qt::AlignRight);
    BodyAxis = NewLogAxis(tr("MasseObjekte"));
    RateAxis = NewLogAxis(tr("Calcs/s"));
    Chart->addAxis(BodyAxis, Qt::AlignBottom);
    Chart->addAxis(RateAxis, Qt::AlignLeft);

    ChartView = new QChartView(Chart, this); // takes the chart
    ChartView->setRenderHint(QPainter::Antialiasing);

    SaveButton = new QPushButton(tr("Speichern"), this);
    auto* Buttons = new QHBoxLayout;
    Buttons->addStretch(1);
    Buttons->addWidget(SaveButton);

    auto* Layout = new QVBoxLayout(this);
    Layout->addWidget(ChartView, 1);
    Layout->addLayout(Buttons);

    // One text for both kinds, as the dialog shows them one below the other.
    SaveDialog = NewSaveDialog(this, tr("Diagramm speichern"), tr("PNG-Bild (*.png);;SVG-Grafik (*.svg)"));

    ConnectHandler(SaveButton, &QPushButton::clicked, this, &TBenchChartWindow::OnSaveClicked);
    // Needs the chart and both axes, so it comes last. With no results yet it sets the bodies to
    // 10 ... 10000 and the rates to 1 ... 1000, both labelled without decimals.
    Refresh();
}

// A rate of 0 still creates the line and its legend entry for a new thread setting, but adds no
// point to it.
void TBenchChartWindow::AddResult(std::int32_t ThreadCount, std::int32_t BodyCount, double Rate)
{
    ChartData.AddResult(ThreadCount, BodyCount, Rate);
    Refresh();
}

void TBenchChartWindow::Clear()
{
    ChartData.Clear();
    Refresh();
}

// The data holds at most one line per thread setting and one point per
// measurement, so every series is simply replaced by its points.
void TBenchChartWindow::Refresh()
{
    const std::vector<TChartSeries>& Wanted = ChartData.Series();
    QList<QAbstractSeries*> Shown = Chart->series();
    // Lines and data series are matched by index, so surplus lines go from the end; after Clear
    // that is all of them. removeSeries hands ownership back to the caller, hence the delete.
    // Shown is a copy of the chart's list and has to shrink along with it.
    while (Shown.size() > static_cast<qsizetype>(Wanted.size())) {
        QAbstractSeries* Last = Shown.takeLast();
        Chart->removeSeries(Last);
        delete Last;
    }
    for (std::size_t I = 0; I < Wanted.size(); ++I) {
        QLineSeries* Line = nullptr;
        if (static_cast<qsizetype>(I) < Shown.size()) {
            // The cast holds only as long as nothing but QLineSeries is added to Chart.
            Line = static_cast<QLineSeries*>(Shown[static_cast<qsizetype>(I)]);
        } else {
            Line = new QLineSeries;
            Line->setPointsVisible(true); // a line of one point is still seen
            // The line must belong to the chart before it can be attached to the chart's axes.
            Chart->addSeries(Line);
            Line->attachAxis(BodyAxis);
            Line->attachAxis(RateAxis);
        }
        Line->setName(ThreadSettingCaption(Wanted[I].ThreadCount));
        QList<QPointF> Points;
        for (const TChartPoint& Point : Wanted[I].Points)
            Points.append(QPointF(Point.Bodies, Point.Rate));
        // Swaps all points in one step, so the chart is notified once instead of for each point.
        Line->replace(Points);
    }
    const TLogRange Bodies = ChartData.BodyRange();
    const TLogRange Rates = ChartData.RateRange();
    // Results for 100 and 400 bodies give 10 ... 1000: 100 lies on a decade, so the lower border
    // moves one decade down.
    BodyAxis->setRange(Bodies.Min, Bodies.Max);
    RateAxis->setRange(Rates.Min, Rates.Max);
    BodyAxis->setLabelFormat(QStringLiteral("%.%1f").arg(LabelDecimals(Bodies)));
    // Rates from 0.5 to 30 span 0.1 ... 100, which needs one decimal and gives the format "%.1f".
    RateAxis->setLabelFormat(QStringLiteral("%.%1f").arg(LabelDecimals(Rates)));
}

void TBenchChartWindow::OnSaveClicked()
{
    const std::optional<QString> File = ChosenFile(SaveDialog);
    if (!File)
        return;
    // A name typed without an ending gets the ending of the kind chosen in
    // the dialog.
    QString FileName = *File;
    // A typed ending wins over the chosen kind: "a.jpg" stays a JPEG name even with the SVG filter
    // selected, while "a" becomes "a.svg".
    if (QFileInfo(FileName).suffix().isEmpty())
        FileName += SaveDialog->selectedNameFilter().contains(QStringLiteral("*.svg")) ? QStringLiteral(".svg")
                                                                                       : QStringLiteral(".png");
    SavePicture(FileName);
}

QByteArray TBenchChartWindow::ImageBytes(const QByteArray& Format) const
{
    QByteArray Bytes;
    QBuffer Buffer(&Bytes);
    Buffer.open(QIODevice::WriteOnly);
    // grab renders the view at its current size, so the window's size decides that of the picture.
    // The format is passed explicitly because a buffer has no file name to derive it from.
    if (!ChartView->grab().save(&Buffer, Format.constData()))
        throw std::runtime_error(tr("Das Diagramm konnte nicht als %1-Bild geschrieben werden.")
                                     .arg(QString::fromLatin1(Format.toUpper()))
                                     .toStdString());
    return Bytes;
}

// Drawn through the scene, so lines and texts stay vectors.
QByteArray TBenchChartWindow::SvgBytes() const
{
    const std::optional<QByteArray> Bytes = WidgetSvg(*ChartView, windowTitle());
    if (!Bytes)
        throw std::runtime_error(tr("Das Diagramm konnte nicht als SVG-Grafik geschrieben werden.").toStdString());
    return *Bytes;
}

void TBenchChartWindow::SavePicture(const QString& FileName)
{
    // The ending names the format; one that no image writer knows is
    // refused rather than written as bytes of another kind.
    const QByteArray Suffix = QFileInfo(FileName).suffix().toLower().toLatin1();
    if (Suffix == "svg") {
        SaveFileBytes(FileName, SvgBytes());
        return;
    }
    // The suffix is already in lower case, so "Chart.PNG" is found as "png".
    if (!QImageWriter::supportedImageFormats().contains(Suffix)) {
        QStringList Endings{QStringLiteral(".svg")};
        for (const QByteArray& Format : QImageWriter::supportedImageFormats())
            Endings << QStringLiteral(".") + QString::fromLatin1(Format);
        // Keeps the first occurrence, so ".svg" stays at the front even if an image writer lists
        // it too.
        Endings.removeDuplicates();
        // Both texts go into a single arg call, so a "%2" within the file name is not taken for a
        // placeholder.
        throw std::runtime_error(
            tr("Das Diagramm kann nicht als \"%1\" gespeichert werden: unbekannte Endung. Möglich sind %2.")
                .arg(QFileInfo(FileName).fileName(), Endings.join(QStringLiteral(", ")))
                .toStdString());
    }
    SaveFileBytes(FileName, ImageBytes(Suffix));
}
