/*
 * Carries page calls to the registered native handlers and their replies back. install() publishes
 * the bridge object on a web channel and injects two scripts at document creation, one into the
 * channel's world and one into the page's. callHandler() then takes each call through the gate,
 * the handler lookup and JSON parsing, in that order, so a refused call costs no parsing. Given-up
 * calls gather in the gate until the timer passes their number on.
 */
#include "host_bridge.h"

#include "host_bridge_script_text.h"
#include "json_text.h"

#include <QFile>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

namespace mivo {
namespace {

// The world of the channel's transport and of nothing else the shell runs.
constexpr quint32 kBridgeWorld = QWebEngineScript::ApplicationWorld;

QString webChannelLibrary() {
    // Shipped inside Qt WebEngine's own resources.
    QFile file(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QString::fromUtf8(file.readAll());
}

QWebEngineScript documentCreationScript(const QString& name, quint32 world,
                                        const QString& source) {
    QWebEngineScript script;
    script.setName(name);
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(world);
    script.setRunsOnSubFrames(false);
    script.setSourceCode(source);
    return script;
}

} // namespace

HostBridge::HostBridge(QObject* parent) : QObject(parent) {
    // callHandler() starts the timer only when it is idle, so calls given up at 0, 200 and 900 ms
    // go into one report at about 1000 ms.
    m_givenUpReport.setSingleShot(true);
    m_givenUpReport.setInterval(1000);
    connect(&m_givenUpReport, &QTimer::timeout, this, &HostBridge::reportGivenUp);
}

void HostBridge::addHandler(const QString& name, WebViewHandle::ScriptHandler handler) {
    // A second handler under the same name replaces the first.
    m_handlers[name] = std::move(handler);
}

void HostBridge::install(QWebEnginePage& page) {
    // Owned by the page, so the channel goes when the page does.
    auto* channel = new QWebChannel(&page);
    channel->registerObject(QStringLiteral("mivoHostBridge"), this);
    page.setWebChannel(channel, kBridgeWorld);

    // The bridge's own side first, so it listens before the page's side can call.
    page.scripts().insert(documentCreationScript(
        QStringLiteral("mivo-host-bridge-world"), kBridgeWorld,
        webChannelLibrary() + QLatin1Char('\n') +
            QString::fromUtf8(generated::kHostBridgeWorldScript)));
    page.scripts().insert(documentCreationScript(QStringLiteral("mivo-host-bridge"),
                                                 QWebEngineScript::MainWorld,
                                                 QString::fromUtf8(generated::kHostBridgeScript)));
}

void HostBridge::setDroppedCallsHandler(WebViewHandle::DroppedCallsHandler handler) {
    m_droppedCalls = std::move(handler);
}

void HostBridge::reportGivenUp() {
    const std::int64_t count = m_gate.takeGivenUp();
    if (count > 0 && m_droppedCalls) {
        m_droppedCalls(count);
    }
}

QString HostBridge::callHandler(const QString& name, const QString& argumentsJson,
                                const QString& document, double dropped) {
    // Counted before the verdict, so the page's number is kept even when this call is itself
    // refused.
    m_gate.countGivenUpInPage(dropped);
    // UTF-16 units, not bytes: name "sum" with arguments "[1]" counts as 6.
    const std::size_t chars = std::size_t(name.size()) + std::size_t(argumentsJson.size());
    const auto verdict = m_gate.admit(document.toStdString(), chars, PageCallGate::Clock::now());
    // Restarting a running timer would push the report back with each call, and a steady stream
    // could hold it off for good.
    if (m_gate.givenUp() > 0 && !m_givenUpReport.isActive()) {
        m_givenUpReport.start();
    }
    if (verdict != PageCallGate::Verdict::Admitted) {
        return QStringLiteral("null");
    }
    const auto handler = m_handlers.find(name);
    if (handler == m_handlers.end()) {
        return QStringLiteral("null");
    }
    // Arguments nested too deep to take apart reach the handler as no arguments at all.
    auto arguments = parseJsonText(argumentsJson.toStdString());
    // Valid JSON that is not an array, such as {"a":1}, becomes [] too, so a handler can rely on
    // getting an array.
    if (!arguments || !arguments->is_array()) {
        arguments = nlohmann::ordered_json::array();
    }
    // Covers both the handler and the encoding of its reply: an exception from either reaches the
    // page as "null", like an unknown name.
    try {
        return QString::fromStdString(encodeJsonText(handler->second(*arguments)));
    } catch (...) {
        return QStringLiteral("null");
    }
}

} // namespace mivo
