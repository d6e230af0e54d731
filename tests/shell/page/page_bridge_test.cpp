/*
 * Drives the shell from the page's side and checks what it keeps. The fixture hands a fake web
 * view to a real shell state, which puts its callbacks into that view. The tests then call those
 * callbacks as a page would, or script the view's answers to evaluated scripts and run the shell's
 * tasks to their end with waitFor. Results are read from the shell's activity log, newest record
 * first, and from its stored API token. A token is accepted while the view's address is of the
 * CRM's origin, so the fixture sets that address before each test.
 */
#include "crm_settings.h"
#include "fakes.h"
#include "json_text.h"
#include "page_scripts.h"
#include "shell_state_access.h"

#include <gtest/gtest.h>

namespace mivo {
namespace {

using testing::FakePlatform;
using testing::FakeWebView;
using Json = nlohmann::ordered_json;

class PageBridge : public ::testing::Test {
protected:
    // The state is given the view before any test body runs, because this is when the event
    // handler and the dropped-calls callback are put in place. The address is set to a CRM page so
    // that token tests start from the accepted origin.
    void SetUp() override {
        state = std::make_unique<DesktopCrmShellState>(platform.facilities());
        state->handleWebViewCreated(&view);
        view.pageUrl = crmEndpoint("/crm/home");
    }

    // Answers the token script alone and gives null to anything else, so a test does not depend on
    // which other scripts the shell evaluates. The answer is captured by value, as the probe runs
    // after this call has returned.
    void answerTokenProbe(Json answer) {
        view.evaluate = [answer](const QString& script) -> Json {
            return script == QString::fromUtf8(kTokenScript) ? answer : Json(nullptr);
        };
    }
    std::optional<QString> token() const { return testing::apiToken(*state); }

