#pragma once

#include <string>

namespace devserver {

// The links and buttons, with stable ids, that tests of the click tracker, the page policy,
// device permissions and the browser's own dialogs click on. otherOrigin is this server
// under a second host name, e.g. http://localhost:8765.
std::string testWidgets(const std::string& otherOrigin);

// A button that asks for camera and microphone and writes the outcome into #media-result.
std::string mediaWidget();

} // namespace devserver
