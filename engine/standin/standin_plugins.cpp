// Stand-ins for the native plugin halves: each records that it was registered, and the window
// manager half, like the real one, watches the top-level window's messages.
#include "engine/engine_api.h"
#include "standin_state.h"

namespace mivo::plugins {
namespace {

void record(const char* half, engine::PluginRegistrarRef registrar) {
    engine::standin::recordHalfRegistration({half, registrar->name});
}

bool consumeForTests(HWND, UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result, void*) {
    const engine::standin::MessageConsumer& consumer = engine::standin::messageConsumer();
    return consumer && consumer(message, wparam, lparam, result);
}

} // namespace

void registerWebViewPlugin(engine::PluginRegistrarRef registrar) {
    record("web view", registrar);
}

void registerScreenInfoPlugin(engine::PluginRegistrarRef registrar) {
    record("screen information", registrar);
}

void registerUrlLauncherPlugin(engine::PluginRegistrarRef registrar) {
    record("URL launcher", registrar);
}

void registerWindowManagerPlugin(engine::PluginRegistrarRef registrar) {
    record("window manager", registrar);
    engine::addTopLevelMessageDelegate(registrar, consumeForTests, nullptr);
}

} // namespace mivo::plugins
