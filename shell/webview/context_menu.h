#pragma once

#include "context_menu_entries.h"

#include <functional>

class QMenu;
class QWebEngineContextMenuRequest;
class QWebEnginePage;
class QWidget;

namespace mivo {

// The facts of the engine's request for a menu at one spot of the page.
ContextMenuFacts contextMenuFacts(const QWebEngineContextMenuRequest& request, QWebEnginePage& page,
                                  const QUrl& crmOrigin);

// A native menu of the entries; a click on one hands it to `run`. The menu deletes itself
// once closed.
QMenu* makeContextMenu(const std::vector<ContextMenuEntry>& entries,
                       std::function<void(const ContextMenuEntry&)> run, QWidget* parent);

} // namespace mivo
