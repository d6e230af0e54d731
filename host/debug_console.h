#pragma once

namespace mivo::host {

// Opens a console of the process's own and points stdout and stderr at it.
void OpenDebugConsole();

} // namespace mivo::host