    FakePlatform platform;
    FakeWebView view;
    // Declared last and so destroyed first: the state holds on to the view and works with the
    // platform's facilities, and both must still exist while it goes.
    std::unique_ptr<DesktopCrmShellState> state;
};

TEST_F(PageBridge, HandlerIsRegisteredUnderItsName) {
    // The tests below fetch the handler with at() under this same name, so a changed name would
    // make them fail by an exception. Here it shows as a plain count.
    EXPECT_EQ(view.handlers.count("mivoCrmDesktopEvent"), 1u);
}

// "f0":0,"f1":1,... for the first `count` fields.
std::string fieldList(int count) {
    std::string list;
    for (int i = 0; i < count; ++i) {
        // The inner parentheses make a std::string first. Without them the comma's literal would
        // be added to another literal, which does not compile.
        list += (i ? "," : "") + ("\"f" + std::to_string(i) + "\":" + std::to_string(i));
    }
    return list;
}
// Wraps the fields as an argument list holding one map. fieldList has no braces so that the
// expected record can put the same text after its type and time: of 40 fields sent, f0 to f31 are
// kept, and type and time come on top of those 32.
std::string manyFields(int count) {
    return "[{" + fieldList(count) + "}]";
}

struct PageCallCase {
    const char* name;
    std::string arguments;        // the page call's arguments as JSON text
    std::optional<std::string> record;  // the stored record, if any
};

class PageEventHandler : public PageBridge, public ::testing::WithParamInterface<PageCallCase> {};

// The page gets the same reply whether or not its call was stored, so the log is the one place to
// see the difference. The first argument alone decides: a map is stored, while text, a list, null
// or nothing at all leaves the log empty, even when a map comes second.
TEST_P(PageEventHandler, RecordsMapsAndAlwaysRepliesOk) {
    const auto arguments = parseJsonText(GetParam().arguments);
    // Guards the row itself: a slip in its JSON text stops the test here instead of looking like a
    // call that was ignored.
    ASSERT_TRUE(arguments);
    const Json reply = view.handlers.at("mivoCrmDesktopEvent")(*arguments);
    EXPECT_EQ(encodeJsonText(reply), R"({"ok":true})");
    if (GetParam().record) {
        ASSERT_EQ(testing::activityLog(*state).size(), 1u);
        // The encoded text is compared, so the order of the fields counts too: type and time come
        // first, then the page's fields in the order sent.
        EXPECT_EQ(encodeJsonText(testing::activityLog(*state).front().json()), *GetParam().record);
    } else {
        EXPECT_TRUE(testing::activityLog(*state).empty());
    }
}

// A cut text ends in an ellipsis that counts towards its limit: 121 letters of text become 119 and
// the mark, 120 in all. Titles end at 180, types at 64 and other fields at 256. Lengths are in
// UTF-16 units: 118 letters and two emoji make 122, and as a cut after 119 would split the first
// emoji, 118 remain. A large nested value is cut as JSON text: the bracket, the quote and 253
// letters make 255, plus the mark.
INSTANTIATE_TEST_SUITE_P(
    Calls, PageEventHandler,
    ::testing::Values(
        PageCallCase{"TrackerClick",
                     R"([{"type":"click","at":"2025-03-04T03:35:07.042Z","url":"u","title":"t","text":"Save","href":"","id":"save"}])",
                     R"({"type":"click","at":"2025-03-04T03:35:07.042Z","url":"u","title":"t","text":"Save","href":"","id":"save"})"},
        PageCallCase{"MapWithoutTypeOrAt", R"([{"z":1,"a":2}])",
                     R"({"type":"web","at":"2025-03-04T09:05:07.000","z":1,"a":2})"},
        PageCallCase{"FurtherArgumentsIgnored", R"([{"k":"v"},{"other":1},"x"])",
                     R"({"type":"web","at":"2025-03-04T09:05:07.000","k":"v"})"},
        PageCallCase{"TextArgument", R"(["hello"])", std::nullopt},
        PageCallCase{"NoArguments", R"([])", std::nullopt},
        PageCallCase{"ListArgument", R"([[1,2]])", std::nullopt},
        PageCallCase{"NullArgument", R"([null,{"a":1}])", std::nullopt},
        // Whatever a page sends, each part of it is held to its bound, and a cut text says so.
        PageCallCase{"ClickTextAtItsLimitKept",
                     R"([{"type":"click","text":")" + std::string(120, 'a') + R"("}])",
                     R"({"type":"click","at":"2025-03-04T09:05:07.000","text":")" +
                         std::string(120, 'a') + R"("})"},
        PageCallCase{"ClickTextPastItsLimitCutAndMarked",
                     R"([{"type":"click","at":"t","text":")" + std::string(121, 'a') + R"("}])",
                     R"({"type":"click","at":"t","text":")" + std::string(119, 'a') + "\u2026\"}"},
        PageCallCase{"TitleCutAndMarked",
                     R"([{"title":")" + std::string(5000, 'b') + R"("}])",
                     R"({"type":"web","at":"2025-03-04T09:05:07.000","title":")" +
                         std::string(179, 'b') + "\u2026\"}"},
        PageCallCase{"CountedInUtf16LikeThePage",
                     R"([{"text":")" + std::string(118, 'c') + "\U0001F600\U0001F600" + R"("}])",
                     R"({"type":"web","at":"2025-03-04T09:05:07.000","text":")" +
                         std::string(118, 'c') + "\u2026\"}"},
        PageCallCase{"AnyOtherFieldCut",
                     R"([{"type":"flood","pad":")" + std::string(10000, 'd') + R"("}])",
                     R"({"type":"flood","at":"2025-03-04T09:05:07.000","pad":")" +
                         std::string(255, 'd') + "\u2026\"}"},
        PageCallCase{"LongTypeCut",
                     R"([{"type":")" + std::string(100, 'e') + R"("}])",
                     R"({"type":")" + std::string(63, 'e') +
                         "\u2026\",\"at\":\"2025-03-04T09:05:07.000\"}"},
        PageCallCase{"LargeNestedValueKeptAsCutText",
                     R"([{"v":[")" + std::string(300, 'f') + R"("]}])",
                     R"({"type":"web","at":"2025-03-04T09:05:07.000","v":"[\")" +
                         std::string(253, 'f') + "\u2026\"}"},
        PageCallCase{"SmallNestedValueKept", R"([{"v":{"a":[1,2]}}])",
                     R"({"type":"web","at":"2025-03-04T09:05:07.000","v":{"a":[1,2]}})"},
        PageCallCase{"OnlyTheFirstFieldsKept", manyFields(40),
                     R"({"type":"web","at":"2025-03-04T09:05:07.000",)" + fieldList(32) + "}"}),
    [](const auto& info) { return std::string(info.param.name); });

