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

// Whether the machine has a device node that a GPU's OpenGL driver would use: a DRM card or
// render node, or NVIDIA's own. Without one, OpenGL can only be a rasterizer on the CPU.
bool gpuDevicePresent(const QString& deviceFolder = QStringLiteral("/dev"));

// Whether drawing in software is certain before the application object exists, so that Qt need
// not load OpenGL at all: Chromium's GPU is switched off or there is no GPU, and the environment
// chose no scene graph backend or OpenGL integration (X11) or buffer integration (Wayland) of
// its own.
bool softwareDrawingCertain(const QString& environmentFlags, const QStringList& arguments,
                            bool gpuPresent);

// Call before the application object exists. When drawing in software is certain, picks Qt
// Quick's software scene graph and keeps Qt from loading OpenGL (Mesa with LLVM, well over
// 100 MB of libraries that would draw nothing), on X11 and on Wayland; returns whether it did.
bool leaveOutOpenGlIfUnused(const QStringList& arguments);

// Call once the application object exists, with what leaveOutOpenGlIfUnused returned: either
// keeps the choice from reaching the processes the program starts later, or makes it now.
void finishSceneGraphChoice(bool openGlLeftOut, const QStringList& arguments);

// Renders the web view with Qt Quick's software scene graph when there is no GPU to use:
// Chromium then composites in software and hands over finished frames, instead of each
// frame going through a CPU-emulated OpenGL and being read back. A backend chosen in the
// environment is left alone. Call after the application object exists and before the first
// web view is created.
void chooseSceneGraphBackend(const QStringList& arguments);

} // namespace mivo::engine
