#pragma once

#include <filesystem>

namespace mivo::engine {

// True when the folder is a real folder (no link) of this process's user that no one else may
// enter or change: no rights for the group or others.
bool isPrivateFolder(const std::filesystem::path& folder);

// The folder, made with mode 0700 when it does not exist, and narrowed to 0700 when it is this
// user's with wider rights. False when it is someone else's, a link or no folder.
bool makePrivateFolder(const std::filesystem::path& folder);

} // namespace mivo::engine
