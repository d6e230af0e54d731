#pragma once

#include <QDir>
#include <QString>

namespace mivo::testing {

// The documentation's pictures folder, unless a run under another drawing path names its own,
// so that runs side by side never write the same file.
inline QDir screenshotFolder() {
    const QString chosen = qEnvironmentVariable("MIVO_SCREENSHOT_DIR");
    return QDir(chosen.isEmpty() ? QStringLiteral(MIVO_SCREENSHOT_DIR) : chosen);
}

} // namespace mivo::testing
