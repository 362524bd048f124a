#include "simulator/PaintBox.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

namespace {

// One notch of a standard mouse wheel, in eighths of a degree.
constexpr int WheelNotch = 120;

std::int32_t PixelX(const QMouseEvent* Event)
{
    return Event->position().toPoint().x();
}

std::int32_t PixelY(const QMouseEvent* Event)
{
    return Event->position().toPoint().y();
}

} // namespace

TPaintBox::TPaintBox(QWidget* Parent) : QWidget(Parent)
{
    // Every pixel is painted on every paint; moves arrive with and without a
    // button held, and the handlers decide what a move means.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
}

void TPaintBox::paintEvent(QPaintEvent*)
{
    QPainter Canvas(this);
    emit OnPaint(Canvas);
}

void TPaintBox::mousePressEvent(QMouseEvent* Event)
{
    emit OnMouseDown(Event->button(), Event->modifiers(), PixelX(Event), PixelY(Event));
}

void TPaintBox::mouseDoubleClickEvent(QMouseEvent* Event)
{
    // The second press of a double click is a press like any other: a double
    // click is two clicks.
    emit OnMouseDown(Event->button(), Event->modifiers(), PixelX(Event), PixelY(Event));
}

void TPaintBox::mouseMoveEvent(QMouseEvent* Event)
{
    emit OnMouseMove(Event->buttons(), Event->modifiers(), PixelX(Event), PixelY(Event));
}

void TPaintBox::mouseReleaseEvent(QMouseEvent* Event)
{
    emit OnMouseUp(Event->button(), Event->modifiers(), PixelX(Event), PixelY(Event));
}

void TPaintBox::wheelEvent(QWheelEvent* Event)
{
    WheelRemainder += Event->angleDelta().y();
    const QPoint MousePos = Event->position().toPoint();
    bool Handled = false;
    while (WheelRemainder <= -WheelNotch) {
        WheelRemainder += WheelNotch;
        emit OnMouseWheelDown(Event->modifiers(), MousePos, Handled);
    }
    while (WheelRemainder >= WheelNotch) {
        WheelRemainder -= WheelNotch;
        emit OnMouseWheelUp(Event->modifiers(), MousePos, Handled);
    }
    Event->accept();
}
