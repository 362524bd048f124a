// Acts on the next modal dialog as soon as it is shown: a dialog runs its own
// event loop, so a test cannot act after exec() returns.
#pragma once

#include <QApplication>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <functional>

// The poller is a child of Parent, so a case that fails before its dialog
// appears can drop it with Parent instead of leaving it to the next case.
inline void OnNextModal(QObject* Parent, std::function<void(QWidget*)> Action)
{
    auto* Poll = new QTimer(Parent);
    Poll->setInterval(10);
    QObject::connect(Poll, &QTimer::timeout, [Poll, Action] {
        if (QWidget* Modal = QApplication::activeModalWidget()) {
            Poll->stop();
            Poll->deleteLater();
            Action(Modal);
        }
    });
    Poll->start();
}
