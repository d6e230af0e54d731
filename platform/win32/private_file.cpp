// private_file.h on Windows: a temporary file beside the target, flushed, then moved over it.
#include "private_file.h"

#include "folder_security.h"

#include <windows.h>

#include <algorithm>
#include <string>

namespace mivo {
namespace {

// Creates first and looks at the error afterwards, so there is no separate existence check whose
// answer could go stale. A folder that is already there counts only when KeepFolderPrivate
// succeeds on it. CreateDirectoryW makes one level only, so a missing parent folder ends in false.
bool MakePrivateFolder(const std::wstring& folder, win32::PrivateFolderSecurity& security) {
    if (CreateDirectoryW(folder.c_str(), security.Attributes())) {
        return true;
    }
    return GetLastError() == ERROR_ALREADY_EXISTS && win32::KeepFolderPrivate(folder, security);
}

bool WriteAll(HANDLE file, std::string_view content) {
    while (!content.empty()) {
        // WriteFile counts in a DWORD, so each call is capped at 1 MiB and the cast cannot lose
        // bits: 2.5 MiB goes out as 1, 1 and 0.5 MiB.
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(content.size(), 1u << 20));
        DWORD written = 0;
        // A call that succeeds with nothing written would leave `content` as it was and loop
        // forever, so it counts as a failure.
        if (!WriteFile(file, content.data(), chunk, &written, nullptr) || written == 0) {
            return false;
        }
        content.remove_prefix(written);
    }
    return true;
}

} // namespace

bool writePrivateFile(const std::filesystem::path& file, std::string_view content) {
    win32::PrivateFolderSecurity security;
    if (!MakePrivateFolder(file.parent_path().wstring(), security)) {
        return false;
    }
    // In the same folder, so that the move is a rename on one volume; named for the process, so
    // that two processes never write the same temporary file.
    const std::wstring temporary =
        file.wstring() + L"." + std::to_wstring(GetCurrentProcessId()) + L".tmp";
    // CREATE_ALWAYS empties a leftover of the same name, and share mode 0 keeps others from
    // opening the file while it is written.
    HANDLE handle = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, security.Attributes(),
                                CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return false;
    }
    const bool written = WriteAll(handle, content) && FlushFileBuffers(handle);
    // The handle shares nothing, so it has to be closed before the move can open the file to
    // rename it.
    CloseHandle(handle);
    // MOVEFILE_WRITE_THROUGH returns only once the rename is on the disk.
    if (!written || !MoveFileExW(temporary.c_str(), file.wstring().c_str(),
                                 MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        DeleteFileW(temporary.c_str());
        return false;
    }
    return true;
}

// Asks for one byte more than allowed, which tells a file that just fits from one that is too
// large. With maxBytes 10, a 10-byte file stops at `filled` 10 and is returned, an 11-byte one
// reaches 11 and gives nothing. An empty file gives an empty string, not nullopt.
std::optional<std::string> readSmallFile(const std::filesystem::path& file, std::size_t maxBytes) {
    HANDLE handle = CreateFileW(file.wstring().c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return std::nullopt;
    }
    std::string content(maxBytes + 1, '\0');
    std::size_t filled = 0;
    bool failed = false;
    while (filled < content.size()) {
        DWORD read = 0;
        const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(content.size() - filled, 1u << 20));
        if (!ReadFile(handle, content.data() + filled, wanted, &read, nullptr)) {
            failed = true;
            break;
        }
        if (read == 0) {
            break;
        }
        filled += read;
    }
    CloseHandle(handle);
    if (failed || filled > maxBytes) {
        return std::nullopt;
    }
    content.resize(filled);
    return content;
}

} // namespace mivo
