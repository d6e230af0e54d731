#pragma once

#include <nlohmann/json.hpp>

#include <QCoroTask>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <functional>
#include <optional>

namespace mivo {

// What the controller needs of the embedded browser. The real one wraps Qt WebEngine;
// tests drive the controller with a fake.
class WebViewHandle {
public:
    // Gets the page call's arguments as a JSON array, in order, objects with their key order;
    // its reply goes back to the page as the result of the call.
    using ScriptHandler = std::function<nlohmann::ordered_json(const nlohmann::ordered_json&)>;
    // Gets how many page calls were given up, never reaching a handler, because the page
    // called faster than the handlers answered.
    using DroppedCallsHandler = std::function<void(std::int64_t)>;

    virtual ~WebViewHandle() = default;

    // Complete when the web view has accepted the request, not when the page has loaded.
    virtual QCoro::Task<> loadRequest(const QUrl& url) = 0;
    virtual QCoro::Task<> reloadPage() = 0;
    // The completion value of the script in the main frame of the current page; null for
    // none. Throws WebViewError when the web view refuses the evaluation.
    virtual QCoro::Task<nlohmann::ordered_json> evaluateScript(const QString& script) = 0;
    virtual void addScriptHandler(const QString& name, ScriptHandler handler) = 0;
    virtual void setDroppedCallsHandler(DroppedCallsHandler handler) = 0;
    // Where the web view itself says the main frame is, whatever the page claims.
    virtual QUrl currentPageUrl() const = 0;
};

class WebViewError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A request the web view reports on: its URL, when it has one, and whether it loads the
// main frame (false for images, scripts, sub-frames).
struct WebRequest {
    std::optional<QUrl> url;
    bool mainFrame = false;
};

} // namespace mivo