// Fault guarded against: a page sending clicks as fast as it may pushed every record the
// program made itself out of the log and out of what a report carries.
TEST_F(PageBridge, APageFloodLeavesTheProgramsOwnRecordsInWhatAReportCarries) {
    // The shell's own records are made first, so they are the oldest when the flood arrives and
    // would be the first to go if all records shared one limit.
    state->recordEvent("navigation_start", {{"url", "u"}});
    state->recordEvent("navigation_done", {{"url", "u"}});
    for (int n = 0; n < 1000; ++n) {
        // The call's argument list is an array with one map in it, the same shape the parsed rows
        // above have.
        view.handlers.at("mivoCrmDesktopEvent")(Json::array({{{"type", "click"}, {"n", n}}}));
    }
    std::vector<std::string> own;
    for (const auto& record : testing::reportedActivity(*state)) {
        if (record.type() != "click") own.push_back(record.type());
    }
    // Comparing the whole list proves that both records survived, newest first, and that the flood
    // added no other kind of record.
    EXPECT_EQ(own, (std::vector<std::string>{"navigation_done", "navigation_start"}));
}

// A page calling faster than the shell answers loses calls in its side of the bridge; the
// shell records how many, or the trail would look complete when it is not.
TEST_F(PageBridge, CallsGivenUpByThePageAreCountedInARecord) {
    // The callback is put there by the shell, so it has to be present before the next line can
    // call it.
    ASSERT_TRUE(view.droppedCalls);
    view.droppedCalls(1984);
    ASSERT_EQ(testing::activityLog(*state).size(), 1u);
    // However many calls were lost, they take up one record that carries the number, so the notice
    // cannot itself crowd the log.
    EXPECT_EQ(encodeJsonText(testing::activityLog(*state).front().json()),
              R"({"type":"page_messages_dropped","at":"2025-03-04T09:05:07.000","count":1984})");
}

struct TokenCase {
    const char* name;
    // What the script evaluation returns. A row written as text is a JSON string that has to be
    // parsed once more, while a row built from Json pairs is already a map; both forms must work.
    Json probe;
    std::optional<QString> token;
};

class TokenProbe : public PageBridge, public ::testing::WithParamInterface<TokenCase> {};

// A refused token leaves no trace: nothing is stored and no record is made, so the log's length
// shows acceptance as clearly as the token does.
TEST_P(TokenProbe, StoresOnlyANonBlankToken) {
    answerTokenProbe(GetParam().probe);
    testing::waitFor(state->syncTokenFromPage());
    EXPECT_EQ(token(), GetParam().token);
    if (GetParam().token) {
        ASSERT_EQ(testing::activityLog(*state).size(), 1u);
        const auto& record = testing::activityLog(*state).front().json();
        EXPECT_EQ(record["type"], "session");
        EXPECT_EQ(record["status"], "token_detected");
        // Searches the whole encoded record, so the token would be found in whichever field it had
        // slipped into.
        EXPECT_EQ(encodeJsonText(record).find(GetParam().token->trimmed().toStdString()),
                  std::string::npos)
            << "the token must never be recorded";
    } else {
        EXPECT_TRUE(testing::activityLog(*state).empty());
    }
}

