#include "CalcThread.h"

#include <stdexcept>
#include <string>

std::atomic<std::int32_t> CalcThreadFaultForTest{0};
std::atomic<std::int32_t> CalcThreadHoldForTest{0};
std::atomic<bool> CalcThreadOfferEverySliceForTest{false};

void ComputeSlice(TGSystem& System, TCalcPhase Phase, std::int32_t Start, std::int32_t Stride, double TimeStep)
{
    std::int32_t Armed = Start;
    if (Start != 0 && CalcThreadFaultForTest.load(std::memory_order_relaxed) == Start &&
        CalcThreadFaultForTest.compare_exchange_strong(Armed, 0))
        throw std::runtime_error("injected failure in worker " + std::to_string(Start));
    if (Phase == TCalcPhase::Forces)
        System.CalcForcesSlice(Start, Stride);
    else
        System.MoveSlice(Start, Stride, TimeStep);
}

TGCalcThread::TGCalcThread(const std::unique_ptr<TGSystem>& SystemRef, std::int32_t FirstIndex,
                           const std::int32_t& StrideRef, const std::atomic<std::int64_t>& SpinRef)
    : SystemRef(SystemRef), FirstIndex(FirstIndex), StrideRef(StrideRef), SpinRef(SpinRef)
{
    Thread = std::thread(&TGCalcThread::Execute, this);
    ++Live;
}

TGCalcThread::~TGCalcThread()
{
    Thread.join();
    --Live;
}

void TGCalcThread::Offer(TCalcPhase Value, double Step, std::uint32_t Generation)
{
    Phase = Value;
    TimeStep = Step;
    Busy.Offer(Generation);
}

void TGCalcThread::Terminate(std::uint32_t Generation)
{
    Terminated.store(true, std::memory_order_relaxed);
    Busy.Offer(Generation);
}

void TGCalcThread::Execute()
{
    TSpinBudget Budget;
    const auto Ceiling = [this] { return std::chrono::nanoseconds(SpinRef.load(std::memory_order_relaxed)); };
    std::uint32_t Seen = 0;
    for (;;) {
        Seen = Busy.WaitOffered(Seen, Budget, Ceiling());
        if (Terminated.load(std::memory_order_relaxed))
            break;
        if (std::int32_t Hold = FirstIndex; CalcThreadHoldForTest.load(std::memory_order_relaxed) == FirstIndex &&
                                            CalcThreadHoldForTest.compare_exchange_strong(Hold, -1)) {
            while (CalcThreadHoldForTest.load() == -1)
                std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        // Taken over by the driver: nothing to do in this phase.
        if (!Busy.Claim(Seen))
            continue;
        // A failing slice must still be finished, or the driver would wait
        // for it forever; the driver picks the error up afterwards.
        try {
            ComputeSlice(*SystemRef, Phase, FirstIndex, StrideRef, TimeStep);
        } catch (...) {
            Error = std::current_exception();
        }
        Computed.fetch_add(1, std::memory_order_relaxed);
        Busy.Finish(Seen);
    }
}
