/*
 * Checks or creates a folder only this user can enter, using lstat so that a link is judged as a
 * link and not by its target.
 */
#include "private_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace mivo::engine {
namespace {

bool isOwnFolder(const struct stat& status) {
    return S_ISDIR(status.st_mode) && status.st_uid == ::geteuid();
}

} // namespace

bool isPrivateFolder(const std::filesystem::path& folder) {
    struct stat status {};
    return ::lstat(folder.c_str(), &status) == 0 && isOwnFolder(status) &&
           (status.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

bool makePrivateFolder(const std::filesystem::path& folder) {
    // An existing entry is no failure yet: the checks below decide whether it is a folder of this
    // user's.
    if (::mkdir(folder.c_str(), S_IRWXU) != 0 && errno != EEXIST) {
        return false;
    }
    struct stat status {};
    if (::lstat(folder.c_str(), &status) != 0 || !isOwnFolder(status)) {
        return false;
    }
    if ((status.st_mode & (S_IRWXG | S_IRWXO)) != 0 && ::chmod(folder.c_str(), S_IRWXU) != 0) {
        return false;
    }
    // Reads the folder's state afresh, so the answer rests on what is there now and not on the
    // calls above having returned 0.
    return isPrivateFolder(folder);
}

} // namespace mivo::engine
