// Main-frame navigations that end without a new document, and addresses that need encoding.
#include "web_view_fixture.h"

#include <QSignalSpy>

namespace mivo::testing {
namespace {

using Json = nlohmann::ordered_json;

class PageStays : public WebViewTest {
protected:
    void SetUp() override {
        WebViewTest::SetUp();
        if (HasFatalFailure())
            return;
        signIn();
    }
};

struct StayCase {
    const char* name;
    const char* script; // starts the navigation from the dashboard
    bool download = false;
};

void PrintTo(const StayCase& row, std::ostream* out) {
    *out << row.name;
}

class NavigationWithoutDocument : public PageStays,
                                  public ::testing::WithParamInterface<StayCase> {};

// Regression: the header stayed on "Loading 0%" after a download or a 204 answer.
TEST_P(NavigationWithoutDocument, LeavesTheShownPageReadyAndRecordsNoLoad) {
    // The user cancels the save dialog of the download.
    whenSaveDialogShows([](QFileDialog& dialog) { dialog.reject(); });
    QSignalSpy messages(state.get(), &DesktopCrmShellState::snackRequested);
    const QString shownUrl = state->currentUrl();
    const auto doneBefore = recordsOfType("navigation_done").size();
    const auto startsBefore = recordsOfType("navigation_start").size();
    evaluate(QString::fromUtf8(GetParam().script));
    ASSERT_TRUE(
        waitUntil([&] { return recordsOfType("navigation_start").size() > startsBefore; }, 5000))
        << "the navigation never started";
    EXPECT_TRUE(waitUntil([&] { return state->statusText() == QStringLiteral("Ready"); }, 5000))
        << state->statusText().toStdString();
    EXPECT_EQ(state->progress(), 100);
    EXPECT_EQ(state->currentUrl(), shownUrl);
    EXPECT_EQ(view->url().toString(QUrl::FullyEncoded), shownUrl) << "the page stayed";
    EXPECT_EQ(recordsOfType("navigation_done").size(), doneBefore) << "no load is invented";
    const auto stopped = recordsOfType("navigation_stopped");
    ASSERT_EQ(stopped.size(), 1u);
    EXPECT_NE(stopped.front()["url"].get<std::string>().find(
                  QUrl(QString::fromUtf8(GetParam().name)).path().toStdString()),
              std::string::npos);
    // The engine reports the cancelled download's end before the view goes: its profile
    // destroyed while the engine still wound the download up crashed the engine now and then.
    if (GetParam().download) {
        ASSERT_TRUE(waitUntil([&] { return !messages.isEmpty(); }, 5000))
            << "the engine never reported the download's end";
        EXPECT_EQ(messages.first().first().toString(),
                  QStringLiteral("leads-export.csv download cancelled"));
    }
}

INSTANTIATE_TEST_SUITE_P(Links, NavigationWithoutDocument,
                         ::testing::Values(StayCase{"/files/leads-export.csv",
                                                    "location.href = '/files/leads-export.csv'",
                                                    true},
                                           StayCase{"/files/no-content",
                                                    "location.href = '/files/no-content'"}),
                         [](const ::testing::TestParamInfo<StayCase>& info) {
                             return std::string(info.param.name).find("csv") != std::string::npos
                                        ? std::string("Attachment")
                                        : std::string("NoContent");
                         });

// A page that stops its own load is what is shown: it finishes as a load, once.
TEST_F(PageStays, PageThatStopsItselfEndsReady) {
    evaluate(QStringLiteral("location.href = '/public/stops-itself'"));
    EXPECT_TRUE(waitForReadyAt("/public/stops-itself", 8000)) << state->statusText().toStdString();
    EXPECT_EQ(state->progress(), 100);
    EXPECT_EQ(state->currentUrl(), server->url("/public/stops-itself").toString());
}

// Regression: recorded URLs were decoded ("/a b?q=ल"), which is no longer a URL.
TEST_F(WebViewTest, RecordedUrlsKeepTheirEncodedForm) {
    const QString path = QStringLiteral("/public/echo/a%20b?q=%E0%A4%B2");
    const QString encoded = server->url("/").toString(QUrl::FullyEncoded).chopped(1) + path;
    evaluate(QStringLiteral("location.href = '%1'").arg(path));
    ASSERT_TRUE(waitForReadyAt("/public/echo/")) << state->statusText().toStdString();
    EXPECT_EQ(state->currentUrl(), encoded);
    EXPECT_EQ(evaluate(QStringLiteral("location.href")), encoded.toStdString());
    EXPECT_EQ(recordsOfType("navigation_start").back()["url"], encoded.toStdString());
    EXPECT_EQ(recordsOfType("navigation_done").back()["url"], encoded.toStdString());
}

} // namespace
} // namespace mivo::testing
