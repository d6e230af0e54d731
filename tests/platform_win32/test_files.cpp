#include "test_files.h"

#include <windows.h>

#include <filesystem>
#include <system_error>

namespace mivo::test {

std::wstring testExecutablePath() {
    wchar_t self[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
    return std::wstring(self, length);
}

std::wstring besideTests(const std::wstring& fileName) {
    return (std::filesystem::path(testExecutablePath()).parent_path() / fileName).wstring();
}

ScratchFolder::ScratchFolder() {
    wchar_t temporary[MAX_PATH];
    GetTempPathW(MAX_PATH, temporary);
    static int count = 0;
    folder = std::wstring(temporary) + L"mivo-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
             std::to_wstring(++count);
    std::error_code ignored;
    std::filesystem::remove_all(std::filesystem::path(L"\\\\?\\" + folder), ignored);
    std::filesystem::create_directories(folder);
}

ScratchFolder::~ScratchFolder() {
    std::error_code ignored;
    // The prefix lets the removal reach folders deeper than 260 characters.
    std::filesystem::remove_all(std::filesystem::path(L"\\\\?\\" + folder), ignored);
}

bool folderExists(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW((L"\\\\?\\" + path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

} // namespace mivo::test
