/*
 * Finds files next to the running test executable and gives each test a temporary folder of its
 * own. A ScratchFolder reserves a unique name through a marker file, creates its folder from that
 * name, and removes both when destroyed.
 */
#include "test_files.h"

#include <windows.h>

#include <filesystem>

namespace mivo::test {

std::wstring TestExecutablePath() {
    wchar_t self[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
    return std::wstring(self, length);
}

std::wstring BesideTests(const std::wstring& fileName) {
    return (std::filesystem::path(TestExecutablePath()).parent_path() / fileName).wstring();
}

namespace {

// Through \\?\ paths, since the tests make folders deeper than 260 characters.
void RemoveTree(const std::wstring& path) {
    // The prefix switches off path normalisation, so the path must be absolute and use
    // backslashes.
    const std::wstring extended = L"\\\\?\\" + path;
    WIN32_FIND_DATAW entry;
    HANDLE search = FindFirstFileW((extended + L"\\*").c_str(), &entry);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = entry.cFileName;
            // Following these two entries would recurse without end or climb out of the folder.
            if (name == L"." || name == L"..") {
                continue;
            }
            if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                // The path goes down without the prefix, because each call adds its own.
                RemoveTree(path + L"\\" + name);
            } else {
                DeleteFileW((extended + L"\\" + name).c_str());
            }
        } while (FindNextFileW(search, &entry));
        FindClose(search);
    }
    // RemoveDirectoryW takes only empty folders, so the contents go first and the search handle is
    // closed before this.
    RemoveDirectoryW(extended.c_str());
}

} // namespace

ScratchFolder::ScratchFolder() {
    wchar_t temporary[MAX_PATH];
    GetTempPathW(MAX_PATH, temporary);
    wchar_t unique[MAX_PATH];
    // Creates an empty file of a name not taken yet; the folder takes its name plus ".d".
    GetTempFileNameW(temporary, L"mv", 0, unique);
    // The marker file stays until the destructor, which keeps GetTempFileNameW from handing out
    // the same name again.
    marker = unique;
    folder = marker + L".d";
    CreateDirectoryW(folder.c_str(), nullptr);
}

ScratchFolder::~ScratchFolder() {
    RemoveTree(folder);
    DeleteFileW(marker.c_str());
}

bool FolderExists(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW((L"\\\\?\\" + path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

} // namespace mivo::test
