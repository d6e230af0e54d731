#include "download_handler.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>

namespace mivo {

SaveDialogStart saveDialogStart(const QString& downloadsFolder, const QString& homeFolder,
                                const QString& suggestedName) {
    // A folder that does not exist would make the dialog fall back to the working folder.
    const bool hasDownloads = !downloadsFolder.isEmpty() && QFileInfo(downloadsFolder).isDir();
    return {hasDownloads ? downloadsFolder : homeFolder, QFileInfo(suggestedName).fileName()};
}

void installDownloadHandler(QWebEngineProfile& profile, QWidget* dialogParent) {
    QPointer<QWidget> parent(dialogParent);
    QObject::connect(&profile, &QWebEngineProfile::downloadRequested, &profile,
                     [parent](QWebEngineDownloadRequest* download) {
        const SaveDialogStart start = saveDialogStart(
            QStandardPaths::writableLocation(QStandardPaths::DownloadLocation), QDir::homePath(),
            download->downloadFileName());
        // Not modal inside the engine's callback: the dialog opens on the next turn.
        auto* dialog = new QFileDialog(parent, QObject::tr("Save File"), start.folder);
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setFileMode(QFileDialog::AnyFile);
        dialog->selectFile(start.fileName);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        QPointer<QWebEngineDownloadRequest> request(download);
        QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [request](const QString& path) {
            if (!request) return;
            const QFileInfo target(path);
            request->setDownloadDirectory(target.absolutePath());
            request->setDownloadFileName(target.fileName());
            request->accept();
        });
        QObject::connect(dialog, &QFileDialog::rejected, dialog, [request] {
            if (request) request->cancel();
        });
        QTimer::singleShot(0, dialog, [dialog] { dialog->open(); });
    });
}

} // namespace mivo