// White space around a token is trimmed, but a space, control character or non-ASCII letter inside
// it refuses the whole token; nothing is stripped out to save it. The escapes sit in raw strings,
// so they become real characters only when the JSON is parsed. The length limit is inclusive: 4096
// characters pass and 4097 do not. A number is taken as its text, yet a plain text that is not
// JSON is not taken for a token.
INSTANTIATE_TEST_SUITE_P(
    Results, TokenProbe,
    ::testing::Values(
        TokenCase{"JsonText", R"({"token":"tok-123","title":"Home","url":"u"})", "tok-123"},
        TokenCase{"MapDirectly", Json{{"token", "tok-map"}, {"title", "t"}, {"url", "u"}},
                  "tok-map"},
        TokenCase{"SpacesTrimmed", R"({"token":"  tok-456 \n","title":"","url":"u"})", "tok-456"},
        TokenCase{"NumberTokenAsText", R"({"token":12345,"title":"","url":"u"})", "12345"},
        TokenCase{"OnlySpaces", R"({"token":"   ","title":"","url":"u"})", std::nullopt},
        TokenCase{"Empty", R"({"token":"","title":"","url":"u"})", std::nullopt},
        TokenCase{"Missing", R"({"title":"","url":"u"})", std::nullopt},
        TokenCase{"NullToken", R"({"token":null})", std::nullopt},
        TokenCase{"NotJson", "tok-plain-text", std::nullopt},
        TokenCase{"JsonButNotAMap", R"(["tok"])", std::nullopt},
        TokenCase{"NumberResult", Json(42), std::nullopt},
        TokenCase{"NullResult", Json(nullptr), std::nullopt},
        TokenCase{"Base64WithPadding", R"({"token":"eyJhbGciOi.J9-_+/x~=="})", "eyJhbGciOi.J9-_+/x~=="},
        TokenCase{"LongestAccepted", Json{{"token", std::string(4096, 'a')}}, QString(4096, 'a')},
        TokenCase{"TooLong", Json{{"token", std::string(4097, 'a')}}, std::nullopt},
        TokenCase{"HeaderInjection", R"({"token":"abc\r\nX-Evil: 1"})", std::nullopt},
        TokenCase{"LoneLineFeed", R"({"token":"abc\nX-Evil: 1"})", std::nullopt},
        TokenCase{"LoneCarriageReturn", R"({"token":"abc\rX-Evil: 1"})", std::nullopt},
        TokenCase{"InnerSpace", R"({"token":"abc def"})", std::nullopt},
        TokenCase{"Tab", R"({"token":"abc\tdef"})", std::nullopt},
        TokenCase{"NulCharacter", R"({"token":"abc\u0000def"})", std::nullopt},
        TokenCase{"Delete", R"({"token":"abc\u007fdef"})", std::nullopt},
        TokenCase{"NonAscii", R"({"token":"टोकन123"})", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// The address in the record comes from the probe's answer: it says /crm/leads although the view is
// at /crm/home. The second answer has neither address nor title, and both are written as null
// instead of being left out or carried over from the first.
TEST_F(PageBridge, SessionRecordCarriesPageUrlAndTitleOrNull) {
    answerTokenProbe(R"({"token":"tok","title":"लीड सूची","url":"http://127.0.0.1:8765/crm/leads"})");
    testing::waitFor(state->syncTokenFromPage());
    answerTokenProbe(R"({"token":"tok"})");
    testing::waitFor(state->syncTokenFromPage());
    ASSERT_EQ(testing::activityLog(*state).size(), 2u) << "the same token is recorded again";
    EXPECT_EQ(encodeJsonText(testing::activityLog(*state)[1].json()),
              R"({"type":"session","at":"2025-03-04T09:05:07.000","status":"token_detected","url":"http://127.0.0.1:8765/crm/leads","title":"लीड सूची"})");
    // Index 0 is the later probe, as the newest record comes first.
    EXPECT_EQ(encodeJsonText(testing::activityLog(*state)[0].json()),
              R"({"type":"session","at":"2025-03-04T09:05:07.000","status":"token_detected","url":null,"title":null})");
}

TEST_F(PageBridge, LaterTokenReplacesAndBlankOneKeepsIt) {
    answerTokenProbe(R"({"token":"first"})");
    testing::waitFor(state->syncTokenFromPage());
    answerTokenProbe(R"({"token":"second"})");
    testing::waitFor(state->syncTokenFromPage());
    // A blank answer does not clear what is stored; it is treated as no answer, so "second" stays.
    answerTokenProbe(R"({"token":""})");
    testing::waitFor(state->syncTokenFromPage());
    EXPECT_EQ(token(), QString("second"));
}

// The answer claims a CRM address each time, but the view's own address decides. The three origins
// differ in scheme and host, in port alone, and in host name alone: localhost is not taken as
// equal to 127.0.0.1.
TEST_F(PageBridge, TokenOfferedByAnotherOriginIsIgnored) {
    for (const char* where : {"https://evil.example/crm/home", "http://127.0.0.1:8766/crm/home",
                              "http://localhost:8765/crm/home"}) {
        view.pageUrl = QUrl(where);
        answerTokenProbe(R"({"token":"stolen","title":"","url":"http://127.0.0.1:8765/crm"})");
        testing::waitFor(state->syncTokenFromPage());
        EXPECT_FALSE(token()) << where;
    }
    EXPECT_TRUE(testing::activityLog(*state).empty());
}

// Regression: the origin was read only after the probe, so a document that came in while the
// probe ran decided for the one that answered it.
TEST_F(PageBridge, OriginIsCheckedBeforeAndAfterTheProbe) {
    const QUrl crm = crmEndpoint("/crm/home");
    const QUrl foreign("https://evil.example/crm/home");
    // Each pair catches one missing check. From foreign to CRM, a check made only afterwards would
    // accept the token; from CRM to foreign, a check made only beforehand would.
    for (const auto& [before, after] : {std::pair{foreign, crm}, std::pair{crm, foreign}}) {
        view.pageUrl = before;
        view.evaluate = [this, after = after](const QString& script) -> Json {
            if (script != QString::fromUtf8(kTokenScript)) return nullptr;
            // Changing the address inside the evaluation plays a navigation that happens while the
            // probe is under way, after the first check and before the second.
            view.pageUrl = after;
            return R"({"token":"stolen","title":"","url":"u"})";
        };
        testing::waitFor(state->syncTokenFromPage());
        EXPECT_FALSE(token()) << before.toString().toStdString() << " then "
                              << after.toString().toStdString();
    }
    EXPECT_TRUE(testing::activityLog(*state).empty());
}

// A separate state that is never given a view, unlike the fixture's own. The calls must finish
// quietly, with no title and no record, instead of failing.
TEST_F(PageBridge, WithoutWebViewNothingIsEvaluated) {
    DesktopCrmShellState fresh(platform.facilities());
    testing::waitFor(fresh.injectTrackingScript());
    testing::waitFor(fresh.syncTokenFromPage());
    EXPECT_FALSE(testing::waitFor(fresh.readPageTitle()));
    EXPECT_TRUE(testing::activityLog(fresh).empty());
}

// An empty title and no title are different results: "" stays a present, empty text, while null
// gives no value. A number is turned into its text, so 7 becomes "7".
TEST_F(PageBridge, PageTitleAsText) {
    const std::vector<std::pair<Json, std::optional<QString>>> cases{
        {Json("Leads"), QString("Leads")},
        {Json(""), QString("")},
        {Json(nullptr), std::nullopt},
        {Json(7), QString("7")},
    };
    for (const auto& [answer, expected] : cases) {
        view.evaluate = [answer](const QString& script) {
            // The fake answers any script, so this check is what ties the result to the title
            // script.
            EXPECT_EQ(script, QString::fromUtf8(kPageTitleScript));
            return answer;
        };
        EXPECT_EQ(testing::waitFor(state->readPageTitle()), expected) << answer.dump();
    }
}

// An error thrown by the view passes through the shell's task and comes out where the task is
// waited for. None of the three calls may swallow it or turn it into an empty result.
TEST_F(PageBridge, RefusedEvaluationReachesTheCaller) {
    view.evaluate = [](const QString&) -> Json { throw WebViewError("refused"); };
    EXPECT_THROW(testing::waitFor(state->syncTokenFromPage()), WebViewError);
    EXPECT_THROW(testing::waitFor(state->readPageTitle()), WebViewError);
    EXPECT_THROW(testing::waitFor(state->injectTrackingScript()), WebViewError);
}

} // namespace
} // namespace mivo
