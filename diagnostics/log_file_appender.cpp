#include "log_file_appender.h"

#include <QtConcurrent/QtConcurrentRun>

#include <fstream>
#include <system_error>

namespace mivo {

void appendLinesToLogFile(const LogFileAppender::FolderLookup& folderLookup,
                          const std::vector<std::string>& lines) {
    for (const auto& line : lines) {
        try {
            const auto base = folderLookup();
            if (!base) {
                continue;
            }
            const auto folder = *base / kLogFolderName;
            std::error_code error;
            if (!std::filesystem::is_directory(folder, error)) {
                std::filesystem::create_directories(folder, error);
            }
            std::ofstream file(folder / kLogFileName,
                               std::ios::binary | std::ios::out | std::ios::app);
            if (!file) {
                continue;
            }
            file.write(line.data(), static_cast<std::streamsize>(line.size()));
            file.close();
        } catch (...) {
            // A line that cannot be written is dropped; the record stays in memory.
        }
    }
}

LogFileAppender::LogFileAppender(FolderLookup applicationSupportFolder, QObject* parent)
    : QObject(parent), m_folderLookup(std::move(applicationSupportFolder)) {
    connect(&m_watcher, &QFutureWatcher<void>::finished, this, [this] {
        m_writing = false;
        if (m_queued) {
            startWriting();
        }
    });
}

// A batch still being written keeps its own copies and finishes without this object.
LogFileAppender::~LogFileAppender() = default;

QFuture<void> LogFileAppender::append(std::string line) {
    if (!m_queued) {
        m_queued = std::make_unique<Batch>();
        m_queued->done.start();
    }
    m_queued->lines.push_back(std::move(line));
    auto future = m_queued->done.future();
    if (!m_writing) {
        startWriting();
    }
    return future;
}

void LogFileAppender::startWriting() {
    m_writing = true;
    std::shared_ptr<Batch> batch(m_queued.release());
    auto write = [lookup = m_folderLookup, batch] {
        appendLinesToLogFile(lookup, batch->lines);
        batch->done.finish();
    };
    m_watcher.setFuture(QtConcurrent::run(std::move(write)));
}

} // namespace mivo
