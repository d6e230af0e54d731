#pragma once

class QWebEngineProfile;
class QWidget;

namespace mivo {

// Downloads ask where to save, starting in the user's Downloads folder, as browsers do.
void installDownloadHandler(QWebEngineProfile& profile, QWidget* dialogParent);

} // namespace mivo
