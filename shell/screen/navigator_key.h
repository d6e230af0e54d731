#pragma once

#include <QPointer>
#include <QWidget>

namespace mivo {

// Identifies the application's root once it has been built, for code that has no widget of
// its own to start from (the transient messages).
class NavigatorKey {
public:
    // Nothing until a root is attached, and again once that root is gone.
    QWidget* root() const { return m_root; }
    void attach(QWidget* root) { m_root = root; }

private:
    QPointer<QWidget> m_root;
};

// The one app-wide key.
NavigatorKey& navigatorKey();

// The widget a form layer covers: the application root, which fills the window, else the
// active window, else the first window on screen; nothing without any.
QWidget* formLayerHost();

} // namespace mivo
