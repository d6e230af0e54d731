/*
 * Judges one received POST and gathers its faults as readable sentences instead of stopping at the
 * first. checkRequestForm checks headers, framing and token on the raw input, then passes the body
 * to scanJsonTextForm, parses the text that scan returns and, only if parsing succeeds, compares
 * the members with the endpoint's. The steps append to one problems vector, so its order follows
 * the order of the checks, and leaving it empty is what makes a request pass.
 */
#include "request_form.h"

#include "body_members.h"
#include "json_text_form.h"

#include <algorithm>
#include <cctype>
#include <set>

namespace devserver {
namespace {

using Json = nlohmann::ordered_json;

// The size test must come first: std::equal gets no end for b and would read past it if b were
// shorter. The casts keep bytes above 127 from reaching std::tolower as negative values, which is
// undefined behaviour.
bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Keeps duplicates in the order sent, so that callers can tell a missing header from one sent once
// or several times.
std::vector<std::string> headerValues(const FormInput& input, std::string_view name) {
    std::vector<std::string> values;
    for (const auto& [key, value] : input.headers) {
        if (sameName(key, name)) {
            values.push_back(value);
        }
    }
    return values;
}

// Adds at most one problem per header. Two identical copies already count as a fault, and the
// value is compared byte for byte: "application/json; charset=utf-8" fails against
// "application/json", and so does "Application/JSON".
void checkExactHeader(const FormInput& input, std::string_view name, std::string_view expected,
                      std::vector<std::string>& problems) {
    const auto values = headerValues(input, name);
    const std::string label = "header " + std::string(name);
    if (values.empty()) {
        problems.push_back(label + " is missing");
    } else if (values.size() > 1) {
        problems.push_back(label + " is sent " + std::to_string(values.size()) + " times");
    } else if (values.front() != expected) {
        problems.push_back(label + " is \"" + values.front() + "\"; it must be exactly \"" +
                           std::string(expected) + "\"");
    }
}

AuthorizationState judgeAuthorization(const FormInput& input, std::string_view token) {
    const auto values = headerValues(input, "Authorization");
    if (values.empty()) {
        return AuthorizationState::Missing;
    }
    if (values.size() > 1) {
        return AuthorizationState::Repeated;
    }
    constexpr std::string_view kScheme = "Bearer ";
    const std::string& value = values.front();
    // The scheme is matched with its letter case and its single space. "bearer abc" gives
    // NotBearer, while "Bearer  abc" with two spaces passes here and then gives WrongToken,
    // because the remainder " abc" differs from "abc".
    if (value.rfind(kScheme, 0) != 0) {
        return AuthorizationState::NotBearer;
    }
    return std::string_view(value).substr(kScheme.size()) == token ? AuthorizationState::Matched
                                                                  : AuthorizationState::WrongToken;
}

// Never quotes the header's value: it may hold the token or something close to it.
std::optional<std::string> authorizationProblem(AuthorizationState state) {
    switch (state) {
    case AuthorizationState::Matched:
        return std::nullopt;
    case AuthorizationState::Missing:
        return "header Authorization is missing";
    case AuthorizationState::Repeated:
        return "header Authorization is sent more than once";
    case AuthorizationState::NotBearer:
        return "header Authorization must be \"Bearer \" (one space) followed by the token";
    case AuthorizationState::WrongToken:
        return "header Authorization carries a token other than the one the CRM pages offer";
    }
    return std::nullopt;
}

// The three checks are independent: a chunked request without a length reports both the encoding
// and the missing Content-Length.
void checkFraming(const FormInput& input, std::vector<std::string>& problems) {
    const auto encodings = headerValues(input, "Transfer-Encoding");
    if (!encodings.empty()) {
        problems.push_back("body sent with Transfer-Encoding \"" + encodings.front() +
                           "\"; it must carry a Content-Length instead");
    }
    const auto lengths = headerValues(input, "Content-Length");
    if (lengths.empty()) {
        problems.emplace_back("header Content-Length is missing");
    } else if (lengths.size() > 1) {
        // Compared as text, so for a body of 5 bytes "5" is accepted and "05" is not. The size
        // counts bytes, not characters.
        problems.emplace_back("header Content-Length is sent more than once");
    } else if (lengths.front() != std::to_string(input.body.size())) {
        problems.push_back("header Content-Length is " + lengths.front() + " but the body has " +
                           std::to_string(input.body.size()) + " bytes");
    }
    if (input.hasQuery) {
        problems.emplace_back("the URL carries a query string");
    }
}

// Parses while watching for repeated member names, which the parsed object would hide.
std::optional<Json> parseBody(const std::string& text, std::vector<std::string>& problems) {
    // One set of names for each object still open, innermost last. The same name in two different
    // objects is therefore no repeat: {"a":{"x":1},"b":{"x":2}} is accepted, {"x":1,"x":2} is
    // reported.
    std::vector<std::set<std::string>> seenKeys;
    // A set, so a name that appears three times is still reported once.
    std::set<std::string> repeated;
    auto watch = [&](int /*depth*/, Json::parse_event_t event, Json& parsed) {
        if (event == Json::parse_event_t::object_start) {
            seenKeys.emplace_back();
        } else if (event == Json::parse_event_t::object_end && !seenKeys.empty()) {
            seenKeys.pop_back();
        } else if (event == Json::parse_event_t::key && !seenKeys.empty()) {
            const auto& key = parsed.get_ref<const std::string&>();
            if (!seenKeys.back().insert(key).second) {
                repeated.insert(key);
            }
        }
        // Returning true keeps the element; false would make the parser drop it from the result.
        return true;
    };
    try {
        Json body = Json::parse(text, watch);
        for (const auto& key : repeated) {
            problems.push_back("member \"" + key + "\" appears more than once in one object");
        }
        return body;
    } catch (const Json::parse_error& error) {
        // A syntax error skips the loop above, so repeats noticed before it go unreported and the
        // parse error is the only problem added here.
        problems.push_back(std::string("body is not valid JSON: ") + error.what());
        return std::nullopt;
    }
}

} // namespace

std::string_view authorizationStateName(AuthorizationState state) {
    switch (state) {
    case AuthorizationState::Matched:
        return "matched";
    case AuthorizationState::Missing:
        return "missing";
    case AuthorizationState::Repeated:
        return "repeated";
    case AuthorizationState::NotBearer:
        return "not_bearer";
    case AuthorizationState::WrongToken:
        return "wrong_token";
    }
    // Reached only by a value outside the enumerators; the switch has no default, so compilers can
    // warn when a new state lacks its text.
    return "missing";
}

FormVerdict checkRequestForm(Endpoint endpoint, const FormInput& input, std::string_view token) {
    FormVerdict verdict;
    auto& problems = verdict.problems;

    checkExactHeader(input, "Accept", "application/json", problems);
    checkExactHeader(input, "Content-Type", "application/json", problems);
    verdict.authorization = judgeAuthorization(input, token);
    if (auto problem = authorizationProblem(verdict.authorization)) {
        problems.push_back(*problem);
    }
    checkFraming(input, problems);
    // The empty test is needed because find reports an empty token at position 0 of any body. The
    // message leaves the token out.
    if (!token.empty() && input.body.find(token) != std::string::npos) {
        problems.emplace_back("the body contains the API token; it belongs in the header only");
    }

    auto scan = scanJsonTextForm(input.body);
    problems.insert(problems.end(), scan.problems.begin(), scan.problems.end());
    verdict.body = parseBody(scan.parsableText, problems);
    if (verdict.body) {
        auto memberProblems = checkBodyMembers(endpoint, *verdict.body);
        problems.insert(problems.end(), memberProblems.begin(), memberProblems.end());
    }
    return verdict;
}

} // namespace devserver
