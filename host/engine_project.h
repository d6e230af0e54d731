#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mivo::host {

// Where the UI engine finds the application module and its data, and what the module's entry
// point receives.
struct EngineProject {
    explicit EngineProject(const std::wstring& projectFolder);

    std::wstring assetsPath;
    std::wstring icuDataPath;
    std::wstring modulePath;
    std::string entryPointName;
    std::vector<std::string> entryPointArguments;
    std::int32_t renderingPreference = 0;
    std::int32_t threadingPreference = 0;
};

} // namespace mivo::host
