#include "driver/CalcThread.h"

#include "driver/PairSchedule.h"

#include <stdexcept>
#include <string>

namespace {

void TestHooksBefore(const TCalcOrder& Order, TDriverTestHooks& Test)
{
    if (Order.Phase == TCalcPhase::Forces) {
        Test.ForceRanges.fetch_add(1, std::memory_order_relaxed);
        if (Order.Thread != 0)
            Test.WorkerForceRanges.fetch_add(1, std::memory_order_relaxed);
    }
    std::int32_t Armed = Order.Thread;
    if (Armed != 0 && Order.Phase == TCalcPhase::Forces && Test.SlowWorker.load(std::memory_order_relaxed) == Armed &&
        Test.SlowWorker.compare_exchange_strong(Armed, 0))
        std::this_thread::sleep_for(std::chrono::milliseconds(Test.SlowMilliseconds.load()));
    if (Order.Worker == 0)
        return;
    Armed = Order.Worker;
    if (Test.FailWorker.load(std::memory_order_relaxed) == Armed && Test.FailWorker.compare_exchange_strong(Armed, 0))
        throw std::runtime_error("injected failure in worker " + std::to_string(Order.Worker));
}

} // namespace

void ComputeRange(const TCalcOrder& Order)
{
    if (Order.Hooks != nullptr)
        TestHooksBefore(Order, *Order.Hooks);
    if (Order.Phase == TCalcPhase::Work)
        Order.Work->Run(Order.Start, Order.End);
    else if (Order.Phase == TCalcPhase::Forces && Order.Tree != nullptr)
        Order.Tree->ForcesRange(Order.System->Objects, Order.Start, Order.End);
    else if (Order.Phase == TCalcPhase::Forces)
        Order.System->CalcForcesRange(Order.Start, Order.End);
    else
        Order.System->MoveRange(Order.Start, Order.End, Order.TimeStep);
}

void ComputeOrder(const TCalcOrder& Order)
{
    if (Order.Pairs != nullptr) {
        if (Order.Hooks != nullptr)
            TestHooksBefore(Order, *Order.Hooks);
        Order.Pairs->Work(Order.Thread);
        return;
    }
    if (Order.Queue == nullptr) {
        ComputeRange(Order);
        return;
    }
    TCalcOrder Range = Order;
    for (std::int32_t Index; (Index = Order.Queue->Claim()) >= 0;) {
        Range.Start = Order.Queue->Ranges[Index].Start;
        Range.End = Order.Queue->Ranges[Index].End;
        ComputeRange(Range);
    }
}

TGCalcThread::TGCalcThread(std::int32_t Number, std::chrono::nanoseconds SpinCeiling)
    : Number(Number)
    , Spin(SpinCeiling.count())
{
    Thread = std::thread(&TGCalcThread::Execute, this);
    ++Live;
}

TGCalcThread::~TGCalcThread()
{
    Thread.join();
    --Live;
}

void TGCalcThread::Offer(const TCalcOrder& Value, std::uint32_t Generation)
{
    Order = Value;
    Hooks.store(Value.Hooks, std::memory_order_relaxed);
    Busy.Offer(Generation);
}

void TGCalcThread::Terminate(std::uint32_t Generation)
{
    Terminated.store(true, std::memory_order_relaxed);
    Busy.Offer(Generation);
}

void TGCalcThread::Execute()
{
    // The tree's steps offer a dozen short phases in a row, the gaps between
    // them a few microseconds of the driver's own: after such a phase the
    // worker waits with a budget of their own (BurstSpinBudget), which the
    // longer waits between other phases (where sleeping pays) do not wear
    // down. No spinning at all stays no spinning.
    TSpinBudget Budget, InBurst(BurstSpinBudget);
    bool Burst = false;
    for (;;) {
        const auto Ceiling = SpinCeiling();
        const std::uint32_t Offered = Burst
                                          ? Busy.WaitOffered(InBurst, Ceiling.count() != 0 ? BurstSpinBudget : Ceiling)
                                          : Busy.WaitOffered(Budget, Ceiling);
        if (Terminated.load(std::memory_order_relaxed))
            break;
        if (TDriverTestHooks* Test = Hooks.load(std::memory_order_relaxed)) {
            std::int32_t Hold = Number;
            if (Test->HoldWorker.load(std::memory_order_relaxed) == Number &&
                Test->HoldWorker.compare_exchange_strong(Hold, -1)) {
                while (Test->HoldWorker.load() == -1)
                    std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        }
        // Taken over by the driver: nothing to do in this phase.
        if (!Busy.Claim(Offered))
            continue;
        TCalcOrder Claimed = Order;
        Claimed.Thread = Number;
        Burst = Claimed.Phase == TCalcPhase::Work || Claimed.Tree != nullptr;
        // A failing part must still be finished, or the driver would wait
        // for it forever; the driver picks the error up afterwards.
        try {
            ComputeOrder(Claimed);
        } catch (...) {
            Error = std::current_exception();
        }
        Computed.fetch_add(1, std::memory_order_relaxed);
        Busy.Finish(Offered);
    }
}
