#include "application_support_folder.h"
#include "executable_path.h"
#include "test_files.h"
#include "wide_text.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace mivo::win32 {
namespace {

using test::BesideTests;
using test::FolderExists;

struct FolderCase {
    const char* name;
    std::wstring executable;
    std::string subfolder; // UTF-8
};

class ApplicationSupportFolderTest : public testing::TestWithParam<FolderCase> {
protected:
    // Not there yet: the roaming folder is created along with the rest.
    std::wstring Roaming() const { return scratch.Path() + L"\\Roaming"; }

    test::ScratchFolder scratch;
};

TEST_P(ApplicationSupportFolderTest, JoinsTheCleanedNamesAndCreatesTheFolder) {
    const FolderCase& row = GetParam();
    const std::wstring expected = Roaming() + L"\\" + ToWide(row.subfolder);
    EXPECT_EQ(ToUtf8(ApplicationSupportFolder(Roaming(), BesideTests(row.executable))),
              ToUtf8(expected));
    EXPECT_TRUE(FolderExists(expected));
}

INSTANTIATE_TEST_SUITE_P(
    Executables, ApplicationSupportFolderTest,
    testing::Values(
        FolderCase{"HostExecutable", L"MivoCRM.exe", "Mivo CRM\\Mivo CRM Desktop"},
        // Company from the Windows-1252 table, product from the Unicode one; both cleaned.
        FolderCase{"ForbiddenCharactersSpacesAndDots", L"odd_names_probe.exe",
                   "Mivo_ _CRM_\\B\xC3\xBCr\xC3\xB8_Desk_top__"},
        // The names do not need the translation list.
        FolderCase{"NoTranslationList", L"no_translation_probe.exe", "Mivo CRM\\Untranslated"},
        FolderCase{"NoVersionResource", L"platform_win32_tests.exe", "platform_win32_tests"},
        FolderCase{"MissingExecutableByItsName", L"ghost.app.exe", "ghost.app"}),
    [](const auto& info) { return std::string(info.param.name); });

// Windows' limit of 255 counts UTF-16 units: 127 of the 130 characters fit, not the 63 that 255
// bytes of UTF-8 would hold. (Wine keeps the folder on a Linux file system, whose limit is 255
// bytes, so only the name is checked here, not its creation.)
TEST(ApplicationSupportFolderNameTest, ACharacterBeyondTheBmpCountsTwoUnits) {
    test::ScratchFolder scratch;
    std::wstring product;
    for (int i = 0; i < 127; ++i) {
        product += L"\U0001F642";
    }
    EXPECT_EQ(ApplicationSupportFolder(scratch.Path(), BesideTests(L"long_names_probe.exe")),
              scratch.Path() + L"\\Mivo CRM\\" + product);
}

TEST(FolderNamesTest, UsEnglishWindows1252FirstThenUnicode) {
    const FolderNames names = ReadFolderNames(BesideTests(L"odd_names_probe.exe"));
    EXPECT_EQ(names.companyName, "Mivo: <CRM>   ");
    EXPECT_EQ(names.productName, "B\xC3\xBCr\xC3\xB8/Desk|top?*... ");
}

TEST(FolderNamesTest, ExecutableWithoutVersionResourceHasNone) {
    const FolderNames names = ReadFolderNames(BesideTests(L"platform_win32_tests.exe"));
    EXPECT_FALSE(names.companyName);
    EXPECT_FALSE(names.productName);
}

TEST(ExecutableStemTest, DropsFolderAndLastExtension) {
    EXPECT_EQ(ExecutableStem(L"C:\\Program Files\\Mivo\\MivoCRM.exe"), L"MivoCRM");
    EXPECT_EQ(ExecutableStem(L"C:\\tools.d\\my.tool.exe"), L"my.tool");
    EXPECT_EQ(ExecutableStem(L"C:\\tools.d\\tool"), L"tool");
}

// The subfolder of the test executable is "\platform_win32_tests": 21 characters.
class PathLengthTest : public testing::Test {
protected:
    // A roaming folder below the scratch folder whose application-support path is `length`
    // characters long; made of several levels, since one name may have only 255 characters.
    std::wstring RoamingFor(std::size_t length) const {
        const std::size_t subfolder = 21;
        std::wstring roaming = scratch.Path();
        std::size_t missing = length - subfolder - roaming.size();
        while (missing > 0) {
            // A backslash and up to 100 letters; never a last level of a backslash alone.
            std::size_t level = std::min<std::size_t>(missing, 101);
            if (missing - level == 1) {
                --level;
            }
            roaming += L"\\" + std::wstring(level - 1, L'r');
            missing -= level;
        }
        return roaming;
    }

    test::ScratchFolder scratch;
    const std::wstring executable = BesideTests(L"platform_win32_tests.exe");
};

TEST_F(PathLengthTest, CreatedUpTo260Characters) {
    const std::wstring folder = ApplicationSupportFolder(RoamingFor(260), executable);
    ASSERT_EQ(folder.size(), 260u);
    EXPECT_TRUE(FolderExists(folder));
}

TEST_F(PathLengthTest, LongerPathHandedOutWithoutCreating) {
    const std::wstring roaming = RoamingFor(261);
    const std::wstring folder = ApplicationSupportFolder(roaming, executable);
    ASSERT_EQ(folder.size(), 261u);
    EXPECT_EQ(folder, roaming + L"\\platform_win32_tests");
    EXPECT_FALSE(FolderExists(folder));
    EXPECT_FALSE(FolderExists(roaming));
}

TEST(UsersRoamingFolderTest, RunningExecutableGetsItsFolderThere) {
    const std::optional<std::wstring> roaming = RoamingAppDataFolder();
    ASSERT_TRUE(roaming);
    const std::wstring expected = *roaming + L"\\platform_win32_tests";
    RemoveDirectoryW(expected.c_str());

    EXPECT_EQ(ApplicationSupportFolder(), expected);
    EXPECT_TRUE(FolderExists(expected));
    RemoveDirectoryW(expected.c_str());
}

} // namespace
} // namespace mivo::win32
