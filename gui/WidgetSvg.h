// A widget drawn as SVG through its own painting, so lines and texts stay
// vectors: the charts of both window programs are saved this way.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

class QWidget;

// The SVG document of Widget at its size, titled Title; nothing when the
// generator cannot be painted on (the caller words the refusal).
std::optional<QByteArray> WidgetSvg(QWidget& Widget, const QString& Title);
