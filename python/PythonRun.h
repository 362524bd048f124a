// One run of the Python module: a driver and its bodies, the run's settings
// and where it stands, stepped as kelvara-cli run steps (RunInChunks), so that
// the same run gives the same bits. Knows nothing of Python: the module
// (Module.cpp) holds the interpreter's lock around it and looks for Ctrl+C
// between the chunks (TChunkAgreement).
//
// Every member is for one thread at a time; the bodies may be read and changed
// only between steps, when the driver is parked.
#pragma once

#include "driver/DriverGuard.h"
#include "engine/Conservation.h"
#include "engine/MergeLog.h"
#include "files/Checkpoint.h"
#include "tools/ChunkedRun.h"
#include "tools/RunOptions.h"
#include "tools/RunStart.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

// The names of the methods and of the force choices, from the engine's name
// tables, and a list of them as the command line's messages give it
// ("euler, leapfrog or ias15").
std::vector<std::string> MethodNames();
std::vector<std::string> ForceNames();
std::string Choices(const std::vector<std::string>& Names);

// The values of a body that the arrays of the module carry.
enum class TBodyField { PosX, PosY, SpeedX, SpeedY, Mass, Diameter };

class TPythonRun {
public:
    // An empty system, or what Options give: a scenario file (its method,
    // time step and forces become the run's), a generator, or a checkpoint
    // (Control.ResumePath). Throws the reader's or the checkpoint's error.
    explicit TPythonRun(const TRunOptions& Options);
    ~TPythonRun();
    TPythonRun(const TPythonRun&) = delete;
    TPythonRun& operator=(const TPythonRun&) = delete;

    // The settings, taking effect from the next step. The setters throw
    // std::invalid_argument with the command line's words for a value it
    // would refuse.
    void SetIntegrator(const std::string& Name);
    std::string Integrator() const;
    void SetTolerance(double Value);
    double Tolerance() const;
    void SetForces(const std::string& Name);
    std::string Forces() const;
    void SetTheta(double Value);
    double Theta() const;
    void SetSoftening(double Value);
    double Softening() const;
    void SetTimeStep(double Value);
    double TimeStep() const;
    // The adaptive method's largest step apart from its first (0: none).
    void SetMaxStep(double Value);
    double MaxStep() const;
    void SetThreads(std::int64_t Count);
    std::int32_t Threads() const;

    // The pace a saved scenario asks the window for, in simulated seconds
    // per real second; 0 for none. Only the files carry it.
    void SetTimePerSecond(double Value);
    double TimePerSecond() const { return TimeScale; }

    double Time() const;
    std::uint64_t Steps() const;
    std::uint64_t ForceEvaluations() const;
    std::int32_t Count() const;

    // Count more steps; Between (null for none) is asked at every chunk
    // boundary whether to go on. Returns whether the run was stopped there.
    // Throws std::runtime_error when a step failed (the driver's message).
    bool Step(std::uint64_t Count, TChunkAgreement* Between);
    // Steps up to the simulated time Time (nothing when it is reached);
    // throws std::invalid_argument when the time step cannot reach it.
    bool Integrate(double Time, TChunkAgreement* Between);

    // Values of every body, in order, and setting them all at once: Values
    // must hold one finite value per body (diameters above 0, masses not 0),
    // or nothing changes and std::invalid_argument names the fault.
    void Read(TBodyField Field, double* Out) const;
    void Write(TBodyField Field, std::span<const double> Values);
    std::vector<std::string> Names() const;
    void SetNames(const std::vector<std::string>& Names);
    std::vector<std::int32_t> Colors() const;
    void SetColors(std::span<const std::int64_t> Colors);
    // Appends bodies, one per entry of the spans (all of one length), after
    // the same checks; a body without a name gets "M" and its index.
    void Add(std::span<const double> Mass, std::span<const double> Diameter, std::span<const double> PosX,
             std::span<const double> PosY, std::span<const double> SpeedX, std::span<const double> SpeedY,
             const std::vector<std::string>* Names, std::span<const std::int64_t> Colors);
    // Takes out the body at Index (negative: from the end); std::out_of_range outside.
    void Remove(std::int64_t Index);

    // What the energy's pair sum reads (ComputeConservation), copied, so
    // that it may be summed while the run steps on.
    TConservationInput ConservationInput() const;
    // The total momentum, summed over the bodies in order as the
    // conservation readout sums it, without its pair sum.
    void Momentum(double& X, double& Y) const;
    const std::vector<TMergeEvent>& Merges() const { return Log.All(); }

    // A scenario file with the run's settings, kelvara-cli's exact dump, and
    // a checkpoint that kelvara-cli run --resume goes on from.
    void Save(const std::string& Path);
    void DumpExact(const std::string& Path) const;
    void Checkpoint(const std::string& Path) const;

private:
    TRunState State() const;
    TGSystem& System() const { return *(*Driver)->System(); }

    // Declared before the driver, whose system notes into it: freed after it.
    TMergeLog Log;
    std::unique_ptr<TDriverGuard> Driver;
    TRunOptions Options;
    double TimeScale = 0.0; // the pace for the window (TimePerSecond), kept when saved
};
