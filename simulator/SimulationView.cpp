// TSimulation's view: pan, zoom, fit and the selection the view follows.
#include "simulator/Simulation.h"

#include "driver/GSystemThread.h"
#include "simulator/Picking.h"
#include "simulator/StepLockGuard.h"
#include "simulator/ViewTransform.h"

#include <algorithm>
#include <limits>

namespace {

// A + B is formed in 64 bits and must fit there, as the difference of two 32-bit mouse positions
// does. The result stops at the 32-bit limits instead of wrapping: 2147483600 + 100 gives
// 2147483647.
std::int32_t SaturatedSum(std::int32_t A, std::int64_t B)
{
    const std::int64_t Sum = std::int64_t{A} + B;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(Sum, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

} // namespace

// Index is stored unchecked; one that fits no published body is reported as no selection.
void TSimulation::SelectBody(std::int32_t Index, bool ResetPan)
{
    if (ResetPan)
        CentreView();
    ViewState.Selected = Index;
    ShowSelectionState();
}

void TSimulation::PickAt(std::int32_t Width, std::int32_t Height, std::int32_t X, std::int32_t Y)
{
    std::optional<TBodyValues> Values;
    {
        // One hold of the lock covers the pick and the reading of its values, so both concern the
        // same bodies. It ends before the signals, whose slots may take time or the lock
        // themselves.
        TStepLockGuard Lock(SystemThread);
        SelectNearest(SystemThread, ViewState, Width, Height, X, Y);
        Values = SelectedValues(*SystemThread->System());
    }
    if (Values)
        emit BodyPicked(*Values);
    ShowSelectionState();
}

void TSimulation::PanBy(std::int64_t DX, std::int64_t DY)
{
    ViewState.OffsetX = SaturatedSum(ViewState.OffsetX, DX);
    ViewState.OffsetY = SaturatedSum(ViewState.OffsetY, DY);
}

void TSimulation::CentreView()
{
    ViewState.OffsetX = 0;
    ViewState.OffsetY = 0;
}

// The offsets are pixels, so they grow with the scale and the pan still stands for the same
// distance in space, to within the rounding.
void TSimulation::ZoomIn()
{
    ViewState.OffsetX = RoundToInt32(ViewState.OffsetX / WheelFactor);
    ViewState.OffsetY = RoundToInt32(ViewState.OffsetY / WheelFactor);
    ViewState.Scale = ViewState.Scale / WheelFactor;
}

void TSimulation::ZoomOut()
{
    ViewState.OffsetX = RoundToInt32(ViewState.OffsetX * WheelFactor);
    ViewState.OffsetY = RoundToInt32(ViewState.OffsetY * WheelFactor);
    ViewState.Scale = ViewState.Scale * WheelFactor;
}

// Unlike a wheel notch, this leaves the pixel offsets alone, so a pan then spans another distance.
void TSimulation::SetScale(double PixelsPerAu)
{
    ViewState.Scale = PixelsPerAu;
}

void TSimulation::SetDiameterZoom(double Factor)
{
    ViewState.DiameterZoom = Factor;
}

void TSimulation::Fit(TFitReach Reach, std::int32_t Width, std::int32_t Height, const TFitMargins& Margins)
{
    // The bodies the picture shows: fitting never waits for a step.
    const std::shared_ptr<const TPublishedBodies> Bodies = SystemThread->Published();
    if (Reach == TFitReach::Motion)
        FitViewToMotion(*Bodies, ViewState, Width, Height, Margins);
    else
        FitView(*Bodies, ViewState, Width, Height, Margins);
}

void TSimulation::ResetView()
{
    ::ResetView(ViewState);
    ShowSelectionState();
}

void TSimulation::ShowSelectionState()
{
    // From the published copy: a merge that moves the selection past the end
    // shows at the next picture, which reports it as well.
    emit SelectionChanged(HasSelection(*SystemThread->Published(), ViewState));
}

// Emits on every call, changed or not, and leaves the stored index as it is.
void TSimulation::ReportSelection(bool Present)
{
    emit SelectionChanged(Present);
}
