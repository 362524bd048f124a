// KelvaraBench: one window that measures the engine's steps per second.
#include "KelvaraApplication.h"
#include "KelvaraBench_Main.h"

int main(int argc, char** argv)
{
    KelvaraApplication Application(argc, argv);
    Application.setApplicationName(QStringLiteral("KelvaraBench"));
    TForm1 Window;
    Form1 = &Window;
    Window.show();
    const int Result = Application.exec();
    Form1 = nullptr;
    return Result;
}
