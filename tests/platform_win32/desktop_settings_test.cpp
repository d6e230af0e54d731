// The desktop settings' text (shared with Linux) and their file in a scratch folder.
#include "desktop_settings.h"
#include "desktop_settings_file.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace mivo::win32 {
namespace {

struct TextRow {
    const char* name;
    const char* text;
    DesktopSettings expected;
};

// GoogleTest finds this through the type's namespace, so it has to stay in the one of TextRow. A
// failure then shows the row's name instead of raw bytes.
void PrintTo(const TextRow& row, std::ostream* out) {
    *out << row.name;
}

// The first value is keep_running, the second start_at_login.
constexpr DesktopSettings kDefaults{false, false};
constexpr DesktopSettings kBoth{true, true};
constexpr DesktopSettings kKeepOnly{true, false};
constexpr DesktopSettings kLoginOnly{false, true};

class DesktopSettingsTextTest : public testing::TestWithParam<TextRow> {};

// Faults guarded against: a torn file read as half the settings (the window would hide with
// nothing to bring it back at the next start), a member of the wrong type taken as true, and
// the Linux side's extra members making the whole file count as damaged.
TEST_P(DesktopSettingsTextTest, ReadsTheMembersOfOneWholeObject) {
    const TextRow& row = GetParam();
    EXPECT_EQ(parseDesktopSettings(row.text), row.expected);
}

// A wrong type costs one member, a fault in the syntax the whole text: the string "true" leaves
// start_at_login counted, while the number 01 in an unrelated member discards a good keep_running.
// The torn rows have keep_running as true before the tear, so a reader applying members as it goes
// would return kKeepOnly and fail.
INSTANTIATE_TEST_SUITE_P(
    Texts, DesktopSettingsTextTest,
    testing::Values(
        TextRow{"empty", "", kDefaults},
        TextRow{"both", R"({"keep_running":true,"start_at_login":true})", kBoth},
        TextRow{"spacedAndReordered", " {\n \"start_at_login\" : true ,\"keep_running\": false }\n",
                kLoginOnly},
        TextRow{"emptyObject", "{}", kDefaults},
        TextRow{"onlyKeepRunning", R"({"keep_running":true})", kKeepOnly},
        TextRow{"onlyStartAtLogin", R"({"start_at_login":true})", kLoginOnly},
        TextRow{"otherMembersPassedOver",
                R"({"zoom":{"a":[1,-2.5e3,null,"x\"y"]},"keep_running":true,"n":false})",
                kKeepOnly},
        TextRow{"stringIsNoBoolean", R"({"keep_running":"true","start_at_login":true})",
                kLoginOnly},
        TextRow{"numberIsNoBoolean", R"({"keep_running":1})", kDefaults},
        TextRow{"lastOfTwoWins", R"({"keep_running":true,"keep_running":false})", kDefaults},
        TextRow{"tornAfterAMember", R"({"keep_running":true,"start_at)", kDefaults},
        TextRow{"tornBeforeTheEnd", R"({"keep_running":true,"start_at_login":true)", kDefaults},
        TextRow{"trailingComma", R"({"keep_running":true,})", kDefaults},
        TextRow{"trailingText", R"({"keep_running":true} x)", kDefaults},
        TextRow{"twoObjects", R"({"keep_running":true}{})", kDefaults},
        TextRow{"array", R"([{"keep_running":true}])", kDefaults},
        TextRow{"bareTrue", "true", kDefaults},
        TextRow{"keyUnquoted", R"({keep_running:true})", kDefaults},
        TextRow{"controlInString", "{\"a\":\"\x01\",\"keep_running\":true}", kDefaults},
        TextRow{"badEscape", R"({"a":"\q","keep_running":true})", kDefaults},
        TextRow{"badNumber", R"({"a":01,"keep_running":true})", kDefaults},
        TextRow{"tooDeep",
                R"({"keep_running":true,"a":[[[[[[[[[[[[[[[[[[[[1]]]]]]]]]]]]]]]]]]]})",
                kDefaults},
        TextRow{"binary", "\x7f\x45\x4c\x46\x02", kDefaults}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DesktopSettingsText, WritesWhatItReadsBack) {
    for (const DesktopSettings& settings : {kDefaults, kBoth, kKeepOnly, kLoginOnly}) {
        const std::string text = desktopSettingsText(settings);
        // Adds the text to a failure, since all four settings share one EXPECT line.
        SCOPED_TRACE(text);
        EXPECT_EQ(parseDesktopSettings(text), settings);
    }
    // Reading back cannot notice a member renamed in writer and reader alike, which would leave
    // saved files unread; the literal fixes names, order and the closing newline.
    EXPECT_EQ(desktopSettingsText(kKeepOnly), "{\"keep_running\":true,\"start_at_login\":false}\n");
}

TEST(DesktopSettingsFile, MissingOrDamagedGivesTheDefaultsAndAWriteReplacesIt) {
    test::ScratchFolder folder;
    EXPECT_EQ(ReadDesktopSettings(folder.Path()), kDefaults);

    // This must be the name ReadDesktopSettings opens: under another one the torn text would go
    // unread and the check would pass on the missing file.
    const std::filesystem::path file = std::filesystem::path(folder.Path()) / L"desktop-settings.json";
    // The temporary stream closes at the semicolon, so the file is complete and no longer held
    // open when it is read.
    std::ofstream(file, std::ios::binary) << R"({"keep_running":true,"start_at_)";
    EXPECT_EQ(ReadDesktopSettings(folder.Path()), kDefaults);

    ASSERT_TRUE(WriteDesktopSettings(folder.Path(), kLoginOnly));
    EXPECT_EQ(ReadDesktopSettings(folder.Path()), kLoginOnly);
    // The write before replaced a torn file, this one replaces a whole one; an old file left in
    // place would show as kLoginOnly.
    ASSERT_TRUE(WriteDesktopSettings(folder.Path(), kBoth));
    EXPECT_EQ(ReadDesktopSettings(folder.Path()), kBoth);

    // Leading spaces are allowed, as spacedAndReordered shows, so only the length is wrong: 21
    // bytes over kMaxDesktopSettingsBytes. A reader without the limit would return kKeepOnly, and
    // one that held on to the earlier settings kBoth.
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        << std::string(kMaxDesktopSettingsBytes, ' ') << R"({"keep_running":true})";
    EXPECT_EQ(ReadDesktopSettings(folder.Path()), kDefaults);
}

} // namespace
} // namespace mivo::win32
