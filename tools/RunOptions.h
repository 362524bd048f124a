// What kelvara-cli run is asked to do, and the parts of a run that the run
// on one machine and the run spread over MPI ranks share.
#pragma once

#include "tools/CliArgs.h"
#include "tools/RunControl.h"
#include "tools/SeriesFile.h"
#include "engine/GSystem.h"
#include "engine/ForceKind.h"
#include "engine/IntegratorKind.h"
#include "files/FileLock.h"
#include "shared/Scenes.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// The generators' fields, at the settings window's defaults.
struct TGeneratorSettings {
    double Spacing = WindowDefaults::Spacing;
    double Impulse = WindowDefaults::Impulse; // spiral only
    double MassMin = WindowDefaults::MassMin;
    double MassMax = WindowDefaults::MassMax;
    double DiameterMin = WindowDefaults::DiameterMin;
    double DiameterMax = WindowDefaults::DiameterMax;
};

enum class TSource { None, File, Cube, Spiral, Disc };

// The most bodies --cube, --spiral and --disc make: no more than a scenario
// file within its size limit can hold (a body takes more than 32 bytes of
// it), so that every generated system can be saved and read again.
inline constexpr std::int32_t MaxGeneratedBodies = 1 << 21;

struct TRunOptions {
    TSource Source = TSource::None;
    std::string File;
    std::int32_t Count = 0;
    TGeneratorSettings Generator;
    std::uint64_t Steps = 0;
    // Run to this simulated time instead of a number of steps (--until).
    std::optional<double> Until;
    std::int32_t Threads = 0;
    double TimeStep = 1.0;
    TIntegratorKind Integrator = TIntegratorKind::Euler;
    double Tolerance = DefaultTolerance;
    TForceKind Forces = TForceKind::Exact;
    double Theta = DefaultTheta;
    double Softening = 0.0; // m
    double MaxStep = 0.0;   // s; 0: the time step
    // Given on the command line, so a file's settings do not replace them;
    // TimeStepGiven also once a start file gave its step (TakeFileSettings).
    bool TimeStepGiven = false;
    bool IntegratorGiven = false;
    bool ToleranceGiven = false;
    bool ForcesGiven = false;
    bool ThetaGiven = false;
    bool SofteningGiven = false;
    bool MaxStepGiven = false;
    std::optional<std::string> SavePath;
    std::optional<std::string> DumpPath;
    bool Mpi = false;
    TRunControl Control; // checkpoints, resuming, progress
    TSeriesOptions Series;
};

TRunOptions ParseRunOptions(TCliArgs& Args);
// Reads the file or runs the generator; throws the reader's error.
std::unique_ptr<TGSystem> BuildStart(const TRunOptions& Options);
// The method, time step and tolerance a scenario file carries, where the
// command line did not give them.
void TakeFileSettings(TRunOptions& Options, const TScenarioSettings& Settings);
// The step the run asks its driver for: the time step, or infinity for the
// adaptive method when no step was given, which lets it choose its first
// step from the bodies and bounds its steps only by MaxStep.
double AskedTimeStep(const TRunOptions& Options);
// The largest magnitude a start value may have (--dt and what the generators
// make of --spacing, --impulse, --mass and --diameter): the square of a
// larger number, or the product of two, overflows, and the first step would
// fill every field with NaN.
inline constexpr double MaxStartMagnitude = 1e150;
// Throws TUsageError naming the option when a generated start has a body
// beyond MaxStartMagnitude (a scenario file's bodies are its own).
void CheckGeneratedStart(const TRunOptions& Options, const TGSystem& System);
// Checks before the first step that every file the run writes (--save,
// --dump-exact, --checkpoint) can be written, and claims the checkpoint for
// this run (TFileLock) for as long as the returned object lives. Throws the
// file layer's error naming the file.
std::unique_ptr<TFileLock> PrepareOutputs(const TRunOptions& Options);
// Writes the save and the exact dump that Options ask for: both are tried,
// and the first failure is thrown.
void WriteResults(const TGSystem& System, const TRunOptions& Options);
// Steps per second of a run, 0 when nothing was timed.
double StepRate(std::uint64_t Steps, double Seconds);

// kelvara-cli run --mpi (MpiRun.cpp, built only with MPI).
int MpiRun(const TRunOptions& Options);
