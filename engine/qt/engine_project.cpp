/*
 * Derives the asset, ICU data and module paths from one folder by plain joining, so a relative
 * folder gives relative paths.
 */
#include "engine_project.h"

namespace mivo::engine {

EngineProject makeEngineProject(const QString& projectFolder) {
    return EngineProject{
        .assetsPath = projectFolder + QLatin1Char('/') + QLatin1String(kAssetFolderName),
        .icuDataPath = projectFolder + QStringLiteral("/icudtl.dat"),
        .modulePath = projectFolder + QStringLiteral("/app.so"),
        .entryPointName = {},
        .entryPointArguments = {},
    };
}

} // namespace mivo::engine
