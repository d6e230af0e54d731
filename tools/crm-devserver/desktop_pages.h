#pragma once

#include <string>

namespace devserver {

// Buttons that send page notifications (with an icon and a tag, the same tag again, plain)
// and close them; the page shows the permission and what became of its notifications.
std::string notificationsPage();

// A long page in which "follow-up" occurs exactly kFollowUpCount times, far apart, with a
// field to type into, a handler of its own for Ctrl+F, and download links.
std::string findTextPage();
inline constexpr int kFollowUpCount = 12;

// Shows the Cache-Control header the page was requested with in #cache-control.
std::string requestHeadersPage(const std::string& cacheControl);

} // namespace devserver
