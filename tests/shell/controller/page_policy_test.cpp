#include "crm_settings.h"
#include "fakes.h"
#include "shell_state_access.h"

#include <gtest/gtest.h>

namespace mivo {
namespace {

using testing::FakePlatform;
using testing::FakeWebView;

struct SchemeCase {
    const char* name;
    const char* url;
    bool external;
};

class ExternalSchemes : public ::testing::TestWithParam<SchemeCase> {};

TEST_P(ExternalSchemes, OnlyTheSevenLeaveTheWebView) {
    EXPECT_EQ(DesktopCrmShellState::shouldOpenExternally(QUrl(GetParam().url)),
              GetParam().external);
}

INSTANTIATE_TEST_SUITE_P(
    Links, ExternalSchemes,
    ::testing::Values(SchemeCase{"Tel", "tel:+911234567890", true},
                      SchemeCase{"TelUpperCase", "TEL:+911234567890", true},
                      SchemeCase{"Mailto", "mailto:sales@example.com", true},
                      SchemeCase{"Sms", "sms:+911234567890", true},
                      SchemeCase{"Geo", "geo:28.6,77.2", true},
                      SchemeCase{"WhatsappMixedCase", "WhatsApp://send?phone=91", true},
                      SchemeCase{"Market", "market://details?id=x", true},
                      SchemeCase{"Intent", "intent://scan/#Intent;end", true},
                      SchemeCase{"Https", "https://example.com/", false},
                      SchemeCase{"Http", "http://127.0.0.1:8765/crm", false},
                      SchemeCase{"File", "file:///etc/passwd", false},
                      SchemeCase{"OtherAppScheme", "ms-settings:privacy", false},
                      SchemeCase{"LookAlikeScheme", "telx:123", false},
                      SchemeCase{"Javascript", "javascript:alert(1)", false},
                      SchemeCase{"NoScheme", "/crm/leads", false}),
    [](const auto& info) { return std::string(info.param.name); });

class PagePolicy : public ::testing::Test {
protected:
    void SetUp() override {
        state = std::make_unique<DesktopCrmShellState>(platform.facilities());
        state->handleWebViewCreated(&view);
    }
    FakePlatform platform;
    FakeWebView view;
    std::unique_ptr<DesktopCrmShellState> state;
};

TEST_F(PagePolicy, ExternalLinkGoesToTheLauncherOnceAndIsCancelled) {
    for (bool launcherOpened : {true, false}) {
        platform.launcher->launched.clear();
        platform.launcher->answer = launcherOpened;
        const auto decision =
            testing::waitFor(state->handleNavigationRequest(QUrl("tel:+911234567890")));
        EXPECT_EQ(decision, NavigationDecision::Cancel);
        EXPECT_EQ(platform.launcher->launched, std::vector<QUrl>{QUrl("tel:+911234567890")});
    }
    EXPECT_TRUE(testing::activityLog(*state).empty()) << "a launch is neither shown nor recorded";
    EXPECT_EQ(state->statusText(), "Starting...");
}

TEST_F(PagePolicy, OtherNavigationsStayInTheWebView) {
    for (const char* url : {"https://example.com/", "ms-settings:privacy", "file:///etc/passwd"}) {
        EXPECT_EQ(testing::waitFor(state->handleNavigationRequest(QUrl(url))),
                  NavigationDecision::Allow)
            << url;
    }
    EXPECT_EQ(testing::waitFor(state->handleNavigationRequest(std::nullopt)),
              NavigationDecision::Allow);
    EXPECT_TRUE(platform.launcher->launched.empty());
}

TEST_F(PagePolicy, NewWindowLoadsInPlace) {
    EXPECT_TRUE(testing::waitFor(state->handleNewWindowRequest(QUrl("https://example.com/x"))));
    EXPECT_EQ(view.loadedUrls, std::vector<QUrl>{QUrl("https://example.com/x")});
    EXPECT_TRUE(testing::waitFor(state->handleNewWindowRequest(std::nullopt)));
    EXPECT_EQ(view.loadedUrls.size(), 1u) << "no URL, nothing loaded, still handled";
}

struct OriginCase {
    const char* name;
    const char* origin;
    PermissionAction action;
};

class PermissionByOrigin : public PagePolicy, public ::testing::WithParamInterface<OriginCase> {};

TEST_P(PermissionByOrigin, GrantsOnlyTheCrmOrigin) {
    const QStringList resources{"camera", "microphone"};
    const auto response =
        testing::waitFor(state->handlePermissionRequest(QUrl(GetParam().origin), resources));
    EXPECT_EQ(response.action, GetParam().action);
    EXPECT_EQ(response.resources, resources);
}

// The test build's CRM origin is the default loopback one.
INSTANTIATE_TEST_SUITE_P(
    Origins, PermissionByOrigin,
    ::testing::Values(
        OriginCase{"CrmOrigin", "http://127.0.0.1:8765", PermissionAction::Grant},
        OriginCase{"CrmPage", "http://127.0.0.1:8765/crm/home", PermissionAction::Grant},
        OriginCase{"OtherPort", "http://127.0.0.1:8766", PermissionAction::Deny},
        OriginCase{"OtherScheme", "https://127.0.0.1:8765", PermissionAction::Deny},
        OriginCase{"LocalhostIsAnotherHost", "http://localhost:8765", PermissionAction::Deny},
        OriginCase{"LookAlikeHost", "http://127.0.0.1.evil.example:8765", PermissionAction::Deny},
        OriginCase{"UserInfoTrick", "http://127.0.0.1:8765@evil.example/", PermissionAction::Deny},
        OriginCase{"Empty", "", PermissionAction::Deny}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace mivo
