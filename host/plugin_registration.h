#pragma once

#include "engine_api.h"

namespace mivo::host {

// Registers the native plugin halves that the application module calls, in a fixed order:
// the engine's web view half, then the Win32 halves. Network connectivity, geolocation,
// permissions and the authentication-service halves are never called by the module and are
// left out.
void RegisterAllPlugins(engine::EngineRef engine);

} // namespace mivo::host
