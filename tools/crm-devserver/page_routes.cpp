/*
 * Registers the routes a browser visits: sign-in and sign-out, the CRM pages behind a session, and
 * pages for special loads such as downloads, error statuses and slow answers. Sign-in opens a
 * session in m_sessions and sends its id as a cookie; on later requests sessionIdOf reads the id
 * and m_sessions maps it to a user. Many handlers capture this, so the DevServer must outlive its
 * serving. HTML goes out through sendHtml and redirects through redirect, both marked no-store.
 */
#include "admin_page.h"
#include "crm_pages.h"
#include "dev_server.h"

#include <charconv>
#include <chrono>
#include <optional>

namespace devserver {
namespace {

constexpr std::string_view kSessionCookie = "mivo_session";
constexpr std::string_view kHtml = "text/html; charset=utf-8";
// Ten minutes, 600000 ms. The limit matters because /slow holds its thread for the whole wait.
constexpr long long kMaxSlowMillis = 10 * 60 * 1000;

// A week, so that the browser keeps the session on disk across restarts of the application.
constexpr std::string_view kCookieLifetime = "; Max-Age=604800; Path=/; HttpOnly; SameSite=Lax";

// Looks through the Cookie headers, split at semicolons, and returns the first value whose name
// matches exactly. In 'a=1; mivo_session=x' the second piece starts with a blank, which is dropped
// before comparing. The id is only what the browser sent; callers must still ask m_sessions
// whether it belongs to a user.
std::optional<std::string> sessionIdOf(const httplib::Request& req) {
    const auto count = req.get_header_value_count("Cookie");
    for (std::size_t i = 0; i < count; ++i) {
        const auto header = req.get_header_value("Cookie", i);
        std::size_t start = 0;
        while (start < header.size()) {
            auto end = header.find(';', start);
            if (end == std::string::npos) {
                end = header.size();
            }
            auto pair = std::string_view(header).substr(start, end - start);
            while (!pair.empty() && pair.front() == ' ') {
                pair.remove_prefix(1);
            }
            const auto equals = pair.find('=');
            if (equals != std::string_view::npos && pair.substr(0, equals) == kSessionCookie) {
                return std::string(pair.substr(equals + 1));
            }
            start = end + 1;
        }
    }
    return std::nullopt;
}

std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) {
        return {};
    }
    // For two blanks, 'ab' and one more blank, first is 2 and the last is 3, so the length is 3 -
    // 2 + 1 = 2.
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

void sendHtml(httplib::Response& res, const std::string& html, int status = 200) {
    res.status = status;
    // Makes the browser ask again, so a CRM page is not served from its HTTP cache after sign-out.
    res.set_header("Cache-Control", "no-store");
    res.set_content(html, std::string(kHtml));
}

void redirect(httplib::Response& res, const std::string& location, int status) {
    res.status = status;
    res.set_header("Location", location);
    res.set_header("Cache-Control", "no-store");
}

// from_chars takes no leading blank or plus sign and stops at the first character that is no
// digit, so the check on end refuses '12a'. A number too large for long long sets ec and gives
// null as well.
std::optional<long long> parseMillis(const std::string& text) {
    long long value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value < 0 ||
        value > kMaxSlowMillis) {
        return std::nullopt;
    }
    return value;
}

} // namespace

