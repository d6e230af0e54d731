#include "engine_project.h"

namespace mivo::engine {
namespace {

// operator/ would drop the folder for an absolute name and fold a trailing separator.
std::filesystem::path joined(const std::filesystem::path& folder, const char* name) {
    std::filesystem::path path = folder;
    path += std::filesystem::path::preferred_separator;
    path += name;
    return path;
}

} // namespace

EngineProject::EngineProject(const std::filesystem::path& projectFolder)
    : assetsPath(joined(projectFolder, kAssetFolderName)),
      icuDataPath(joined(projectFolder, kIcuDataFileName)),
      modulePath(joined(projectFolder, kModuleFileName)) {
}

} // namespace mivo::engine
