// The rows the tray settings' file faces on both systems, and the check of one row: the Linux
// test and the Win32 one, run under Wine, include this file and read through the same code.
#pragma once

#include "tray_settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace mivo::test {

struct TraySettingsRow {
    const char* name;
    std::optional<std::string> file; // nothing: no file at all
    TraySettings settings;
    bool unreadable;
};

// A whole file of the current form with its members in the order given.
inline std::string TraySettingsFile(const std::string& members) {
    return std::string("{\"version\":1,") + members + "}";
}

inline const std::vector<TraySettingsRow>& TraySettingsRows() {
    const std::string both = R"("keep_running":true,"start_at_login":true)";
    // Exactly as large as a settings file may be, and one byte more.
    const std::string atTheLimit =
        std::string(kMaxTraySettingsBytes - TraySettingsFile(both).size(), ' ') +
        TraySettingsFile(both);
    static const std::vector<TraySettingsRow> rows{
        {"NoFile", std::nullopt, {}, false},
        {"BothOn", TraySettingsFile(both), {true, true}, false},
        {"KeepRunningOnly", TraySettingsFile(R"("keep_running":true,"start_at_login":false)"),
         {true, false}, false},
        {"StartAtLoginOnlySpacedAndReordered",
         " {\n \"start_at_login\" : true ,\"keep_running\": false, \"version\" : 1 }\n",
         {false, true}, false},
        {"OtherMembersPassedOver",
         TraySettingsFile(
             R"("zoom":{"a":[1,-2.5e3,null,"x\"y"]},"keep_running":true,"n":false,"start_at_login":false)"),
         {true, false}, false},
        {"LastOfTwoWins",
         TraySettingsFile(R"("keep_running":true,"start_at_login":true,"keep_running":false)"),
         {false, true}, false},
        {"NestedToTheLimit", TraySettingsFile(both + R"(,"a":[[[1]]])"), {true, true}, false},
        {"PaddedToTheLimit", atTheLimit, {true, true}, false},
        // Faults guarded against below: a file of another version, or a torn one, read as half
        // the settings (the window would hide with nothing to bring it back at the next start);
        // a member of the wrong type taken as true.
        {"PaddedPastTheLimit", std::string(" ") + atTheLimit, {}, true},
        {"NestedPastTheLimit", TraySettingsFile(both + R"(,"a":[[[[1]]]])"), {}, true},
        {"VersionMissing", std::string("{") + both + "}", {}, true},
        {"OtherVersion", R"({"version":2,"keep_running":true,"start_at_login":true})", {}, true},
        {"VersionStartingWithOne", R"({"version":10,"keep_running":true,"start_at_login":true})",
         {}, true},
        {"VersionAsText", R"({"version":"1","keep_running":true,"start_at_login":true})", {}, true},
        {"LaterVersionWins",
         R"({"version":1,"keep_running":true,"start_at_login":true,"version":2})", {}, true},
        {"KeepRunningMissing", TraySettingsFile(R"("start_at_login":true)"), {}, true},
        {"StartAtLoginMissing", TraySettingsFile(R"("keep_running":true)"), {}, true},
        {"TextForBoolean", TraySettingsFile(R"("keep_running":"yes","start_at_login":true)"), {},
         true},
        {"NumberForBoolean", TraySettingsFile(R"("keep_running":1,"start_at_login":true)"), {},
         true},
        {"NullForBoolean", TraySettingsFile(R"("keep_running":true,"start_at_login":null)"), {},
         true},
        {"LaterWrongTypeWins",
         TraySettingsFile(R"("keep_running":true,"start_at_login":true,"keep_running":"no")"), {},
         true},
        {"Empty", "", {}, true},
        {"EmptyObject", "{}", {}, true},
        {"Truncated", R"({"version":1,"keep_running":tr)", {}, true},
        {"TornBeforeTheEnd", R"({"version":1,"keep_running":true,"start_at_login":true)", {},
         true},
        {"TrailingComma", TraySettingsFile(both + ","), {}, true},
        {"TrailingText", TraySettingsFile(both) + " x", {}, true},
        {"TwoObjects", TraySettingsFile(both) + "{}", {}, true},
        {"InAnArray", std::string("[") + TraySettingsFile(both) + "]", {}, true},
        {"BareTrue", "true", {}, true},
        {"KeyUnquoted", R"({version:1,"keep_running":true,"start_at_login":true})", {}, true},
        {"ControlInString", TraySettingsFile(both + ",\"a\":\"\x01\""), {}, true},
        {"BadEscape", TraySettingsFile(both + R"(,"a":"\q")"), {}, true},
        {"BadNumber", TraySettingsFile(both + R"(,"a":01)"), {}, true},
        {"Binary", "\x7f\x45\x4c\x46\x02", {}, true},
    };
    return rows;
}

inline void PrintTo(const TraySettingsRow& row, std::ostream* out) {
    *out << row.name;
}

inline std::string TraySettingsRowName(const testing::TestParamInfo<TraySettingsRow>& info) {
    return info.param.name;
}

// Puts the row's file in the empty `folder` and reads it back as the program does.
inline void ExpectTraySettingsRow(const TraySettingsRow& row, const std::filesystem::path& folder) {
    if (row.file) {
        std::ofstream(folder / kTraySettingsFileName, std::ios::binary) << *row.file;
    }
    const StoredTraySettings stored = readTraySettings(folder);
    EXPECT_EQ(stored.settings, row.settings);
    EXPECT_EQ(stored.unreadable, row.unreadable);
}

// Every choice is written in the one form and read back, over whatever file was there.
inline void ExpectTraySettingsWrittenAndReadBack(const std::filesystem::path& folder) {
    std::ofstream(folder / kTraySettingsFileName, std::ios::binary) << R"({"version":1,"keep_)";
    for (const TraySettings settings :
         {TraySettings{true, true}, TraySettings{false, true}, TraySettings{true, false},
          TraySettings{false, false}}) {
        SCOPED_TRACE(traySettingsText(settings));
        ASSERT_TRUE(writeTraySettings(folder, settings));
        const StoredTraySettings stored = readTraySettings(folder);
        EXPECT_EQ(stored.settings, settings);
        EXPECT_FALSE(stored.unreadable);
    }
    std::ifstream in(folder / kTraySettingsFileName, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()),
              R"({"version":1,"keep_running":false,"start_at_login":false})");
}

} // namespace mivo::test
