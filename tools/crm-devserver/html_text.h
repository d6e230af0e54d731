#pragma once

#include <string>
#include <string_view>

namespace devserver {

// Text for HTML element content and attribute values (both quote kinds escaped).
std::string escapeHtml(std::string_view text);

// A JavaScript string literal, double-quoted, safe inside an inline <script> element.
std::string scriptStringLiteral(std::string_view text);

// The shared frame of every page: document head, the green header bar and, for signed-in
// pages, the navigation between CRM pages and "Sign out".
struct PageFrame {
    std::string title;
    std::string headExtras;
    std::string body;
    std::string activePath;
    std::string userName;
    bool signedIn = false;
};

std::string renderPage(const PageFrame& frame);

} // namespace devserver
