/*
 * Works through a whole plan on one driver, which is paused, changed and set running again for
 * each measurement. Integrator, forces and opening angle are set once, ahead of the loops, while
 * the bodies are replaced at the first thread count of each body count. With the plan's defaults,
 * 3 body counts times 5 thread counts make 15 measurements, at least 150 seconds of running.
 */
#include "tools/BenchSeries.h"

#include "shared/BenchProtocol.h"
#include "engine/DiscGalaxy.h"
#include "driver/DriverGuard.h"
#include "driver/GSystemThread.h"
#include "shared/Scenes.h"

#include <chrono>
#include <memory>
#include <stdexcept>
#include <thread>

void RunBenchSeries(const TBenchPlan& Plan,
                    const std::function<void(const TBenchMeasurement&, const TGSystem& System)>& OnMeasured)
{
    using Clock = std::chrono::steady_clock;
    TDriverGuard Driver(new TGSystemThread(true, 0, std::make_unique<TGSystem>()));
    Driver->SetIntegrator(Plan.Integrator);
    Driver->SetForces(Plan.Forces);
    Driver->SetTheta(Plan.Theta);
    const auto Duration = std::chrono::duration<double>(Plan.Seconds);
    for (std::uint16_t Bodies : Plan.Bodies) {
        bool NewLattice = true;
        for (std::int32_t Threads : Plan.Threads) {
            // The pause has to come first: the thread count and the bodies changed below are what
            // the running driver calculates with.
            Driver->Pause(false, true);
            Driver->SetThreadCount(Threads);
            if (NewLattice && Plan.Disc)
                CreateDiscGalaxy(*Driver->System(), Bodies - 1);
            else if (NewLattice)
                CreateBenchCube(*Driver->System(), Bodies);
            NewLattice = false;

            // The driver's counters run on through the series, so a measurement is a difference:
            // 12000 before and 17000 after are 5000 steps.
            const std::uint64_t StepsBefore = Driver->GetStepCount();
            const std::uint64_t EvaluationsBefore = Driver->GetForceEvaluations();
            const Clock::time_point Start = Clock::now();
            Driver->Run();
            std::this_thread::sleep_for(Duration);
            // Parked before the clock is read, so the time includes the step in progress.
            Driver->PauseAfterStep();
            const std::chrono::duration<double> Taken = Clock::now() - Start;

            const std::string Error = Driver->LastError();
            if (!Error.empty())
                throw std::runtime_error("a calculation step failed: " + Error);
            TBenchMeasurement Result;
            Result.Bodies = Bodies;
            Result.Threads = Threads;
            Result.Steps = Driver->GetStepCount() - StepsBefore;
            Result.Evaluations = Driver->GetForceEvaluations() - EvaluationsBefore;
            Result.Seconds = Taken.count();
            Result.StepsPerSecond = Result.Seconds > 0.0 ? static_cast<double>(Result.Steps) / Result.Seconds : 0.0;
            OnMeasured(Result, *Driver->System());
        }
    }
}
