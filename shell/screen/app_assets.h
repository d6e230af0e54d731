#pragma once

#include <QImage>

namespace mivo {

// The logo image "assets/mivo_logo.png", compiled into the module.
const QImage& logoImage();
// Starts decoding the logo on a thread of its own, so that the first paint of the header finds
// it ready; logoImage() waits for it. Later calls do nothing.
void startDecodingLogo();

} // namespace mivo
