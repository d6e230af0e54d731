/*
 * Loads and saves the window's state as one small file in the folder the caller names, leaving the
 * format to the text functions and the disk work to the private file helpers.
 */
#include "window_state_file.h"

#include "private_file.h"
#include "window_state_text.h"

#include <system_error>

namespace mivo {
namespace {

// The state takes about a hundred bytes; anything far larger is not one.
constexpr std::size_t kMaxStateBytes = 4096;

} // namespace

StoredWindowState readWindowState(const std::filesystem::path& folder) {
    const std::filesystem::path file = folder / kWindowStateFileName;
    std::error_code error;
    // The error_code overload does not throw; a lookup that fails counts as no file and is not
    // flagged.
    if (!std::filesystem::exists(file, error)) {
        return {};
    }
    const std::optional<std::string> text = readSmallFile(file, kMaxStateBytes);
    std::optional<WindowState> state = text ? parseWindowState(*text) : std::nullopt;
    const bool unreadable = !state;
    return {std::move(state), unreadable};
}

bool writeWindowState(const std::filesystem::path& folder, const WindowState& state) {
    return writePrivateFile(folder / kWindowStateFileName, windowStateText(state));
}

} // namespace mivo
