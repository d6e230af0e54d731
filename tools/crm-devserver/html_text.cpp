/*
 * Turns page content into finished HTML. renderPage joins the style sheet, the header bar and a
 * caller's body into one string, and passes the title and user name through escapeHtml on the way.
 * scriptStringLiteral serves a different context, text inside inline JavaScript, where HTML
 * escapes are not decoded. None of the functions keeps state between calls, so their order does
 * not matter.
 */
#include "html_text.h"

#include <cstdio>

namespace devserver {
namespace {

// Inlined into each page by renderPage, so a page needs no second request for these styles. It is
// written without escaping, so it must not contain a closing style tag.
constexpr std::string_view kStyle = R"css(
:root { --green: #1b7f4b; --green-dark: #12603a; --green-soft: #e8f5ee; --ink: #1f2a24;
        --muted: #5d6b63; --line: #d5e3da; }
* { box-sizing: border-box; }
body { margin: 0; font-family: "Segoe UI", "Noto Sans", "Noto Sans Devanagari", Arial, sans-serif;
       color: var(--ink); background: #f4f8f5; }
header.bar { display: flex; align-items: center; gap: 24px; padding: 0 24px; height: 56px;
             background: var(--green); color: #fff; }
header.bar .brand { font-weight: 700; font-size: 18px; letter-spacing: .3px; }
header.bar nav { display: flex; gap: 4px; flex: 1; flex-wrap: wrap; }
header.bar nav a { color: #dff3e7; text-decoration: none; padding: 6px 10px; border-radius: 6px;
                   font-size: 14px; }
header.bar nav a.active, header.bar nav a:hover { background: var(--green-dark); color: #fff; }
header.bar .user { font-size: 14px; display: flex; gap: 12px; align-items: center; }
header.bar .user a { color: #fff; }
main { max-width: 1100px; margin: 24px auto; padding: 0 24px; }
h1 { font-size: 22px; margin: 0 0 16px; color: var(--green-dark); }
h2 { font-size: 16px; margin: 0 0 12px; color: var(--green-dark); }
.cards { display: grid; grid-template-columns: repeat(auto-fill, minmax(220px, 1fr)); gap: 16px;
         margin-bottom: 24px; }
.card { background: #fff; border: 1px solid var(--line); border-radius: 10px; padding: 16px; }
.card .figure { font-size: 28px; font-weight: 700; color: var(--green); }
.card .label { color: var(--muted); font-size: 13px; }
section.panel { background: #fff; border: 1px solid var(--line); border-radius: 10px;
                padding: 16px 20px; margin-bottom: 20px; }
.row { display: flex; flex-wrap: wrap; gap: 10px; align-items: center; margin: 8px 0; }
button, input[type=submit], .btn { font: inherit; font-size: 14px; padding: 7px 14px;
         border-radius: 6px; border: 1px solid var(--green); background: var(--green);
         color: #fff; cursor: pointer; }
button.secondary { background: #fff; color: var(--green); }
.icon-button { width: 34px; height: 34px; border-radius: 50%; background: var(--green-soft);
               border: 1px solid var(--green); cursor: pointer; display: inline-block; }
.long-label { max-width: 100%; word-break: break-all; text-align: left; }
a { color: var(--green-dark); }
table { border-collapse: collapse; width: 100%; font-size: 13px; margin-bottom: 16px; }
th, td { border: 1px solid var(--line); padding: 6px 8px; text-align: left; vertical-align: top; }
th { background: var(--green-soft); }
.muted { color: var(--muted); font-size: 13px; }
.result { font-family: monospace; background: var(--green-soft); padding: 4px 8px;
          border-radius: 4px; }
form.login { max-width: 360px; margin: 60px auto; background: #fff; border: 1px solid var(--line);
             border-radius: 12px; padding: 28px; }
form.login label { display: block; font-size: 13px; color: var(--muted); margin: 12px 0 4px; }
form.login input[type=text], form.login input[type=password] { width: 100%; padding: 8px 10px;
             border: 1px solid var(--line); border-radius: 6px; font: inherit; }
form.login button { width: 100%; margin-top: 20px; }
.error { color: #b3261e; font-size: 14px; }
.pass { color: var(--green); font-weight: 600; }
.fail { color: #b3261e; font-weight: 600; }
pre { white-space: pre-wrap; word-break: break-all; }
)css";

struct NavEntry {
    std::string_view path;
    std::string_view label;
};

// Links in the order they appear in the bar. Paths and labels are written to the page unescaped,
// so they must hold no characters that HTML treats specially. A path must equal a page's
// activePath exactly for its link to be highlighted.
constexpr NavEntry kNavigation[] = {
    {"/crm/home", "Dashboard"},
    {"/crm/leads", "Leads"},
    {"/crm/blank-token", "Blank token"},
    {"/crm/empty-title", "Empty title"},
    {"/crm/broken-resources", "Broken resources"},
    {"/admin/reports", "Admin reports"},
};

} // namespace

// Works in one pass over the input, so the ampersands it writes are not escaped again. Text that
// is already escaped does get a second layer, so escape it once only. Bytes of multi-byte UTF-8
// characters fall to the default case and pass unchanged.
std::string escapeHtml(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string scriptStringLiteral(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        // Without the cast, bytes of 0x80 and up would be negative where char is signed and would
        // be taken for control characters; as it is, UTF-8 passes through raw.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20 || c == '<' || c == '>' || c == '&') {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\u%04x", byte);
            out += buffer;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// Title and user name are escaped here, while headExtras and body go in as they are, so callers
// must escape any text they put there. activePath and userName have an effect only when signedIn
// is true.
std::string renderPage(const PageFrame& frame) {
    std::string html = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
                       "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
    html += "<title>" + escapeHtml(frame.title) + "</title>\n";
    html += "<style>" + std::string(kStyle) + "</style>\n";
    html += frame.headExtras;
    html += "</head>\n<body>\n<header class=\"bar\"><span class=\"brand\">Mivo CRM</span>";
    if (frame.signedIn) {
        html += "<nav id=\"crm-nav\">";
        for (const auto& entry : kNavigation) {
            html += "<a href=\"" + std::string(entry.path) + "\"";
            if (entry.path == frame.activePath) {
                html += " class=\"active\"";
            }
            html += ">" + std::string(entry.label) + "</a>";
        }
        html += "</nav><span class=\"user\"><span id=\"user-name\">" + escapeHtml(frame.userName) +
                "</span><a id=\"sign-out\" href=\"/logout\">Sign out</a></span>";
    }
    html += "</header>\n<main>\n" + frame.body + "\n</main>\n</body>\n</html>\n";
    return html;
}

} // namespace devserver
