/*
 * Checks what loading the login page leaves behind: the local event records, compared as a whole
 * ordered list, and the user agent that the test server saw.
 */
#include "web_view_fixture.h"

#include "json_text.h"

namespace mivo::testing {
namespace {

using Json = nlohmann::ordered_json;

TEST_F(WebViewTest, LoginPageLoadsWithTrackerAndProductUserAgent) {
    EXPECT_EQ(recordedTypes(), (std::vector<std::string>{"navigation_start", "navigation_done",
                                                         "desktop_tracker_ready"}));
    EXPECT_EQ(recordsOfType("navigation_start").at(0)["url"], loginUrl().toString().toStdString());
    const auto log = parseJsonText(server->control("/__control/request-log").toStdString());
    ASSERT_TRUE(log);
    // Without this flag the loop would pass on a log holding no /login request at all.
    bool sawLogin = false;
    for (const auto& request : (*log)["requests"]) {
        if (request["path"] == "/login") {
            sawLogin = true;
            EXPECT_EQ(request["user_agent"], "MivoCRMDesktop/1.0");
        }
    }
    EXPECT_TRUE(sawLogin);
}

} // namespace
} // namespace mivo::testing
