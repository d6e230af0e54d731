#pragma once

#include <QString>
#include <QWebEngineDownloadRequest>

class QWebEngineProfile;

namespace mivo {

class DesktopCrmShellState;

// When a download ends, a message says what became of it: "export.csv saved to Downloads",
// or that it failed or was cancelled. Nothing is recorded.
void installDownloadMessages(QWebEngineProfile& profile, DesktopCrmShellState& state);

// Where a file went, as the user thinks of it: a folder inside the home folder by its path
// from there ("Downloads", "Documents/Reports"), the home folder itself as such, any other
// folder by its full path.
QString downloadFolderLabel(const QString& folder, const QString& homeFolder);

// "export.csv download failed", with the engine's reason when it has a true one.
QString downloadFailureMessage(const QString& fileName,
                               QWebEngineDownloadRequest::DownloadInterruptReason reason,
                               const QString& reasonText);

} // namespace mivo
