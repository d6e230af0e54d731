#pragma once

#include "page_call_gate.h"
#include "web_view_handle.h"

#include <QObject>
#include <QTimer>

#include <map>

class QWebEnginePage;

namespace mivo {

// The native end of window.host_webview: page calls arrive here over Qt WebChannel as JSON
// text, so the page's key order survives, and the handler's reply goes back the same way. The
// channel lives in a script world of its own, out of the page scripts' reach; the bounds on
// what arrives are kept here all the same.
class HostBridge : public QObject {
    Q_OBJECT
public:
    explicit HostBridge(QObject* parent = nullptr);

    void addHandler(const QString& name, WebViewHandle::ScriptHandler handler);
    // Told, at most once a second, how many page calls were given up since it was last told.
    void setDroppedCallsHandler(WebViewHandle::DroppedCallsHandler handler);
    // Places window.host_webview in every document of the page from its creation on.
    void install(QWebEnginePage& page);

    // Called by the bridge's script; answers the handler's reply as JSON text, or "null" when
    // there is no handler of that name or the call is refused. `document` names the document
    // that called; `dropped` counts the calls the script gave up in the page since its
    // previous call.
    Q_INVOKABLE QString callHandler(const QString& name, const QString& argumentsJson,
                                    const QString& document, double dropped);

private:
    void reportGivenUp();

    std::map<QString, WebViewHandle::ScriptHandler> m_handlers;
    WebViewHandle::DroppedCallsHandler m_droppedCalls;
    PageCallGate m_gate;
    QTimer m_givenUpReport;
};

} // namespace mivo
