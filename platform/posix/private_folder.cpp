#include "private_folder.h"

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

namespace mivo {
namespace {

constexpr mode_t kUserOnly = S_IRWXU;

// Creates the missing folders down to `folder`. mkdir's mode passes through the umask, which
// can only take rights away; the chmod after it makes the result the same under any umask.
bool createMissing(const std::filesystem::path& folder) {
    struct stat status {};
    if (::stat(folder.c_str(), &status) == 0) {
        return S_ISDIR(status.st_mode);
    }
    const std::filesystem::path parent = folder.parent_path();
    if (parent != folder && !parent.empty() && !createMissing(parent)) {
        return false;
    }
    if (::mkdir(folder.c_str(), kUserOnly) == 0) {
        return ::chmod(folder.c_str(), kUserOnly) == 0;
    }
    return errno == EEXIST;
}

} // namespace

bool makePrivateFolder(const std::filesystem::path& folder) {
    struct stat status {};
    if (folder.empty() || !createMissing(folder) || ::stat(folder.c_str(), &status) != 0 ||
        !S_ISDIR(status.st_mode)) {
        return false;
    }
    // Only this folder is narrowed: the ones above it are not the program's.
    if ((status.st_mode & (S_IRWXG | S_IRWXO)) != 0 && status.st_uid == ::geteuid()) {
        return ::chmod(folder.c_str(), kUserOnly) == 0;
    }
    return true;
}

} // namespace mivo
