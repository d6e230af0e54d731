#pragma once

#include <QPointer>
#include <QWidget>

namespace mivo {

class ActivityBar;
class AppHeader;
class DesktopCrmShellState;
class HeaderShadow;
class LayerStack;
class PageErrorView;

// The one screen: the header over the web view, with the loading bar and the error panel
// over the page when they apply. Drawn from the controller's fields after every state update;
// it keeps no state of its own.
class DesktopCrmShell : public QWidget {
    Q_OBJECT
public:
    // Takes `webView` as the bottom layer of the content area for good: later redraws and
    // the other layers never re-create, re-parent or cover-by-replacing it. Without one, an
    // empty page stands in.
    DesktopCrmShell(DesktopCrmShellState& state, QWidget* webView, QWidget* parent = nullptr);

    QWidget* webView() const { return m_webView; }

    // Where Tab goes, in order: the header's controls, then the page and what lies over it
    // (the find bar), or instead of those the error panel while it covers the page.
    QList<QWidget*> tabStops() const;

protected:
    bool focusNextPrevChild(bool next) override;

private:
    void redraw();

    DesktopCrmShellState& m_state;
    AppHeader* m_header;
    LayerStack* m_content;
    QPointer<QWidget> m_webView;
    ActivityBar* m_progressBar;
    PageErrorView* m_errorView;
    HeaderShadow* m_shadow;
};

} // namespace mivo
