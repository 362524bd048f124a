#include "CalcThread.h"

#include <stdexcept>
#include <string>

std::atomic<std::int32_t> CalcThreadFaultForTest{0};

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

void TGCalcThread::StartPhase(TCalcPhase Value)
{
    Phase = Value;
    Busy.Start();
}

void TGCalcThread::Execute()
{
    TSpinBudget Budget;
    const auto Ceiling = [this] { return std::chrono::nanoseconds(SpinRef.load(std::memory_order_relaxed)); };
    Busy.WaitStarted(Budget, Ceiling());
    while (!Terminated.load(std::memory_order_relaxed)) {
        // A failing phase must still clear Busy, or the driver would wait
        // for it forever; the driver picks the error up afterwards.
        try {
            std::int32_t Armed = FirstIndex;
            if (CalcThreadFaultForTest.load(std::memory_order_relaxed) == FirstIndex &&
                CalcThreadFaultForTest.compare_exchange_strong(Armed, 0))
                throw std::runtime_error("injected failure in worker " + std::to_string(FirstIndex));
            TGSystem& System = *SystemRef;
            const std::int32_t Stride = StrideRef;
            if (Phase == TCalcPhase::Forces)
                System.CalcForcesSlice(FirstIndex, Stride);
            else
                System.MoveSlice(FirstIndex, Stride, TimeStep);
        } catch (...) {
            Error = std::current_exception();
        }
        Busy.Finish();
        Busy.WaitStarted(Budget, Ceiling());
    }
}
