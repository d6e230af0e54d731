/*
 * Registers the writing page's route; the page is built per request because the other origin is
 * derived from the request.
 */
#include "dev_server.h"
#include "writing_page.h"

namespace devserver {

void DevServer::addWritingRoutes() {
    m_server.Get("/public/writing", [this](const httplib::Request& req, httplib::Response& res) {
        res.set_header("Cache-Control", "no-store");
        res.set_content(writingPage(otherOrigin(req)), "text/html; charset=utf-8");
    });
}

} // namespace devserver
