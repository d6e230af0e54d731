#pragma once

class QWebEngineView;

namespace mivo {

// window.print() opens the system's print dialog, as it does in a browser.
void installPrintHandler(QWebEngineView& view);

} // namespace mivo
