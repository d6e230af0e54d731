#pragma once

#include "web_view_handle.h"

#include <QObject>

#include <map>

class QWebEnginePage;

namespace mivo {

// The native end of window.host_webview: page calls arrive here over Qt WebChannel as JSON
// text, so the page's key order survives, and the handler's reply goes back the same way.
class HostBridge : public QObject {
    Q_OBJECT
public:
    explicit HostBridge(QObject* parent = nullptr);

    void addHandler(const QString& name, WebViewHandle::ScriptHandler handler);
    void setDroppedCallsHandler(WebViewHandle::DroppedCallsHandler handler);
    // Places window.host_webview in every document of the page from its creation on.
    void install(QWebEnginePage& page);

    // Called by the page script; answers the handler's reply as JSON text, or "null" when
    // there is no handler of that name. `dropped` counts the calls the page script gave up
    // since its previous call, as the page called faster than the shell answered.
    Q_INVOKABLE QString callHandler(const QString& name, const QString& argumentsJson,
                                    double dropped);

private:
    std::map<QString, WebViewHandle::ScriptHandler> m_handlers;
    WebViewHandle::DroppedCallsHandler m_droppedCalls;
};

} // namespace mivo
