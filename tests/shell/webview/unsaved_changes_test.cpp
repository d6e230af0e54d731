// A page with unsaved input, on the real engine: before it is replaced the window asks in its
// own form; "Stay" keeps the page and the header's status as they were, "Leave" replaces it.
#include "page_question_dialog.h"
#include "status_label.h"
#include "whole_window.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace mivo::testing {
namespace {

constexpr char kPagePath[] = "/public/unsaved-changes";
constexpr char kTyped[] = "Call back on Friday";

struct Replacement {
    const char* name;
    // Asks for the page to be replaced, as the user or a later start does.
    std::function<void(WholeWindow&, const DevServerProcess&)> start;
    // Where the page is once replaced.
    const char* landsAt;
};

void PrintTo(const Replacement& replacement, std::ostream* out) {
    *out << replacement.name;
}

class UnsavedChanges : public WholeWindowTest, public ::testing::WithParamInterface<Replacement> {
protected:
    UnsavedChanges() : WholeWindowTest(QString::fromLatin1(kPagePath)) {}

    void SetUp() override {
        WholeWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        window->app().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window->app()));
        // Typed as a person would: the page arms its question on input.
        window->evaluate(QStringLiteral("document.getElementById('note').focus(); 0"));
        window->view().setFocus();
        QTest::keyClicks(window->view().focusProxy(), QString::fromLatin1(kTyped));
        ASSERT_TRUE(waitUntil([&] { return note() == kTyped; })) << note();
        ASSERT_TRUE(window->evaluate(QStringLiteral("typeof window.onbeforeunload")) ==
                    "function");
        // Gone with the document: tells a replaced page from a kept one.
        window->evaluate(QStringLiteral("window.__mivoSameDocument = true; 0"));
    }

    std::string note() const {
        const auto value = window->evaluate(
            QStringLiteral("(e => e ? e.value : '')(document.getElementById('note'))"));
        return value.is_string() ? value.get<std::string>() : std::string();
    }

    bool sameDocument() const {
        return window->evaluate(QStringLiteral("window.__mivoSameDocument === true")) == true;
    }

    QString headerStatus() const {
        return window->app().findChild<StatusLabel*>(QStringLiteral("statusText"))->text();
    }

    // The engine waits for the answer inside its own call, under the test's code, so the
    // question is answered from a timer once it shows. What it saw is kept for the checks.
    struct Asked {
        bool shown = false;
        QString statusMeanwhile;
    };
    std::shared_ptr<Asked> answerWhenAsked(const QString& buttonName) {
        auto asked = std::make_shared<Asked>();
        auto* poll = new QTimer(&window->app());
        QObject::connect(poll, &QTimer::timeout, poll, [this, poll, asked, buttonName] {
            for (auto* form : window->app().findChildren<PageQuestionDialog*>()) {
                if (!form->isVisible())
                    continue;
                auto* button = form->findChild<QPushButton*>(buttonName);
                if (!button || !form->findChild<QPushButton*>(QStringLiteral("leaveButton")) ||
                    !form->findChild<QPushButton*>(QStringLiteral("stayButton")))
                    continue;
                asked->shown = true;
                asked->statusMeanwhile = headerStatus();
                poll->deleteLater();
                QTest::mouseClick(button, Qt::LeftButton);
                return;
            }
        });
        poll->start(20);
        return asked;
    }
};

TEST_P(UnsavedChanges, StayKeepsThePageAndItsStatusThenLeaveReplacesIt) {
    const QString before = headerStatus();
    ASSERT_EQ(before.toStdString(), "Ready");

    const auto stayed = answerWhenAsked(QStringLiteral("stayButton"));
    GetParam().start(*window, *server);
    ASSERT_TRUE(waitUntil([&] { return stayed->shown; })) << "the window did not ask";
    // The page is still there to answer, and the engine has let go of the load.
    ASSERT_TRUE(waitUntil([&] { return headerStatus() == before; }))
        << "the header still says \"" << headerStatus().toStdString() << "\" (it said \""
        << stayed->statusMeanwhile.toStdString() << "\" while asking)";
    QTest::qWait(500);
    EXPECT_EQ(headerStatus().toStdString(), before.toStdString());
    EXPECT_TRUE(sameDocument()) << "the page was replaced after all";
    EXPECT_EQ(note(), kTyped);
    EXPECT_EQ(QUrl(window->state().currentUrl()).path().toStdString(), kPagePath);

    const auto left = answerWhenAsked(QStringLiteral("leaveButton"));
    GetParam().start(*window, *server);
    ASSERT_TRUE(waitUntil([&] { return left->shown; })) << "the window did not ask again";
    ASSERT_TRUE(window->waitForReadyAt(QString::fromLatin1(GetParam().landsAt)))
        << window->state().statusText().toStdString();
    EXPECT_FALSE(sameDocument()) << "the page with the typed note is still there";
}

void clickRefresh(WholeWindow& window, const DevServerProcess&) {
    for (auto* button : window.app().findChildren<QAbstractButton*>()) {
        if (button->accessibleName() == "Refresh") {
            QTest::mouseClick(button, Qt::LeftButton);
            return;
        }
    }
    ADD_FAILURE() << "no Refresh in the header";
}

void handOverLink(WholeWindow& window, const DevServerProcess& server) {
    window.state().openLink(server.url(QStringLiteral("/public/writing")).toString());
}

INSTANTIATE_TEST_SUITE_P(
    , UnsavedChanges,
    ::testing::Values(Replacement{"Refresh", clickRefresh, kPagePath},
                      Replacement{"HandedOverLink", handOverLink, "/public/writing"}),
    [](const ::testing::TestParamInfo<Replacement>& info) { return std::string(info.param.name); });

} // namespace
} // namespace mivo::testing
