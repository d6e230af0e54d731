// The program's own folders hold the user's data (the log's addresses, titles and click texts,
// the personal dictionary): nobody but the user may enter them. One implementation per
// platform, chosen by the build.
#pragma once

#include <filesystem>

namespace mivo {

// Creates `folder` and every missing folder above it, each new one for the user alone whatever
// the umask, and narrows `folder` itself to the user alone when it already exists with wider
// rights. True when `folder` exists afterwards.
bool makePrivateFolder(const std::filesystem::path& folder);

} // namespace mivo
