#pragma once

#include "received_store.h"

#include <string>
#include <vector>

namespace devserver {

// The administrators' view: received issue reports, newest first, with their activity logs,
// then the installation registrations. Every value is escaped.
std::string adminReportsPage(const std::vector<ReceivedRequest>& requests);

} // namespace devserver
