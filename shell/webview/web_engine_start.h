#pragma once

#include <QString>

#include <filesystem>
#include <optional>

namespace mivo {

// What the engine reads once per process, when it starts with its first profile. Only
// prepareWebEngine makes one, so a web view cannot be made before this was settled.
class PreparedWebEngine {
public:
    // Where the profile keeps its data; none keeps it in memory.
    const std::optional<std::filesystem::path>& storageFolder() const { return m_storageFolder; }
    // The dictionaries the engine reads this run; none without dictionaries.
    const std::optional<QString>& dictionaryFolder() const { return m_dictionaryFolder; }

private:
    friend PreparedWebEngine
    prepareWebEngine(const std::optional<std::filesystem::path>& storageFolder);
    PreparedWebEngine() = default;

    std::optional<std::filesystem::path> m_storageFolder;
    std::optional<QString> m_dictionaryFolder;
};

// The start's step before the first web view or profile: decides whether pages are read out
// to screen readers and which dictionaries the engine reads, both fixed once the engine has
// started. Later calls answer the same choices, with the profile in `storageFolder`.
PreparedWebEngine prepareWebEngine(const std::optional<std::filesystem::path>& storageFolder);

} // namespace mivo
