/*
 * Names crash dumps, keeps their number in a folder down, and reads from a dump which exception
 * ended the process. The names sort by start time, and pruning relies on that to find the oldest
 * without opening a file. Reading walks the minidump's stream directory to its exception stream,
 * checking each offset against the file's size, so a cut-off dump yields no result instead of
 * stray data. The exception found can then be turned into one line of text.
 */
#include "crash_dump_folder.h"

#include <dbghelp.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace mivo::host {
namespace {

// "MDMP" read as a little-endian number; the header's MINIDUMP_SIGNATURE is a multi-character
// constant, which compilers warn about.
constexpr ULONG32 kMinidumpSignature = 0x504d444d;

struct DumpFile {
    std::wstring name;
    ULONGLONG size = 0;
};

std::vector<DumpFile> DumpsIn(const std::wstring& folder) {
    std::vector<DumpFile> dumps;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"\\*.dmp").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        return dumps;
    }
    do {
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
            dumps.push_back({found.cFileName,
                             (ULONGLONG{found.nFileSizeHigh} << 32) | found.nFileSizeLow});
        }
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return dumps;
}

// Subtracting only after the first test keeps the sum from overflowing: in a file of 100 bytes, 20
// bytes at offset 90 fail because 20 > 10. The OVERLAPPED gives the position, so no seek is
// needed, and a short read counts as failure.
bool ReadAt(HANDLE file, ULONGLONG offset, void* into, DWORD size, ULONGLONG fileSize) {
    if (offset > fileSize || size > fileSize - offset) {
        return false;
    }
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD read = 0;
    return ReadFile(file, into, size, &read, &at) && read == size;
}

// Pads with zeros to at least the given digits: 0x2a with 16 becomes 0x000000000000002a, which
// fits the buffer.
std::string Hex(std::uint64_t value, int digits) {
    char text[24];
    std::snprintf(text, sizeof(text), "0x%0*llx", digits, static_cast<unsigned long long>(value));
    return text;
}

} // namespace

// UTC and fixed widths make name order the order of start times; 45 milliseconds are written as
// 045. The process id separates processes started in the same millisecond.
std::wstring CrashDumpFileName(std::chrono::system_clock::time_point startedAt, DWORD processId) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(startedAt);
    const auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  startedAt.time_since_epoch()) %
                              1000;
    std::tm utc{};
    gmtime_s(&utc, &seconds);
    wchar_t name[64];
    std::swprintf(name, 64, L"%04d%02d%02d-%02d%02d%02d-%03d-%lu.dmp", utc.tm_year + 1900,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec,
                  static_cast<int>(milliseconds.count()), processId);
    return name;
}

void PruneCrashDumps(const std::wstring& folder, std::size_t keep) {
    std::vector<DumpFile> dumps = DumpsIn(folder);
    // Empty dumps go first whatever the limit, so they take no place from useful ones. One that
    // cannot be deleted stays in the list and counts.
    std::erase_if(dumps, [&folder](const DumpFile& dump) {
        return dump.size == 0 && DeleteFileW((folder + L"\\" + dump.name).c_str());
    });
    if (dumps.size() <= keep) {
        return;
    }
    std::sort(dumps.begin(), dumps.end(),
              [](const DumpFile& a, const DumpFile& b) { return a.name < b.name; });
    // Adding keep to i avoids an unsigned subtraction. With 7 dumps and keep 5, indexes 0 and 1
    // go, the two oldest.
    for (std::size_t i = 0; i + keep < dumps.size(); ++i) {
        DeleteFileW((folder + L"\\" + dumps[i].name).c_str());
    }
}

std::optional<DumpedException> ReadDumpedException(const std::wstring& path) {
    // Writing is not shared, so a dump that another handle still has open for writing fails to
    // open and gives no result.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return std::nullopt;
    }
    std::optional<DumpedException> exception;
    LARGE_INTEGER size{};
    MINIDUMP_HEADER header{};
    if (GetFileSizeEx(file, &size) &&
        ReadAt(file, 0, &header, sizeof(header), static_cast<ULONGLONG>(size.QuadPart)) &&
        header.Signature == kMinidumpSignature) {
        const auto fileSize = static_cast<ULONGLONG>(size.QuadPart);
        for (ULONG32 i = 0; i < header.NumberOfStreams && !exception; ++i) {
            MINIDUMP_DIRECTORY entry{};
            // The index is widened before multiplying, so a huge stream count cannot wrap the
            // offset back into the file.
            if (!ReadAt(file, header.StreamDirectoryRva + ULONGLONG{i} * sizeof(entry), &entry,
                        sizeof(entry), fileSize)) {
                break;
            }
            MINIDUMP_EXCEPTION_STREAM stream{};
            if (entry.StreamType == ExceptionStream && entry.Location.DataSize >= sizeof(stream) &&
                ReadAt(file, entry.Location.Rva, &stream, sizeof(stream), fileSize)) {
                const MINIDUMP_EXCEPTION& record = stream.ExceptionRecord;
                exception = DumpedException{record.ExceptionCode, record.ExceptionAddress, {}};
                // For an access violation the second parameter is the address that was touched;
                // the first tells the kind of access.
                if (record.ExceptionCode == EXCEPTION_ACCESS_VIOLATION &&
                    record.NumberParameters >= 2) {
                    exception->accessed = record.ExceptionInformation[1];
                }
            }
        }
    }
    CloseHandle(file);
    return exception;
}

std::string ExceptionText(const DumpedException& exception) {
    std::string text = "exception " + Hex(exception.code, 8) + " at " + Hex(exception.address, 16);
    if (exception.accessed) {
        text += " accessing " + Hex(*exception.accessed, 16);
    }
    return text;
}

} // namespace mivo::host
