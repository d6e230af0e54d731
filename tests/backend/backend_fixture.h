#pragma once

#include "backend_request.h"
#include "crm_settings.h"
#include "fakes.h"
#include "json_text.h"
#include "loopback_server.h"
#include "network_http_client.h"
#include "origin_rewriting_client.h"
#include "page_scripts.h"
#include "shell_state_access.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace mivo::testing {

inline const AppVersionInfo kShipped{"Mivo CRM Desktop", "MivoCRM", "1.0.32", "33", ""};

// A controller whose requests reach a loopback server through the real HTTP client, with a
// web view that offers a token once the test says so.
class BackendFixture : public ::testing::Test {
public:
    void SetUp() override {
        platform.version->answer = kShipped;
        platform.http = rewriting;
        makeController(platform.facilities());
        // Also lets the fake provider's answer go before a test sets another: QCoro 0.8's
        // co_return moves even from an lvalue, so a second pending answer would read it empty.
        waitForVersion();
    }

    void TearDown() override {
        server.release();
        // A held answer ends, so no step is left waiting when the program exits.
        platform.version->holdAnswer = false;
        EXPECT_TRUE(QTest::qWaitFor([&] { return platform.version->pending == 0; }, 5000));
        EXPECT_TRUE(QTest::qWaitFor([&] { return network->exchangesInFlight() == 0; }, 5000))
            << "an exchange never ended";
    }

    void makeController(Facilities facilities) {
        state = std::make_unique<DesktopCrmShellState>(std::move(facilities));
        state->handleWebViewCreated(&view);
        view.pageUrl = crmEndpoint(QStringLiteral("/crm/home"));
        view.evaluate = [this](const QString& script) -> nlohmann::ordered_json {
            // The probe alone, or last after the tracker: either way its answer is the value.
            if (script.endsWith(QString::fromUtf8(kTokenScript))) {
                return encodeJsonText({{"token", token},
                                       {"title", "Leads"},
                                       {"url", view.pageUrl.toString().toStdString()}});
            }
            if (script == QString::fromUtf8(kPageTitleScript)) {
                return pageTitle ? nlohmann::ordered_json(*pageTitle)
                                 : nlohmann::ordered_json(nullptr);
            }
            return nullptr;
        };
    }

    void waitForVersion() {
        ASSERT_TRUE(QTest::qWaitFor([&] { return state->packageInfo().has_value(); }, 5000));
    }

    // A finished page load with its after-load sequence: tracker, token, registration, "Ready".
    void finishLoad() {
        testing::waitFor(state->handleLoadFinished(crmEndpoint(QStringLiteral("/crm/home"))));
    }

    // Records without their time stamp, as compact JSON, newest first.
    std::vector<std::string> records() const {
        std::vector<std::string> texts;
        for (const auto& record : testing::activityLog(*state)) {
            auto json = record.json();
            json.erase("at");
            texts.push_back(encodeJsonText(json));
        }
        return texts;
    }

    std::vector<std::string> recordsOfType(std::string_view prefix) const {
        std::vector<std::string> found;
        for (const auto& text : records()) {
            if (text.starts_with(R"({"type":")" + std::string(prefix)))
                found.push_back(text);
        }
        return found;
    }

    void shortenTimeOuts() { rewriting->setTimeoutCap(kShortTimeout); }

    static constexpr std::chrono::milliseconds kShortTimeout{300};

    std::string token; // empty: the page offers none
    std::optional<std::string> pageTitle = "Leads";
    LoopbackServer server;
    std::shared_ptr<NetworkHttpClient> network = std::make_shared<NetworkHttpClient>();
    std::shared_ptr<OriginRewritingClient> rewriting =
        std::make_shared<OriginRewritingClient>(network, server.origin());
    FakePlatform platform;
    FakeWebView view;
    std::unique_ptr<DesktopCrmShellState> state;
};

} // namespace mivo::testing
