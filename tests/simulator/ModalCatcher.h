// Answers the modal dialogs a handler opens while a test drives it: message
// boxes are read and closed, file dialogs get the test's answer (cancel
// unless the test gives a file name).
#pragma once

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <utility>

class TModalCatcher : public QObject {
public:
    TModalCatcher()
    {
        Poll.setInterval(5);
        connect(&Poll, &QTimer::timeout, this, &TModalCatcher::Answer);
        Poll.start();
    }

    QStringList Messages;      // texts of the message boxes, in order
    QStringList MessageTitles; // their window titles
    QStringList Boxes;         // their object names
    QString FileName;          // chosen in the next file dialog; empty cancels it
    int FileDialogs = 0;
    // Runs while the next message box is still open, before it is closed.
    std::function<void()> WhileBoxOpen;

private:
    void Answer()
    {
        QWidget* Modal = QApplication::activeModalWidget();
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

    QTimer Poll;
};
