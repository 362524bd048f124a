// F1 in the main window: every key and mouse action of the main window in a
// small window of its own, in the window's language.
#pragma once

#include <QWidget>

class QTableWidget;

class TKeyHelpWindow : public QWidget {
    Q_OBJECT
public:
    explicit TKeyHelpWindow(QWidget* Parent = nullptr);
    QTableWidget* Keys = nullptr; // two columns: the key, what it does
};
