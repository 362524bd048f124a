// main() for the window tests: runs without a display unless one is asked
// for, through the simulator's own application object (so its error handler
// is the one under test), and in the C locale unless a test picks another.
#pragma once

#include "gui/KelvaraApplication.h"

#include <QLocale>
#include <QTest>

#define KELVARA_QTEST_MAIN(TestClass)                                                                                  \
    int main(int argc, char** argv)                                                                                    \
    {                                                                                                                  \
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))                                                            \
            qputenv("QT_QPA_PLATFORM", "offscreen");                                                                   \
        KelvaraApplication Application(argc, argv);                                                                    \
        Application.setApplicationName(QStringLiteral("Kelvara"));                                                     \
        QLocale::setDefault(QLocale::c());                                                                             \
        TestClass Test;                                                                                                \
        return QTest::qExec(&Test, argc, argv);                                                                        \
    }
