/*
 * Registers the routes for the desktop window's own features: HTML pages under /public/ and two
 * CSV downloads under /files/ that misbehave on purpose. The pages are built anew for each request
 * and marked no-store. The downloads use httplib content providers, callbacks that are called
 * again and again until the announced size is reached or one returns false. None of these handlers
 * touches the state of the server object.
 */
#include "desktop_pages.h"
#include "file_drop_page.h"
#include "unsaved_changes_page.h"
#include "dev_server.h"

#include <chrono>
#include <thread>

namespace devserver {
namespace {

// The announced length, 65536 bytes, must stay above the 4096 really sent, or the download would
// succeed.
constexpr std::size_t kBrokenDownloadSize = 64 * 1024;
constexpr std::size_t kBrokenDownloadSent = 4 * 1024;
// Large and slow: still under way whenever a test cancels it or closes the window.
constexpr std::size_t kSlowDownloadSize = 512 * 1024 * 1024;
// 512 MiB in chunks of 16 KiB makes 32768 calls; at 20 ms each the download lasts at least 655
// seconds, about eleven minutes.
constexpr std::size_t kSlowDownloadChunk = 16 * 1024;
constexpr std::chrono::milliseconds kSlowDownloadPause{20};

} // namespace

void DevServer::addDesktopRoutes() {
    m_server.Get("/public/notifications", [](const httplib::Request&, httplib::Response& res) {
        // Keeps the browser from storing the page, so each visit asks the server again.
        res.set_header("Cache-Control", "no-store");
        res.set_content(notificationsPage(), "text/html; charset=utf-8");
    });

    m_server.Get("/public/file-drop", [](const httplib::Request&, httplib::Response& res) {
        res.set_header("Cache-Control", "no-store");
        res.set_content(fileDropPage(), "text/html; charset=utf-8");
    });

    m_server.Get("/public/unsaved-changes", [](const httplib::Request&, httplib::Response& res) {
        res.set_header("Cache-Control", "no-store");
        res.set_content(unsavedChangesPage(), "text/html; charset=utf-8");
    });

    m_server.Get("/public/find-text", [](const httplib::Request&, httplib::Response& res) {
        res.set_header("Cache-Control", "no-store");
        res.set_content(findTextPage(), "text/html; charset=utf-8");
    });

    // The Cache-Control header of the page's own request: a reload that bypasses the cache
    // sends "no-cache", a plain one "max-age=0".
    m_server.Get("/public/request-headers",
                 [](const httplib::Request& req, httplib::Response& res) {
                     res.set_header("Cache-Control", "no-store");
                     res.set_content(requestHeadersPage(req.get_header_value("Cache-Control")),
                                     "text/html; charset=utf-8");
                 });

    // Announces more than it sends, then drops the connection: a download that fails.
    m_server.Get("/files/broken-export.csv", [](const httplib::Request&, httplib::Response& res) {
        res.set_header("Content-Disposition", "attachment; filename=\"broken-export.csv\"");
        res.set_content_provider(kBrokenDownloadSize, "text/csv",
                                 [](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                     // The first call has offset 0 and sends 4096 bytes; the
                                     // second has offset 4096 and returns false, which makes
                                     // httplib give up the response.
                                     if (offset >= kBrokenDownloadSent)
                                         return false;
                                     const std::string rows(kBrokenDownloadSent, 'x');
                                     return sink.write(rows.data(), rows.size());
                                 });
    });

    m_server.Get("/files/slow-export.csv", [](const httplib::Request&, httplib::Response& res) {
        res.set_header("Content-Disposition", "attachment; filename=\"slow-export.csv\"");
        // The announced size is a multiple of the chunk size, so the last full chunk ends exactly
        // at the length and the provider can ignore the remaining count.
        res.set_content_provider(kSlowDownloadSize, "text/csv",
                                 [](std::size_t, std::size_t, httplib::DataSink& sink) {
                                     // The pause blocks the worker thread serving this download,
                                     // so each one under way occupies a place in the pool.
                                     std::this_thread::sleep_for(kSlowDownloadPause);
                                     const std::string rows(kSlowDownloadChunk, 'x');
                                     // A failed write, as when the client has cancelled, returns
                                     // false and ends the loop early.
                                     return sink.write(rows.data(), rows.size());
                                 });
    });
}

} // namespace devserver
