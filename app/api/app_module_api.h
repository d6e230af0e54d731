#pragma once

// What the engine hands the application module, and the module's two entry points. The
// engine resolves them by name from the loaded module.
class QWidget;

extern "C" {

struct MivoEngineContext {
    // The engine's view: the module builds its root inside it.
    QWidget* view;
    // The top-level window holding the view, for the window manager.
    QWidget* window;
    int argumentCount;
    const char* const* arguments;
};

using MivoRegisterFacilitiesFunction = void (*)();
using MivoEntryPointFunction = void (*)(const MivoEngineContext*);

inline constexpr char kMivoRegisterFacilitiesSymbol[] = "mivo_app_register_facilities";
inline constexpr char kMivoEntryPointSymbol[] = "mivo_app_main";

} // extern "C"
