#include "line_file.h"
#include "test_files.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace mivo {
namespace {

namespace fs = std::filesystem;

std::string ReadWholeFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteWholeFile(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

// A line of exactly `bytes` bytes, line feed included, that carries its number.
std::string NumberedLine(int n, std::size_t bytes) {
    std::string line = "n=" + std::to_string(n) + " ";
    return line + std::string(bytes - line.size() - 1, 'x') + "\n";
}

// The numbers of the lines in the file; -1 for a line that is not one whole numbered line.
std::vector<int> NumbersIn(const fs::path& file, std::size_t lineBytes) {
    std::vector<int> numbers;
    const std::string text = ReadWholeFile(file);
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        end = end == std::string::npos ? text.size() : end + 1;
        const std::string line = text.substr(start, end - start);
        const int n = line.starts_with("n=") ? std::atoi(line.c_str() + 2) : -1;
        numbers.push_back(line == NumberedLine(n, lineBytes) ? n : -1);
        start = end;
    }
    return numbers;
}

std::vector<int> Range(int first, int last) {
    std::vector<int> numbers;
    for (int n = first; n <= last; ++n) {
        numbers.push_back(n);
    }
    return numbers;
}

// Every file and folder below `folder`, with the contents of the files.
std::map<fs::path, std::optional<std::string>> Snapshot(const fs::path& folder) {
    std::map<fs::path, std::optional<std::string>> entries;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        entries[fs::relative(entry.path(), folder)] =
            entry.is_directory() ? std::nullopt : std::optional(ReadWholeFile(entry.path()));
    }
    return entries;
}

std::size_t EntriesIn(const fs::path& folder) {
    return std::distance(fs::directory_iterator(folder), fs::directory_iterator());
}

class LineFileTest : public testing::Test {
protected:
    fs::path Folder() const { return fs::path(scratch.Path()); }
    fs::path File() const { return Folder() / L"mivo.log"; }
    fs::path Older() const { return Folder() / L"mivo.1.log"; }

    test::ScratchFolder scratch;
};

struct AppendCase {
    const char* name;
    std::optional<std::string> existing; // none: no file yet
    std::vector<std::string> lines;
    std::string expected;
};

class LineFileAppendTest : public LineFileTest, public testing::WithParamInterface<AppendCase> {};

