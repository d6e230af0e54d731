#pragma once

#include <string>

namespace devserver {

// A lead's follow-up note (#note) that asks before the page is replaced once something was
// typed into it (beforeunload).
std::string unsavedChangesPage();

} // namespace devserver
