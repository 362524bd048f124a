// kelvara-cli run --mpi: one run spread over the ranks that mpirun starts.
// Every rank holds every body; rank 0 reads or generates the start and sends
// it to the others. In each step a rank computes the forces of its own range
// of the bodies (with its threads, as the driver does on one machine), the
// ranks trade the merge partners they found, all run the same contact pass,
// each moves the survivors of its range and the ranks trade the moved
// positions and speeds. So every rank holds the same bodies after each step,
// bit for bit those of the phased step on one machine. Ranks that all run on
// one machine trade through a block of memory they map instead
// (TClaimShare): the ranges are claimed as the ranks come, so a rank the
// system does not run leaves its range to the others. Rank 0 alone writes
// the results and the summary.
//
// Faults end every rank with status 1: a failure that all ranks know of
// (a file, the start, a failed force phase) is reported by rank 0 in one
// line; a rank that fails where the others cannot hear of it aborts the job.
#include "tools/RunOptions.h"
#include "tools/RunStart.h"

#include "tools/BodyPacket.h"
#include "tools/ChunkedRun.h"
#include "driver/share/ClaimShare.h"
#include "driver/DriverGuard.h"
#include "driver/GSystemThread.h"
#include "driver/share/RangeShare.h"
#include "tools/StopSignals.h"

#include <mpi.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <sys/time.h>
#include <unistd.h>
#include <vector>

namespace {

// mpirun forwards what a rank has written only while the job lives; a rank
// that ends the job right after its last line loses it now and then.
// Safe in a signal handler.
void LingerForOutput()
{
    const timespec Linger = {0, 200'000'000};
    ::nanosleep(&Linger, nullptr);
}

// After a stop signal a rank looks every StopDeadline whether steps are
// still being exchanged; the first look only notes the count. mpirun kills
// the ranks a second after its SIGTERM, and a rank whose exchange waits for
// a dead rank should say why the job ended before that: at the second look.
constexpr std::chrono::milliseconds StopDeadline(200);

// Steps exchanged so far, read by the deadline's handler: a run that still
// exchanges steps will reach its boundary; one that does not waits for a
// dead rank.
std::atomic<std::uint32_t> StepsExchanged{0};
static_assert(std::atomic<std::uint32_t>::is_always_lock_free, "read in a signal handler");

// Set once rank 0 has said why the run failed.
volatile std::sig_atomic_t FailureReported = 0;
volatile std::sig_atomic_t RankZero = 0;

// mpirun ends the job with SIGTERM when a rank dies or the run is
// interrupted; rank 0 then says so, since nobody else will say it in one
// line, unless it has said why already. Every rank ends with status 1.
extern "C" void JobEnded(int)
{
    static const char Text[] = "kelvara-cli run: the MPI job was ended: a rank died or the run was interrupted\n";
    if (RankZero != 0 && FailureReported == 0) {
        [[maybe_unused]] const auto Written = ::write(STDERR_FILENO, Text, sizeof Text - 1);
        LingerForOutput();
    }
    ::_exit(1);
}

// The stop deadline has passed: while steps are still being exchanged (a
// batch system's SIGTERM with time to spare, a slow machine), wait another
// deadline; otherwise end as without checkpoints.
extern "C" void StopDeadlinePassed(int)
{
    static bool Looked = false;
    static std::uint32_t Seen = 0;
    const std::uint32_t Now = StepsExchanged.load(std::memory_order_relaxed);
    if (!Looked || Now != Seen) {
        Looked = true;
        Seen = Now;
        itimerval Timer = {};
        Timer.it_value.tv_usec = static_cast<long>(std::chrono::microseconds(StopDeadline).count());
        ::setitimer(ITIMER_REAL, &Timer, nullptr);
        return;
    }
    JobEnded(SIGALRM);
}

// An exchange failed, mostly because a rank died and the others noticed
// before mpirun ended them: rank 0 says so, and every rank ends the job.
extern "C" void ExchangeFailed(MPI_Comm* Comm, int* Code, ...)
{
    if (RankZero != 0 && FailureReported == 0) {
        char Text[MPI_MAX_ERROR_STRING] = {};
        int Length = 0;
        MPI_Error_string(*Code, Text, &Length);
        std::fprintf(stderr, "kelvara-cli run: the MPI job was ended: an exchange between the ranks failed (%s)\n",
                     Text);
        FailureReported = 1;
        LingerForOutput();
    }
    MPI_Abort(*Comm, 1);
}

// MPI for the length of the command. The driver thread makes the exchanges
// of a step while the main thread waits for it, so calls come from two
// threads, never at once.
class TMpiSession {
public:
    TMpiSession()
    {
        // Open MPI polls for messages without pause while a rank waits in an
        // exchange. Ranks that share a machine with other programs, or that
        // have more ranks than cores, then spend the processor a late rank
        // needs on waiting for it: a waiting rank yields it instead. Set here
        // so that every run has it; a value from mpirun's command line or the
        // environment stays.
        ::setenv("OMPI_MCA_mpi_yield_when_idle", "1", 0);
        int Provided = 0;
        MPI_Init_thread(nullptr, nullptr, MPI_THREAD_SERIALIZED, &Provided);
        MPI_Comm_rank(MPI_COMM_WORLD, &Rank);
        MPI_Comm_size(MPI_COMM_WORLD, &Ranks);
        if (Provided < MPI_THREAD_SERIALIZED) {
            if (Rank == 0)
                std::fprintf(stderr, "kelvara-cli run: the MPI library cannot be called from the stepping thread\n");
            MPI_Abort(MPI_COMM_WORLD, 1);
        }
        RankZero = Rank == 0 ? 1 : 0;
        MPI_Errhandler Handler;
        MPI_Comm_create_errhandler(ExchangeFailed, &Handler);
        MPI_Comm_set_errhandler(MPI_COMM_WORLD, Handler);
        MPI_Errhandler_free(&Handler);
        struct sigaction Action = {};
        Action.sa_handler = JobEnded;
        sigemptyset(&Action.sa_mask);
        sigaction(SIGTERM, &Action, nullptr);
    }
    ~TMpiSession() { MPI_Finalize(); }
    TMpiSession(const TMpiSession&) = delete;
    TMpiSession& operator=(const TMpiSession&) = delete;

