#pragma once

#include <QString>

#include <filesystem>
#include <functional>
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
    prepareWebEngine(const std::optional<std::filesystem::path>& storageFolder,
                     const std::function<bool()>& screenReaderRunning);
    PreparedWebEngine() = default;

    std::optional<std::filesystem::path> m_storageFolder;
    std::optional<QString> m_dictionaryFolder;
};

// Qt WebEngine 6.4 on Linux builds the page's accessibility tree only when
// QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY is set, and reads it once, when the engine starts.
// Sets it when `screenReaderRunning` says a reader runs (or accessibility is forced on), so
// that the CRM's pages are read out; a desktop without one keeps the engine's faster default.
// A value already in the environment stays. Decided by the first call of the process.
void exposePagesToScreenReaders(const std::function<bool()>& screenReaderRunning);

// The start's step before the first web view or profile: decides whether pages are read out
// to screen readers (unless that was decided already) and which dictionaries the engine
// reads, both fixed once the engine has started. Later calls answer the same choices, with
// the profile in `storageFolder`.
PreparedWebEngine prepareWebEngine(const std::optional<std::filesystem::path>& storageFolder,
                                   const std::function<bool()>& screenReaderRunning = {});

} // namespace mivo
