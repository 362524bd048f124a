/*
 * Plots the energy error and body count of the conservation readout against simulated days and
 * saves the plot or its numbers. Each sample arrives by signal, goes into ChartData first and, if
 * kept there, is appended to both lines; a restart signal empties all three. Lines and ChartData
 * must change together, since Refresh takes the axis ranges from ChartData alone. Showing and
 * hiding the window switch the simulation's feed on and off. The CSV export reads ChartData, while
 * PNG and SVG render the chart view.
 */
#include "simulator/EnergyChartWindow.h"

#include "files/FileBytes.h"
#include "files/FileError.h"
#include "gui/KelvaraApplication.h"
#include "gui/WidgetSvg.h"
#include "simulator/Simulation.h"

#include <QBuffer>
#include <QChart>
#include <QChartView>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineSeries>
#include <QLogValueAxis>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

constexpr double SecondsPerDay = 86400.0;

// A whole decade below and above the values, so that the axis labels are
// powers of ten.
std::pair<double, double> Decades(double Low, double High)
{
    // Both values must be positive for the logarithm. 2e-16 and 5e-14 give 1e-16 to 1e-13. Equal
    // values raise the top by one more decade, because a lone 1e-16 would otherwise give an empty
    // range; it gets 1e-16 to 1e-15.
    return {std::pow(10.0, std::floor(std::log10(Low))), std::pow(10.0, std::ceil(std::log10(High)) + (Low == High))};
}

} // namespace

TEnergyChartWindow::TEnergyChartWindow(TSimulation& Simulation, QWidget* Parent)
    : QWidget(Parent, Qt::Window)
    , Simulation(Simulation)
{
    setObjectName(QStringLiteral("EnergyChart"));
    setWindowTitle(tr("Kelvara - Energieverlauf"));
    resize(640, 440);
    Chart = new QChart;
    Chart->legend()->setAlignment(Qt::AlignBottom);
    TimeAxis = new QValueAxis;
    TimeAxis->setTitleText(tr("Tage seit dem Bezugspunkt"));
    ErrorAxis = new QLogValueAxis;
    ErrorAxis->setBase(10.0);
    ErrorAxis->setLabelFormat(QStringLiteral("%.0e"));
    ErrorAxis->setTitleText(tr("|Energieänderung (relativ)|"));
    BodyAxis = new QValueAxis;
    BodyAxis->setLabelFormat(QStringLiteral("%.0f"));
    BodyAxis->setTitleText(tr("Anzahl Objekte"));
    Chart->addAxis(TimeAxis, Qt::AlignBottom);
    Chart->addAxis(ErrorAxis, Qt::AlignLeft);
    Chart->addAxis(BodyAxis, Qt::AlignRight);
    ErrorLine = new QLineSeries;
    ErrorLine->setName(tr("Energieänderung (relativ)"));
    BodyLine = new QLineSeries;
    BodyLine->setName(tr("Anzahl Objekte"));
    Chart->addSeries(ErrorLine);
    Chart->addSeries(BodyLine);
    // A series can be attached only to axes of the chart it belongs to, so both were added first.
    // The lines share the time axis but keep separate vertical scales.
    ErrorLine->attachAxis(TimeAxis);
    ErrorLine->attachAxis(ErrorAxis);
    BodyLine->attachAxis(TimeAxis);
    BodyLine->attachAxis(BodyAxis);

    ChartView = new QChartView(Chart, this);
    ChartView->setRenderHint(QPainter::Antialiasing);
    SaveButton = new QPushButton(tr("Speichern"), this);
    auto* Buttons = new QHBoxLayout;
    Buttons->addStretch(1);
    Buttons->addWidget(SaveButton);
    auto* Layout = new QVBoxLayout(this);
    Layout->addWidget(ChartView, 1);
    Layout->addLayout(Buttons);

    ConnectHandler(SaveButton, &QPushButton::clicked, this, &TEnergyChartWindow::OnSaveClicked);
    connect(&Simulation, &TSimulation::ConservationSampled, this,
            [this](const TConservation& Now, const TConservation& Reference) { Add(Now, Reference); });
    connect(&Simulation, &TSimulation::ConservationRestarted, this, [this] { Clear(); });
    Refresh();
}

void TEnergyChartWindow::showEvent(QShowEvent* Event)
{
    Simulation.FeedChart(true);
    QWidget::showEvent(Event);
}

