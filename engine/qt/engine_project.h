#pragma once

#include <QString>
#include <QStringList>

namespace mivo::engine {

inline constexpr char kProjectFolder[] = "data";
inline constexpr char kAssetFolderName[] = "assets";

// Where the engine finds the application module and its data, relative to the program.
struct EngineProject {
    QString assetsPath;
    QString icuDataPath;
    QString modulePath;
    QString entryPointName;
    QStringList entryPointArguments;
};

EngineProject makeEngineProject(const QString& projectFolder);

} // namespace mivo::engine
