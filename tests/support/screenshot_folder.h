#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QString>

namespace mivo::testing {

// Where a run writes its pictures: the build tree unless told otherwise, so that running the
// tests never changes the sources; the refresh_screenshots target names docs/screenshots.
inline QDir screenshotFolder() {
    const QString chosen = qEnvironmentVariable("MIVO_SCREENSHOT_DIR");
    if (!chosen.isEmpty()) {
        return QDir(chosen);
    }
    // A test program run by hand still writes into the build tree, beside itself.
    return QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots"));
}

} // namespace mivo::testing
