#pragma once

class QWebEngineView;

namespace mivo {

// window.print() opens the system's print dialog, as it does in a browser.
void installPrintHandler(QWebEngineView& view);

// The system's print dialog for the page; printing starts when the user accepts it.
void openPrintDialog(QWebEngineView& view);

} // namespace mivo
