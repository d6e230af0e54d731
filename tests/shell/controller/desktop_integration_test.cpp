// Links from other programs and the dock's badge, over a scripted web view.
#include "app_badge_messages.h"
#include "crm_settings.h"
#include "desktop_crm_shell_state.h"
#include "fakes.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace mivo {
namespace {

using testing::FakePlatform;
using testing::FakeWebView;
using Json = nlohmann::ordered_json;

constexpr char kRefused[] = "This link does not lead to the CRM, so it was not opened.";

QUrl crmPage(const QString& path) {
    return crmEndpoint(path);
}

class DesktopIntegration : public ::testing::Test {
protected:
    void SetUp() override { state = std::make_unique<DesktopCrmShellState>(platform.facilities()); }

    FakePlatform platform;
    FakeWebView view;
    std::unique_ptr<DesktopCrmShellState> state;
};

TEST_F(DesktopIntegration, LinkGivenAtStartIsTheFirstPageOnce) {
    testing::waitFor(state->openLink(QStringLiteral("mivo-crm://leads/4711?tab=notes")));
    EXPECT_EQ(state->takeStartPage(), QUrl(crmOrigin().toString() + "/leads/4711?tab=notes"));
    EXPECT_EQ(state->takeStartPage(), loginUrl()) << "a later web view would open it again";
}

TEST_F(DesktopIntegration, WithoutALinkTheFirstPageIsTheLogin) {
    EXPECT_EQ(state->takeStartPage(), loginUrl());
}

TEST_F(DesktopIntegration, LinkWhileRunningLoadsItsPageAndLeavesTheErrorPanel) {
    state->handleWebViewCreated(&view);
    state->handlePageError({crmPage("/dashboard"), true}, QStringLiteral("Connection refused"));
    ASSERT_TRUE(state->lastError());

    testing::waitFor(state->openLink(QStringLiteral("mivo-crm://deals/12")));
    ASSERT_EQ(view.loadedUrls.size(), 1u);
    EXPECT_EQ(view.loadedUrls[0], crmPage("/deals/12"));
    EXPECT_FALSE(state->lastError());
    EXPECT_EQ(state->statusText(), "Opening CRM...");
}

TEST_F(DesktopIntegration, LinkOutsideTheCrmIsRefusedWithAMessageAndLoadsNothing) {
    QSignalSpy snacks(state.get(), &DesktopCrmShellState::snackRequested);
    testing::waitFor(state->openLink(QStringLiteral("https://evil.example/leads/1")));
    EXPECT_EQ(state->takeStartPage(), loginUrl()) << "a refused link became the first page";

    state->handleWebViewCreated(&view);
    testing::waitFor(state->openLink(QStringLiteral("file:///etc/passwd")));
    EXPECT_TRUE(view.loadedUrls.empty());
    ASSERT_EQ(snacks.count(), 2);
    EXPECT_EQ(snacks[0][0].toString(), kRefused);
    EXPECT_EQ(snacks[1][0].toString(), kRefused);
}

struct BadgeCase {
    const char* name;
    QString pageUrl;
    Json call;
    std::vector<AppBadge> shown;
};

class DesktopIntegrationBadge : public DesktopIntegration,
                                public ::testing::WithParamInterface<BadgeCase> {};

TEST_P(DesktopIntegrationBadge, OnlyTheCrmsPagesReachTheDock) {
    const auto& c = GetParam();
    state->handleWebViewCreated(&view);
    view.pageUrl = QUrl(c.pageUrl);
    const auto handler = view.handlers.find(QString::fromLatin1(kAppBadgeHandlerName));
    ASSERT_NE(handler, view.handlers.end()) << "no badge handler for the page";
    EXPECT_EQ(handler->second(Json::array({c.call})), Json(nullptr));
    EXPECT_EQ(platform.badge->shown, c.shown);
}

const QString kCrmPage = crmPage("/inbox").toString();
using Kind = AppBadge::Kind;

INSTANTIATE_TEST_SUITE_P(
    Calls, DesktopIntegrationBadge,
    ::testing::Values(
        BadgeCase{"count", kCrmPage, {{"count", 7}}, {{Kind::Count, 7}}},
        BadgeCase{"mark", kCrmPage, {{"mark", true}}, {{Kind::Mark, 0}}},
        BadgeCase{"clear", kCrmPage, {{"count", 0}}, {{}}},
        BadgeCase{"largest_exact_count", kCrmPage, {{"count", 9007199254740991ull}},
                  {{Kind::Count, 9007199254740991ull}}},
        BadgeCase{"beyond_exact_counts", kCrmPage, {{"count", 9007199254740992ull}}, {}},
        BadgeCase{"negative", kCrmPage, {{"count", -1}}, {}},
        BadgeCase{"fraction", kCrmPage, {{"count", 1.5}}, {}},
        BadgeCase{"text", kCrmPage, {{"count", "3"}}, {}},
        BadgeCase{"mark_false", kCrmPage, {{"mark", false}}, {}},
        BadgeCase{"both", kCrmPage, {{"count", 2}, {"mark", true}}, {}},
        BadgeCase{"other_origin", "https://evil.example/inbox", {{"count", 7}}, {}},
        BadgeCase{"no_page_yet", "", {{"count", 7}}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace mivo
