/*
 * Checks checkRequestForm(), which judges the headers, the text form and the members of a request
 * to one of two endpoints. Each case starts from a right request for its endpoint, and its change
 * function spoils or varies one thing in the Draft. finish() then turns the Draft into the
 * FormInput that is judged, adding the length last so that it fits the changed body. The test
 * compares the authorization state and looks for the expected problem text.
 */
#include "request_form.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>

namespace devserver {
namespace {

using Json = nlohmann::ordered_json;

// Passed to the check as the right token and searched for in every problem, so that no message
// quotes it.
constexpr const char* kToken = "tok-3f9a1c7e5b";

// A request before its framing is added; each case changes one thing about a right one.
struct Draft {
    // An ordered Json, so members are written in the order in which they were added. The check
    // depends on that order.
    Json body;
    // When set, it is sent in place of body. It serves texts that a Json value cannot produce,
    // such as a repeated member or broken JSON.
    std::optional<std::string> rawBody;
    // A list of pairs rather than a map, so that a case can send the same header twice.
    std::vector<std::pair<std::string, std::string>> headers = {
        {"Accept", "application/json"},
        {"Content-Type", "application/json"},
        {"Authorization", std::string("Bearer ") + kToken},
    };
    bool sendLength = true;
    // Replaces the computed length, and has an effect only while sendLength is true.
    std::optional<std::string> lengthOverride;
    bool hasQuery = false;

