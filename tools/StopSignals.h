// SIGINT and SIGTERM as a request to stop at the next step boundary, so that
// a run can write a last checkpoint of a consistent state before it ends.
#pragma once

#include <chrono>

// From now on SIGINT and SIGTERM are noted instead of ending the process; a
// second one of the same kind ends it as usual. With Deadline above zero, the
// first one also sets a timer that raises SIGALRM after Deadline: the caller
// sets what SIGALRM does, for the case that the step in progress can never
// end (a rank of an MPI job has died).
void CatchStopSignals(std::chrono::milliseconds Deadline = std::chrono::milliseconds(0));
// The signal that asked to stop, or 0.
int StopSignal();
