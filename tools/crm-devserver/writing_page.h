#pragma once

#include <string>

namespace devserver {

// Fields to write in (a textarea, a text input, an editable note, a long textarea), a heading,
// a paragraph to select, a link to the CRM's own page, one to `otherOrigin` and an image.
std::string writingPage(const std::string& otherOrigin);

// Lines of text the long textarea starts with.
inline constexpr int kLongNotesLines = 2000;

} // namespace devserver
