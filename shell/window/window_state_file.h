// The window's state in the program's own folder, kept from one run to the next.
#pragma once

#include "screen_geometry.h"

#include <filesystem>
#include <optional>

namespace mivo {

struct StoredWindowState {
    std::optional<WindowState> state;
    // A file was there but is not a state this program can use (damaged, or from another
    // version): worth a record, and the first start's placement applies.
    bool unreadable = false;
};

StoredWindowState readWindowState(const std::filesystem::path& folder);

// Replaces the file whole, for the user alone. False when it could not be written.
bool writeWindowState(const std::filesystem::path& folder, const WindowState& state);

} // namespace mivo