void TEnergyChartWindow::hideEvent(QHideEvent* Event)
{
    Simulation.FeedChart(false);
    QWidget::hideEvent(Event);
}

void TEnergyChartWindow::Add(const TConservation& Now, const TConservation& Reference)
{
    // ChartData drops a sample without a relative change, seen here as an unchanged size; back()
    // would then be an older point, or none at all.
    const std::size_t Before = ChartData.Shown().size();
    ChartData.Add(Now, Reference);
    if (ChartData.Shown().size() == Before)
        return;
    const TEnergyPoint& Point = ChartData.Shown().back();
    const double Days = Point.Time / SecondsPerDay;
    // A logarithmic axis has no place for zero or negative values, so the line gets the magnitude,
    // raised to at least Floor; the sign survives in ChartData and the CSV.
    ErrorLine->append(Days, std::max(std::abs(Point.Error), TEnergyChartData::Floor));
    BodyLine->append(Days, Point.Bodies);
    Refresh();
}

void TEnergyChartWindow::Clear()
{
    ChartData.Clear();
    ErrorLine->clear();
    BodyLine->clear();
    Refresh();
}

void TEnergyChartWindow::Refresh()
{
    const std::vector<TEnergyPoint>& Points = ChartData.Shown();
    double LastDay = 1.0, LowError = 1e-16, HighError = 1e-15;
    std::int32_t MostBodies = 1;
    if (!Points.empty()) {
        // The lower bound keeps the axis from being zero wide while the only point is the
        // reference itself at time 0.
        LastDay = std::max(Points.back().Time / SecondsPerDay, 1e-9);
        LowError = HighError = std::max(std::abs(Points.front().Error), TEnergyChartData::Floor);
        for (const TEnergyPoint& Point : Points) {
            const double Shown = std::max(std::abs(Point.Error), TEnergyChartData::Floor);
            LowError = std::min(LowError, Shown);
            HighError = std::max(HighError, Shown);
            MostBodies = std::max(MostBodies, Point.Bodies);
        }
    }
    TimeAxis->setRange(0.0, LastDay);
    const auto [Low, High] = Decades(LowError, HighError);
    ErrorAxis->setRange(Low, High);
    // A tenth of headroom above the line: 200 bodies put the top at 220.
    BodyAxis->setRange(0.0, MostBodies * 1.1);
}

void TEnergyChartWindow::SaveTo(const QString& FileName)
{
    // The suffix alone picks the format, in upper or lower case; with none or an unknown one this
    // throws before anything is written.
    const QString Suffix = QFileInfo(FileName).suffix().toLower();
    QByteArray Bytes;
    if (Suffix == QStringLiteral("csv")) {
        Bytes = QByteArray::fromStdString(ChartData.Csv());
    } else if (Suffix == QStringLiteral("svg")) {
        Bytes = WidgetSvg(*ChartView, windowTitle()).value_or(QByteArray());
    } else if (Suffix == QStringLiteral("png")) {
        QBuffer Buffer(&Bytes);
        Buffer.open(QIODevice::WriteOnly);
        ChartView->grab().save(&Buffer, "PNG");
    } else {
        throw std::runtime_error(
            tr("Der Energieverlauf kann nur als .png, .svg oder .csv gespeichert werden.").toStdString());
    }
    // As every file of the program: atomically, and never through a link.
    try {
        WriteFileAtomically(FileName.toStdString(),
                            std::string_view(Bytes.constData(), static_cast<std::size_t>(Bytes.size())));
    } catch (const TFileError& Error) {
        // The two-argument arg fills both places in one pass, so a %2 inside the file name stays
        // as it is.
        throw std::runtime_error(tr("\"%1\" konnte nicht geschrieben werden: %2")
                                     .arg(FileName, QString::fromStdString(Error.Detail))
                                     .toStdString());
    }
}

void TEnergyChartWindow::OnSaveClicked()
{
    const QString Name = QFileDialog::getSaveFileName(this, tr("Energieverlauf speichern"), QString(),
                                                      tr("PNG-Bild (*.png);;SVG-Grafik (*.svg);;CSV-Tabelle (*.csv)"));
    // A cancelled dialog returns an empty name. Exceptions from SaveTo are not caught here.
    if (!Name.isEmpty())
        SaveTo(Name);
}