    int Rank = 0;
    int Ranks = 1;
};

// Every rank calls this at the same point with its own failure, if any.
// Returns, on every rank, the failure of the lowest rank that had one
// (naming that rank unless it is rank 0).
std::optional<std::string> AgreeOnFailure(const TMpiSession& Mpi, const std::optional<std::string>& Mine)
{
    int First = Mine ? Mpi.Rank : INT_MAX;
    MPI_Allreduce(MPI_IN_PLACE, &First, 1, MPI_INT, MPI_MIN, MPI_COMM_WORLD);
    if (First == INT_MAX)
        return std::nullopt;
    std::string Text = Mpi.Rank == First ? *Mine : std::string();
    int Length = static_cast<int>(Text.size());
    MPI_Bcast(&Length, 1, MPI_INT, First, MPI_COMM_WORLD);
    Text.resize(static_cast<std::size_t>(Length));
    MPI_Bcast(Text.data(), Length, MPI_CHAR, First, MPI_COMM_WORLD);
    return First == 0 ? Text : "rank " + std::to_string(First) + ": " + Text;
}

// Runs Action and returns its error message, if it threw.
template <typename Fn>
std::optional<std::string> Failure(Fn&& Action)
{
    try {
        Action();
    } catch (const std::exception& E) {
        return std::string(E.what());
    }
    return std::nullopt;
}

// The gathers of a shared step as MPI collectives over all ranks.
class TMpiShare final : public TRangeShare {
public:
    explicit TMpiShare(const TMpiSession& Mpi) : TRangeShare(Mpi.Rank, Mpi.Ranks) { }

protected:
    void GatherCounts(int Value, std::span<int> Counts) override
    {
        StepsExchanged.fetch_add(1, std::memory_order_relaxed);
        MPI_Allgather(&Value, 1, MPI_INT, Counts.data(), 1, MPI_INT, MPI_COMM_WORLD);
    }
    void GatherInts(std::span<const int> Mine, std::span<int> All, std::span<const int> Counts,
                    std::span<const int> Offsets) override
    {
        MPI_Allgatherv(Mine.data(), static_cast<int>(Mine.size()), MPI_INT, All.data(), Counts.data(), Offsets.data(),
                       MPI_INT, MPI_COMM_WORLD);
    }
    void GatherDoubles(std::span<double> Values, std::span<const int> Counts, std::span<const int> Offsets) override
    {
        MPI_Allgatherv(MPI_IN_PLACE, 0, MPI_DATATYPE_NULL, Values.data(), Counts.data(), Offsets.data(), MPI_DOUBLE,
                       MPI_COMM_WORLD);
    }
};

// Whether the ranks trade through memory they share: all of them on this
// machine, unless KELVARA_MPI_SHARED_MEMORY=0 asks for MPI's collectives, as
// ranks on several machines use (to compare the two, and to test the
// collectives on one machine).
bool OnOneMachine(const TMpiSession& Mpi)
{
    if (const char* Value = std::getenv("KELVARA_MPI_SHARED_MEMORY"); Value != nullptr && std::strcmp(Value, "0") == 0)
        return false;
    MPI_Comm Node = MPI_COMM_NULL;
    MPI_Comm_split_type(MPI_COMM_WORLD, MPI_COMM_TYPE_SHARED, 0, MPI_INFO_NULL, &Node);
    int Size = 0;
    MPI_Comm_size(Node, &Size);
    MPI_Comm_free(&Node);
    return Size == Mpi.Ranks;
}

// Memory that every rank maps, allocated by rank 0 and zeroed before any
// rank uses it; freed by all ranks together.
class TSharedBlock {
public:
    TSharedBlock(const TMpiSession& Mpi, std::size_t Bytes)
    {
        // Room to start every rank's view on the same 64-byte boundary
        // (the mapping is page-aligned everywhere).
        const std::size_t Padded = Bytes + 64;
        void* Mine = nullptr;
        MPI_Win_allocate_shared(static_cast<MPI_Aint>(Mpi.Rank == 0 ? Padded : 0), 1, MPI_INFO_NULL, MPI_COMM_WORLD,
                                &Mine, &Window);
        MPI_Aint Size = 0;
        int Unit = 0;
        void* Base = nullptr;
        MPI_Win_shared_query(Window, 0, &Size, &Unit, &Base);
        // The block starts on a cache line of its own, wherever MPI put it.
        const auto Address = reinterpret_cast<std::uintptr_t>(Base);
        Start = reinterpret_cast<void*>((Address + 63) / 64 * 64); // NOLINT(performance-no-int-to-ptr)
        if (Mpi.Rank == 0)
            std::memset(Start, 0, Bytes);
        MPI_Barrier(MPI_COMM_WORLD);
    }
    ~TSharedBlock() { MPI_Win_free(&Window); }
    TSharedBlock(const TSharedBlock&) = delete;
    TSharedBlock& operator=(const TSharedBlock&) = delete;

