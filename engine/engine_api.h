// The operations of the UI engine that the Windows host calls: the interface of the engine
// DLL (MivoEngine.dll), plus the web view's plugin half, which the engine brings along.
//
// Plain C++ and Win32 only, with C linkage so that any engine build (the Qt engine for the
// product, the stand-in engine for the host's tests) offers the same exports; engine_api.def
// lists them for an import library. Every operation is called on the thread that runs the
// message loop, and every callback comes back on that thread.
#pragma once

#include <windows.h>

#include <cstdint>

#ifdef MIVO_ENGINE_BUILDING
#define MIVO_ENGINE_API __declspec(dllexport)
#else
#define MIVO_ENGINE_API __declspec(dllimport)
#endif

namespace mivo::engine {

struct Engine;
struct ViewController;
struct View;
struct PluginRegistrar;

using EngineRef = Engine*;
using ViewControllerRef = ViewController*;
using ViewRef = View*;
using PluginRegistrarRef = PluginRegistrar*;

// How the last run ended when it did not end cleanly, UTF-8; the engine hands it on to the
// application module (MivoPreviousRun).
struct PreviousRunProperties {
    // Since the epoch; 0 when unknown.
    std::int64_t startedAtMicroseconds = 0;
    // "exception 0xc0000005 at 0x... (minidump crashes\...)", or "unknown".
    const char* endedBy = nullptr;
    int backtraceLineCount = 0;
    const char* const* backtraceLines = nullptr; // null when the count is 0
};

struct EngineProperties {
    const wchar_t* assetsPath = nullptr;
    const wchar_t* icuDataPath = nullptr;
    const wchar_t* modulePath = nullptr;
    const char* entryPointName = nullptr;
    int entryPointArgumentCount = 0;
    const char* const* entryPointArguments = nullptr; // null when the count is 0
    // The link the program was started with, UTF-8; null without one. The module opens it as
    // the first page, before any other.
    const char* startLink = nullptr;
    std::int32_t renderingPreference = 0;
    std::int32_t threadingPreference = 0;
    // Null when the last run ended cleanly or none ran. Valid during MivoEngineCreate only.
    const PreviousRunProperties* previousRun = nullptr;
};

using NextFrameCallback = void (*)(void* context);

// Returns true and fills *result when the delegate consumed the message.
using TopLevelMessageDelegate = bool (*)(HWND window, UINT message, WPARAM wparam, LPARAM lparam,
                                         LRESULT* result, void* context);

inline constexpr char kWebViewPluginName[] = "MivoWebViewPlugin";

} // namespace mivo::engine

extern "C" {

// Null when the engine cannot be created. Creating it does not start it.
MIVO_ENGINE_API mivo::engine::EngineRef
MivoEngineCreate(const mivo::engine::EngineProperties* properties);

// Shuts down an engine that no view controller has taken over.
MIVO_ENGINE_API void MivoEngineDestroy(mivo::engine::EngineRef engine);

// Takes the engine over and starts it: the application module's entry point runs. Null on
// failure, in which case the engine stays with the caller.
MIVO_ENGINE_API mivo::engine::ViewControllerRef
MivoEngineCreateViewController(int width, int height, mivo::engine::EngineRef engine);

// Stops the view and the engine the controller took over.
MIVO_ENGINE_API void MivoEngineDestroyViewController(mivo::engine::ViewControllerRef controller);

MIVO_ENGINE_API mivo::engine::ViewRef MivoEngineGetView(mivo::engine::ViewControllerRef controller);
MIVO_ENGINE_API HWND MivoEngineGetNativeWindow(mivo::engine::ViewRef view);

MIVO_ENGINE_API mivo::engine::PluginRegistrarRef
MivoEngineGetPluginRegistrar(mivo::engine::EngineRef engine, const char* pluginName);

// The callback runs once, after the engine has presented its next frame.
MIVO_ENGINE_API void MivoEngineSetNextFrameCallback(mivo::engine::EngineRef engine,
                                                    mivo::engine::NextFrameCallback callback,
                                                    void* context);

MIVO_ENGINE_API void MivoEngineForceRedraw(mivo::engine::ViewControllerRef controller);

// Offers a message of the top-level window to the engine and to the delegates that plugin
// halves added. True, with *result set, when one of them consumed it.
MIVO_ENGINE_API bool
MivoEngineHandleTopLevelWindowMessage(mivo::engine::ViewControllerRef controller, HWND window,
                                      UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result);

MIVO_ENGINE_API void MivoEngineReloadSystemFonts(mivo::engine::EngineRef engine);

// A link a later start of the program was given (such as mivo-crm://leads/4711), as the raw
// argument text in UTF-8; the application module decides where it leads. The host has already
// brought its window forward.
MIVO_ENGINE_API void MivoEngineOpenLink(mivo::engine::EngineRef engine, const char* utf8Link);

// 96 means 100 %.
MIVO_ENGINE_API UINT MivoEngineGetDpiForMonitor(HMONITOR monitor);

// Makes the engine's own diagnostic output follow the process's current stdout and stderr.
MIVO_ENGINE_API void MivoEngineResyncOutputStreams();

// For plugin halves: the view of the engine the registrar belongs to, and a delegate that sees
// the top-level window's messages before the host does.
MIVO_ENGINE_API mivo::engine::ViewRef
MivoEngineGetRegistrarView(mivo::engine::PluginRegistrarRef registrar);
MIVO_ENGINE_API void
MivoEngineAddTopLevelMessageDelegate(mivo::engine::PluginRegistrarRef registrar,
                                     mivo::engine::TopLevelMessageDelegate delegate, void* context);

// The web view's plugin half, registered under kWebViewPluginName.
MIVO_ENGINE_API void MivoRegisterWebViewPlugin(mivo::engine::PluginRegistrarRef registrar);

} // extern "C"
