// The operations of the UI engine that the Windows host calls, and the registration functions
// of the native plugin halves it registers.
//
// Plain C++ and Win32 only. Exactly one implementation is linked into an executable: the Qt
// engine for the product, or the stand-in engine (engine/standin) for the host's tests. The
// functions have C++ linkage, so an implementation is built with the host's toolchain. Every
// operation is called on the thread that runs the message loop, and every callback comes back
// on that thread.
#pragma once

#include <windows.h>

#include <cstdint>

namespace mivo::engine {

struct Engine;
struct ViewController;
struct View;
struct PluginRegistrar;

using EngineRef = Engine*;
using ViewControllerRef = ViewController*;
using ViewRef = View*;
using PluginRegistrarRef = PluginRegistrar*;

struct EngineProperties {
    const wchar_t* assetsPath = nullptr;
    const wchar_t* icuDataPath = nullptr;
    const wchar_t* modulePath = nullptr;
    const char* entryPointName = nullptr;
    int entryPointArgumentCount = 0;
    const char* const* entryPointArguments = nullptr; // null when the count is 0
    std::int32_t renderingPreference = 0;
    std::int32_t threadingPreference = 0;
};

using NextFrameCallback = void (*)(void* context);

// Returns true and fills *result when the delegate consumed the message.
using TopLevelMessageDelegate = bool (*)(HWND window, UINT message, WPARAM wparam, LPARAM lparam,
                                         LRESULT* result, void* context);

// Null when the engine cannot be created. Creating it does not start it.
EngineRef createEngine(const EngineProperties& properties);

// Shuts down an engine that no view controller has taken over.
void destroyEngine(EngineRef engine);

// Takes the engine over and starts it: the application module's entry point runs. Null on
// failure, in which case the engine stays with the caller.
ViewControllerRef createViewController(int width, int height, EngineRef engine);

// Stops the view and the engine the controller took over.
void destroyViewController(ViewControllerRef controller);

ViewRef getView(ViewControllerRef controller);
HWND getNativeWindow(ViewRef view);

PluginRegistrarRef getPluginRegistrar(EngineRef engine, const char* pluginName);

// The callback runs once, after the engine has presented its next frame.
void setNextFrameCallback(EngineRef engine, NextFrameCallback callback, void* context);

void forceRedraw(ViewControllerRef controller);

// Offers a message of the top-level window to the engine and to the delegates that plugin
// halves added. True, with *result set, when one of them consumed it.
bool handleTopLevelWindowMessage(ViewControllerRef controller, HWND window, UINT message,
                                 WPARAM wparam, LPARAM lparam, LRESULT* result);

void reloadSystemFonts(EngineRef engine);

// 96 means 100 %.
UINT getDpiForMonitor(HMONITOR monitor);

// Makes the engine's own diagnostic output follow the process's current stdout and stderr.
void resyncOutputStreams();

// For plugin halves: the view of the engine the registrar belongs to, and a delegate that sees
// the top-level window's messages before the host does.
ViewRef getRegistrarView(PluginRegistrarRef registrar);
void addTopLevelMessageDelegate(PluginRegistrarRef registrar, TopLevelMessageDelegate delegate,
                                void* context);

} // namespace mivo::engine

// The native plugin halves that the application module calls. The host asks the engine for a
// registrar under each name and hands it to the half's registration function.
namespace mivo::plugins {

inline constexpr char kWebViewPluginName[] = "MivoWebViewPlugin";
inline constexpr char kScreenInfoPluginName[] = "MivoScreenInfoPlugin";
inline constexpr char kUrlLauncherPluginName[] = "MivoUrlLauncherPlugin";
inline constexpr char kWindowManagerPluginName[] = "MivoWindowManagerPlugin";

void registerWebViewPlugin(engine::PluginRegistrarRef registrar);
void registerScreenInfoPlugin(engine::PluginRegistrarRef registrar);
void registerUrlLauncherPlugin(engine::PluginRegistrarRef registrar);
void registerWindowManagerPlugin(engine::PluginRegistrarRef registrar);

} // namespace mivo::plugins
