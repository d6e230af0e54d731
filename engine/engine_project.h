// The engine start-up record, shared by the Windows host and the Linux engine. Qt-free.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace mivo::engine {

// Relative to the program; the folder names are the engine's build output's.
inline constexpr char kProjectFolderName[] = "data";
inline constexpr char kAssetFolderName[] = "assets";
inline constexpr char kIcuDataFileName[] = "icudtl.dat";
inline constexpr char kModuleFileName[] = "app.so";

// How the last run of the program ended when it did not end cleanly (a fault, a kill, a power
// loss), as far as its files tell; the module tells the user.
struct PreviousRunEnding {
    // Since the epoch; 0 when unknown.
    std::int64_t startedAtMicroseconds = 0;
    // "signal SIGSEGV at 0x000000000000002a", or "unknown".
    std::string endedBy;
    std::vector<std::string> backtrace;
    // This run included, the unexpected ends in a row that each came within seconds of a start.
    int shortEndsInARow = 0;
};

// Where the UI engine finds the application module and its data, and what the module's entry
// point receives.
struct EngineProject {
    // The folder is joined to each name as given: a relative folder stays relative, and
    // nothing is checked or normalised.
    explicit EngineProject(const std::filesystem::path& projectFolder);

    std::filesystem::path assetsPath;
    std::filesystem::path icuDataPath;
    std::filesystem::path modulePath;
    std::string entryPointName;
    // UTF-8. The program's own command line never goes here: Qt and the web engine would
    // read options from it.
    std::vector<std::string> entryPointArguments;
    // The link the program was started with (UTF-8): the module opens it as the first page.
    std::optional<std::string> startLink;
    std::optional<PreviousRunEnding> previousRun;
    std::int32_t renderingPreference = 0;
    std::int32_t threadingPreference = 0;
};

} // namespace mivo::engine
