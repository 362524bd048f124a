// The energy chart against the real windows and driver: after a run of the
// figure eight with each method, every plotted point is a value the
// conservation readout showed; a new reference point clears it; it is saved
// as a table with every digit.
#include "simulator/ConservationLines.h"
#include "simulator/EnergyChartWindow.h"
#include "tests/simulator/ProgramWindows.h"
#include "tests/simulator/TestMain.h"

#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineSeries>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

namespace {

const std::string Eight = std::string(KELVARA_DATA_DIR) + "/scenarios/Achterschleife.xgs";

// The readout's relative energy change as its status line shows it.
QString ReadoutChange()
{
    const QString Label = QStringLiteral("Energieänderung (relativ): ");
    for (const QString& Line : Simulation->StatusLines())
        if (Line.startsWith(Label))
            return Line.mid(Label.size());
    return QStringLiteral("(no readout line)");
}

// The repaint timer's work for about Milliseconds: the readout's worker is
// fed at its ticks.
void Tick(int Milliseconds)
{
    QElapsedTimer Clock;
    Clock.start();
    while (Clock.elapsed() < Milliseconds) {
        SimulatorWindow->OnRepaintTimer();
        QTest::qWait(20);
    }
}

} // namespace

class EnergyChartWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(CreateProgramWindowsWithoutTimers()); }
    void cleanupTestCase() { QVERIFY(DestroyProgramWindows()); }

    void ThePlottedErrorIsTheReadoutsAtEveryPoint()
    {
        SettingsWindow->ConservationCheck->setChecked(true);
        QTest::keyClick(SimulatorWindow, Qt::Key_E);
        TEnergyChartWindow* Chart = SimulatorWindow->EnergyChart;
        QVERIFY(Chart->isVisible());
        // What the readout showed whenever the chart took a point.
        QStringList Shown;
        connect(Simulation, &TSimulation::ConservationSampled, Chart, [&] { Shown << ReadoutChange(); });
        for (const TIntegratorKind Method :
             {TIntegratorKind::Euler, TIntegratorKind::Leapfrog, TIntegratorKind::Yoshida4, TIntegratorKind::Ias15}) {
            const QString Name = QString::fromLatin1(IntegratorName(Method).data());
            Simulation->LoadExample(Eight);
            Simulation->SetMethod(Method);
            Shown.clear();
            QVERIFY2(Chart->Data().Shown().empty(), qPrintable(Name + QStringLiteral(": a new reference clears it")));
            Simulation->Run();
            Tick(2600);
            Simulation->Pause();
            const std::vector<TEnergyPoint>& Points = Chart->Data().Shown();
            QVERIFY2(Points.size() >= 2, qPrintable(Name));
            QCOMPARE(qsizetype(Points.size()), Shown.size());
            QCOMPARE(Chart->ErrorLine->count(), qsizetype(Points.size()));
            QCOMPARE(Points.front().Time, 0.0);
            for (std::size_t I = 0; I < Points.size(); ++I) {
                QCOMPARE(ConservationNumber(Points[I].Error), Shown[qsizetype(I)]);
                QCOMPARE(Chart->ErrorLine->at(qsizetype(I)).y(),
                         std::max(std::abs(Points[I].Error), TEnergyChartData::Floor));
                QCOMPARE(Chart->ErrorLine->at(qsizetype(I)).x(), Points[I].Time / 86400.0);
                QCOMPARE(Points[I].Bodies, 3);
                if (I > 0)
                    QVERIFY2(Points[I].Time > Points[I - 1].Time, qPrintable(Name));
            }
            // A method that is not exact loses some energy over a period.
            QVERIFY2(Points.back().Error != 0.0 || Method == TIntegratorKind::Ias15, qPrintable(Name));
        }
        QTemporaryDir Dir;
        const QString Csv = QDir(Dir.path()).filePath(QStringLiteral("energy.csv"));
        Chart->SaveTo(Csv);
        QFile File(Csv);
        QVERIFY(File.open(QIODevice::ReadOnly));
        const QList<QByteArray> Lines = File.readAll().split('\n');
        QCOMPARE(Lines.front(), QByteArray("time_s,relative_energy_error,bodies"));
        QCOMPARE(Lines.size() - 2, qsizetype(Chart->Data().Shown().size()));
        QCOMPARE(Lines[Lines.size() - 2].split(',')[1].toDouble(), Chart->Data().Shown().back().Error);
        Chart->hide();
        SettingsWindow->ConservationCheck->setChecked(false);
    }
};

KELVARA_QTEST_MAIN(EnergyChartWindowTest)
#include "EnergyChartWindowTest.moc"
