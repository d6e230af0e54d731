#pragma once

#include <QString>
#include <QStringList>

namespace mivo::engine {

// Whether an OpenGL renderer name is a rasterizer running on the CPU (Mesa's llvmpipe and
// softpipe, SwiftShader, Windows' fallbacks).
bool isSoftwareGlRenderer(const QString& renderer);

// Whether the Chromium switches handed to the web engine, from its environment variable or
// the program's own arguments, turn the GPU off.
bool chromiumGpuDisabled(const QString& environmentFlags, const QStringList& arguments);

// Renders the web view with Qt Quick's software scene graph when there is no GPU to use:
// Chromium then composites in software and hands over finished frames, instead of each
// frame going through a CPU-emulated OpenGL and being read back. A backend chosen in the
// environment is left alone. Call after the application object exists and before the first
// web view is created.
void chooseSceneGraphBackend(const QStringList& arguments);

} // namespace mivo::engine
