#pragma once

#include "engine/engine_api.h"

namespace mivo::host {

// Registers the native plugin halves that the application module calls, in a fixed order.
// Network connectivity, geolocation, permissions and the authentication-service halves are
// never called by the module and are left out.
void RegisterAllPlugins(engine::EngineRef engine);

} // namespace mivo::host
