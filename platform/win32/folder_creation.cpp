#include "folder_creation.h"

#include <windows.h>

namespace mivo::win32 {
namespace {

// Where the folder names start: after the drive's or the share's root.
std::size_t FirstFolderOffset(const std::wstring& path) {
    if (path.starts_with(L"\\\\?\\UNC\\")) {
        // Past \\?\UNC\server\share and the separator after it.
        std::size_t server = path.find(L'\\', 8);
        std::size_t share = server == std::wstring::npos ? server : path.find(L'\\', server + 1);
        return share == std::wstring::npos ? path.size() : share + 1;
    }
    if (path.starts_with(L"\\\\?\\")) {
        return 7; // \\?\C:\ is seven characters
    }
    return 0;
}

} // namespace

std::wstring ExtendedLengthPath(const std::wstring& path) {
    if (path.size() >= 3 && path[1] == L':' && path[2] == L'\\') {
        return L"\\\\?\\" + path;
    }
    if (path.size() >= 3 && path.starts_with(L"\\\\") && path[2] != L'?' && path[2] != L'.') {
        return L"\\\\?\\UNC\\" + path.substr(2);
    }
    return path;
}

bool IsFolder(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(ExtendedLengthPath(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool CreateFolderWithParents(const std::wstring& path, SECURITY_ATTRIBUTES* newFolders) {
    std::wstring full = ExtendedLengthPath(path);
    while (full.size() > 1 && full.back() == L'\\') {
        full.pop_back();
    }
    for (std::size_t end = full.find(L'\\', FirstFolderOffset(full));;
         end = full.find(L'\\', end + 1)) {
        const std::wstring level = full.substr(0, end);
        // An existing level answers ERROR_ALREADY_EXISTS; any other failure shows up below.
        CreateDirectoryW(level.c_str(), newFolders);
        if (end == std::wstring::npos) {
            break;
        }
    }
    return IsFolder(path);
}

} // namespace mivo::win32
