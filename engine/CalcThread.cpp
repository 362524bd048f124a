/*
 * Computes ranges of bodies on a worker thread, one order at a time. Offer stores the order and
 * signals through Busy; Execute wakes, claims the order, copies it, hands it to ComputeRange and
 * marks it finished. Terminate signals the same way to end the loop, and must come before the
 * destructor, which joins the thread.
 */
#include "CalcThread.h"

#include <stdexcept>
#include <string>

void ComputeRange(const TCalcOrder& Order)
{
    if (Order.Hooks != nullptr && Order.Worker != 0) {
        std::int32_t Armed = Order.Worker;
        // The exchange makes the fault fire once: 2, armed for worker 2, becomes 0, and that
        // worker's next order computes normally.
        if (Order.Hooks->FailWorker.load(std::memory_order_relaxed) == Armed &&
            Order.Hooks->FailWorker.compare_exchange_strong(Armed, 0))
            throw std::runtime_error("injected failure in worker " + std::to_string(Order.Worker));
    }
    if (Order.Phase == TCalcPhase::Forces && Order.Tree != nullptr)
        Order.Tree->ForcesRange(Order.System->Objects, Order.Start, Order.End);
    else if (Order.Phase == TCalcPhase::Forces)
        Order.System->CalcForcesRange(Order.Start, Order.End);
    else
        Order.System->MoveRange(Order.Start, Order.End, Order.TimeStep);
}

TGCalcThread::TGCalcThread(std::int32_t Number, std::chrono::nanoseconds SpinCeiling)
    : Number(Number), Spin(SpinCeiling.count())
{
    // Started in the body, once all members are initialised, because Execute uses them at once.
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
    // Kept apart from Order as an atomic because Execute reads it before the claim.
    Hooks.store(Value.Hooks, std::memory_order_relaxed);
    Busy.Offer(Generation);
}

void TGCalcThread::Terminate(std::uint32_t Generation)
{
    // Set before the offer, or the woken worker could miss it and go on to claim.
    Terminated.store(true, std::memory_order_relaxed);
    Busy.Offer(Generation);
}

void TGCalcThread::Execute()
{
    TSpinBudget Budget;
    for (;;) {
        const std::uint32_t Offered = Busy.WaitOffered(Budget, SpinCeiling());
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
        const TCalcOrder Claimed = Order;
        // A failing part must still be finished, or the driver would wait
        // for it forever; the driver picks the error up afterwards.
        try {
            ComputeRange(Claimed);
        } catch (...) {
            Error = std::current_exception();
        }
        // A range that threw counts as well.
        Computed.fetch_add(1, std::memory_order_relaxed);
        Busy.Finish(Offered);
    }
}
