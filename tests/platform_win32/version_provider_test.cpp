/*
 * Reads version resources from real executables beside the tests and compares the whole record and
 * the failure kind. The rows cover the host program, probes with incomplete or missing translation
 * data, and paths that aren't files. Two further tests leave out arguments, to cover the running
 * executable and the user's default language.
 */
#include "test_files.h"
#include "version_provider.h"

#include <gtest/gtest.h>

#include <ostream>

namespace mivo {

// It stands in the namespace of AppVersionInfo, because GoogleTest finds it by argument-dependent
// lookup. A failed comparison then shows the fields instead of bytes.
std::ostream& operator<<(std::ostream& out, const AppVersionInfo& info) {
    return out << "{" << info.appName << ", " << info.appId << ", " << info.version << ", "
               << info.buildNumber << ", " << info.signature << "}";
}

namespace win32 {
namespace {

constexpr std::uint16_t kUsEnglish = 0x0409;
constexpr std::uint16_t kCanadianFrench = 0x0c0c;

// The file is a name relative to the test executable's folder. Failing rows carry an empty info.
struct ReadingCase {
    const char* name;
    std::wstring file;
    std::uint16_t userLanguage;
    VersionResourceFailure failure;
    AppVersionInfo info;
};

class VersionReadingTest : public testing::TestWithParam<ReadingCase> {};

TEST_P(VersionReadingTest, GivesTheRecordOrTheFailure) {
    const ReadingCase& row = GetParam();
    const VersionReading reading = ReadVersionInfo(test::BesideTests(row.file), row.userLanguage);
    EXPECT_EQ(reading.failure, row.failure);
    // Compared for failures too, so a reading that fails must not hand back a half-filled record.
    EXPECT_EQ(reading.info, row.info);
}

// Shared by the host rows and the default language test. It has to change together with the
// version resource of MivoCRM.exe.
const AppVersionInfo kHostRecord{"Mivo CRM Desktop", "MivoCRM", "1.0.32", "33", ""};

// Both translations_probe.exe rows read the same file, so the differences between their records
// come from the user's language alone. The "." row resolves to the folder of the tests itself and
// is expected to fail just like a missing file.
INSTANTIATE_TEST_SUITE_P(
    Files, VersionReadingTest,
    testing::Values(
        ReadingCase{"HostExecutable", L"MivoCRM.exe", kUsEnglish, VersionResourceFailure::None,
                    kHostRecord},
        // The host's own table is found first, whatever the user's language.
        ReadingCase{"HostExecutableOtherUserLanguage", L"MivoCRM.exe", kCanadianFrench,
                    VersionResourceFailure::None, kHostRecord},
        // Name from the translation's table, id from the user's language with the same code
        // page (the translation's own one is empty), version from the user's Windows-1252 table.
        ReadingCase{"FallbackThroughTheUsersLanguage",
                    L"translations_probe.exe",
                    kUsEnglish,
                    VersionResourceFailure::None,
                    {"Mivo Produkt", "mivo.user.unicode", "2.4.0", "7", ""}},
        // Without tables in the user's language: id from the translation's Windows-1252 table,
        // and no version at all.
        ReadingCase{"FallbackThroughWindows1252",
                    L"translations_probe.exe",
                    kCanadianFrench,
                    VersionResourceFailure::None,
                    {"Mivo Produkt", "mivo.own.latin1", "", "", ""}},
        ReadingCase{"NoTranslationList",
                    L"no_translation_probe.exe",
                    kUsEnglish,
                    VersionResourceFailure::NoTranslation,
                    {}},
        ReadingCase{"NoVersionResource",
                    L"platform_win32_tests.exe",
                    kUsEnglish,
                    VersionResourceFailure::NoVersionResource,
                    {}},
        ReadingCase{"MissingFile",
                    L"no such program.exe",
                    kUsEnglish,
                    VersionResourceFailure::FileNotFound,
                    {}},
        ReadingCase{
            "FolderInsteadOfFile", L".", kUsEnglish, VersionResourceFailure::FileNotFound, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(VersionReadingDefaults, RunningExecutableWithoutVersionResourceFails) {
    // The running executable is the test program, the same file that the NoVersionResource row
    // names. Giving it a version resource would break both checks.
    EXPECT_EQ(ReadRunningExecutableVersionInfo().failure,
              VersionResourceFailure::NoVersionResource);
}

TEST(VersionReadingDefaults, UserDefaultLanguageReadsTheHostRecord) {
    // No language is passed, so this machine's own setting applies. The record is still fixed,
    // because the host's own table comes before the user's language.
    const VersionReading reading = ReadVersionInfo(test::BesideTests(L"MivoCRM.exe"));
    ASSERT_TRUE(reading);
    EXPECT_EQ(reading.info, kHostRecord);
}

} // namespace
} // namespace win32
} // namespace mivo
