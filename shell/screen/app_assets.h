#pragma once

#include <QImage>

namespace mivo {

// The logo image "assets/mivo_logo.png", compiled into the module, decoded anew for each call:
// at 512 px it is a megabyte, which nobody keeps once it has been scaled to a tile. The first
// call takes the copy that startDecodingLogo() began, when there is one. The GUI thread's.
QImage logoImage();
// Starts decoding the logo on a thread of its own, so that the first paint of the header finds
// it ready. Later calls do nothing.
void startDecodingLogo();

} // namespace mivo
