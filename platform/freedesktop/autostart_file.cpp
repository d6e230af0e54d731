#include "autostart_file.h"

#include "autostart_entry.h"

#include <cerrno>
#include <string_view>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

namespace mivo {
namespace {

bool writeAll(int descriptor, std::string_view content) {
    while (!content.empty()) {
        const ssize_t written = ::write(descriptor, content.data(), content.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        content.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// The folder is the desktop's and shared with other programs' entries: made when missing, its
// rights left as they are.
bool replaceFile(const std::filesystem::path& file, std::string_view content) {
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    std::string temporary = file.string() + ".XXXXXX";
    const int descriptor = ::mkstemp(temporary.data());
    if (descriptor < 0) {
        return false;
    }
    const bool written = writeAll(descriptor, content) && ::fsync(descriptor) == 0;
    const bool closed = ::close(descriptor) == 0;
    if (!written || !closed || ::rename(temporary.c_str(), file.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

} // namespace

bool syncAutostartEntry(const std::filesystem::path& entry, const std::filesystem::path& program,
                        const TraySettings& settings) {
    if (!settings.startAtLogin) {
        std::error_code error;
        std::filesystem::remove(entry, error);
        return !error;
    }
    const std::optional<std::string> text = autostartEntryText(program, settings.keepRunning);
    return text && replaceFile(entry, *text);
}

} // namespace mivo
