/*
 * Asks the user for a place for each download the profile reports, then accepts or cancels it.
 * Everything happens inside the downloadRequested signal: the dialog runs its own event loop
 * there, and the request is answered before the handler returns. saveDialogStart() supplies only
 * the starting folder and name; the user's choice replaces both.
 */
#include "download_handler.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>

namespace mivo {

SaveDialogStart saveDialogStart(const QString& downloadsFolder, const QString& homeFolder,
                                const QString& suggestedName) {
    // A folder that does not exist would make the dialog fall back to the working folder.
    const bool hasDownloads = !downloadsFolder.isEmpty() && QFileInfo(downloadsFolder).isDir();
    // Only the last part of the name is offered: "reports/export.csv" becomes "export.csv".
    return {hasDownloads ? downloadsFolder : homeFolder, QFileInfo(suggestedName).fileName()};
}

void installDownloadHandler(QWebEngineProfile& profile, QWidget* dialogParent) {
    // The connection belongs to the profile and may outlast the widget; the pointer then reads
    // null and the dialog opens without a parent.
    QPointer<QWidget> parent(dialogParent);
    QObject::connect(&profile, &QWebEngineProfile::downloadRequested, &profile,
                     [parent](QWebEngineDownloadRequest* download) {
                         const SaveDialogStart start = saveDialogStart(
                             QStandardPaths::writableLocation(QStandardPaths::DownloadLocation),
                             QDir::homePath(), download->downloadFileName());
                         // Qt WebEngine cancels a download that is not accepted before this signal
                         // returns, so the user chooses here, in the dialog's own event loop.
                         QFileDialog dialog(parent, QObject::tr("Save File"), start.folder);
                         dialog.setAcceptMode(QFileDialog::AcceptSave);
                         dialog.setFileMode(QFileDialog::AnyFile);
                         dialog.selectFile(start.fileName);
                         // Other events run while the dialog is open, and the request may be
                         // deleted by one of them, so it is looked at again afterwards.
                         QPointer<QWebEngineDownloadRequest> request(download);
                         const bool chosen = dialog.exec() == QDialog::Accepted &&
                                             !dialog.selectedFiles().isEmpty();
                         if (!request) {
                             return;
                         }
                         if (!chosen) {
                             request->cancel();
                             return;
                         }
                         const QFileInfo target(dialog.selectedFiles().constFirst());
                         // Folder and name must be set before accept(), which fixes them:
                         // "/home/asha/Reports/q1.csv" is split into "/home/asha/Reports" and
                         // "q1.csv".
                         request->setDownloadDirectory(target.absolutePath());
                         request->setDownloadFileName(target.fileName());
                         request->accept();
                     });
}

} // namespace mivo
