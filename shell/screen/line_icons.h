#pragma once

#include <QColor>
#include <QIcon>

namespace mivo {

enum class LineIconShape { House, Refresh, Headset };

// The app's own icons, drawn from vector paths in one colour, sharp at every size and scale.
QIcon lineIcon(LineIconShape shape, const QColor& colour);

} // namespace mivo
