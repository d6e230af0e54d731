/*
 * Builds an HTML page as strings from the received requests, splitting them into one panel per
 * issue report and one table of registrations. Bodies are kept as text and parsed again here.
 * Requests with a wrong form are shown too, so the helpers must cope with text that is no JSON and
 * with members that are absent or of another type. Text taken from a request goes through
 * escapeHtml before it is joined to the markup.
 */
#include "admin_page.h"

#include "html_text.h"
#include "json_text_form.h"

#include <algorithm>

namespace devserver {
namespace {

using Json = nlohmann::ordered_json;

// Strings appear without their JSON quotes and other values as compact JSON, so 5 and "5" look
// alike. The replace handler matters because dump would otherwise throw on bytes that are not
// valid UTF-8.
std::string shownValue(const Json& value) {
    if (value.is_string()) {
        return escapeHtml(value.get_ref<const std::string&>());
    }
    if (value.is_null()) {
        return "<span class=\"muted\">null</span>";
    }
    return escapeHtml(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

// Keeps an absent member apart from one sent as null, which shownValue displays as null.
std::string memberCell(const Json& body, const char* name) {
    const auto it = body.find(name);
    return it == body.end() ? "<span class=\"muted\">(missing)</span>" : shownValue(*it);
}

// With exceptions switched off, text that cannot be parsed gives a discarded value, for which
// is_object() is false; both callers test that before reading members.
Json parseLeniently(const std::string& body) {
    return Json::parse(scanJsonTextForm(body).parsableText, nullptr, false);
}

std::string verdictLine(const ReceivedRequest& request) {
    std::string html = "<p>#" + std::to_string(request.sequence) + " received " +
                       escapeHtml(request.receivedAt) + " &middot; ";
    html += request.passed ? "<span class=\"pass\">form right</span>"
                           : "<span class=\"fail\">form wrong</span>";
    html += " &middot; answer: ";
    // A hanging answer is stored with status 0, so the flag is looked at first.
    html += request.answer.hang ? "none (hang)" : std::to_string(request.answer.status);
    html += "</p>\n";
    if (!request.problems.empty()) {
        html += "<ul class=\"problems\">";
        for (const auto& problem : request.problems) {
            html += "<li>" + escapeHtml(problem) + "</li>";
        }
        html += "</ul>\n";
    }
    return html;
}

std::string activityTable(const Json& logs) {
    // A body without activity_logs arrives here as null and gets the same line as an empty array.
    if (!logs.is_array() || logs.empty()) {
        return "<p class=\"muted\">No activity logs attached.</p>\n";
    }
    std::string html = "<table class=\"activity\"><tr><th>#</th><th>Type</th><th>At</th>"
                       "<th>Fields</th></tr>\n";
    for (std::size_t i = 0; i < logs.size(); ++i) {
        const auto& record = logs[i];
        // Rows count from 1, while the activity log rule in body_members.cpp numbers records from
        // 0: its record 0 is row 1 here.
        html += "<tr><td>" + std::to_string(i + 1) + "</td>";
        // A malformed record still gets its row; the colspan of 3 fills the columns after the
        // number.
        if (!record.is_object()) {
            html += "<td colspan=\"3\">" + shownValue(record) + "</td></tr>\n";
            continue;
        }
        html += "<td>" + memberCell(record, "type") + "</td><td>" + memberCell(record, "at") +
                "</td><td>";
        // ordered_json keeps the order of the keys in the text, so the remaining fields appear as
        // they were sent.
        for (const auto& [key, value] : record.items()) {
            if (key != "type" && key != "at") {
                html += "<div><b>" + escapeHtml(key) + "</b>: " + shownValue(value) + "</div>";
            }
        }
        html += "</td></tr>\n";
    }
    return html + "</table>\n";
}

std::string reportSection(const ReceivedRequest& request) {
    std::string html =
        "<section class=\"panel report\" id=\"report-" + std::to_string(request.sequence) + "\">\n";
    const Json body = parseLeniently(request.body);
    // The stored text itself is shown, so that the panel still tells what came in.
    if (!body.is_object()) {
        html += "<h2>Unreadable report</h2>\n" + verdictLine(request) + "<pre>" +
                escapeHtml(request.body) + "</pre>\n</section>\n";
        return html;
    }
    html += "<h2>" + memberCell(body, "title") + "</h2>\n" + verdictLine(request);
    static constexpr std::pair<const char*, const char*> kRows[] = {
        {"Type", "issue_type"},          {"Description", "description"},
        {"URL", "current_url"},          {"Page title", "page_title"},
        {"Version", "app_version_name"}, {"Version code", "app_version_code"},
        {"Device", "device_name"},       {"OS", "os_version"},
        {"Last error", "last_error"},
    };
    html += "<table class=\"fields\">\n";
    for (const auto& [label, member] : kRows) {
        html += "<tr><th>" + std::string(label) + "</th><td>" + memberCell(body, member) +
                "</td></tr>\n";
    }
    html += "</table>\n<h2>Activity logs</h2>\n";
    const auto logs = body.find("activity_logs");
    html += activityTable(logs == body.end() ? Json() : *logs);
    return html + "</section>\n";
}

std::string installationTable(const std::vector<const ReceivedRequest*>& registrations) {
    if (registrations.empty()) {
        return "<p class=\"muted\">No installation registrations yet.</p>\n";
    }
    std::string html = "<table id=\"installations\"><tr><th>#</th><th>Received</th>"
                       "<th>Form</th><th>Answer</th><th>Version</th><th>Code</th>"
                       "<th>Build label</th><th>Device</th></tr>\n";
    for (const auto* request : registrations) {
        const Json body = parseLeniently(request->body);
        const bool readable = body.is_object();
        // A question mark means the whole body was unreadable, as opposed to a single missing
        // member.
        auto cell = [&](const char* member) {
            return readable ? memberCell(body, member) : std::string("?");
        };
        html +=
            "<tr><td>" + std::to_string(request->sequence) + "</td><td>" +
            escapeHtml(request->receivedAt) + "</td><td>" +
            (request->passed ? "<span class=\"pass\">right</span>"
                             : "<span class=\"fail\">wrong</span>") +
            "</td><td>" +
            (request->answer.hang ? std::string("hang") : std::to_string(request->answer.status)) +
            "</td><td>" + cell("version_name") + "</td><td>" + cell("version_code") + "</td><td>" +
            cell("app_build_label") + "</td><td>" + cell("device_label") + "</td></tr>\n";
    }
    return html + "</table>\n";
}

} // namespace

std::string adminReportsPage(const std::vector<ReceivedRequest>& requests) {
    std::vector<const ReceivedRequest*> reports;
    std::vector<const ReceivedRequest*> registrations;
    // Walking backwards turns oldest-first input into newest-first output. The lists hold pointers
    // into the caller's vector, which stays unchanged until the page is rendered.
    for (auto it = requests.rbegin(); it != requests.rend(); ++it) {
        (it->endpoint == Endpoint::IssueReports ? reports : registrations).push_back(&*it);
    }
    PageFrame frame;
    frame.title = "Mivo CRM - Issue reports";
    frame.body = "<h1>Issue reports</h1>\n";
    if (reports.empty()) {
        frame.body += "<p class=\"muted\" id=\"no-reports\">No issue reports yet.</p>\n";
    }
    for (const auto* report : reports) {
        frame.body += reportSection(*report);
    }
    frame.body += "<section class=\"panel\">\n<h2>Installation registrations</h2>\n" +
                  installationTable(registrations) + "</section>\n";
    return renderPage(frame);
}

} // namespace devserver