void DevServer::addPageRoutes() {
    m_server.Get("/", [](const httplib::Request&, httplib::Response& res) {
        redirect(res, "/crm/home", 302);
    });

    m_server.Get("/login", [this](const httplib::Request& req, httplib::Response& res) {
        const auto id = sessionIdOf(req);
        // Testing for the cookie alone would loop, as /crm/home sends a request with an unknown
        // session back here.
        if (id && m_sessions.userOf(*id)) {
            redirect(res, "/crm/home", 302);
            return;
        }
        sendHtml(res, loginPage({}));
    });

    m_server.Post("/login", [this](const httplib::Request& req, httplib::Response& res) {
        const auto user = trimmed(req.get_param_value("user"));
        if (user.empty()) {
            sendHtml(res, loginPage("Enter a user name to sign in."));
            return;
        }
        const auto id = m_sessions.open(user);
        res.set_header("Set-Cookie",
                       std::string(kSessionCookie) + "=" + id + std::string(kCookieLifetime));
        // 303 makes the browser fetch the next page with GET, so reloading it does not post the
        // form again.
        redirect(res, "/crm/home", 303);
    });

    m_server.Get("/logout", [this](const httplib::Request& req, httplib::Response& res) {
        if (const auto id = sessionIdOf(req)) {
            m_sessions.close(*id);
        }
        // Max-Age=0 deletes the cookie, which works only with the same Path as at sign-in.
        res.set_header("Set-Cookie", std::string(kSessionCookie) +
                                         "=; Max-Age=0; Path=/; HttpOnly; SameSite=Lax");
        redirect(res, "/login", 302);
    });

    m_server.Get("/crm/([A-Za-z0-9_-]*)",
                 [this](const httplib::Request& req, httplib::Response& res) {
                     const auto id = sessionIdOf(req);
                     const auto user = id ? m_sessions.userOf(*id) : std::nullopt;
                     // The session is checked before the page name, so without one even an unknown
                     // page leads to /login, not to a 404.
                     if (!user) {
                         redirect(res, "/login", 302);
                         return;
                     }
                     const CrmPageContext context{m_config.token, *user, otherOrigin(req)};
                     if (const auto page = crmPage(req.matches[1].str(), context)) {
                         sendHtml(res, *page);
                     } else {
                         sendHtml(res, notFoundPage(), 404);
                     }
                 });

    m_server.Get("/public/foreign-token", [](const httplib::Request&, httplib::Response& res) {
        sendHtml(res, foreignTokenPage());
    });

    m_server.Get("/files/leads-export.csv", [](const httplib::Request&, httplib::Response& res) {
        res.set_header("Content-Disposition", "attachment; filename=\"leads-export.csv\"");
        res.set_content("name,city,stage\r\nआशा शर्मा,Jaipur,New\r\nRohan Mehta,Pune,Contacted\r\n",
                        "text/csv; charset=utf-8");
    });

    // A link the browser follows without leaving the page it is on.
    m_server.Get("/files/no-content", [](const httplib::Request&, httplib::Response& res) {
        res.status = 204;
    });

    // A page that stops its own load while an image is still on its way.
    m_server.Get("/public/stops-itself", [](const httplib::Request&, httplib::Response& res) {
        sendHtml(res, stopsItselfPage());
    });

    // Any path, echoed as the page's title: pages whose address needs percent-encoding.
    m_server.Get("/public/echo/(.*)", [](const httplib::Request& req, httplib::Response& res) {
        sendHtml(res, echoPage(req.matches[1].str()));
    });

    m_server.Get("/status/([0-9]{3})", [](const httplib::Request& req, httplib::Response& res) {
        const int status = std::stoi(req.matches[1].str());
        if (status < 400 || status > 599) {
            sendHtml(res, notFoundPage(), 404);
            return;
        }
        sendHtml(res, statusPage(status), status);
    });

    m_server.Get("/slow", [this](const httplib::Request& req, httplib::Response& res) {
        // A missing ms comes back as an empty string, which parseMillis refuses, so the answer is
        // 400.
        const auto millis = parseMillis(req.get_param_value("ms"));
        if (!millis) {
            sendHtml(res, statusPage(400), 400);
            return;
        }
        // The outcome is ignored: a reset or stop ends the wait early and the page is sent all the
        // same.
        m_controls.wait(std::chrono::milliseconds(*millis));
        sendHtml(res, slowPage(*millis));
    });

    m_server.Get("/admin/reports", [this](const httplib::Request&, httplib::Response& res) {
        // all() returns a copy, so the page is built without holding the store's lock.
        sendHtml(res, adminReportsPage(m_received.all()));
    });
}

} // namespace devserver
