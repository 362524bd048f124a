// What a checkpoint costs at many bodies, on the benchmark's lattice:
//
//   CheckpointBytes  the file's bytes made from the live list: what a run
//                    does while its driver is parked (the stall of a step)
//   CheckpointWrite  those bytes written atomically (a new file, flushed to
//                    the disk, renamed over the old one): the writer thread's
//                    share, which the steps do not wait for
//   CheckpointTotal  both, as one checkpoint from the bodies to the disk
//   CheckpointRead   reading and checking a checkpoint, as --resume does
//   AutosaveCopy     the copy of the bodies the window takes under its lock
//                    before the autosave's thread makes and writes the bytes
//
// The files go to $KELVARA_BENCH_DIR, or the temporary folder.
#include <benchmark/benchmark.h>

#include "files/Checkpoint.h"
#include "files/FileBytes.h"
#include "engine/GSystem.h"
#include "shared/Scenes.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

std::unique_ptr<TGSystem> Lattice(std::int64_t Count)
{
    return BenchCube(static_cast<std::uint16_t>(Count));
}

TRunState SomeState()
{
    TRunState State;
    State.Steps = 123456;
    State.ElapsedTime = 1e9;
    State.TimeStep = 3600.0;
    return State;
}

std::string BenchFile()
{
    const char* Folder = std::getenv("KELVARA_BENCH_DIR");
    const std::filesystem::path Base = Folder != nullptr ? Folder : std::filesystem::temp_directory_path();
    return (Base / "kelvara-checkpoint-bench.ckpt").string();
}

void CheckpointBytesOnly(benchmark::State& State)
{
    const auto System = Lattice(State.range(0));
    std::size_t Size = 0;
    for (auto _ : State) {
        const std::string Bytes = CheckpointBytes(*System, SomeState());
        Size = Bytes.size();
        benchmark::DoNotOptimize(Bytes.data());
    }
    State.counters["bytes"] = static_cast<double>(Size);
}

void CheckpointWrite(benchmark::State& State)
{
    const auto System = Lattice(State.range(0));
    const std::string Bytes = CheckpointBytes(*System, SomeState());
    const std::string File = BenchFile();
    for (auto _ : State)
        WriteFileAtomically(File, Bytes);
    std::filesystem::remove(File);
    State.counters["bytes"] = static_cast<double>(Bytes.size());
}

void CheckpointTotal(benchmark::State& State)
{
    const auto System = Lattice(State.range(0));
    const std::string File = BenchFile();
    for (auto _ : State)
        WriteFileAtomically(File, CheckpointBytes(*System, SomeState()));
    std::filesystem::remove(File);
}

void CheckpointRead(benchmark::State& State)
{
    const auto System = Lattice(State.range(0));
    const std::string File = BenchFile();
    WriteFileAtomically(File, CheckpointBytes(*System, SomeState()));
    for (auto _ : State)
        benchmark::DoNotOptimize(ReadCheckpoint(File).System->GetCount());
    std::filesystem::remove(File);
}

void AutosaveCopy(benchmark::State& State)
{
    const auto System = Lattice(State.range(0));
    for (auto _ : State) {
        std::vector<TMasseObjekt> Copy;
        Copy.reserve(static_cast<std::size_t>(System->GetCount()));
        for (std::int32_t I = 0; I < System->GetCount(); ++I)
            Copy.push_back(*System->Objects[I]);
        benchmark::DoNotOptimize(Copy.data());
    }
}

} // namespace

BENCHMARK(CheckpointBytesOnly)->Name("CheckpointBytes")->Arg(1000)->Arg(65535)->Unit(benchmark::kMillisecond);
BENCHMARK(CheckpointWrite)->Arg(1000)->Arg(65535)->Unit(benchmark::kMillisecond);
BENCHMARK(CheckpointTotal)->Arg(1000)->Arg(65535)->Unit(benchmark::kMillisecond);
BENCHMARK(CheckpointRead)->Arg(1000)->Arg(65535)->Unit(benchmark::kMillisecond);
BENCHMARK(AutosaveCopy)->Arg(1000)->Arg(65535)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
