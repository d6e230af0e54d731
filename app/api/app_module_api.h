#pragma once

// What the engine hands the application module, and the module's two entry points. The
// engine resolves them by name from the loaded module.
class QWidget;

extern "C" {

// How the last run ended when it did not end cleanly. UTF-8 texts.
struct MivoPreviousRun {
    // Since the epoch; 0 when unknown.
    long long startedAtMicroseconds;
    const char* endedBy;
    int backtraceLineCount;
    const char* const* backtraceLines;
    // The last runs in a row, this one the last, that each ended unexpectedly within seconds
    // of their start; from three on the module clears the engine's caches before its first
    // profile.
    int shortEndsInARow;
};

struct MivoEngineContext {
    // The engine's view: the module builds its root inside it.
    QWidget* view;
    // The top-level window holding the view, for the window manager.
    QWidget* window;
    int argumentCount;
    const char* const* arguments;
    // The link the program was started with (UTF-8), null without one: the first page.
    const char* startLink;
    // Null when the last run ended cleanly or none ran. Valid during the entry point's call.
    const MivoPreviousRun* previousRun;
};

using MivoRegisterFacilitiesFunction = void (*)();
using MivoEntryPointFunction = void (*)(const MivoEngineContext*);
// A link a later start handed over (UTF-8); the start's own link comes in the context. Optional: an engine skips it when the module lacks it.
using MivoOpenLinkFunction = void (*)(const char* link);

inline constexpr char kMivoRegisterFacilitiesSymbol[] = "mivo_app_register_facilities";
inline constexpr char kMivoEntryPointSymbol[] = "mivo_app_main";
inline constexpr char kMivoOpenLinkSymbol[] = "mivo_app_open_link";

} // extern "C"
