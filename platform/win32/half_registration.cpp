#include "half_registration.h"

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

Registered& RegisteredHalves() {
    static Registered halves;
    return halves;
}

bool OfferToWindowManager(HWND window, UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result,
                          void* context) {
    return static_cast<WindowManagerHalf*>(context)->HandleTopLevelMessage(window, message, wparam,
                                                                           lparam, result);
}

} // namespace

void RegisterScreenInfoHalf(HalfRegistrar&) {
    RegisteredHalves().screenInformation = std::make_unique<ScreenInformation>();
}

void RegisterUrlLauncherHalf(HalfRegistrar&) {
    RegisteredHalves().urlLauncher = std::make_unique<UrlLauncher>();
}

// The engine's view is in the host's window by the time the module calls the half, though not
// yet while it is registered: the top-level window is looked up from the view on every call.
void RegisterWindowManagerHalf(HalfRegistrar& registrar) {
    HWND view = registrar.ViewWindow();
    if (view == nullptr) {
        return;
    }
    auto half = std::make_unique<WindowManagerHalf>(view);
    registrar.AddTopLevelMessageHandler(OfferToWindowManager, half.get());
    RegisteredHalves().windowManagers.push_back(std::move(half));
}

WindowManagerHalf* RegisteredWindowManager() {
    auto& halves = RegisteredHalves().windowManagers;
    return halves.empty() ? nullptr : halves.back().get();
}

ScreenInformation* RegisteredScreenInformation() {
    return RegisteredHalves().screenInformation.get();
}

UrlLauncher* RegisteredUrlLauncher() {
    return RegisteredHalves().urlLauncher.get();
}

} // namespace mivo::win32
