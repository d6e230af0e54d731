/*
 * Turns the host's project into the plain structures the engine takes, starts an engine and a view
 * controller from them, and passes window events on. The constructor can stop halfway without
 * throwing, which leaves handles null; the other methods check the handle they use, so on a
 * half-built object they do nothing or return nothing. Callers learn of a failure from Engine()
 * and View().
 */
#include "engine_view_controller.h"

#include <cstdio>
#include <vector>

namespace mivo::host {

EngineViewController::EngineViewController(int width, int height,
                                           const engine::EngineProject& project) {
    // Holds bare pointers into the project's strings, so those must stay unchanged until the
    // create call below returns.
    std::vector<const char*> arguments;
    arguments.reserve(project.entryPointArguments.size());
    for (const std::string& argument : project.entryPointArguments) {
        arguments.push_back(argument.c_str());
    }
    engine::EngineProperties properties;
    properties.assetsPath = project.assetsPath.c_str();
    properties.icuDataPath = project.icuDataPath.c_str();
    properties.modulePath = project.modulePath.c_str();
    properties.entryPointName = project.entryPointName.c_str();
    properties.entryPointArgumentCount = static_cast<int>(arguments.size());
    properties.entryPointArguments = arguments.empty() ? nullptr : arguments.data();
    properties.startLink = project.startLink ? project.startLink->c_str() : nullptr;
    properties.renderingPreference = project.renderingPreference;
    properties.threadingPreference = project.threadingPreference;
    std::vector<const char*> backtrace;
    // Declared outside the if because properties keeps its address and the create call comes after
    // that block has closed.
    engine::PreviousRunProperties previousRun;
    if (project.previousRun) {
        for (const std::string& line : project.previousRun->backtrace) {
            backtrace.push_back(line.c_str());
        }
        previousRun.startedAtMicroseconds = project.previousRun->startedAtMicroseconds;
        previousRun.endedBy = project.previousRun->endedBy.c_str();
        previousRun.backtraceLineCount = static_cast<int>(backtrace.size());
        previousRun.backtraceLines = backtrace.empty() ? nullptr : backtrace.data();
        properties.previousRun = &previousRun;
    }

    engine = MivoEngineCreate(&properties);
    if (engine != nullptr) {
        controller = MivoEngineCreateViewController(width, height, engine);
    }
    // Covers both failures: without an engine no controller was requested and the handle is still
    // null. An engine that did start is left for the destructor.
    if (controller == nullptr) {
        std::fputs("Failed to create view controller.\n", stderr);
        std::fflush(stderr);
        return;
    }
    view = MivoEngineGetView(controller);
}

EngineViewController::~EngineViewController() {
    // One call or the other, never both: the engine is destroyed directly only when no controller
    // was made for it.
    if (controller != nullptr) {
        MivoEngineDestroyViewController(controller);
    } else if (engine != nullptr) {
        MivoEngineDestroy(engine);
    }
}

HWND EngineViewController::ViewWindow() const {
    return view != nullptr ? MivoEngineGetNativeWindow(view) : nullptr;
}

void EngineViewController::ForceRedraw() {
    if (controller != nullptr) {
        MivoEngineForceRedraw(controller);
    }
}

std::optional<LRESULT> EngineViewController::HandleTopLevelWindowProc(HWND hwnd, UINT message,
                                                                      WPARAM wparam,
                                                                      LPARAM lparam) {
    LRESULT result = 0;
    if (controller != nullptr &&
        MivoEngineHandleTopLevelWindowMessage(controller, hwnd, message, wparam, lparam, &result)) {
        return result;
    }
    // Kept apart from a result of 0, which can be the answer to a consumed message; only an empty
    // optional lets the caller go on with its own handling.
    return std::nullopt;
}

void EngineViewController::ReloadSystemFonts() {
    if (engine != nullptr) {
        MivoEngineReloadSystemFonts(engine);
    }
}

void EngineViewController::OpenLink(const std::string& utf8Link) {
    if (engine != nullptr) {
        MivoEngineOpenLink(engine, utf8Link.c_str());
    }
}

} // namespace mivo::host
