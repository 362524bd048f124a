// Answers the modal dialogs a handler opens while a test drives it. A dialog
// runs its own event loop, so a test cannot act after exec() returns: a
// timer polls for the active modal widget instead.
#pragma once

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <utility>

// Calls Answer with the active modal widget every IntervalMs while one is
// shown, until Answer returns true. The poller is a child of Parent, so a
// case that fails before its dialog appears can drop it with Parent instead
// of leaving it to the next case.
inline void PollModals(QObject* Parent, int IntervalMs, std::function<bool(QWidget*)> Answer)
{
    auto* Poll = new QTimer(Parent);
    Poll->setInterval(IntervalMs);
    QObject::connect(Poll, &QTimer::timeout, [Poll, Answer = std::move(Answer)] {
        QWidget* Modal = QApplication::activeModalWidget();
        if (Modal && Answer(Modal)) {
            Poll->stop();
            Poll->deleteLater();
        }
    });
    Poll->start();
}

// Acts on the next modal dialog as soon as it is shown.
inline void OnNextModal(QObject* Parent, std::function<void(QWidget*)> Action)
{
    PollModals(Parent, 10, [Action = std::move(Action)](QWidget* Modal) {
        Action(Modal);
        return true;
    });
}

// While it lives: message boxes are read and closed, file dialogs get the
// test's answer (cancel unless the test gives a file name).
class TModalCatcher : public QObject {
public:
    TModalCatcher()
    {
        PollModals(this, 5, [this](QWidget* Modal) {
            Answer(Modal);
            return false;
        });
    }

    QStringList Messages;      // texts of the message boxes, in order
    QStringList MessageTitles; // their window titles
    QStringList Boxes;         // their object names
    QString FileName;          // chosen in the next file dialog; empty cancels it
    int FileDialogs = 0;
    // Runs while the next message box is still open, before it is closed.
    std::function<void()> WhileBoxOpen;

private:
    void Answer(QWidget* Modal)
    {
        if (auto* Box = qobject_cast<QMessageBox*>(Modal)) {
            Messages << Box->text();
            MessageTitles << Box->windowTitle();
            Boxes << Box->objectName();
            if (WhileBoxOpen)
                std::exchange(WhileBoxOpen, nullptr)();
            Box->done(QMessageBox::Ok);
        } else if (auto* Dialog = qobject_cast<QFileDialog*>(Modal)) {
            ++FileDialogs;
            if (FileName.isEmpty()) {
                Dialog->reject();
            } else {
                // Typed into the name field, as a user does.
                const QFileInfo File(FileName);
                Dialog->setDirectory(File.absolutePath());
                if (auto* Name = Dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                    Name->setText(File.fileName());
                QMetaObject::invokeMethod(Dialog, "accept"); // a protected slot
            }
        }
    }
};
