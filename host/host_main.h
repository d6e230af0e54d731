#pragma once

namespace mivo::host {

// The whole life of the host process; returns the exit code.
int RunHost();

} // namespace mivo::host
