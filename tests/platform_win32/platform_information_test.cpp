/*
 * Checks the host name, the operating system version text and the UTF-8/UTF-16 conversions against
 * sources outside the code under test. The host name is compared with an environment variable, and
 * the test is skipped without it. The version text is rebuilt from registry values, which pass
 * through ToUtf8 on the way, so a fault in that conversion can fail the version test too. The
 * conversion tests run a table of text pairs in both directions and then one malformed input.
 */
#include "missing_capability.h"
#include "platform_information.h"
#include "wide_text.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>

namespace mivo::win32 {
namespace {

// The lambda takes unsigned char because std::tolower is undefined for negative values, which a
// plain char above 0x7F can be.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// scripts/test-windows passes the Linux machine's name, which Wine reports as its own.
TEST(PlatformInformationTest, HostNameIsTheMachinesName) {
    const char* expected = std::getenv("MIVO_TEST_HOST_NAME");
    if (expected == nullptr || expected[0] == 0) {
        MIVO_SKIP_WITHOUT_CAPABILITY("MIVO_TEST_HOST_NAME not set (scripts/test-windows sets it)");
    }
    std::string machine = expected;
    // Only the first label is compared: "box.example.org" becomes "box". Without a dot, find
    // returns npos and substr keeps the whole name.
    machine = machine.substr(0, machine.find('.'));
    const std::optional<std::string> name = HostName();
    ASSERT_TRUE(name);
    EXPECT_EQ(Lower(*name), Lower(machine));
}

constexpr wchar_t kCurrentVersionKey[] = L"Software\\Microsoft\\Windows NT\\CurrentVersion";

std::optional<DWORD> RegistryNumber(const wchar_t* name) {
    DWORD value = 0;
    DWORD size = sizeof(value);
    // The type filter makes a value of another type fail like a missing one, so both give nullopt.
    if (RegGetValueW(HKEY_LOCAL_MACHINE, kCurrentVersionKey, name, RRF_RT_REG_DWORD, nullptr,
                     &value, &size) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    return value;
}

std::string RegistryText(const wchar_t* name) {
    wchar_t value[64] = {};
    DWORD size = sizeof(value);
    // The status isn't looked at: a missing value leaves the zeroed buffer alone and yields an
    // empty string.
    RegGetValueW(HKEY_LOCAL_MACHINE, kCurrentVersionKey, name, RRF_RT_REG_SZ, nullptr, value,
                 &size);
    return ToUtf8(value);
}

// The version as the registry records it: Windows 10 and later in two numbers, older ones in
// the text "6.1"; the build number as text in both.
std::string RegistryVersionText() {
    const std::optional<DWORD> major = RegistryNumber(L"CurrentMajorVersionNumber");
    const std::optional<DWORD> minor = RegistryNumber(L"CurrentMinorVersionNumber");
    // Both numbers must be present, otherwise the older text value is used. Major 10, minor 0 and
    // build "19045" give "Windows 10.0 (build 19045)".
    const std::string version = major && minor
                                    ? std::to_string(*major) + "." + std::to_string(*minor)
                                    : RegistryText(L"CurrentVersion");
    return "Windows " + version + " (build " + RegistryText(L"CurrentBuildNumber") + ")";
}

// The executable has no manifest, so GetVersionExW would claim Windows 8 on later systems; the
// text follows the system's own record instead.
TEST(PlatformInformationTest, OperatingSystemVersionTextIsTheSystemsVersion) {
    EXPECT_EQ(OperatingSystemVersionText(), RegistryVersionText());
}

struct TextCase {
    const char* name;
    std::string utf8;
    std::wstring utf16;
};

class WideTextTest : public testing::TestWithParam<TextCase> {};

TEST_P(WideTextTest, ConvertsBothWays) {
    // Whole string objects are compared, lengths included, so the EmbeddedNull row fails if a
    // conversion stops at the first zero.
    EXPECT_EQ(ToWide(GetParam().utf8), GetParam().utf16);
    EXPECT_EQ(ToUtf8(GetParam().utf16), GetParam().utf8);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, WideTextTest,
    testing::Values(TextCase{"Empty", {}, {}}, TextCase{"Ascii", "Mivo CRM", L"Mivo CRM"},
                    TextCase{"Latin", "B\xC3\xBCr\xC3\xB8", L"B\u00FCr\u00F8"},
                    TextCase{"Devanagari", "\xE0\xA4\xAE\xE0\xA4\xBF", L"\u092E\u093F"},
                    TextCase{"OutsideTheBasicPlane", "\xF0\x9F\x93\x9E", L"\xD83D\xDCDE"},
                    TextCase{"EmbeddedNull", std::string("a\0b", 3), std::wstring(L"a\0b", 3)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WideTextInvalidInput, InvalidUtf8BecomesReplacementCharacter) {
    // The literal is split because a hex escape takes every hex digit that follows: "\xFFb" would
    // be read as one escape.
    EXPECT_EQ(ToWide("a\xFF"
                     "b"),
              L"a\uFFFDb");
}

} // namespace
} // namespace mivo::win32
