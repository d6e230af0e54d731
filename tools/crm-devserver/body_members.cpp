/*
 * Checks a parsed request body and collects its faults as text; an empty list means the body
 * passed. The rule tables drive two passes: one over names and order, one over the values of
 * members that are present, so an absent member is reported once. Installation bodies then get a
 * third pass comparing members with each other, which skips values of the wrong type because the
 * value pass has reported them. Order can be checked because ordered_json keeps members as they
 * were parsed.
 */
#include "body_members.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>
#include <string_view>

namespace devserver {
namespace {

using Json = nlohmann::ordered_json;

// A rule answers with what is wrong with a member's value, or nothing.
using ValueRule = std::optional<std::string> (*)(const Json&);

// A table's rows are both the list of allowed members and their required order, so moving a row
// changes what passes.
struct MemberRule {
    std::string_view name;
    ValueRule rule;
};

constexpr std::size_t kMaxActivityLogs = 80;
constexpr std::array<std::string_view, 7> kIssueTypes = {
    "login", "lead", "task", "whatsapp", "attendance", "slow_app", "other"};

// Looks at the two ends only; white space inside the text is allowed, and empty text counts as
// trimmed.
bool hasSurroundingSpace(const std::string& text) {
    constexpr std::string_view kSpaces = " \t\n\r\f\v";
    return !text.empty() &&
           (kSpaces.find(text.front()) != kSpaces.npos || kSpaces.find(text.back()) != kSpaces.npos);
}

std::optional<std::string> stringRule(const Json& v) {
    if (!v.is_string()) {
        return "must be a string";
    }
    return std::nullopt;
}

// The parser types a number by its spelling: 12 is an integer, while 12.0 and 1e2 are floating
// point and are refused with the longer message.
std::optional<std::string> integerRule(const Json& v) {
    if (!v.is_number_integer()) {
        return v.is_number() ? "must be an integer, not a number with a fraction or exponent"
                             : "must be an integer";
    }
    return std::nullopt;
}

std::optional<std::string> stringOrNullRule(const Json& v) {
    if (!v.is_string() && !v.is_null()) {
        return "must be a string or null";
    }
    return std::nullopt;
}

std::optional<std::string> trimmedStringRule(const Json& v) {
    if (!v.is_string()) {
        return "must be a string";
    }
    if (hasSurroundingSpace(v.get_ref<const std::string&>())) {
        return "must be trimmed of surrounding white space";
    }
    return std::nullopt;
}

// The trim check runs first and also proves the value is a string, which get_ref needs. A title of
// one space therefore fails as untrimmed, not as empty.
std::optional<std::string> titleRule(const Json& v) {
    if (auto fault = trimmedStringRule(v)) {
        return fault;
    }
    if (v.get_ref<const std::string&>().empty()) {
        return "must not be empty";
    }
    return std::nullopt;
}

std::optional<std::string> platformRule(const Json& v) {
    // Comparing JSON values covers the type as well: a number or null is unequal to the string.
    if (v != "windows") {
        return "must be the string \"windows\"";
    }
    return std::nullopt;
}

std::optional<std::string> issueTypeRule(const Json& v) {
    const bool known =
        v.is_string() && std::find(kIssueTypes.begin(), kIssueTypes.end(),
                                   v.get_ref<const std::string&>()) != kIssueTypes.end();
    if (!known) {
        return "must be one of login, lead, task, whatsapp, attendance, slow_app, other";
    }
    return std::nullopt;
}

std::optional<std::string> activityRecordFault(const Json& record) {
    if (!record.is_object()) {
        return "is not an object";
    }
    // Walks by position, not by name, so a record with "at" before "type" fails on its first key
    // although both are there. Keys after the second are free.
    auto it = record.begin();
    if (it == record.end() || it.key() != "type" || !it.value().is_string()) {
        return "must have \"type\" (a string) as its first key";
    }
    ++it;
    if (it == record.end() || it.key() != "at" || !it.value().is_string()) {
        return "must have \"at\" (a string) as its second key";
    }
    return std::nullopt;
}

std::optional<std::string> activityLogsRule(const Json& v) {
    if (!v.is_array()) {
        return "must be an array";
    }
    // 80 records pass; 81 give a fault on the count, and the records themselves are then not
    // looked at.
    if (v.size() > kMaxActivityLogs) {
        return "holds " + std::to_string(v.size()) + " records; at most " +
               std::to_string(kMaxActivityLogs) + " are sent";
    }
    for (std::size_t i = 0; i < v.size(); ++i) {
        // Stops at the first bad record, whose number counts from 0.
        if (auto fault = activityRecordFault(v[i])) {
            return "record " + std::to_string(i) + " " + *fault;
        }
    }
    return std::nullopt;
}

constexpr MemberRule kInstallationMembers[] = {
    {"platform", platformRule},      {"version_code", integerRule}, {"version_name", stringRule},
    {"app_build_label", stringRule}, {"device_label", stringRule},
};

constexpr MemberRule kIssueReportMembers[] = {
    {"issue_type", issueTypeRule},      {"title", titleRule},
    {"description", trimmedStringRule}, {"current_url", stringRule},
    {"page_title", stringOrNullRule},   {"app_version_name", stringRule},
    {"app_version_code", integerRule},  {"device_name", stringRule},
    {"os_version", stringRule},         {"activity_logs", activityLogsRule},
    {"last_error", stringOrNullRule},
};

std::string inQuotes(std::string_view name) {
    return "\"" + std::string(name) + "\"";
}

std::string joinNames(const std::vector<std::string>& names) {
    std::string out;
    for (const auto& name : names) {
        out += (out.empty() ? "" : ", ") + name;
    }
    return out;
}

// Reports missing and unexpected names, then compares the order of the names both sides share, so
// a gap alone is no order fault. Take the installation table and a body of version_code, platform,
// x: the shared names are platform, version_code in the table but version_code, platform in the
// body. They differ, so an order fault joins those for x and the absent members.
template <std::size_t N>
void checkMemberSet(const MemberRule (&rules)[N], const Json& body,
                    std::vector<std::string>& problems) {
    std::vector<std::string> expected;
    for (const auto& rule : rules) {
        expected.emplace_back(rule.name);
    }
    std::vector<std::string> actual;
    for (const auto& item : body.items()) {
        actual.push_back(item.key());
    }
    auto contains = [](const std::vector<std::string>& list, const std::string& name) {
        return std::find(list.begin(), list.end(), name) != list.end();
    };
    std::vector<std::string> expectedPresent;
    for (const auto& name : expected) {
        if (contains(actual, name)) {
            expectedPresent.push_back(name);
        } else {
            problems.push_back("missing member " + inQuotes(name));
        }
    }
    std::vector<std::string> actualKnown;
    for (const auto& name : actual) {
        if (contains(expected, name)) {
            actualKnown.push_back(name);
        } else {
            problems.push_back("unexpected member " + inQuotes(name));
        }
    }
    if (actualKnown != expectedPresent) {
        problems.push_back("members out of order: got " + joinNames(actual) + "; expected " +
                           joinNames(expected));
    }
}

template <std::size_t N>
void checkMemberValues(const MemberRule (&rules)[N], const Json& body,
                       std::vector<std::string>& problems) {
    for (const auto& rule : rules) {
        const auto it = body.find(std::string(rule.name));
        if (it == body.end()) {
            continue;
        }
        if (auto fault = rule.rule(*it)) {
            problems.push_back(inQuotes(rule.name) + " " + *fault);
        }
    }
}

// Accepts the text only if all of it is one number that fits: "45" gives 45, while "", "4x" and a
// value beyond long long give nothing. A leading minus is accepted here, so the caller checks for
// digits itself.
std::optional<long long> decimalInteger(std::string_view text) {
    long long value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// The build label repeats version_name and the build number behind version_code.
void checkInstallationConsistency(const Json& body, std::vector<std::string>& problems) {
    const auto code = body.find("version_code");
    const auto name = body.find("version_name");
    const auto label = body.find("app_build_label");
    const auto device = body.find("device_label");
    if (label != body.end() && label->is_string() && name != body.end() && name->is_string()) {
        const auto& labelText = label->get_ref<const std::string&>();
        const std::string prefix = "Mivo CRM Windows " + name->get<std::string>() + "+";
        // rfind from position 0 can match only at the start, which makes this a prefix test. With
        // version_name 1.2.0 the prefix is "Mivo CRM Windows 1.2.0+".
        if (labelText.rfind(prefix, 0) != 0) {
            problems.push_back(
                "\"app_build_label\" must be \"Mivo CRM Windows \" + version_name + \"+\" + "
                "build number");
        } else if (code != body.end() && code->is_number_integer()) {
            // For a label ending in 1.2.0+45 this leaves 45, to be matched by a version_code of
            // 45. The view points into the label held by body.
            const auto build = std::string_view(labelText).substr(prefix.size());
            const auto parsed = decimalInteger(build);
            const bool digitsOnly = std::all_of(build.begin(), build.end(),
                                                [](char c) { return c >= '0' && c <= '9'; });
            // An empty build number goes with code 1. all_of is true on empty text, but
            // decimalInteger gives nothing for it, so the next branch does not fire then.
            if (build.empty() && *code != 1) {
                problems.push_back("\"version_code\" must be 1 when the build number is empty");
            } else if (digitsOnly && parsed && *code != *parsed) {
                problems.push_back("\"version_code\" differs from the build number in "
                                   "\"app_build_label\"");
            }
        }
    }
    if (device != body.end() && device->is_string()) {
        const auto& text = device->get_ref<const std::string&>();
        // Checks the shape alone: "PC-7 (Windows 11)" passes. The empty test must come first
        // because back() needs a character.
        if (text.empty() || text.back() != ')' || text.find(" (") == std::string::npos) {
            problems.push_back("\"device_label\" must be the host name, \" (\", the OS version, "
                               "\")\"");
        }
    }
}

} // namespace

std::vector<std::string> checkBodyMembers(Endpoint endpoint, const Json& body) {
    std::vector<std::string> problems;
    if (!body.is_object()) {
        problems.emplace_back("body must be a JSON object");
        return problems;
    }
    if (endpoint == Endpoint::AppInstallation) {
        checkMemberSet(kInstallationMembers, body, problems);
        checkMemberValues(kInstallationMembers, body, problems);
        checkInstallationConsistency(body, problems);
    } else {
        checkMemberSet(kIssueReportMembers, body, problems);
        checkMemberValues(kIssueReportMembers, body, problems);
    }
    return problems;
}

} // namespace devserver
