/*
 * Keeps one small text file in the log folder and tells whether a given process id belongs to
 * another live run of the same executable. Writing goes through a temporary file that is flushed,
 * closed and then moved over the marker, so a reader finds a complete text under the marker's
 * name. Reading refuses anything over the size limit, and the functions share no state beyond the
 * path that MarkerPath builds.
 */
#include "run_marker_file.h"

#include "folder_creation.h"
#include "folder_security.h"
#include "run_marker.h"
#include "wide_text.h"

#include <windows.h>

namespace mivo::win32 {
namespace {

// A marker is a few dozen bytes; anything larger is not one of ours.
constexpr DWORD kMaxMarkerBytes = 4096;

std::wstring MarkerPath(const std::wstring& logFolder) {
    return logFolder + L"\\" + ToWide(kRunMarkerFileName);
}

// One call is enough for so short a text. A short write or a failed flush both count as failure,
// since the caller moves the file into place on the strength of this answer.
bool WriteWhole(HANDLE file, const std::string& text) {
    DWORD written = 0;
    return WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
           written == text.size() && FlushFileBuffers(file);
}

std::optional<std::wstring> ImagePath(HANDLE process) {
    wchar_t path[MAX_PATH * 2];
    // In and out: the buffer's capacity in characters going in, the path's length without the
    // terminating null coming out. A path that does not fit makes the call fail and gives nothing.
    DWORD length = MAX_PATH * 2;
    if (!QueryFullProcessImageNameW(process, 0, path, &length)) {
        return std::nullopt;
    }
    return std::wstring(path, length);
}

} // namespace

bool WriteRunMarker(const std::wstring& logFolder, const std::string& text) {
    PrivateFolderSecurity security;
    if (!CreateFolderWithParents(logFolder, security.Attributes())) {
        return false;
    }
    const std::wstring marker = MarkerPath(logFolder);
    const std::wstring temporary = marker + L".new";
    // Only this program's one run writes its marker, so one fixed temporary name will do.
    HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    const bool written = WriteWhole(file, text);
    // Closed on success and failure alike, because neither the move nor the delete below can work
    // while this unshared handle is open.
    CloseHandle(file);
    if (!written ||
        !MoveFileExW(temporary.c_str(), marker.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        DeleteFileW(temporary.c_str());
        return false;
    }
    return true;
}

std::optional<std::string> ReadRunMarker(const std::wstring& logFolder) {
    HANDLE file = CreateFileW(MarkerPath(logFolder).c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return std::nullopt;
    }
    // The one byte beyond the limit exposes an oversized file: 4096 bytes read is accepted, 4097
    // is refused.
    std::string text(kMaxMarkerBytes + 1, '\0');
    DWORD read = 0;
    const bool ok = ReadFile(file, text.data(), kMaxMarkerBytes + 1, &read, nullptr) &&
                    read <= kMaxMarkerBytes;
    CloseHandle(file);
    if (!ok) {
        return std::nullopt;
    }
    text.resize(read);
    return text;
}

void RemoveRunMarker(const std::wstring& logFolder) {
    DeleteFileW(MarkerPath(logFolder).c_str());
}

bool IsOtherRunOfThisProgram(unsigned long processId) {
    // Id 0 is never an ordinary process, and our own id would match our own path further down.
    if (processId == 0 || processId == GetCurrentProcessId()) {
        return false;
    }
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
    if (process == nullptr) {
        return false;
    }
    DWORD exitCode = 0;
    // A process object can outlive its process while someone holds a handle to it, so opening it
    // proves nothing; the exit code shows whether it still runs.
    const bool running = GetExitCodeProcess(process, &exitCode) && exitCode == STILL_ACTIVE;
    const std::optional<std::wstring> theirs = running ? ImagePath(process) : std::nullopt;
    CloseHandle(process);
    const std::optional<std::wstring> ours = ImagePath(GetCurrentProcess());
    // Compared ordinally and without regard to case, as Windows paths are. When either path is
    // unknown the answer is false.
    return theirs && ours && CompareStringOrdinal(theirs->c_str(), -1, ours->c_str(), -1, TRUE) ==
                                 CSTR_EQUAL;
}

} // namespace mivo::win32
