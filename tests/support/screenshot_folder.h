#pragma once

#include <QDir>
#include <QString>

namespace mivo::testing {

// Where a run writes its pictures: the build tree unless told otherwise, so that running the
// tests never changes the sources; the refresh_screenshots target names docs/screenshots.
inline QDir screenshotFolder() {
    const QString chosen = qEnvironmentVariable("MIVO_SCREENSHOT_DIR");
    return QDir(chosen.isEmpty() ? QStringLiteral(MIVO_BUILD_SCREENSHOT_DIR) : chosen);
}

} // namespace mivo::testing
