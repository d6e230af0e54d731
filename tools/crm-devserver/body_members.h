#pragma once

#include "endpoint.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace devserver {

// Checks the members of a parsed body: exactly the endpoint's members, in its order, each of
// its JSON type, plus the few values the desktop application derives from one another.
std::vector<std::string> checkBodyMembers(Endpoint endpoint, const nlohmann::ordered_json& body);

} // namespace devserver