// Faults guarded against: a line glued onto a torn one (from a process killed mid-write), a
// blank line put between whole lines, a file emptied or written over when opened.
TEST_P(LineFileAppendTest, FileHoldsWholeLinesAfterwards) {
    const AppendCase& row = GetParam();
    if (row.existing) {
        WriteWholeFile(File(), *row.existing);
    }
    for (const std::string& line : row.lines) {
        EXPECT_TRUE(appendWholeLine(File(), line)) << line;
    }
    EXPECT_EQ(ReadWholeFile(File()), row.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Files, LineFileAppendTest,
    testing::Values(
        AppendCase{"NoFileYet", std::nullopt, {"a\n"}, "a\n"},
        AppendCase{"EmptyFile", "", {"a\n", "b\n"}, "a\nb\n"},
        AppendCase{"WholeLines", "earlier\n", {"a\n", "b\n"}, "earlier\na\nb\n"},
        AppendCase{"TornLastLine", "earlier\n{\"tor", {"a\n", "b\n"}, "earlier\n{\"tor\na\nb\n"},
        AppendCase{"TornFirstByte", "{", {"a\n"}, "{\na\n"}),
    [](const auto& info) { return std::string(info.param.name); });

struct RotationCase {
    const char* name;
    std::uintmax_t maximumBytes;
    std::size_t lineBytes;
    int lines;
    bool startsEmpty; // an empty file there before the first line
    std::optional<std::vector<int>> older; // none: no older generation
    std::vector<int> current;
};

class LineFileRotationTest : public LineFileTest,
                             public testing::WithParamInterface<RotationCase> {};

// Faults guarded against: a file growing without bound, an older generation that is never
// replaced, a third file, a line lost in the rotation.
TEST_P(LineFileRotationTest, GenerationsHoldTheNewestLines) {
    const RotationCase& row = GetParam();
    if (row.startsEmpty) {
        WriteWholeFile(File(), "");
    }
    const RotatingLineFile target{File(), Older(), row.maximumBytes};
    for (int n = 0; n < row.lines; ++n) {
        ASSERT_TRUE(appendWholeLine(target, NumberedLine(n, row.lineBytes))) << "line " << n;
    }
    if (row.older) {
        EXPECT_EQ(NumbersIn(Older(), row.lineBytes), *row.older);
    } else {
        EXPECT_FALSE(fs::exists(Older()));
    }
    EXPECT_EQ(NumbersIn(File(), row.lineBytes), row.current);
    EXPECT_EQ(EntriesIn(Folder()), row.older ? 2u : 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Limits, LineFileRotationTest,
    testing::Values(
        // Nine lines of 100 bytes fit; the tenth, with the line feed that may have to close a
        // torn line before it, could take the file past 1000 bytes.
        RotationCase{"FullFileBecomesTheOlderGeneration", 1000, 100, 35, false, Range(18, 26),
                     Range(27, 34)},
        // Ten fit when the tenth and that line feed reach the maximum exactly.
        RotationCase{"LineReachingTheMaximumStillFits", 1001, 100, 35, false, Range(20, 29),
                     Range(30, 34)},
        RotationCase{"LineLongerThanTheMaximumStandsAlone", 50, 100, 3, false,
                     std::vector<int>{1}, std::vector<int>{2}},
        RotationCase{"EmptyFileIsNotRotated", 50, 100, 1, true, std::nullopt,
                     std::vector<int>{0}}),
    [](const auto& info) { return std::string(info.param.name); });

// Fault guarded against: a log viewer keeping the file open stopping the log, or the rotation.
TEST_F(LineFileTest, ReaderKeepingTheFileOpenStopsNeitherAppendsNorTheRotation) {
    const RotatingLineFile target{File(), Older(), 250};
    ASSERT_TRUE(appendWholeLine(target, NumberedLine(0, 100)));
    // Shared the way viewers share a file that is still being written.
    const HANDLE reader =
        CreateFileW(File().c_str(), GENERIC_READ,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(appendWholeLine(target, NumberedLine(1, 100)));
    EXPECT_TRUE(appendWholeLine(target, NumberedLine(2, 100)));
    CloseHandle(reader);
    EXPECT_EQ(NumbersIn(Older(), 100), (std::vector<int>{0, 1}));
    EXPECT_EQ(NumbersIn(File(), 100), (std::vector<int>{2}));
}

struct RefusedCase {
    const char* name;
    // Puts what refuses the line in the folder; the path of the file to append to.
    fs::path (*stage)(const fs::path& folder);
    // Why the target does not refuse this process after all; empty when it does.
    std::string (*notRefusing)(const fs::path& target) = nullptr;
};

class LineFileRefusedTest : public LineFileTest,
                            public testing::WithParamInterface<RefusedCase> {
protected:
    void TearDown() override {
        // A read-only file would stay behind: DeleteFileW refuses it.
        SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_NORMAL);
    }

    fs::path target;
};

// Fault guarded against: true for a line that is not in the file, or a file or folder made
// where the log may not go.
TEST_P(LineFileRefusedTest, FalseAndNothingChanges) {
    target = GetParam().stage(Folder());
    if (GetParam().notRefusing) {
        if (const std::string why = GetParam().notRefusing(target); !why.empty()) {
            GTEST_SKIP() << why;
        }
    }
    const auto before = Snapshot(Folder());
    EXPECT_FALSE(appendWholeLine(target, "line\n"));
    EXPECT_EQ(Snapshot(Folder()), before);
}

INSTANTIATE_TEST_SUITE_P(
    Targets, LineFileRefusedTest,
    testing::Values(
        RefusedCase{"ReadOnlyFile",
                    [](const fs::path& folder) {
                        const fs::path file = folder / L"mivo.log";
                        WriteWholeFile(file, "earlier\n");
                        SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY);
                        return file;
                    },
                    [](const fs::path& file) {
                        if (!(GetFileAttributesW(file.c_str()) & FILE_ATTRIBUTE_READONLY)) {
                            return std::string("the read-only attribute did not stick");
                        }
                        const HANDLE writer =
                            CreateFileW(file.c_str(), FILE_APPEND_DATA, 0, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
                        if (writer == INVALID_HANDLE_VALUE) {
                            return std::string();
                        }
                        CloseHandle(writer);
                        // Wine keeps the attribute as missing write permission bits, which
                        // root writes through.
                        return std::string("the read-only file accepts writers here (Wine run "
                                           "by root)");
                    }},
        RefusedCase{"MissingFolder",
                    [](const fs::path& folder) { return folder / L"Logs" / L"mivo.log"; }},
        RefusedCase{"FolderInPlaceOfTheFile",
                    [](const fs::path& folder) {
                        fs::create_directory(folder / L"mivo.log");
                        return folder / L"mivo.log";
                    }},
        // NUL names the null device in any folder.
        RefusedCase{"DeviceName", [](const fs::path& folder) { return folder / L"NUL"; }}),
    [](const auto& info) { return std::string(info.param.name); });

// A folder on a volume of a few KiB, which scripts/test-windows mounts when it can (a tmpfs
// under Wine); empty when there is none.
std::wstring SmallVolume() {
    wchar_t value[MAX_PATH] = {};
    const DWORD length = GetEnvironmentVariableW(L"MIVO_TEST_SMALL_VOLUME", value, MAX_PATH);
    return length > 0 && length < MAX_PATH ? std::wstring(value, length) : std::wstring();
}

class FileRemoved {
public:
    explicit FileRemoved(fs::path file) : m_file(std::move(file)) {}
    ~FileRemoved() { DeleteFileW(m_file.c_str()); }
    FileRemoved(const FileRemoved&) = delete;
    FileRemoved& operator=(const FileRemoved&) = delete;

private:
    fs::path m_file;
};

// Fault guarded against: a write that the disk cut short leaving the start of a line that the
// next line is glued onto, so that two lines are lost instead of one.
TEST(LineFileShortWriteTest, DiskFillingMidLineLeavesTheFileAsItWasAndTheNextLineWhole) {
    const std::wstring volume = SmallVolume();
    if (volume.empty()) {
        GTEST_SKIP() << "no small volume to fill: MIVO_TEST_SMALL_VOLUME is not set "
                        "(scripts/test-windows sets it when it may mount a tmpfs)";
    }
    const fs::path file =
        fs::path(volume) / (L"line_file_" + std::to_wstring(GetCurrentProcessId()) + L".log");
    const FileRemoved removed(file);
    const std::string longLine = std::string(20000, 'x') + "\n";
    ULARGE_INTEGER free{};
    ASSERT_TRUE(GetDiskFreeSpaceExW(volume.c_str(), &free, nullptr, nullptr));
    ASSERT_LT(free.QuadPart, longLine.size()) << "the volume has room for the long line";

    ASSERT_TRUE(appendWholeLine(file, "before\n"));
    EXPECT_FALSE(appendWholeLine(file, longLine));
    const std::string afterFault = ReadWholeFile(file);
    EXPECT_TRUE(afterFault == "before\n")
        << "the start of the long line should be cut back off; the file holds "
        << afterFault.size() << " bytes";
    EXPECT_TRUE(appendWholeLine(file, "after\n"));
    EXPECT_EQ(ReadWholeFile(file), "before\nafter\n");
}

} // namespace
} // namespace mivo
