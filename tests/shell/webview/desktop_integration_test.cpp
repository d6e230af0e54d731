// The web view as part of the desktop: the dock's badge from CRM pages, a link as the first
// page, and nothing stored outside the program's own folder.
#include "web_view_fixture.h"

#include "app_badge_messages.h"
#include "scoped_environment.h"
#include "web_engine_start.h"

#include <QDirIterator>
#include <QTemporaryDir>

namespace mivo::testing {
namespace {

using Kind = AppBadge::Kind;

// Runs badge calls in a loaded page and compares what reached the fake platform's badge, so the
// whole way from page script to platform is covered.
class DockBadge : public WebViewTest {
protected:
    // Runs the page's call and waits for its promise; answers "done" or the error's name.
    std::string call(const QString& expression) {
        // The call runs inside then(), so an error thrown at once is caught like a rejected
        // promise and gives its name. The closing 0 makes the script's own value a plain number
        // instead of a promise.
        evaluate(QStringLiteral("window.__badge = '';"
                                " Promise.resolve().then(() => %1)"
                                ".then(() => { window.__badge = 'done'; },"
                                " e => { window.__badge = e.name; }); 0")
                     .arg(expression));
        // The promise settles after evaluate() has returned, so its outcome is polled from the
        // page; an empty string means it has not settled yet.
        waitUntil([&] { return evaluate(QStringLiteral("window.__badge")) != ""; });
        return evaluate(QStringLiteral("window.__badge")).get<std::string>();
    }
};

TEST_F(DockBadge, CrmPagesSetMarkAndClearTheBadge) {
    EXPECT_EQ(call(QStringLiteral("navigator.setAppBadge(12)")), "done");
    EXPECT_EQ(call(QStringLiteral("navigator.setAppBadge()")), "done");
    EXPECT_EQ(call(QStringLiteral("navigator.setAppBadge(3.9)")), "done");
    EXPECT_EQ(call(QStringLiteral("navigator.setAppBadge(0)")), "done");
    EXPECT_EQ(call(QStringLiteral("navigator.setAppBadge(1)")), "done");
    EXPECT_EQ(call(QStringLiteral("navigator.clearAppBadge()")), "done");
    // One entry is expected per call, in order: 12 is a count, no argument is a mark without a
    // number, 3.9 is cut to 3, 0 clears just as clearAppBadge() does, and 1 is the smallest count.
    EXPECT_EQ(platform.badge->shown,
              (std::vector<AppBadge>{{Kind::Count, 12}, {Kind::Mark, 0}, {Kind::Count, 3}, {},
                                     {Kind::Count, 1}, {}}));
}

TEST_F(DockBadge, WhatIsNoCountIsRefusedAsTheWebRefusesIt) {
    // The values are negative, not finite, not numeric, or too large: 2 ** 60 lies above 2 ** 53 -
    // 1, the largest integer a script number holds safely.
    for (const char* bad : {"-1", "NaN", "Infinity", "'many'", "2 ** 60"}) {
        EXPECT_EQ(call(QStringLiteral("navigator.setAppBadge(%1)").arg(QLatin1String(bad))),
                  "TypeError")
            << bad;
    }
    // The refusal has to come before the platform is called, so not even a clearing entry may be
    // there.
    EXPECT_TRUE(platform.badge->shown.empty());
}

TEST_F(DockBadge, PagesOfOtherOriginsHaveNoBadge) {
    QUrl foreign = server->url("/public/foreign-token");
    // An origin includes the host name, so the same server under another name counts as a foreign
    // site.
    foreign.setHost("localhost");
    testing::waitFor(view->loadRequest(foreign));
    ASSERT_TRUE(waitForReadyAt("/public/foreign-token"));
    // The engine's own function, whatever it answers, and straight to the bridge.
    evaluate(QStringLiteral("navigator.setAppBadge && navigator.setAppBadge(4).catch(() => {});"
                            " window.host_webview.callHandler('%1', {count: 9}); 0")
                 .arg(QLatin1String(kAppBadgeHandlerName)));
    // Messages travel asynchronously; without this wait an empty list could merely mean that the
    // check came too early.
    ASSERT_TRUE(pageMessagesHandled());
    EXPECT_TRUE(platform.badge->shown.empty());
}

TEST_F(WebViewTest, LinkGivenAtStartIsTheFirstPage) {
    // The view refers to the state, so it is destroyed before the state is replaced.
    view.reset();
    state = std::make_unique<DesktopCrmShellState>(platform.facilities());
    // The link is given before a view exists. Its host part and path together make the page:
    // "public" and "/find-text" become "/public/find-text", and the query is kept.
    testing::waitFor(state->openLink(QStringLiteral("mivo-crm://public/find-text?from=link")));
    view = std::make_unique<CrmWebView>(*state, prepareWebEngine(std::nullopt),
                                        webViewUserAgent(state->packageInfo()));
    view->show();
    ASSERT_TRUE(waitForReadyAt("/public/find-text")) << state->currentUrl().toStdString();
    EXPECT_EQ(QUrl(state->currentUrl()).query().toStdString(), "from=link");
}

// Fault guarded against: the engine's preferences written below a data folder named after
// the process ("MivoCRM/QtWebEngine/...") beside the program's own.
TEST_F(WebViewTest, EverythingStoredLiesInTheProgramsOwnFolder) {
    QTemporaryDir home;
    const std::string data = (home.path() + "/data").toStdString();
    const std::string cache = (home.path() + "/cache").toStdString();
    const std::string config = (home.path() + "/config").toStdString();
    // Set before the new view is built, so that folders looked up through the environment fall
    // inside the temporary home.
    const ::testing::ScopedEnvironment environment{{"XDG_DATA_HOME", data.c_str()},
                                        {"XDG_CACHE_HOME", cache.c_str()},
                                        {"XDG_CONFIG_HOME", config.c_str()}};
    const std::filesystem::path own = std::filesystem::path(data) / "Mivo CRM" / "Mivo CRM Desktop";
    view.reset();
    state = std::make_unique<DesktopCrmShellState>(platform.facilities());
    view = std::make_unique<CrmWebView>(*state, prepareWebEngine(own),
                                        webViewUserAgent(state->packageInfo()));
    view->show();
    ASSERT_TRUE(waitForReadyAt("/login"));
    signIn();
    // Destroying the view before the search means that files written while it closes are checked
    // too.
    view.reset();

    std::vector<std::string> outside;
    // Hidden entries are included, since a stray file could well have a name beginning with a dot.
    QDirIterator entries(home.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                         QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const std::filesystem::path path = entries.next().toStdString();
        // A path below the own folder gives a relative path without a leading "..", and the folder
        // itself gives ".". The parent "Mivo CRM" gives ".." and so is not inside, but seen from
        // it the own folder is "Mivo CRM Desktop", which marks it as on the way. The cache folder
        // fails both tests and is reported.
        const auto relative = path.lexically_relative(own);
        const bool inside = !relative.empty() && *relative.begin() != "..";
        // The folders leading down to the program's own are no stored data.
        const bool onTheWay = !own.lexically_relative(path).empty() &&
                              *own.lexically_relative(path).begin() != "..";
        if (!inside && !onTheWay)
            outside.push_back(path.string());
    }
    EXPECT_TRUE(outside.empty()) << ::testing::PrintToString(outside);
    // Nothing outside would also be the result if nothing had been stored; the cookie file shows
    // that signing in really wrote to the folder.
    EXPECT_TRUE(std::filesystem::exists(own / "webview" / "storage" / "Cookies"));
}

} // namespace
} // namespace mivo::testing
