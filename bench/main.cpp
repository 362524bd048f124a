// KelvaraBench: one window that measures the engine's steps per second.
#include "bench/BenchWindow.h"
#include "driver/GSystemThread.h"
#include "gui/ProgramStart.h"

#include <chrono>

int main(int argc, char** argv)
{
    const TProgramStart Start = StartProgram(argc, argv, {"KelvaraBench", false, false});
    if (!Start.Application)
        return Start.CommandLine.ExitCode;
    int Result = 0;
    {
        TBenchWindow Window;
        Window.show();
        Result = Start.Application->exec();
    } // closing during a run tells the driver to terminate
    // The driver ends at its next step boundary; let it release itself and
    // its workers before the process tears down.
    TGSystemThread::WaitAllReleased(std::chrono::seconds(30));
    return Result;
}
