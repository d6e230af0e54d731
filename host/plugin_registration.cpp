#include "plugin_registration.h"

namespace mivo::host {
namespace {

struct PluginHalf {
    const char* name;
    void (*registerWithRegistrar)(engine::PluginRegistrarRef);
};

constexpr PluginHalf kPluginHalves[] = {
    {plugins::kWebViewPluginName, plugins::registerWebViewPlugin},
    {plugins::kScreenInfoPluginName, plugins::registerScreenInfoPlugin},
    {plugins::kUrlLauncherPluginName, plugins::registerUrlLauncherPlugin},
    {plugins::kWindowManagerPluginName, plugins::registerWindowManagerPlugin},
};

} // namespace

void RegisterAllPlugins(engine::EngineRef engine) {
    for (const PluginHalf& half : kPluginHalves) {
        half.registerWithRegistrar(engine::getPluginRegistrar(engine, half.name));
    }
}

} // namespace mivo::host
