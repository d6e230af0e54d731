#pragma once

#include <string>

namespace mivo::win32 {

bool IsFolder(const std::wstring& path);

// Creates the folder and every missing folder above it. Paths are passed with the \\?\ prefix,
// so that folders near the 260-character limit can be created too (a plain path may only be
// 248 characters long for a new folder). True when the folder exists afterwards.
bool CreateFolderWithParents(const std::wstring& path);

} // namespace mivo::win32
