#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QPromise>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mivo {

inline constexpr char kLogFolderName[] = "logs";
inline constexpr char kLogFileName[] = "mivo-crm-desktop.jsonl";

// Appends lines to the log file off the UI thread. One batch is written at a time, on Qt's
// shared thread pool, so lines land whole and in the order they were handed in. Every
// failure is silent; a failed line is not retried.
class LogFileAppender : public QObject {
    Q_OBJECT
public:
    using FolderLookup = std::function<std::optional<std::filesystem::path>()>;

    explicit LogFileAppender(FolderLookup applicationSupportFolder, QObject* parent = nullptr);
    ~LogFileAppender() override;

    // Completes when the line has been written or given up.
    QFuture<void> append(std::string line);

private:
    struct Batch {
        std::vector<std::string> lines;
        QPromise<void> done;
    };

    void startWriting();

    FolderLookup m_folderLookup;
    std::unique_ptr<Batch> m_queued;
    bool m_writing = false;
    QFutureWatcher<void> m_watcher;
};

// Appends one line ending in "\n" so that the file holds only whole lines: a failed or short
// write leaves the file as it was, and a line after a torn one starts on a line of its own.
// False when the line is not in the file.
bool appendWholeLine(const std::filesystem::path& file, std::string_view line);

// Writes each line in its own open-append-close, working the folder out every time.
void appendLinesToLogFile(const LogFileAppender::FolderLookup& folderLookup,
                          const std::vector<std::string>& lines);

} // namespace mivo
