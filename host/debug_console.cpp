#include "debug_console.h"

#include "engine_api.h"

#include <windows.h>

#include <cstdio>
#include <io.h>
#include <iostream>

namespace mivo::host {

void OpenDebugConsole() {
    if (!AllocConsole()) {
        return;
    }
    FILE* reopened = nullptr;
    if (freopen_s(&reopened, "CONOUT$", "w", stdout) != 0) {
        _dup2(_fileno(stdout), 1);
    }
    if (freopen_s(&reopened, "CONOUT$", "w", stderr) != 0) {
        _dup2(_fileno(stdout), 2);
    }
    std::ios::sync_with_stdio(true);
    MivoEngineResyncOutputStreams();
}

} // namespace mivo::host
