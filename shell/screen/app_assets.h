#pragma once

#include <QImage>

namespace mivo {

// The logo image "assets/mivo_logo.png", compiled into the module.
const QImage& logoImage();

} // namespace mivo
