/*
 * Registers the plugin halves with the engine from one table. RegisterAllPlugins gets a registrar
 * for each name and passes it to that entry's function. The Win32 halves see the registrar through
 * an adapter, so they need the HalfRegistrar interface and none of the engine's functions.
 */
#include "plugin_registration.h"

#include "half_registration.h"

namespace mivo::host {
namespace {

// The engine's registrar as the Win32 halves see it.
class EngineHalfRegistrar final : public win32::HalfRegistrar {
public:
    explicit EngineHalfRegistrar(engine::PluginRegistrarRef registrar) : registrar(registrar) {}

    HWND ViewWindow() const override {
        engine::ViewRef view = MivoEngineGetRegistrarView(registrar);
        // Null when the registrar has no view, so a half has to expect having no window.
        return view != nullptr ? MivoEngineGetNativeWindow(view) : nullptr;
    }

    void AddTopLevelMessageHandler(win32::TopLevelMessageHandler handler, void* context) override {
        MivoEngineAddTopLevelMessageDelegate(registrar, handler, context);
    }

private:
    engine::PluginRegistrarRef registrar;
};

// Makes a half's function fit the table's plain function pointer: as a template argument it needs
// no captured state. The adapter lives only for this call, so a half must not keep a reference to
// it.
template <void (*RegisterHalf)(win32::HalfRegistrar&)>
void RegisterWin32Half(engine::PluginRegistrarRef registrar) {
    EngineHalfRegistrar adapter(registrar);
    RegisterHalf(adapter);
}

void RegisterWebViewHalf(engine::PluginRegistrarRef registrar) {
    MivoRegisterWebViewPlugin(registrar);
}

struct PluginHalf {
    const char* name;
    void (*registerWithRegistrar)(engine::PluginRegistrarRef);
};

constexpr PluginHalf kPluginHalves[] = {
    {engine::kWebViewPluginName, RegisterWebViewHalf},
    {win32::kScreenInfoPluginName, RegisterWin32Half<win32::RegisterScreenInfoHalf>},
    {win32::kUrlLauncherPluginName, RegisterWin32Half<win32::RegisterUrlLauncherHalf>},
    {win32::kWindowManagerPluginName, RegisterWin32Half<win32::RegisterWindowManagerHalf>},
};

} // namespace

void RegisterAllPlugins(engine::EngineRef engine) {
    for (const PluginHalf& half : kPluginHalves) {
        half.registerWithRegistrar(MivoEngineGetPluginRegistrar(engine, half.name));
    }
}

} // namespace mivo::host
