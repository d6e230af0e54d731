#pragma once

#include <windows.h>

#include <string>

namespace mivo::win32 {

// C:\a\b -> \\?\C:\a\b and \\server\share\a -> \\?\UNC\server\share\a; other forms (relative,
// already prefixed) are left alone.
std::wstring ExtendedLengthPath(const std::wstring& path);

bool IsFolder(const std::wstring& path);

// Creates the folder and every missing folder above it, each one with `newFolders` (the
// parent's inherited entries without it). Paths are passed with the \\?\ prefix, so that
// folders near the 260-character limit can be created too (a plain path may only be 248
// characters long for a new folder). True when the folder exists afterwards.
bool CreateFolderWithParents(const std::wstring& path, SECURITY_ATTRIBUTES* newFolders = nullptr);

} // namespace mivo::win32
