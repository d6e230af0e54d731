#include "line_file.h"
#include "line_file_rotation_rows.h"
#include "missing_capability.h"
#include "test_files.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace mivo {
namespace {

namespace fs = std::filesystem;

using test::NumberedLine;
using test::NumbersIn;
using test::ReadWholeFile;

void WriteWholeFile(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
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

class LineFileRotationTest : public LineFileTest,
                             public testing::WithParamInterface<test::RotationRow> {};

TEST_P(LineFileRotationTest, GenerationsHoldTheNewestLines) {
    test::ExpectRotationRow(GetParam(), Folder());
}

INSTANTIATE_TEST_SUITE_P(Limits, LineFileRotationTest, testing::ValuesIn(test::RotationRows()),
                         test::RotationRowName);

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
            MIVO_SKIP_WITHOUT_CAPABILITY(why);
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
        MIVO_SKIP_WITHOUT_CAPABILITY("no small volume to fill: MIVO_TEST_SMALL_VOLUME is not set "
                                     "(scripts/test-windows sets it when it may mount a tmpfs)");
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
