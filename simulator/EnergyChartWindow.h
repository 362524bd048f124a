// E in the main window: the relative energy change of the conservation
// readout (logarithmic, its magnitude) and the body count against the
// simulated time since the reference point, drawn on as values arrive and
// cleared at a new reference point. While shown it keeps the readout's
// worker fed; saved as PNG, SVG or CSV.
#pragma once

#include "simulator/EnergyChartData.h"

#include <QWidget>

class QChart;
class QChartView;
class QLineSeries;
class QLogValueAxis;
class QPushButton;
class QValueAxis;
class TSimulation;

class TEnergyChartWindow : public QWidget {
    Q_OBJECT
public:
    explicit TEnergyChartWindow(TSimulation& Simulation, QWidget* Parent = nullptr);

    const TEnergyChartData& Data() const { return ChartData; }
    // Written by the ending: .png, .svg or .csv. Throws std::runtime_error.
    void SaveTo(const QString& FileName);

    QChartView* ChartView = nullptr;
    QPushButton* SaveButton = nullptr;
    QLineSeries* ErrorLine = nullptr;
    QLineSeries* BodyLine = nullptr;

protected:
    void showEvent(QShowEvent* Event) override;
    void hideEvent(QHideEvent* Event) override;

private:
    void Add(const TConservation& Now, const TConservation& Reference);
    void Clear();
    void Refresh();
    void OnSaveClicked();

    TSimulation& Simulation;
    TEnergyChartData ChartData;
    QChart* Chart = nullptr;
    QValueAxis* TimeAxis = nullptr;
    QLogValueAxis* ErrorAxis = nullptr;
    QValueAxis* BodyAxis = nullptr;
};
