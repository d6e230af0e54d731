/*
 * Follows each download of a profile from its request to its end and shows one short message
 * through the shell state. The message is worded when the state changes, so it uses the folder and
 * name the download has by then. downloadFolderLabel() and downloadFailureMessage() do the wording
 * and depend on nothing but their arguments.
 */
#include "download_messages.h"

#include "desktop_crm_shell_state.h"

#include <QDir>
#include <QPointer>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>

#include <memory>

namespace mivo {

QString downloadFolderLabel(const QString& folder, const QString& homeFolder) {
    // Cleaning both paths removes trailing slashes and ".." parts, so "/home/asha/" and
    // "/home/asha" compare equal.
    const QString path = QDir::cleanPath(folder);
    const QString home = QDir::cleanPath(homeFolder);
    if (!home.isEmpty() && path == home) {
        return QStringLiteral("your home folder");
    }
    // "/home/asha2" is not inside "/home/asha".
    if (!home.isEmpty() && path.startsWith(home + QLatin1Char('/'))) {
        // The extra 1 skips the slash: with the 10 characters of "/home/asha",
        // "/home/asha/Downloads" is cut at 11 and gives "Downloads".
        return path.mid(home.size() + 1);
    }
    // A home of "/" also ends here for its subfolders, since no cleaned path starts with "//";
    // they are shown in full.
    return QDir::toNativeSeparators(path);
}

QString downloadFailureMessage(const QString& fileName,
                               QWebEngineDownloadRequest::DownloadInterruptReason reason,
                               const QString& reasonText) {
    // The engine also reports a transfer that broke off as cancelled by the user, which the
    // user did not do; such a reason is left out.
    if (reason == QWebEngineDownloadRequest::NoReason ||
        reason == QWebEngineDownloadRequest::UserCanceled || reasonText.isEmpty()) {
        return QStringLiteral("%1 download failed").arg(fileName);
    }
    // Both values go in with one arg() call, so a "%2" within the file name stays as it is instead
    // of being replaced by the reason.
    return QStringLiteral("%1 download failed: %2").arg(fileName, reasonText);
}

void installDownloadMessages(QWebEngineProfile& profile, DesktopCrmShellState& state) {
    // The connections hang on the profile and the download, not on the state, so the state may go
    // first; messages are then dropped.
    QPointer<DesktopCrmShellState> guard(&state);
    QObject::connect(
        &profile, &QWebEngineProfile::downloadRequested, &profile,
        [guard](QWebEngineDownloadRequest* download) {
            // One message per download: a failed one is reported cancelled as well afterwards.
            auto told = std::make_shared<bool>(false);
            QObject::connect(
                download, &QWebEngineDownloadRequest::stateChanged, download,
                [guard, download, told](QWebEngineDownloadRequest::DownloadState downloadState) {
                    if (!guard || *told)
                        return;
                    // Read now rather than at the request, because the save dialog may have
                    // changed the name.
                    const QString name = download->downloadFileName();
                    switch (downloadState) {
                    case QWebEngineDownloadRequest::DownloadRequested:
                    case QWebEngineDownloadRequest::DownloadInProgress:
                        // Returns without setting the flag, so that the end of the download is
                        // still told.
                        return;
                    case QWebEngineDownloadRequest::DownloadCompleted:
                        guard->showSnack(
                            QStringLiteral("%1 saved to %2")
                                .arg(name, downloadFolderLabel(download->downloadDirectory(),
                                                               QDir::homePath())));
                        break;
                    case QWebEngineDownloadRequest::DownloadCancelled:
                        guard->showSnack(QStringLiteral("%1 download cancelled").arg(name));
                        break;
                    case QWebEngineDownloadRequest::DownloadInterrupted:
                        guard->showSnack(downloadFailureMessage(name, download->interruptReason(),
                                                                download->interruptReasonString()));
                        break;
                    }
                    *told = true;
                });
        });
}

} // namespace mivo