    void* Start = nullptr;

private:
    MPI_Win Window = MPI_WIN_NULL;
};

// The claim share on the shared block, counting its exchanges for the stop
// deadline as the collectives do.
class TMpiClaimShare final : public TClaimShare {
public:
    TMpiClaimShare(const TMpiSession& Mpi, const TSharedBlock& Block, std::int32_t Bodies)
        : TClaimShare(Block.Start, Mpi.Rank, Mpi.Ranks, Bodies)
    {
    }

protected:
    void Exchanged() override { StepsExchanged.fetch_add(1, std::memory_order_relaxed); }
};

// The chunk decisions of all ranks in one reduction: the others send zeros
// where rank 0's choice holds, so the maximum is rank 0's choice; a signal
// goes with a weight that is larger the lower the rank, so the maximum is
// the first rank's signal.
class TMpiAgreement final : public TChunkAgreement {
public:
    explicit TMpiAgreement(const TMpiSession& Mpi) : Mpi(Mpi) { }
    TChunkDecision Agree(const TChunkDecision& Mine) override
    {
        const bool First = Mpi.Rank == 0;
        constexpr unsigned long long SignalRoom = 256;
        const auto Weight = static_cast<unsigned long long>(Mpi.Ranks - Mpi.Rank);
        unsigned long long Values[4] = {First ? Mine.Steps : 0, First && Mine.Checkpoint ? 1ull : 0,
                                        Mine.Stop ? 1ull : 0,
                                        Mine.Signal > 0 && Mine.Signal < static_cast<int>(SignalRoom)
                                            ? Weight * SignalRoom + static_cast<unsigned long long>(Mine.Signal)
                                            : 0};
        MPI_Allreduce(MPI_IN_PLACE, Values, 4, MPI_UNSIGNED_LONG_LONG, MPI_MAX, MPI_COMM_WORLD);
        return {Values[0], Values[1] != 0, Values[2] != 0, static_cast<int>(Values[3] % SignalRoom)};
    }

private:
    const TMpiSession& Mpi;
};

// Rank 0's start, on every rank: the bodies, and the run state of the
// options, of the start file's settings where the options say nothing, or
// of the checkpoint. Claim takes rank 0's lock on the checkpoint.
TStartPoint ShareStart(const TMpiSession& Mpi, const TRunOptions& Options, std::unique_ptr<TFileLock>& Claim)
{
    TStartPoint Start;
    std::vector<char> Packet;
    std::optional<std::string> Error;
    if (Mpi.Rank == 0)
        Error = Failure([&] {
            // A result file that cannot be written stops the run before
            // its first step, not after hours of stepping.
            Claim = PrepareOutputs(Options);
            Start = StartOfRun(Options);
            if (Options.Control.ResumePath) {
                if (Start.State.Forces != TForceKind::Exact)
                    throw std::runtime_error("--mpi steps only with exact forces, and the checkpoint was written "
                                             "with the tree (resume it without --mpi)");
            } else {
                TRunOptions Settled = Options;
                TakeFileSettings(Settled, Start.System->Settings);
                if (Settled.Forces != TForceKind::Exact)
                    throw std::runtime_error("--mpi steps only with exact forces, and the start file asks for the "
                                             "tree (give --forces exact)");
                Start.State = NewRunState(Settled);
            }
            Packet = PackBodies(*Start.System);
            if (Packet.size() > static_cast<std::size_t>(INT_MAX))
                throw std::runtime_error("the bodies are too many to send to the other ranks at once");
        });
    if (const auto Agreed = AgreeOnFailure(Mpi, Error))
        throw std::runtime_error(*Agreed);

    unsigned long long Size = Packet.size();
    MPI_Bcast(&Size, 1, MPI_UNSIGNED_LONG_LONG, 0, MPI_COMM_WORLD);
    Error = Failure([&] { Packet.resize(Size); });
    if (const auto Agreed = AgreeOnFailure(Mpi, Error))
        throw std::runtime_error(*Agreed);
    MPI_Bcast(Packet.data(), static_cast<int>(Size), MPI_CHAR, 0, MPI_COMM_WORLD);
    // Where the run stands and how it steps: the step count, the method and
    // the length of its state, then the times, the tolerance and the state.
    unsigned long long Counts[3] = {Start.State.Steps, static_cast<unsigned long long>(Start.State.Method),
                                    Start.State.MethodState.size()};
    MPI_Bcast(Counts, 3, MPI_UNSIGNED_LONG_LONG, 0, MPI_COMM_WORLD);
    double Numbers[5] = {Start.State.ElapsedTime, Start.State.TimeStep, Start.State.Tolerance, Start.State.Softening,
                         Start.State.MaxStep};
    MPI_Bcast(Numbers, 5, MPI_DOUBLE, 0, MPI_COMM_WORLD);
    Error = Failure([&] { Start.State.MethodState.resize(Counts[2]); });
    if (const auto Agreed = AgreeOnFailure(Mpi, Error))
        throw std::runtime_error(*Agreed);
    if (Counts[2] > static_cast<unsigned long long>(INT_MAX))
        throw std::runtime_error("the method's state is too large to send to the other ranks at once");
    MPI_Bcast(Start.State.MethodState.data(), static_cast<int>(Counts[2]), MPI_DOUBLE, 0, MPI_COMM_WORLD);
    Start.State.Steps = Counts[0];
    Start.State.Method = static_cast<TIntegratorKind>(Counts[1]);
    Start.State.ElapsedTime = Numbers[0];
    Start.State.TimeStep = Numbers[1];
    Start.State.Tolerance = Numbers[2];
    Start.State.Softening = Numbers[3];
    Start.State.MaxStep = Numbers[4];
    // Every rank steps with exact forces (refused otherwise above).
    Start.State.Forces = TForceKind::Exact;
    if (Mpi.Rank != 0)
        Error = Failure([&] { Start.System = UnpackBodies(Packet); });
    if (const auto Agreed = AgreeOnFailure(Mpi, Error))
        throw std::runtime_error(*Agreed);
    return Start;
}

// The run with Share between the ranks (TMpiShare or TMpiClaimShare).
template <typename TShare>
int RunWithShare(const TMpiSession& Mpi, const TRunOptions& Options, TStartPoint& Start, TShare& Share)
{
    const std::int32_t StartCount = Start.System->GetCount();
    TMpiAgreement Agreement(Mpi);
    std::optional<std::string> Error;
    TRunOutcome Outcome;
    double Elapsed = 0.0;
    std::int32_t EndCount = 0;
    {
        TDriverGuard Driver(new TGSystemThread(true, Options.Threads, std::move(Start.System)));
        Driver->SetPublishing(false); // nothing draws the bodies here
        Driver->SetStepShare(&Share);
        // The same state on every rank: each fails alike or not at all.
        TakeStart(*Driver, Options.Control, Start.State);
        MPI_Barrier(MPI_COMM_WORLD);
        Outcome = RunInChunks(*Driver, Options, Start.State, &Agreement, Mpi.Rank == 0);

        // The driver is parked now: the bodies are ours to read.
        const std::string StepError = Driver->LastError();
        if (!StepError.empty() && !Share.FailureShared()) {
            // The others wait in an exchange this rank will never join.
            std::fprintf(stderr, "kelvara-cli run: rank %d: a calculation step failed: %s\n", Mpi.Rank,
                         StepError.c_str());
            FailureReported = 1;
            LingerForOutput();
            MPI_Abort(MPI_COMM_WORLD, 1);
        }
        if (Share.FailedHere())
            Error = "a calculation step failed: " + StepError;
        else if (Outcome.WriteError)
            Error = Outcome.WriteError;
        else if (Outcome.Overflow)
            Error = OverflowText(Outcome) + "; nothing was written";
        if (const auto Agreed = AgreeOnFailure(Mpi, Error))
            throw std::runtime_error(*Agreed);
        if (Outcome.Stopped) {
            // Every rank stopped at the same step, whichever caught the
            // signal; rank 0 has written the checkpoint.
            if (Outcome.Signal == 0)
                Outcome.Signal = SIGTERM;
            if (Mpi.Rank == 0) {
                ReportStop(Outcome, Options);
                FailureReported = 1;
            }
            return 128 + Outcome.Signal;
        }
        const TGSystem& System = *Driver->System();
        EndCount = System.GetCount();
        Elapsed = Driver->GetElapsedTime();
        if (Mpi.Rank == 0)
            Error = Failure([&] {
                WriteResultsOrKeep(System, Options, RunStateOf(*Driver, true),
                                   Options.Control.CheckpointPath.has_value());
            });
    }
    if (const auto Agreed = AgreeOnFailure(Mpi, Error))
        throw std::runtime_error(*Agreed);

    double Exchange = Share.ExchangeSeconds();
    MPI_Reduce(Mpi.Rank == 0 ? MPI_IN_PLACE : &Exchange, &Exchange, 1, MPI_DOUBLE, MPI_MAX, 0, MPI_COMM_WORLD);
    if (Mpi.Rank == 0) {
        const double PerStep = Outcome.StepsHere > 0 ? static_cast<double>(Share.ExchangedBytes()) /
                                                           static_cast<double>(Outcome.StepsHere)
                                                     : 0.0;
        std::printf("bodies %d -> %d, steps %llu, simulated time %.17g s, %.1f steps/s, ranks %d, threads per rank %d, "
                    "exchange %.3f s, %.0f bytes/step\n",
                    StartCount, EndCount, static_cast<unsigned long long>(Outcome.Steps), Elapsed,
                    StepRate(Outcome.StepsHere, Outcome.Seconds), Mpi.Ranks, Options.Threads > 0 ? Options.Threads : 1,
                    Exchange, PerStep);
    }
    return 0;
}

int RunOnRanks(const TMpiSession& Mpi, const TRunOptions& Options)
{
    std::unique_ptr<TFileLock> Claim; // rank 0's
    TStartPoint Start = ShareStart(Mpi, Options, Claim);
    if (OnOneMachine(Mpi)) {
        // Runs never gain bodies: the start's count is the most a step holds.
        const std::int32_t Bodies = Start.System->GetCount();
        TSharedBlock Block(Mpi, TClaimShare::BlockBytes(Mpi.Ranks, Bodies));
        TMpiClaimShare Share(Mpi, Block, Bodies);
        return RunWithShare(Mpi, Options, Start, Share);
    }
    TMpiShare Share(Mpi);
    return RunWithShare(Mpi, Options, Start, Share);
}

} // namespace

int MpiRun(const TRunOptions& Options)
{
    TMpiSession Mpi;
    if (Options.Control.CheckpointPath) {
        // A signal now asks every rank to stop at the next step boundary,
        // where rank 0 writes a last checkpoint. A step whose exchange waits
        // for a dead rank never ends: past the deadline without a step
        // exchanged, a rank ends as it would without checkpoints.
        struct sigaction Action = {};
        Action.sa_handler = StopDeadlinePassed;
        sigemptyset(&Action.sa_mask);
        sigaction(SIGALRM, &Action, nullptr);
        CatchStopSignals(StopDeadline);
    }
    try {
        return RunOnRanks(Mpi, Options);
    } catch (const std::exception& E) {
        // Every rank knows of the failure; rank 0 alone says what it was,
        // before any rank ends (mpirun ends the others when the first ends
        // with an error).
        if (Mpi.Rank == 0) {
            std::fprintf(stderr, "kelvara-cli run: %s\n", E.what());
            FailureReported = 1;
            LingerForOutput();
        }
        MPI_Barrier(MPI_COMM_WORLD);
        return 1;
    }
}
