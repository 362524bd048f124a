// The application object of both programs and the one error dialog.
//
// Every handler reports its own errors: the windows connect their handlers
// through ConnectHandler (or run them through RunHandler), which shows an
// error's message in the error dialog and returns, so a failed command stops
// where it failed and keeps what it had done. An error must not unwind through
// Qt's signal and event code: Qt does not support that, and it would skip the
// other receivers of the same signal. notify() stays as the last net for an
// error that escapes anyway.
#pragma once

#include "gui/ErrorText.h"

#include <QApplication>
#include <QObject>
#include <QString>

#include <exception>
#include <utility>

class KelvaraApplication : public QApplication {
public:
    KelvaraApplication(int& argc, char** argv);

    bool notify(QObject* Receiver, QEvent* Event) override;
};

// Shows Text in a modal error dialog (OK only) on top of the active window.
// While one is open, further errors are written to the error output instead.
void ShowError(const QString& Text);

// Runs one handler; an error it raises is shown in the error dialog.
template <typename THandler>
void RunHandler(THandler&& Handler)
{
    try {
        std::forward<THandler>(Handler)();
    } catch (const std::exception& Error) {
        ShowError(ErrorText(Error));
    } catch (...) {
        ShowError(QCoreApplication::translate("KelvaraApplication", "Unbekannter Fehler"));
    }
}

// Connects Signal of Sender to the member Handler of Receiver, run through
// RunHandler. The handler may take fewer arguments than the signal carries.
template <typename TSender, typename TSignal, typename TReceiver, typename... TArgs>
QMetaObject::Connection ConnectHandler(TSender* Sender, TSignal Signal, TReceiver* Receiver,
                                       void (TReceiver::*Handler)(TArgs...))
{
    return QObject::connect(Sender, Signal, Receiver, [Receiver, Handler](TArgs... Args) {
        RunHandler([&] { (Receiver->*Handler)(std::forward<TArgs>(Args)...); });
    });
}

// Shows Text in a plain modal message box with an OK button, for the messages
// a user's own action causes ("Neue Masse konnte nicht hinzugefügt werden!").
void ShowMessage(const QString& Text);
