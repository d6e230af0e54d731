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

void installDownloadHandler(QWebEngineProfile& profile, QWidget* dialogParent) {
    QPointer<QWidget> parent(dialogParent);
    QObject::connect(&profile, &QWebEngineProfile::downloadRequested, &profile,
                     [parent](QWebEngineDownloadRequest* download) {
        QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
        if (folder.isEmpty()) {
            folder = QDir::homePath();
        }
        const QString suggested = QDir(folder).filePath(download->downloadFileName());
        // Not modal inside the engine's callback: the dialog opens on the next turn.
        auto* dialog = new QFileDialog(parent, QObject::tr("Save File"), suggested);
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setFileMode(QFileDialog::AnyFile);
        dialog->selectFile(suggested);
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
