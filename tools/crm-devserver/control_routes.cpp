/*
 * Registers the /__control/ routes, through which a test reads what the server has recorded,
 * changes how an API endpoint behaves and puts everything back. The handlers work on the controls,
 * the received store and the request log of the server object, and answer in JSON. The hooks in
 * dev_server.cpp guard this path prefix: clients that are not on loopback get a 403 before
 * routing, and these requests stay out of the request log.
 */
#include "dev_server.h"

#include <charconv>

namespace devserver {
namespace {

using Json = nlohmann::ordered_json;

// Ten minutes, or 600000 ms; the error text of the behaviour route repeats this number.
constexpr int kMaxDelayMs = 10 * 60 * 1000;

void sendJson(httplib::Response& res, const Json& json, int status = 200) {
    res.status = status;
    // Recorded text may hold bytes that are not valid UTF-8. The replace handler substitutes them,
    // where the default one would throw from dump().
    res.set_content(json.dump(-1, ' ', false, Json::error_handler_t::replace), "application/json");
}

void sendError(httplib::Response& res, const std::string& message) {
    sendJson(res, Json{{"message", message}}, 400);
}

// An absent parameter gives the fallback, which is not checked against the range. Text that is
// empty, not wholly a number or out of range gives nullopt, so callers can tell a bad value from a
// missing one.
std::optional<int> intParam(const httplib::Request& req, const char* name, int min, int max,
                            int fallback) {
    if (!req.has_param(name)) {
        return fallback;
    }
    const auto text = req.get_param_value(name);
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value < min ||
        value > max) {
        return std::nullopt;
    }
    return value;
}

// Three outcomes: absent counts as false, the four known spellings give their value, and other
// text gives nullopt. A present but empty parameter is thus an error.
std::optional<bool> flagParam(const httplib::Request& req, const char* name) {
    if (!req.has_param(name)) {
        return false;
    }
    const auto text = req.get_param_value(name);
    if (text == "1" || text == "true") {
        return true;
    }
    if (text == "0" || text == "false") {
        return false;
    }
    return std::nullopt;
}

Json behaviourJson(const EndpointBehaviour& behaviour) {
    Json json = Json::object();
    json["status"] = behaviour.status;
    json["delay_ms"] = behaviour.delayMs;
    json["hang"] = behaviour.hang;
    return json;
}

} // namespace

void DevServer::addControlRoutes() {
    m_server.Get("/__control/received", [this](const httplib::Request&, httplib::Response& res) {
        Json list = Json::array();
        for (const auto& request : m_received.all()) {
            list.push_back(toJson(request));
        }
        // A braced list of key and value pairs becomes a JSON object, here with the single key
        // "requests".
        sendJson(res, Json{{"requests", std::move(list)}});
    });

    m_server.Get("/__control/request-log", [this](const httplib::Request&, httplib::Response& res) {
        sendJson(res, Json{{"requests", m_requestLog.toJson()}});
    });

    m_server.Get("/__control/behaviour", [this](const httplib::Request&, httplib::Response& res) {
        Json json = Json::object();
        for (const auto endpoint : kAllEndpoints) {
            json[std::string(endpointName(endpoint))] =
                behaviourJson(m_controls.behaviour(endpoint));
        }
        json["waiting"] = m_controls.waiting();
        sendJson(res, json);
    });

    // Sets the whole behaviour at once: a parameter left out becomes 0 or false and does not keep
    // its earlier value. Posting only the endpoint therefore restores an answer by the checks,
    // with no delay and no hang.
    m_server.Post(
        "/__control/behaviour", [this](const httplib::Request& req, httplib::Response& res) {
            const auto endpoint = findEndpoint(req.get_param_value("endpoint"));
            if (!endpoint) {
                sendError(res, "endpoint must be app-installation or issue-reports");
                return;
            }
            const auto status = intParam(req, "status", 0, 599, 0);
            const auto delay = intParam(req, "delay_ms", 0, kMaxDelayMs, 0);
            const auto hang = flagParam(req, "hang");
            // intParam lets 0 to 599 through, so the gap from 1 to 199 is closed here: 150 is
            // refused, 0 and 200 pass.
            if (!status || (*status != 0 && *status < 200)) {
                sendError(res, "status must be 0 (answer by the checks) or from 200 to 599");
                return;
            }
            if (!delay || !hang) {
                sendError(res, "delay_ms must be 0 to 600000 and hang 0, 1, true or false");
                return;
            }
            const EndpointBehaviour behaviour{*status, *delay, *hang};
            m_controls.setBehaviour(*endpoint, behaviour);
            sendJson(res, behaviourJson(behaviour));
        });

    // Clears the recorded requests as well as the behaviours, so read the lists before calling
    // this.
    m_server.Post("/__control/reset", [this](const httplib::Request&, httplib::Response& res) {
        m_controls.reset();
        m_received.clear();
        m_requestLog.clear();
        sendJson(res, Json{{"ok", true}});
    });
}

} // namespace devserver
