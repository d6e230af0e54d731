// The stand-in's web view half: records that it was registered.
#include "engine_api.h"
#include "standin_state.h"

extern "C" void MivoRegisterWebViewPlugin(mivo::engine::PluginRegistrarRef registrar) {
    mivo::engine::standin::RecordHalfRegistration({"web view", registrar->name});
}
