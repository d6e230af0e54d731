// The tray's settings in the program's folder (rows shared with the Win32 test), and the
// autostart entry kept in step with them.
#include "autostart_entry.h"
#include "autostart_file.h"
#include "scoped_environment.h"
#include "tray_settings.h"
#include "tray_settings_rows.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace mivo {
namespace {

namespace fs = std::filesystem;

class TempFolder {
public:
    // mkdtemp overwrites the six X's in the buffer it is given and creates the folder under that
    // name, so the template is built in a string it may write to. Tests running side by side get
    // different folders.
    TempFolder() {
        std::string name = (fs::temp_directory_path() / "mivo-tray-XXXXXX").string();
        m_path = ::mkdtemp(name.data());
    }
    ~TempFolder() {
        // The overload with an error code reports a failed removal instead of throwing; an
        // exception leaving a destructor would end the whole test run.
        std::error_code error;
        fs::remove_all(m_path, error);
    }
    const fs::path& path() const { return m_path; }

private:
    fs::path m_path;
};

std::string contentOf(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// An ofstream makes no folders, so the parents come first. The stream is a temporary that closes
// at the end of its statement, so the content is in the file when this returns.
void writeFile(const fs::path& file, const std::string& content) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << content;
}

class StoredSettings : public ::testing::TestWithParam<test::TraySettingsRow> {
protected:
    TempFolder folder;
};

TEST_P(StoredSettings, DefaultsWhereTheFileCannotBeUsed) {
    test::ExpectTraySettingsRow(GetParam(), folder.path());
}

INSTANTIATE_TEST_SUITE_P(Files, StoredSettings, ::testing::ValuesIn(test::TraySettingsRows()),
                         test::TraySettingsRowName);

// TEST does not use the fixture of the same name, so this makes its own folder; the rows above run
// under the suite name Files/StoredSettings.
TEST(StoredSettings, WrittenInTheOneFormAndReadBack) {
    TempFolder folder;
    test::ExpectTraySettingsWrittenAndReadBack(folder.path());
}

TEST(StoredSettings, WrittenPrivateAndReadBack) {
    TempFolder folder;
    const fs::path programFolder = folder.path() / "Mivo CRM";
    ASSERT_TRUE(writeTraySettings(programFolder, {true, false}));
    EXPECT_EQ(readTraySettings(programFolder).settings, (TraySettings{true, false}));
    // The mask drops bits such as set-user-ID and leaves the nine for reading, writing and
    // executing. These must be exactly 0600: a file made as 0640 fails.
    EXPECT_EQ(fs::status(programFolder / kTraySettingsFileName).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}

struct EntryCase {
    const char* name;
    bool configHomeSet;
    const char* programName;
    TraySettings settings;
    // The Exec line; empty when no entry may be there.
    std::string exec;
};

class AutostartSync : public ::testing::TestWithParam<EntryCase> {};

TEST_P(AutostartSync, EntryFollowsTheSettings) {
    const EntryCase& row = GetParam();
    TempFolder folder;
    const fs::path home = folder.path() / "home";
    const fs::path config = folder.path() / "my config";
    ::testing::ScopedEnvironment environment(
        {{"HOME", home.c_str()}, {"XDG_CONFIG_HOME", row.configHomeSet ? config.c_str() : nullptr}});
    const auto entry = autostartEntryPath(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"),
                                          "mivo-crm-desktop");
    ASSERT_TRUE(entry);
    const fs::path expectedFolder = row.configHomeSet ? config : home / ".config";
    EXPECT_EQ(*entry, expectedFolder / "autostart" / "mivo-crm-desktop.desktop");
    const fs::path program = folder.path() / row.programName / "MivoCRM";

    // From nothing, and over an entry written for the other way of starting.
    ASSERT_TRUE(syncAutostartEntry(*entry, program, {!row.settings.keepRunning, true}));
    // The call before asks for an entry, so a row like {true, false} has one to remove and {true,
    // true} has a line without the tray flag to replace. From an empty folder the removal rows
    // would pass without anything being removed.
    ASSERT_TRUE(syncAutostartEntry(*entry, program, row.settings));
    if (row.exec.empty()) {
        EXPECT_FALSE(fs::exists(*entry));
    } else {
        const std::string text = contentOf(*entry);
        // The newline belongs to the match: in a row without the flag, the program's path alone
        // would also be found in a line that goes on with --mivo-start-in-tray.
        const std::string expected =
            "Exec=" +
            [&] {
                std::string exec = row.exec;
                // Only the 7 letters of PROGRAM are replaced, so quotes and flag around them stay.
                // A non-empty row without that word would make replace throw, since find gives
                // npos.
                exec.replace(exec.find("PROGRAM"), 7, program.string());
                return exec;
            }() +
            "\n";
        EXPECT_NE(text.find(expected), std::string::npos) << text;
    }
    // Nothing else is left in the folder: no temporary file, no other entry.
    std::size_t files = 0;
    // The iterator throws when the folder is missing, so removing the entry must leave the
    // autostart folder itself in place.
    for ([[maybe_unused]] const auto& file : fs::directory_iterator(entry->parent_path())) {
        ++files;
    }
    EXPECT_EQ(files, row.exec.empty() ? 0u : 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, AutostartSync,
    ::testing::Values(
        EntryCase{"InConfigHomeAsWindow", true, "bin", {false, true}, "PROGRAM"},
        EntryCase{"InConfigHomeInTray", true, "bin", {true, true}, "PROGRAM --mivo-start-in-tray"},
        EntryCase{"InHomeConfigAsWindow", false, "bin", {false, true}, "PROGRAM"},
        EntryCase{"InHomeConfigInTray", false, "bin", {true, true},
                  "PROGRAM --mivo-start-in-tray"},
        EntryCase{"SpacesInTray", true, "Mivo CRM", {true, true},
                  "\"PROGRAM\" --mivo-start-in-tray"},
        EntryCase{"SpacesAsWindow", false, "Mivo CRM", {false, true}, "\"PROGRAM\""},
        EntryCase{"UntickedRemoved", true, "bin", {true, false}, ""},
        EntryCase{"UntickedRemovedFromHome", false, "bin", {false, false}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Only the neighbour is written, so there is no entry to remove, and that counts as success: the
// state asked for is already reached.
TEST(AutostartSync, RemovingWhatIsNotThereSucceedsAndOthersEntriesStay) {
    TempFolder folder;
    const fs::path entry = folder.path() / "autostart" / "mivo-crm-desktop.desktop";
    writeFile(folder.path() / "autostart" / "other.desktop", "[Desktop Entry]\n");
    EXPECT_TRUE(syncAutostartEntry(entry, "/usr/bin/MivoCRM", {true, false}));
    EXPECT_TRUE(fs::exists(folder.path() / "autostart" / "other.desktop"));
}

} // namespace
} // namespace mivo
