// "Start when I log in" in the Run key of the Wine prefix's current user.
#include "login_start.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <optional>
#include <string>

namespace mivo::win32 {
namespace {

// This value stands in for a neighbour in the same Run key. SetUp writes it, ExpectOtherValueKept
// checks it, and TearDown deletes it.
constexpr wchar_t kOtherValue[] = L"Another Program";

struct RawValue {
    DWORD type;
    std::wstring data;
};

// Read without the half's own reader.
std::optional<RawValue> ReadRaw(const wchar_t* name) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kRunKeyPath, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    wchar_t data[1024] = {};
    // The size is in bytes and leaves out one wide character of the zeroed buffer: 2048 - 2 =
    // 2046. Text stored without a terminator therefore still ends in a zero when it becomes a
    // std::wstring.
    DWORD bytes = sizeof(data) - sizeof(wchar_t);
    DWORD type = 0;
    const LSTATUS status =
        RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(data), &bytes);
    RegCloseKey(key);
    // An absent value and one too long for the buffer both end here, so nullopt alone doesn't
    // prove that the value is absent.
    if (status != ERROR_SUCCESS) {
        return std::nullopt;
    }
    // The type is handed back unjudged, so that a test can tell REG_SZ from another type holding
    // the same text.
    return RawValue{type, data};
}

// ASSERT_EQ needs a function returning void and only leaves this function. Callers wrap the call
// in ASSERT_NO_FATAL_FAILURE so that a failure ends the test as well.
void WriteRaw(const wchar_t* name, DWORD type, const std::wstring& data) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kRunKeyPath, 0, nullptr, 0, KEY_SET_VALUE,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // The registry wants bytes, with the terminator counted: the 14 characters of the quoted
    // C:\other.exe give (14 + 1) * 2 = 30.
    RegSetValueExW(key, name, 0, type, reinterpret_cast<const BYTE*>(data.c_str()),
                   static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
}

class LoginStartTest : public testing::Test {
protected:
    void SetUp() override {
        // An entry left by an interrupted run would spoil the tests that expect none. This also
        // requires removal to succeed when there is nothing to remove.
        ASSERT_TRUE(RemoveLoginStart());
        ASSERT_NO_FATAL_FAILURE(WriteRaw(kOtherValue, REG_SZ, L"\"C:\\other.exe\""));
    }
    void TearDown() override {
        RemoveLoginStart();
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, kRunKeyPath, 0, KEY_SET_VALUE, &key) ==
            ERROR_SUCCESS) {
            RegDeleteValueW(key, kOtherValue);
            RegCloseKey(key);
        }
    }

    // Another program's value is never touched.
    static void ExpectOtherValueKept() {
        const std::optional<RawValue> other = ReadRaw(kOtherValue);
        // The check must be fatal, because the next line dereferences the optional.
        ASSERT_TRUE(other.has_value());
        EXPECT_EQ(other->data, L"\"C:\\other.exe\"");
    }
};

struct SetRow {
    const char* name;
    std::wstring executable;
    bool startInTray;
    std::wstring data;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the row's name instead of
// its raw bytes.
void PrintTo(const SetRow& row, std::ostream* out) {
    *out << row.name;
}

// WithParamInterface adds only the parameter. TestWithParam would bring in a second testing::Test
// base beside the one from LoginStartTest.
class LoginStartSetTest : public LoginStartTest, public testing::WithParamInterface<SetRow> {};

// Faults guarded against: an unquoted path with spaces (Windows would run "C:\Program"), the
// start-in-tray switch missing or inside the quotes, a value of another type than REG_SZ.
TEST_P(LoginStartSetTest, TheValueIsTheQuotedPathAndTheStartInTraySwitch) {
    const SetRow& row = GetParam();
    // Written over an entry of the other kind: ticking "Keep running" rewrites it.
    ASSERT_TRUE(SetLoginStart(row.executable, !row.startInTray));

    ASSERT_TRUE(SetLoginStart(row.executable, row.startInTray));

    const std::optional<RawValue> raw = ReadRaw(kLoginStartValueName);
    ASSERT_TRUE(raw.has_value());
    EXPECT_EQ(raw->type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(raw->data, row.data);
    // The reader must give back the whole text, quotes and switch included, and not just the path.
    EXPECT_EQ(LoginStartEntry(), std::optional<std::wstring>(row.data));
    ExpectOtherValueKept();
}

INSTANTIATE_TEST_SUITE_P(
    Entries, LoginStartSetTest,
    testing::Values(
        SetRow{"plainPath", L"C:\\Mivo\\MivoCRM.exe", false, L"\"C:\\Mivo\\MivoCRM.exe\""},
        SetRow{"pathWithSpaces", L"C:\\Program Files\\Mivo CRM\\MivoCRM.exe", false,
               L"\"C:\\Program Files\\Mivo CRM\\MivoCRM.exe\""},
        SetRow{"startInTray", L"C:\\Program Files\\Mivo CRM\\MivoCRM.exe", true,
               L"\"C:\\Program Files\\Mivo CRM\\MivoCRM.exe\" --mivo-start-in-tray"},
        SetRow{"nonAsciiPath", L"C:\\Users\\J\u00f6rg\\Mivo\\MivoCRM.exe", false,
               L"\"C:\\Users\\J\u00f6rg\\Mivo\\MivoCRM.exe\""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LoginStartTest, RemovingTakesTheValueAwayAndSucceedsWhenItIsAbsent) {
    ASSERT_TRUE(SetLoginStart(L"C:\\Mivo\\MivoCRM.exe", true));

    EXPECT_TRUE(RemoveLoginStart());
    EXPECT_EQ(ReadRaw(kLoginStartValueName), std::nullopt);
    EXPECT_EQ(LoginStartEntry(), std::nullopt);

    EXPECT_TRUE(RemoveLoginStart()) << "unticking twice";
    ExpectOtherValueKept();
}

TEST_F(LoginStartTest, AValueOfAnotherTypeReadsAsNoEntry) {
    // The value exists under the entry's own name, so a nullopt from the reader can't be put down
    // to absence.
    ASSERT_NO_FATAL_FAILURE(WriteRaw(kLoginStartValueName, REG_EXPAND_SZ, L"%TEMP%\\x.exe"));

    EXPECT_EQ(LoginStartEntry(), std::nullopt);
}

} // namespace
} // namespace mivo::win32
