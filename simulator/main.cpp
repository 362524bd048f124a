// Kelvara: the interactive gravity simulator.
#include "ErrorText.h"
#include "KelvaraApplication.h"
#include "Kelvara_Control.h"
#include "Kelvara_Main.h"
#include "Kelvara_Table.h"
#include "ProgramStart.h"
#include "ToolbarIcons.h"

#include <QFile>
#include <QTimer>

#include <chrono>
#include <exception>

int main(int argc, char** argv)
{
    const TProgramStart Start = StartProgram(argc, argv, {"Kelvara", true, true});
    if (!Start.Application)
        return Start.CommandLine.ExitCode;
    Start.Application->setWindowIcon(KelvaraWindowIcon()); // every window of the program
    const TCommandLine& CommandLine = Start.CommandLine;

    // The main window first: its driver reads "solsys.xgs" from the current
    // folder. Without it there is nothing to simulate, so the program ends.
    try {
        new TForm1; // sets Form1
    } catch (const std::exception& Error) {
        ShowError(ErrorText(Error));
        return 1;
    }
    // Created hidden and before the event loop: the main window's timers and
    // paint read them from the first tick on.
    Form2 = new TForm2;
    Form3 = new TForm3;
    Form1->show();
    if (!CommandLine.File.empty()) {
        const QString File = QFile::decodeName(CommandLine.File.c_str());
        QTimer::singleShot(0, Form1, [File] { Form1->OpenFromCommandLine(File); });
    }

    const int ExitCode = Start.Application->exec();

    // The main window goes first, so its timers and paint have stopped (and
    // its driver is told to end) before the other windows disappear.
    delete Form1;
    delete Form3;
    Form3 = nullptr;
    delete Form2;
    Form2 = nullptr;
    // The driver finishes its step, ends its workers and releases the bodies
    // before the process goes; a step of a huge system is not waited out.
    TGSystemThread::WaitAllReleased(std::chrono::seconds(5));
    return ExitCode;
}
