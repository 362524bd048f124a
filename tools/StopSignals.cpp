/*
 * Records the stop signal in a flag that the run polls through StopSignal.
 */
#include "tools/StopSignals.h"

#include <csignal>
#include <sys/time.h>

namespace {

volatile std::sig_atomic_t Requested = 0;
long DeadlineMicroseconds = 0;

extern "C" void NoteStop(int Signal)
{
    // Only the first signal starts the timer; a later one of the other kind does not push the
    // deadline back.
    if (Requested == 0 && DeadlineMicroseconds > 0) {
        itimerval Timer = {};
        Timer.it_value.tv_sec = DeadlineMicroseconds / 1'000'000;
        Timer.it_value.tv_usec = DeadlineMicroseconds % 1'000'000;
        ::setitimer(ITIMER_REAL, &Timer, nullptr);
    }
    Requested = Signal;
}

} // namespace

void CatchStopSignals(std::chrono::milliseconds Deadline)
{
    // Set before the handlers are installed, since NoteStop reads it.
    DeadlineMicroseconds = static_cast<long>(std::chrono::microseconds(Deadline).count());
    struct sigaction Action = {};
    Action.sa_handler = NoteStop;
    Action.sa_flags = SA_RESETHAND;
    sigemptyset(&Action.sa_mask);
    sigaction(SIGINT, &Action, nullptr);
    sigaction(SIGTERM, &Action, nullptr);
}

int StopSignal()
{
    return Requested;
}
