#include "line_file.h"
#include "line_rotation.h"

#include <windows.h>

#include <algorithm>
#include <string>

namespace mivo {
namespace {

// Readers (a log viewer, a support tool) may keep the file open, and renaming it for the
// rotation must not be refused because of them.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

class FileHandle {
public:
    explicit FileHandle(HANDLE handle) : m_handle(handle) {}
    ~FileHandle() {
        if (valid())
            CloseHandle(m_handle);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    bool valid() const { return m_handle != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return m_handle; }

private:
    HANDLE m_handle;
};

bool sizeOf(HANDLE file, LONGLONG& size) {
    LARGE_INTEGER value{};
    if (!GetFileSizeEx(file, &value))
        return false;
    size = value.QuadPart;
    return true;
}

OVERLAPPED at(LONGLONG offset) {
    OVERLAPPED position{};
    position.Offset = static_cast<DWORD>(offset);
    position.OffsetHigh = static_cast<DWORD>(offset >> 32);
    return position;
}

bool readAt(HANDLE file, LONGLONG offset, char* buffer, DWORD count) {
    OVERLAPPED position = at(offset);
    DWORD read = 0;
    return ReadFile(file, buffer, count, &read, &position) && read == count;
}

bool endsWithLineFeed(HANDLE file, LONGLONG size) {
    char last = '\n';
    return size == 0 || (readAt(file, size - 1, &last, 1) && last == '\n');
}

// Writes all of text at the end of the file; the count of bytes that reached it. A write that
// fills the disk may succeed with a smaller count (Wine on a Linux file system does); only the
// next one fails, with ERROR_DISK_FULL.
std::size_t writeAtEnd(HANDLE file, std::string_view text) {
    std::size_t written = 0;
    while (written < text.size()) {
        const DWORD chunk =
            static_cast<DWORD>(std::min<std::size_t>(text.size() - written, 1u << 30));
        DWORD count = 0;
        if (!WriteFile(file, text.data() + written, chunk, &count, nullptr) || count == 0)
            break;
        written += count;
    }
    return written;
}

// The path may name another file by now: this one renamed for the rotation by another process.
bool sameFile(HANDLE file, HANDLE other) {
    BY_HANDLE_FILE_INFORMATION a{};
    BY_HANDLE_FILE_INFORMATION b{};
    return GetFileInformationByHandle(file, &a) && GetFileInformationByHandle(other, &b) &&
           a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
           a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow;
}

// Cuts the file back to `before` if it holds only this process's `written` bytes past it:
// nobody else appended meanwhile.
void cutBack(const std::filesystem::path& path, HANDLE file, LONGLONG before,
             std::size_t written) {
    // An append-only handle may not set the end of file, so a writing one is opened for it.
    const FileHandle writer(CreateFileW(path.c_str(), GENERIC_WRITE, kShareAll, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    LONGLONG after = 0;
    if (!writer.valid() || !sameFile(file, writer.get()) || !sizeOf(file, after) ||
        after != before + static_cast<LONGLONG>(written))
        return;
    LARGE_INTEGER end{};
    end.QuadPart = before;
    if (SetFilePointerEx(writer.get(), end, nullptr, FILE_BEGIN))
        SetEndOfFile(writer.get());
}

} // namespace

bool appendWholeLine(const std::filesystem::path& file, std::string_view line) {
    // Write access as FILE_APPEND_DATA without FILE_WRITE_DATA: Windows then puts every write
    // at the end of the file as it is at that moment, whatever the file pointer, as O_APPEND.
    const FileHandle handle(CreateFileW(file.c_str(), GENERIC_READ | FILE_APPEND_DATA, kShareAll,
                                        nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    LONGLONG before = 0;
    // Not a disk file: a device name such as NUL or CON, or a pipe.
    if (!handle.valid() || GetFileType(handle.get()) != FILE_TYPE_DISK ||
        !sizeOf(handle.get(), before)) {
        return false;
    }
    // A line torn earlier is closed off, so that it spoils only itself and not this one too.
    std::string text;
    if (!endsWithLineFeed(handle.get(), before)) {
        text += '\n';
    }
    text += line;
    const std::size_t written = writeAtEnd(handle.get(), text);
    if (written == text.size()) {
        return true;
    }
    // A short write (disk full, quota) is cut back off, so that the next line is not glued onto
    // the start of this one.
    if (written > 0) {
        cutBack(file, handle.get(), before, written);
    }
    return false;
}

bool appendWholeLine(const RotatingLineFile& target, std::string_view line) {
    LONGLONG size = 0;
    {
        const FileHandle file(CreateFileW(target.file.c_str(), FILE_READ_ATTRIBUTES, kShareAll,
                                          nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file.valid() || !sizeOf(file.get(), size))
            size = 0;
    }
    if (rotatesBeforeAppending(static_cast<std::uintmax_t>(size), line.size(),
                               target.maximumBytes)) {
        MoveFileExW(target.file.c_str(), target.olderGeneration.c_str(),
                    MOVEFILE_REPLACE_EXISTING);
    }
    return appendWholeLine(target.file, line);
}

} // namespace mivo
