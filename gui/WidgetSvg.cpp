/*
 * Records a widget's own painting into an SVG document held in memory, one SVG unit to a widget
 * pixel.
 */
#include "gui/WidgetSvg.h"

#include <QBuffer>
#include <QPainter>
#include <QRect>
#include <QSvgGenerator>
#include <QWidget>

std::optional<QByteArray> WidgetSvg(QWidget& Widget, const QString& Title)
{
    QByteArray Bytes;
    QBuffer Buffer(&Bytes);
    Buffer.open(QIODevice::WriteOnly);
    QSvgGenerator Generator;
    Generator.setOutputDevice(&Buffer);
    Generator.setSize(Widget.size());
    Generator.setViewBox(QRect(QPoint(0, 0), Widget.size()));
    Generator.setTitle(Title);
    QPainter Painter;
    if (!Painter.begin(&Generator))
        return std::nullopt;
    Widget.render(&Painter);
    // The generator writes the document out when painting ends, so Bytes is complete only after
    // this.
    Painter.end();
    return Bytes;
}
