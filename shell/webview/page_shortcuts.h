#pragma once

#include <QObject>

#include <filesystem>
#include <optional>

class QWebEngineView;

namespace mivo {

class DesktopCrmShellState;
class FindBar;
class ZoomIndicator;

// The keys and mouse buttons of a browser window, on the web view: refresh (F5, Ctrl+R, and
// without the cache Ctrl+Shift+R, Shift+F5), history (Alt+Left, Alt+Right, the mouse's back
// and forward buttons), zoom (Ctrl+Plus, Ctrl+Minus, Ctrl+0, Ctrl+wheel), print (Ctrl+P) and
// find (Ctrl+F), wherever the keyboard is on the screen. Other keys, also those typed into the
// page's own fields, go to the page. With a folder to keep it in, the zoom level the user
// chooses is kept there and is the page's level from the next start on.
class PageShortcuts : public QObject {
    Q_OBJECT
public:
    PageShortcuts(QWebEngineView& view, DesktopCrmShellState& state,
                  std::optional<std::filesystem::path> zoomFolder = std::nullopt);

    FindBar& findBar() const { return *m_findBar; }

    void zoomIn();
    void zoomOut();
    void resetZoom();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void addShortcut(const QKeySequence& keys, std::function<void()> action);
    // Whether the keyboard is in the screen that holds the view (header buttons, page, find
    // bar), so that keys pressed in a form laid over it do nothing underneath.
    bool keyboardOnScreen() const;
    void setZoom(double factor);
    void watchMouse(QObject* widget);

    QWebEngineView& m_view;
    std::optional<std::filesystem::path> m_zoomFolder;
    FindBar* m_findBar;
    ZoomIndicator* m_zoomIndicator;
    // Ctrl+wheel turns not yet worth a whole step, as touchpads send them.
    int m_wheelRemainder = 0;
};

} // namespace mivo
