#include "url_launcher.h"
#include "wide_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace mivo::win32 {
namespace {

struct ShellExecuteCall {
    HWND window;
    std::optional<std::wstring> verb;
    std::optional<std::wstring> file;
    std::optional<std::wstring> parameters;
    std::optional<std::wstring> directory;
    INT show;
};

std::vector<ShellExecuteCall> calls;
std::intptr_t answer = 42;

std::optional<std::wstring> text(LPCWSTR value) {
    return value == nullptr ? std::nullopt : std::optional<std::wstring>(value);
}

HINSTANCE WINAPI recordShellExecute(HWND window, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters,
                                    LPCWSTR directory, INT show) {
    calls.push_back({window, text(verb), text(file), text(parameters), text(directory), show});
    return reinterpret_cast<HINSTANCE>(answer);
}

class UrlLauncherTest : public testing::Test {
protected:
    void SetUp() override {
        calls.clear();
        answer = 42;
    }

    UrlLauncher launcher{recordShellExecute};
};

struct SchemeCase {
    const char* name;
    const char* uri;
    bool handedOver;
};

class UrlLauncherSchemeTest : public UrlLauncherTest,
                              public testing::WithParamInterface<SchemeCase> {};

TEST_P(UrlLauncherSchemeTest, OnlyExternalSchemesReachTheShell) {
    const SchemeCase& row = GetParam();
    EXPECT_EQ(launcher.launch(row.uri), row.handedOver);
    ASSERT_EQ(calls.size(), row.handedOver ? 1u : 0u);
    if (row.handedOver) {
        EXPECT_EQ(calls[0].file, toWide(row.uri));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Uris, UrlLauncherSchemeTest,
    testing::Values(
        SchemeCase{"Tel", "tel:+911234567890", true},
        SchemeCase{"TelUpperCase", "TEL:+911234567890", true},
        SchemeCase{"Mailto", "mailto:admin@example.com?subject=Hi", true},
        SchemeCase{"Sms", "sms:+911234567890", true}, SchemeCase{"Geo", "geo:28.61,77.20", true},
        SchemeCase{"Whatsapp", "WhatsApp://send?phone=911234567890", true},
        SchemeCase{"Market", "market://details?id=crm.mivo", true},
        SchemeCase{"Intent", "intent://scan/#Intent;scheme=zxing;end", true},
        SchemeCase{"Https", "https://crm.example.com/leads", false},
        SchemeCase{"Http", "http://example.com", false},
        SchemeCase{"File", "file:///C:/Windows/notepad.exe", false},
        SchemeCase{"Javascript", "javascript:alert(1)", false},
        SchemeCase{"LongerSchemeStartingLikeOne", "telnet://host", false},
        SchemeCase{"SchemeWithoutColon", "tel", false}, SchemeCase{"NoScheme", ":tel:123", false},
        SchemeCase{"InvalidSchemeCharacter", "te l:123", false}, SchemeCase{"Empty", "", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UrlLauncherTest, OpensWithTheOpenVerbAndNothingElse) {
    EXPECT_TRUE(
        launcher.launch("geo:0,0?q=\xE0\xA4\xAC\xE0\xA4\xBE\xE0\xA4\x9C\xE0\xA4\xBE\xE0\xA4\xB0"));
    ASSERT_EQ(calls.size(), 1u);
    const ShellExecuteCall& call = calls[0];
    EXPECT_EQ(call.window, nullptr);
    EXPECT_EQ(call.verb, L"open");
    EXPECT_EQ(call.file, L"geo:0,0?q=\u092C\u093E\u091C\u093E\u0930");
    EXPECT_EQ(call.parameters, std::nullopt);
    EXPECT_EQ(call.directory, std::nullopt);
    EXPECT_EQ(call.show, SW_SHOWNORMAL);
}

TEST_F(UrlLauncherTest, AnswersWhetherTheShellOpenedIt) {
    struct Row {
        std::intptr_t shellAnswer;
        bool opened;
    };
    // ShellExecute's answers up to 32 are errors: no program registered, file not found...
    for (const Row row : {Row{SE_ERR_NOASSOC, false}, Row{ERROR_FILE_NOT_FOUND, false},
                          Row{0, false}, Row{32, false}, Row{33, true}, Row{42, true}}) {
        SCOPED_TRACE(row.shellAnswer);
        answer = row.shellAnswer;
        EXPECT_EQ(launcher.launch("tel:100"), row.opened);
    }
}

// The test's Wine prefix registers nothing for the scheme: the real shell answers no.
TEST(SystemUrlLauncherTest, SchemeWithoutHandlerIsNotOpened) {
    EXPECT_FALSE(UrlLauncher().launch("market://details?id=crm.mivo"));
}

} // namespace
} // namespace mivo::win32
