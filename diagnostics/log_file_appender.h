#pragma once

#include "folder_names.h"

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QPromise>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mivo {

inline constexpr char kLogFileName[] = "mivo-crm-desktop.jsonl";
// The one older generation that a full log file becomes.
inline constexpr char kOlderLogFileName[] = "mivo-crm-desktop.1.jsonl";

// What a page flooding the log can cost: disk and memory both stay bounded.
struct LogFileLimits {
    // A file that a line would take past this size becomes the older generation first.
    std::uintmax_t fileBytes = 10 * 1024 * 1024;
    // Lines waiting for the disk; a line that does not fit any more is dropped.
    std::size_t queuedBytes = 8 * 1024 * 1024;
};

// Appends lines to the log file off the UI thread. One batch is written at a time, on Qt's
// shared thread pool, so lines land whole and in the order they were handed in. Every
// failure is silent; a failed line is not retried.
class LogFileAppender : public QObject {
    Q_OBJECT
public:
    using FolderLookup = std::function<std::optional<std::filesystem::path>()>;

    explicit LogFileAppender(FolderLookup applicationSupportFolder, QObject* parent = nullptr);
    LogFileAppender(FolderLookup applicationSupportFolder, LogFileLimits limits,
                    QObject* parent = nullptr);
    ~LogFileAppender() override;

    // Completes when the line has been written or given up; at once for a line dropped
    // because the queue is full.
    QFuture<void> append(std::string line);

private:
    struct Batch {
        std::vector<std::string> lines;
        std::size_t bytes = 0;
        QPromise<void> done;
    };

    void startWriting();

    FolderLookup m_folderLookup;
    LogFileLimits m_limits;
    std::unique_ptr<Batch> m_queued;
    bool m_writing = false;
    QFutureWatcher<void> m_watcher;
};

// Writes each line in its own open-append-close, working the folder out every time, and
// sets the file aside as the older generation before a line would take it past the limit.
void appendLinesToLogFile(const LogFileAppender::FolderLookup& folderLookup,
                          const std::vector<std::string>& lines, const LogFileLimits& limits);

} // namespace mivo
