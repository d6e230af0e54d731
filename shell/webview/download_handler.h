#pragma once

#include <QString>

class QWebEngineProfile;
class QWidget;

namespace mivo {

// Where the save dialog of a download opens, and the name it offers there.
struct SaveDialogStart {
    QString folder;
    QString fileName;
};

// The Downloads folder when it exists, else the home folder; the suggested name without any
// folder of its own.
SaveDialogStart saveDialogStart(const QString& downloadsFolder, const QString& homeFolder,
                                const QString& suggestedName);

// Downloads ask where to save, starting in the user's Downloads folder, as browsers do.
void installDownloadHandler(QWebEngineProfile& profile, QWidget* dialogParent);

} // namespace mivo
