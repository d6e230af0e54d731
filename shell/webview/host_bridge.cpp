#include "host_bridge.h"

#include "host_bridge_script_text.h"
#include "json_text.h"

#include <QFile>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

#include <cmath>

namespace mivo {
namespace {

QString webChannelLibrary() {
    // Shipped inside Qt WebEngine's own resources.
    QFile file(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QString::fromUtf8(file.readAll());
}

} // namespace

HostBridge::HostBridge(QObject* parent) : QObject(parent) {}

void HostBridge::addHandler(const QString& name, WebViewHandle::ScriptHandler handler) {
    m_handlers[name] = std::move(handler);
}

void HostBridge::install(QWebEnginePage& page) {
    auto* channel = new QWebChannel(&page);
    channel->registerObject(QStringLiteral("mivoHostBridge"), this);
    page.setWebChannel(channel, QWebEngineScript::MainWorld);

    QWebEngineScript script;
    script.setName(QStringLiteral("mivo-host-bridge"));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    script.setSourceCode(webChannelLibrary() + QLatin1Char('\n') +
                         QString::fromUtf8(generated::kHostBridgeScript));
    page.scripts().insert(script);
}

void HostBridge::setDroppedCallsHandler(WebViewHandle::DroppedCallsHandler handler) {
    m_droppedCalls = std::move(handler);
}

QString HostBridge::callHandler(const QString& name, const QString& argumentsJson,
                                double dropped) {
    // The count comes from the page, so anything but a whole positive number is ignored.
    if (m_droppedCalls && dropped >= 1 && dropped <= 9.0e15 && dropped == std::floor(dropped)) {
        m_droppedCalls(static_cast<std::int64_t>(dropped));
    }
    const auto handler = m_handlers.find(name);
    if (handler == m_handlers.end()) {
        return QStringLiteral("null");
    }
    // Arguments nested too deep to take apart reach the handler as no arguments at all.
    auto arguments = parseJsonText(argumentsJson.toStdString());
    if (!arguments || !arguments->is_array()) {
        arguments = nlohmann::ordered_json::array();
    }
    try {
        return QString::fromStdString(encodeJsonText(handler->second(*arguments)));
    } catch (...) {
        return QStringLiteral("null");
    }
}

} // namespace mivo