    // Passing nullopt removes the header. Otherwise the new value goes to the end of the list, so
    // a replaced header changes its place.
    void setHeader(const std::string& name, std::optional<std::string> value) {
        // Compares names with case, so it removes "Accept" but would leave "accept" in the list.
        std::erase_if(headers, [&](const auto& h) { return h.first == name; });
        if (value) {
            headers.emplace_back(name, *value);
        }
    }
};

// The order of these assignments is the order of the members in the request; moving a line makes
// every installation case wrong.
Json installationBody() {
    Json body = Json::object();
    body["platform"] = "windows";
    body["version_code"] = 33;
    body["version_name"] = "1.0.32";
    // Repeats version_name before the plus sign and version_code after it. A change to one of the
    // three needs the others changed with it.
    body["app_build_label"] = "Mivo CRM Windows 1.0.32+33";
    body["device_label"] = "डेस्क-01 (Windows 10 Pro 22H2)";
    return body;
}

// "type" has to come first, then "at"; the RecordWithAtFirst case shows the refusal of the other
// order.
Json activityRecord(const std::string& type) {
    Json record = Json::object();
    record["type"] = type;
    record["at"] = "2026-03-04T09:05:07.042318";
    record["url"] = "http://127.0.0.1:8765/crm/leads";
    return record;
}

Json reportBody() {
    Json body = Json::object();
    body["issue_type"] = "slow_app";
    body["title"] = "Leads page slow";
    body["description"] = "लीड सूची takes 20 s to open";
    body["current_url"] = "http://127.0.0.1:8765/crm/leads";
    body["page_title"] = nullptr;
    body["app_version_name"] = "1.0.32";
    body["app_version_code"] = 33;
    body["device_name"] = "DESK-01";
    body["os_version"] = "Windows 10 Pro 22H2";
    // Two records, numbered 0 and 1 in problems, so one that a case appends is record 2.
    body["activity_logs"] = Json::array({activityRecord("click"), activityRecord("session")});
    body["last_error"] = nullptr;
    return body;
}

FormInput finish(const Draft& draft) {
    FormInput input;
    // dump() without arguments writes compact text and leaves non-ASCII characters unescaped,
    // which is the form the check wants.
    input.body = draft.rawBody ? *draft.rawBody : draft.body.dump();
    input.headers = draft.headers;
    if (draft.sendLength) {
        // Counts the bytes of the final text, so a case that replaces the body need not correct
        // the length.
        input.headers.emplace_back(
            "Content-Length", draft.lengthOverride.value_or(std::to_string(input.body.size())));
    }
    input.hasQuery = draft.hasQuery;
    return input;
}

// Moves a member to the end, keeping the others in order.
void moveToEnd(Json& body, const std::string& key) {
    // Copied before the erase, which destroys the member. Erasing is needed because assigning to
    // an existing key would keep its old place.
    Json value = body[key];
    body.erase(key);
    body[key] = std::move(value);
}

struct FormCase {
    const char* name;
    Endpoint endpoint;
    std::function<void(Draft&)> change;
    // Empty when the request must pass; otherwise a part of one expected problem.
    std::string problem;
    // Last and with a default, so that just the cases about the Authorization header have to name
    // a state.
    AuthorizationState authorization = AuthorizationState::Matched;
};

void PrintTo(const FormCase& row, std::ostream* out) {
    *out << row.name;
}

class RequestFormTest : public ::testing::TestWithParam<FormCase> {};

TEST_P(RequestFormTest, JudgesTheRequest) {
    const auto& row = GetParam();
    Draft draft;
    // Built anew for every case, so no change carries over to the next one.
    draft.body = row.endpoint == Endpoint::AppInstallation ? installationBody() : reportBody();
    row.change(draft);
    const auto verdict = checkRequestForm(row.endpoint, finish(draft), kToken);

    // Checked for every case, so a fault in the body or framing must not alter the verdict on the
    // token.
    EXPECT_EQ(verdict.authorization, row.authorization);
    const auto shown = ::testing::PrintToString(verdict.problems);
    if (row.problem.empty()) {
        EXPECT_TRUE(verdict.passed()) << shown;
        return;
    }
    // The expected text must appear in one of the problems, but others may stand beside it.
    EXPECT_FALSE(verdict.passed());
    bool found = false;
    // Runs through all problems without stopping at a match, because each of them is also searched
    // for the token.
    for (const auto& problem : verdict.problems) {
        found = found || problem.find(row.problem) != std::string::npos;
        EXPECT_EQ(problem.find(kToken), std::string::npos) << "a problem quotes the token";
    }
    EXPECT_TRUE(found) << "expected \"" << row.problem << "\" in " << shown;
}

const auto kNoChange = [](Draft&) {};
constexpr auto kInstall = Endpoint::AppInstallation;
constexpr auto kReport = Endpoint::IssueReports;

// The Authorization rows separate two faults. "bearer " fails on the scheme and gives NotBearer.
// With two spaces "Bearer " does match, but what follows starts with a space, so it counts as
// another token and gives WrongToken. AcceptTwice adds a lower-case "accept" beside the "Accept"
// already there, so the count has to ignore case.
INSTANTIATE_TEST_SUITE_P(
    Headers, RequestFormTest,
    ::testing::Values(
        FormCase{"RightInstallation", kInstall, kNoChange, ""},
        FormCase{"RightReport", kReport, kNoChange, ""},
        FormCase{"LowerCaseHeaderNames", kInstall,
                 [](Draft& d) {
                     // Lowering the first letter is enough to test the comparison: "Content-Type"
                     // becomes "content-Type".
                     for (auto& header : d.headers) {
                         header.first[0] = static_cast<char>(std::tolower(header.first[0]));
                     }
                 },
                 ""},
        FormCase{"CharsetInContentType", kInstall,
                 [](Draft& d) { d.setHeader("Content-Type", "application/json; charset=utf-8"); },
                 "header Content-Type is \"application/json; charset=utf-8\""},
        FormCase{"AcceptMissing", kReport, [](Draft& d) { d.setHeader("Accept", std::nullopt); },
                 "header Accept is missing"},
        FormCase{"AcceptAnything", kInstall, [](Draft& d) { d.setHeader("Accept", "*/*"); },
                 "header Accept is \"*/*\""},
        FormCase{"AcceptTwice", kInstall,
                 [](Draft& d) { d.headers.emplace_back("accept", "application/json"); },
                 "header Accept is sent 2 times"},
        FormCase{"AuthorizationMissing", kInstall,
                 [](Draft& d) { d.setHeader("Authorization", std::nullopt); },
                 "Authorization is missing", AuthorizationState::Missing},
        FormCase{"OtherToken", kInstall,
                 [](Draft& d) { d.setHeader("Authorization", "Bearer tok-0000000000"); },
                 "carries a token other", AuthorizationState::WrongToken},
        FormCase{"TwoSpacesAfterBearer", kReport,
                 [](Draft& d) { d.setHeader("Authorization", std::string("Bearer  ") + kToken); },
                 "carries a token other", AuthorizationState::WrongToken},
        FormCase{"LowerCaseScheme", kInstall,
                 [](Draft& d) { d.setHeader("Authorization", std::string("bearer ") + kToken); },
                 "must be \"Bearer \"", AuthorizationState::NotBearer},
        FormCase{"QuotedToken", kInstall,
                 [](Draft& d) {
                     // The quotation marks become part of the token, so it no longer matches.
                     d.setHeader("Authorization", std::string("Bearer \"") + kToken + "\"");
                 },
                 "carries a token other", AuthorizationState::WrongToken},
        FormCase{"Chunked", kInstall,
                 [](Draft& d) {
                     // Leaves the length out, so that the request has one kind of framing and not
                     // two that contradict each other.
                     d.sendLength = false;
                     d.headers.emplace_back("Transfer-Encoding", "chunked");
                 },
                 "Transfer-Encoding \"chunked\""},
        FormCase{"NoLength", kReport, [](Draft& d) { d.sendLength = false; },
                 "Content-Length is missing"},
        FormCase{"LengthCountsCharactersNotBytes", kInstall,
                 [](Draft& d) {
                     const auto text = d.body.dump();
                     // Skips UTF-8 continuation bytes, whose top two bits are 10, and so counts
                     // characters. The five Devanagari characters in the device label take 15
                     // bytes, which makes this length 10 less than the real one.
                     const auto characters = std::count_if(text.begin(), text.end(), [](char c) {
                         return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
                     });
                     d.lengthOverride = std::to_string(characters);
                 },
                 "but the body has"},
        FormCase{"QueryString", kInstall, [](Draft& d) { d.hasQuery = true; }, "query string"}),
    [](const auto& info) { return std::string(info.param.name); });

// Here the body is right in content and wrong in writing, or is not the expected kind of JSON at
// all. In NonAsciiEscaped the last argument of dump() turns on escaping, and the first character
// it affects is U+0921 in the device label. The lone surrogate must pass, since the text form
// allows it.
INSTANTIATE_TEST_SUITE_P(
    TextForm, RequestFormTest,
    ::testing::Values(
        FormCase{"PrettyPrinted", kInstall, [](Draft& d) { d.rawBody = d.body.dump(2); },
                 "white space between JSON tokens"},
        FormCase{"NonAsciiEscaped", kInstall,
                 [](Draft& d) { d.rawBody = d.body.dump(-1, ' ', true); },
                 "non-ASCII character U+0921 escaped"},
        FormCase{"LoneSurrogateInActivity", kReport,
                 [](Draft& d) {
                     std::string text = d.body.dump();
                     // The opening quotation mark keeps the search from matching "current_url", so
                     // the insertion lands in the first activity record.
                     const std::string url = "\"url\":\"";
                     // Adds the six characters of the escape to the finished text. Set through the
                     // Json value, the backslash itself would be escaped by dump().
                     text.insert(text.find(url) + url.size(), "\\udc00");
                     d.rawBody = text;
                 },
                 ""},
        FormCase{"NotJson", kInstall, [](Draft& d) { d.rawBody = "platform=windows"; },
                 "not valid JSON"},
        FormCase{"Array", kInstall, [](Draft& d) { d.rawBody = "[]"; }, "must be a JSON object"},
        FormCase{"TokenInBody", kReport,
                 [](Draft& d) { d.body["description"] = std::string("my token is ") + kToken; },
                 "body contains the API token"}),
    [](const auto& info) { return std::string(info.param.name); });

// Values are compared by type and against each other. 33.0 is written as "33.0" and is refused
// although it equals 33. Code 32 is a valid integer but contradicts the "+33" in the label.
INSTANTIATE_TEST_SUITE_P(
    InstallationMembers, RequestFormTest,
    ::testing::Values(
        FormCase{"SwappedMembers", kInstall, [](Draft& d) { moveToEnd(d.body, "version_code"); },
                 "members out of order"},
        FormCase{"FloatVersionCode", kInstall, [](Draft& d) { d.body["version_code"] = 33.0; },
                 "\"version_code\" must be an integer"},
        FormCase{"TextVersionCode", kInstall, [](Draft& d) { d.body["version_code"] = "33"; },
                 "\"version_code\" must be an integer"},
        FormCase{"MissingDeviceLabel", kInstall, [](Draft& d) { d.body.erase("device_label"); },
                 "missing member \"device_label\""},
        FormCase{"ExtraMember", kInstall, [](Draft& d) { d.body["token"] = "x"; },
                 "unexpected member \"token\""},
        FormCase{"RepeatedMember", kInstall,
                 [](Draft& d) {
                     d.rawBody = d.body.dump();
                     // Inserted just before the closing brace, the last character of the text. The
                     // Json object holds a key once, so the repeat has to be made in the text.
                     d.rawBody->insert(d.rawBody->size() - 1, ",\"platform\":\"windows\"");
                 },
                 "member \"platform\" appears more than once"},
        FormCase{"CapitalPlatform", kInstall, [](Draft& d) { d.body["platform"] = "Windows"; },
                 "\"platform\" must be the string \"windows\""},
        FormCase{"LabelOfOtherVersion", kInstall,
                 [](Draft& d) { d.body["app_build_label"] = "Mivo CRM Windows 1.0.31+33"; },
                 "\"app_build_label\" must be"},
        FormCase{"CodeDiffersFromLabel", kInstall, [](Draft& d) { d.body["version_code"] = 32; },
                 "differs from the build number"},
        FormCase{"EmptyBuildNumberGivesOne", kInstall,
                 [](Draft& d) {
                     // With nothing after the plus sign the expected code is 1. The next case has
                     // the same label but keeps 33, and must fail.
                     d.body["version_code"] = 1;
                     d.body["app_build_label"] = "Mivo CRM Windows 1.0.32+";
                 },
                 ""},
        FormCase{"EmptyBuildNumberWithOtherCode", kInstall,
                 [](Draft& d) { d.body["app_build_label"] = "Mivo CRM Windows 1.0.32+"; },
                 "must be 1 when the build number is empty"},
        FormCase{"DeviceLabelWithoutSystem", kInstall,
                 [](Draft& d) { d.body["device_label"] = "DESK-01"; }, "\"device_label\" must be"}),
    [](const auto& info) { return std::string(info.param.name); });

// The first case gathers what is allowed: no records, an empty description, and text in the two
// members that are null in reportBody(). The rest break one rule each, and trimming is checked at
// the end of a text as well as at its start.
INSTANTIATE_TEST_SUITE_P(
    ReportMembers, RequestFormTest,
    ::testing::Values(
        FormCase{"EmptyLogsAndDescriptionAndTitle", kReport,
                 [](Draft& d) {
                     d.body["activity_logs"] = Json::array();
                     d.body["description"] = "";
                     d.body["page_title"] = "";
                     d.body["last_error"] = "net::ERR_CONNECTION_REFUSED";
                 },
                 ""},
        FormCase{"UnknownIssueType", kReport, [](Draft& d) { d.body["issue_type"] = "bug"; },
                 "\"issue_type\" must be one of"},
        FormCase{"LabelInsteadOfValue", kReport,
                 [](Draft& d) { d.body["issue_type"] = "Slow App"; },
                 "\"issue_type\" must be one of"},
        FormCase{"EmptyTitle", kReport, [](Draft& d) { d.body["title"] = ""; },
                 "\"title\" must not be empty"},
        FormCase{"UntrimmedTitle", kReport, [](Draft& d) { d.body["title"] = " Leads slow "; },
                 "\"title\" must be trimmed"},
        FormCase{"UntrimmedDescription", kReport,
                 [](Draft& d) { d.body["description"] = "slow\n"; },
                 "\"description\" must be trimmed"},
        FormCase{"MissingLogs", kReport, [](Draft& d) { d.body.erase("activity_logs"); },
                 "missing member \"activity_logs\""},
        FormCase{"NumberAsLastError", kReport, [](Draft& d) { d.body["last_error"] = 5; },
                 "\"last_error\" must be a string or null"},
        FormCase{"NullDescription", kReport, [](Draft& d) { d.body["description"] = nullptr; },
                 "\"description\" must be a string"},
        FormCase{"RecordWithAtFirst", kReport,
                 [](Draft& d) {
                     // Both members are present, so the order is what this record gets wrong in
                     // comparison with activityRecord().
                     Json record = Json::object();
                     record["at"] = "2026-03-04T09:05:07.042";
                     record["type"] = "click";
                     d.body["activity_logs"].push_back(record);
                 },
                 "record 2 must have \"type\""},
        FormCase{"EightyOneRecords", kReport,
                 [](Draft& d) {
                     // Empties the list first, or the two records from reportBody() would make it
                     // 83. The 81 here are one above the limit of 80.
                     d.body["activity_logs"] = Json::array();
                     for (int i = 0; i < 81; ++i) {
                         // Well-formed records leave their number as the one fault.
                         d.body["activity_logs"].push_back(activityRecord("click"));
                     }
                 },
                 "holds 81 records; at most 80"},
        FormCase{"VersionCodeAfterDevice", kReport,
                 [](Draft& d) { moveToEnd(d.body, "app_version_code"); }, "members out of order"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace devserver
