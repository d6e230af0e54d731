// What the program tells the CRM server about the machine it runs on.
#pragma once

#include <optional>
#include <string>

namespace mivo::win32 {

// The machine's DNS host name (without the domain), UTF-8.
std::optional<std::string> HostName();

// "Windows 10.0 (build 19045)": the version the system really runs, which, unlike
// GetVersionExW, does not depend on the executable's manifest.
std::optional<std::string> OperatingSystemVersionText();

} // namespace mivo::win32
