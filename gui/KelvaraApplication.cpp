#include "gui/KelvaraApplication.h"

#include <QMessageBox>

#include <exception>

KelvaraApplication::KelvaraApplication(int& argc, char** argv) : QApplication(argc, argv) { }

bool KelvaraApplication::notify(QObject* Receiver, QEvent* Event)
{
    // The last net: the handlers catch their own errors (RunHandler). After
    // an error the event counts as handled: the handler that failed has stopped.
    bool Handled = true;
    RunHandler([&] { Handled = QApplication::notify(Receiver, Event); });
    return Handled;
}

void ShowError(const QString& Text)
{
    // A handler that fails again while its first error is on screen (a
    // paint, a timer tick inside the dialog's own event loop) must not stack
    // dialog upon dialog; the later messages go to the error output.
    static bool Showing = false;
    if (Showing) {
        qWarning("%s", qUtf8Printable(Text));
        return;
    }
    Showing = true;
    struct TReset {
        ~TReset() { Showing = false; }
    } Reset;
    QMessageBox Box(QMessageBox::Critical, QCoreApplication::applicationName(), Text, QMessageBox::Ok,
                    QApplication::activeWindow());
    Box.setObjectName(QStringLiteral("ErrorBox"));
    Box.exec();
}

void ShowMessage(const QString& Text)
{
    QMessageBox Box(QMessageBox::NoIcon, QCoreApplication::applicationName(), Text, QMessageBox::Ok,
                    QApplication::activeWindow());
    Box.setObjectName(QStringLiteral("MessageBox"));
    Box.exec();
}
