// What the windows draw and list, copied from the bodies by the driver at the
// end of a step (TGSystemThread::Published), so that a paint or a table
// refresh reads a finished step without waiting for the one in progress.
//
// One copy is never changed once published: the driver fills a buffer that
// no reader holds and then makes it the latest (TBodyPublisher). Arrays per
// field, as the drawing loop reads them; a copy's arrays only grow, so once
// the body count and the names have settled, publishing allocates nothing.
#pragma once

#include "engine/GSystem.h"
#include "engine/RangeRunner.h"
#include "engine/RunState.h"
#include "engine/TrailRecorder.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct TPublishedBodies {
    // Bodies in list order; the arrays may be longer than Count.
    std::int32_t Count = 0;
    std::vector<double> PosX, PosY;     // m
    std::vector<double> SpeedX, SpeedY; // m/s
    std::vector<double> ForceX, ForceY; // N, as the last force phase left them
    std::vector<double> Mass;           // kg
    std::vector<double> Diameter;       // m
    std::vector<std::int32_t> Color;    // $00BBGGRR
    std::vector<std::string> Name;
    // The moment of the copy: where the run stood (TGSystemThread::RunState
    // then, without the method's own state, which only a parked driver
    // gives) and the step in effect (GetTimeStep then).
    TRunState Run;
    double TimeStep = 0.0;
    // The bodies' recent paths at the same moment, while the driver records
    // them (empty otherwise): the trail recorder belongs to the step, so a
    // picture with trails would else have to wait for it.
    TTrailCopy Trails;

    // Copies the bodies of System (which nobody changes meanwhile), in
    // ranges of bodies that Runner may share out.
    void Take(const TGSystem& System, TRangeRunner& Runner = OneRange());
};

// The least time between two copies of a running driver.
inline constexpr std::chrono::milliseconds PublishInterval{1};
// The same while the trails are recorded: their copy (up to 8 MiB) costs
// more than a small system's step, and a picture at 60 a second never needs
// a fresher one.
inline constexpr std::chrono::milliseconds TrailsPublishInterval{16};

// The buffers behind the published copies, shared by the driver and every
// copy handed out, so that a reader may keep its copy after the driver has
// released itself. One mutex orders a reader's use of a buffer before the
// driver's next filling of it; it is held only to pick a buffer or a pointer.
class TBodyPublisher : public std::enable_shared_from_this<TBodyPublisher> {
public:
    // Driver: a buffer that no reader holds and that is not the latest, to
    // fill and then Publish. Allocates only while readers hold every buffer.
    TPublishedBodies& Fill();
    // Driver: the buffer last handed out by Fill becomes the latest.
    void Publish();
    // Any thread: the latest copy (null before the first Publish and after
    // Withdraw).
    std::shared_ptr<const TPublishedBodies> Latest();
    // Driver: no copy is the latest any more, and the buffers no reader
    // holds give their memory back.
    void Withdraw();

private:
    void Release(std::size_t Index);

    std::mutex Mutex;
    std::vector<std::unique_ptr<TPublishedBodies>> Buffers;
    std::vector<std::int32_t> Readers; // per buffer
    std::size_t LatestIndex = 0;
    std::size_t Filling = 0;
    bool Any = false; // a buffer has been published
};
