#pragma once

#include "endpoint.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace devserver {

enum class AuthorizationState { Matched, Missing, Repeated, NotBearer, WrongToken };

// Stable text for the received-request records: "matched", "missing", ...
std::string_view authorizationStateName(AuthorizationState state);

// A received POST as the checks see it; header names in any letter case.
struct FormInput {
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    bool hasQuery = false;
};

struct FormVerdict {
    AuthorizationState authorization = AuthorizationState::Missing;
    // Every fault, the authorization's included; empty when the request is right.
    std::vector<std::string> problems;
    // The body as parsed, when it parsed.
    std::optional<nlohmann::ordered_json> body;

    bool passed() const { return problems.empty(); }
};

// Checks a request against the one form of every request the desktop application sends:
// three exact headers, a Content-Length and no chunking, a compact UTF-8 JSON body whose
// members are exactly the endpoint's, in order.
FormVerdict checkRequestForm(Endpoint endpoint, const FormInput& input, std::string_view token);

} // namespace devserver
