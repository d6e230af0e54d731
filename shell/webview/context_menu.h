#pragma once

#include "context_menu_entries.h"

#include <functional>

class QPoint;
class QWebEngineView;

namespace mivo {

class DesktopCrmShellState;

// The shell's menu in place of the engine's, for the spot the engine last asked about, at
// `globalPos`: the entries of that spot, each run on the view's page or through the
// controller. Adding a word to the personal dictionary goes to `addToDictionary`.
//
// The menu belongs to the view's window, so that screen readers find it in the window's tree;
// it closes when the view goes, and deletes itself once closed.
void showContextMenu(QWebEngineView& view, DesktopCrmShellState& state,
                     std::function<void(const QString&)> addToDictionary,
                     const QPoint& globalPos);

} // namespace mivo
