/*
 * Replaces small files in one step and reads them back under a size limit. A write goes to a
 * temporary file beside the target and takes its name only after the content is synced and the
 * descriptor closed, so a reader finds either the old content or the new.
 */
#include "private_file.h"

#include "private_folder.h"

#include <cerrno>
#include <fstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mivo {
namespace {

bool writeAll(int descriptor, std::string_view content) {
    // A write may take only part of the content, so each pass drops what was accepted and offers
    // the rest.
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

} // namespace

bool writePrivateFile(const std::filesystem::path& file, std::string_view content) {
    return makePrivateFolder(file.parent_path()) && replaceFileWhole(file, content);
}

bool replaceFileWhole(const std::filesystem::path& file, std::string_view content) {
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    // mkstemp makes the file 0600 whatever the umask; in the same folder, so the rename stays
    // on one file system and is atomic.
    std::string temporary = file.string() + ".XXXXXX";
    const int descriptor = ::mkstemp(temporary.data());
    if (descriptor < 0) {
        return false;
    }
    const bool written = writeAll(descriptor, content) && ::fsync(descriptor) == 0;
    const bool closed = ::close(descriptor) == 0;
    // On failure the temporary file goes and the target keeps its old content.
    if (!written || !closed || ::rename(temporary.c_str(), file.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

std::optional<std::string> readSmallFile(const std::filesystem::path& file, std::size_t maxBytes) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::string content;
    // One byte more than allowed tells a full file from an oversized one: with maxBytes 10,
    // reading 11 bytes means refusal.
    content.resize(maxBytes + 1);
    in.read(content.data(), static_cast<std::streamsize>(content.size()));
    if (in.bad() || static_cast<std::size_t>(in.gcount()) > maxBytes) {
        return std::nullopt;
    }
    content.resize(static_cast<std::size_t>(in.gcount()));
    return content;
}

} // namespace mivo
