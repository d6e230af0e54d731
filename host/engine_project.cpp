#include "engine_project.h"

#include "engine/engine_api.h"

namespace mivo::host {

// The folder is joined as given: relative paths stay relative, and nothing is checked.
EngineProject::EngineProject(const std::wstring& projectFolder)
    : assetsPath(projectFolder + L"\\" + engine::kAssetFolderName),
      icuDataPath(projectFolder + L"\\icudtl.dat"), modulePath(projectFolder + L"\\app.so") {
}

} // namespace mivo::host
