// The window's state in the program's folder: written whole for the user alone, read back,
// and a damaged file told apart from none.
#include "window_state_file.h"
#include "window_state_text.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fstream>

#include <sys/stat.h>

namespace mivo {
namespace {

class WindowStateFile : public ::testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so no test runs without its
    // folder.
    void SetUp() override { ASSERT_TRUE(root.isValid()); }

    // Bypasses writeWindowState to plant any content. The stream is a temporary, so the file is
    // flushed and closed before put returns.
    void put(const std::string& text) {
        std::filesystem::create_directories(folder);
        std::ofstream(folder / kWindowStateFileName, std::ios::binary) << text;
    }

    // Must stay declared before folder, whose initialiser reads its path.
    QTemporaryDir root;
    // Not there yet: the write makes it.
    std::filesystem::path folder = std::filesystem::path(root.path().toStdString()) / "Mivo";
};

TEST_F(WindowStateFile, NoFileIsNoStateAndNothingWrong) {
    const StoredWindowState stored = readWindowState(folder);
    EXPECT_EQ(stored.state, std::nullopt);
    EXPECT_FALSE(stored.unreadable);
}

// With a umask of 0 the modes checked below come from the writing code alone; a strict umask could
// hide a file created too open.
TEST_F(WindowStateFile, WrittenForTheUserAloneAndReadBack) {
    const WindowState state{"DP-1", {{100, 50}, {1200, 900}}, true};
    ::umask(0);
    // The result is kept and checked later, because a failing ASSERT returns at once and would
    // leave the process with the open umask.
    const bool written = writeWindowState(folder, state);
    ::umask(022);
    ASSERT_TRUE(written);
    struct stat file {};
    struct stat dir {};
    ASSERT_EQ(::stat((folder / kWindowStateFileName).c_str(), &file), 0);
    ASSERT_EQ(::stat(folder.c_str(), &dir), 0);
    // The mask drops the file type bits and leaves the permissions.
    EXPECT_EQ(file.st_mode & 0777, 0600);
    EXPECT_EQ(dir.st_mode & 0777, 0700);
    const StoredWindowState stored = readWindowState(folder);
    EXPECT_EQ(stored.state, state);
    EXPECT_FALSE(stored.unreadable);
    // The temporary file went into the rename: nothing else is left in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);
}

// The old content is far longer than the new state, so a write over it without truncation would
// leave a tail of x behind and spoil the reading.
TEST_F(WindowStateFile, ANewStateReplacesTheOldWhole) {
    put(std::string(3000, 'x'));
    const WindowState state{"DP-1", {{1, 2}, {3, 4}}, false};
    ASSERT_TRUE(writeWindowState(folder, state));
    EXPECT_EQ(readWindowState(folder).state, state);
}

struct BadFile {
    const char* name;
    std::string content;
};

// Keeps failure messages short: one case holds more than 5000 characters.
void PrintTo(const BadFile& row, std::ostream* out) {
    *out << row.name;
}

// The fixture already derives from Test, so only the parameter interface is added.
class UnreadableWindowStateFile : public WindowStateFile,
                                  public ::testing::WithParamInterface<BadFile> {};

// The state is empty here just as for a missing file; only the unreadable flag tells the two
// apart.
TEST_P(UnreadableWindowStateFile, IsNoStateAndSaysSo) {
    put(GetParam().content);
    const StoredWindowState stored = readWindowState(folder);
    EXPECT_EQ(stored.state, std::nullopt);
    EXPECT_TRUE(stored.unreadable);
}

INSTANTIATE_TEST_SUITE_P(
    Files, UnreadableWindowStateFile,
    ::testing::Values(BadFile{"Empty", ""},
                      BadFile{"Damaged", "{\"version\":1,\"screen\":\"DP-1\",\"x\":1"},
                      BadFile{"AnotherVersion",
                              "{\"version\":9,\"screen\":\"DP-1\",\"x\":1,\"y\":1,\"width\":8,"
                              "\"height\":6,\"maximized\":false}"},
                      // A valid state padded beyond any the program writes.
                      BadFile{"FarTooLarge",
                              "{\"version\":1,\"screen\":\"" + std::string(5000, 'a') +
                                  "\",\"x\":1,\"y\":1,\"width\":8,\"height\":6,"
                                  "\"maximized\":false}"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace mivo
