// The simulator's application object. It is the one place where an error
// raised by any event handler ends up: notify() catches it, shows its message
// in an error dialog and returns to the event loop, so a failed command stops
// where it failed, keeps what it had done, and never unwinds through Qt.
#pragma once

#include <QApplication>
#include <QString>

class KelvaraApplication : public QApplication {
public:
    KelvaraApplication(int& argc, char** argv);

    bool notify(QObject* Receiver, QEvent* Event) override;
};

// Shows Text in a modal error dialog (OK only) on top of the active window.
// While one is open, further errors are written to the error output instead.
void ShowError(const QString& Text);

// Shows Text in a plain modal message box with an OK button, for the messages
// a user's own action causes ("Neue Masse konnte nicht hinzugefügt werden!").
void ShowMessage(const QString& Text);
