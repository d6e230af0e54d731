// The registration functions of the Win32 plugin halves that the host calls.
#include "engine/engine_api.h"
#include "registered_halves.h"

#include <memory>
#include <vector>

namespace mivo::win32 {
namespace {

struct Registered {
    // Halves are kept for the life of the process: an engine's delegate may still point at one
    // until that engine is gone, and a later engine registers new ones.
    std::vector<std::unique_ptr<WindowManagerHalf>> windowManagers;
    std::unique_ptr<ScreenInformation> screenInformation;
    std::unique_ptr<UrlLauncher> urlLauncher;
};

Registered& registered() {
    static Registered halves;
    return halves;
}

bool offerToWindowManager(HWND window, UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result,
                          void* context) {
    return static_cast<WindowManagerHalf*>(context)->handleTopLevelMessage(window, message, wparam,
                                                                           lparam, result);
}

} // namespace

WindowManagerHalf* registeredWindowManager() {
    auto& halves = registered().windowManagers;
    return halves.empty() ? nullptr : halves.back().get();
}

ScreenInformation* registeredScreenInformation() {
    return registered().screenInformation.get();
}

UrlLauncher* registeredUrlLauncher() {
    return registered().urlLauncher.get();
}

} // namespace mivo::win32

namespace mivo::plugins {

void registerScreenInfoPlugin(engine::PluginRegistrarRef) {
    win32::registered().screenInformation = std::make_unique<win32::ScreenInformation>();
}

void registerUrlLauncherPlugin(engine::PluginRegistrarRef) {
    win32::registered().urlLauncher = std::make_unique<win32::UrlLauncher>();
}

// The engine's view is in the host's window by the time the module calls the half, though not
// yet while it is registered: the top-level window is looked up from the view on every call.
void registerWindowManagerPlugin(engine::PluginRegistrarRef registrar) {
    engine::ViewRef view = engine::getRegistrarView(registrar);
    if (view == nullptr) {
        return;
    }
    auto half = std::make_unique<win32::WindowManagerHalf>(engine::getNativeWindow(view));
    engine::addTopLevelMessageDelegate(registrar, win32::offerToWindowManager, half.get());
    win32::registered().windowManagers.push_back(std::move(half));
}

} // namespace mivo::plugins
