// A plain drawing surface: it paints nothing itself and hands its paint,
// mouse and wheel events to whoever listens, as an owner-drawn control does.
#pragma once

#include "simulator/KeptPicture.h"

#include <QPoint>
#include <QWidget>

#include <cstdint>

class QPainter;

class TPaintBox : public QWidget {
    Q_OBJECT
public:
    explicit TPaintBox(QWidget* Parent = nullptr);

    // The last picture of the bodies, for paints that would draw it again.
    TKeptPicture& KeptPicture() { return Kept; }

signals:
    void OnPaint(QPainter& Canvas);
    void OnMouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, std::int32_t X, std::int32_t Y);
    // Buttons: those held during the move (none while the pointer only passes).
    void OnMouseMove(Qt::MouseButtons Buttons, Qt::KeyboardModifiers Shift, std::int32_t X, std::int32_t Y);
    void OnMouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, std::int32_t X, std::int32_t Y);
    // One signal per wheel notch.
    void OnMouseWheelDown(Qt::KeyboardModifiers Shift, QPoint MousePos, bool& Handled);
    void OnMouseWheelUp(Qt::KeyboardModifiers Shift, QPoint MousePos, bool& Handled);

protected:
    void paintEvent(QPaintEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void mouseDoubleClickEvent(QMouseEvent* Event) override;
    void wheelEvent(QWheelEvent* Event) override;

private:
    // Wheel movement not yet worth a whole notch (fine-grained wheels and
    // touchpads send fractions of one).
    int WheelRemainder = 0;
    TKeptPicture Kept;
};
