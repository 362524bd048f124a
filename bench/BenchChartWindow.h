// The results chart of the benchmark in a window of its own: steps per second
// against the number of bodies, one line per thread setting, both axes
// logarithmic. The benchmark window hands it each result as it lists it; the
// chart redraws from TBenchChartData, which holds what is shown.
#pragma once

#include "bench/BenchChartData.h"

#include <QStringList>
#include <QWidget>

#include <cstdint>

class QChart;
class QChartView;
class QFileDialog;
class QLogValueAxis;
class QPushButton;

class TBenchChartWindow : public QWidget {
    Q_OBJECT

public:
    // The lines are named as the benchmark window lists the thread settings.
    explicit TBenchChartWindow(QWidget* Parent = nullptr);

    QChart* Chart;
    QChartView* ChartView;
    QLogValueAxis* BodyAxis;
    QLogValueAxis* RateAxis;
    QPushButton* SaveButton; // "Speichern"
    QFileDialog* SaveDialog;

    void AddResult(std::int32_t ThreadCount, std::int32_t BodyCount, double Rate);
    void Clear();
    void OnSaveClicked();

    // Writes the chart as it is shown in the format FileName's ending names:
    // SVG for ".svg", else any image format Qt writes (".png", ".jpg",
    // ".bmp", ...). Throws std::runtime_error naming the file when the ending
    // names no such format or the file cannot be written.
    void SavePicture(const QString& FileName);

private:
    TBenchChartData ChartData;
    void Refresh();
    // The picture in a format the image writers know ("png", "jpg", ...).
    QByteArray ImageBytes(const QByteArray& Format) const;
    QByteArray SvgBytes() const;
};
