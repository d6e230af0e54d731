/*
 * Writes log lines in batches on a pool thread. append() gathers lines in m_queued, and
 * startWriting() hands that batch to a worker while new lines gather in the next one; the
 * watcher's finished signal then starts that one. m_queued and m_writing have no lock, so append()
 * must be called on the object's own thread.
 */
#include "log_file_appender.h"

#include "line_file.h"
#include "private_folder.h"

#include <QtConcurrent/QtConcurrentRun>


namespace mivo {

void appendLinesToLogFile(const LogFileAppender::FolderLookup& folderLookup,
                          const std::vector<std::string>& lines, const LogFileLimits& limits) {
    for (const auto& line : lines) {
        // The try block sits inside the loop, so one failed line does not cost the ones after it.
        try {
            const auto base = folderLookup();
            if (!base) {
                continue;
            }
            const auto folder = *base / kLogFolderName;
            makePrivateFolder(folder);
            appendWholeLine(RotatingLineFile{folder / kLogFileName, folder / kOlderLogFileName,
                                             limits.fileBytes},
                            line);
        } catch (...) {
            // A line that cannot be written is dropped; the record stays in memory.
        }
    }
}

LogFileAppender::LogFileAppender(FolderLookup applicationSupportFolder, QObject* parent)
    : LogFileAppender(std::move(applicationSupportFolder), LogFileLimits{}, parent) {
}

LogFileAppender::LogFileAppender(FolderLookup applicationSupportFolder, LogFileLimits limits,
                                 QObject* parent)
    : QObject(parent), m_folderLookup(std::move(applicationSupportFolder)), m_limits(limits) {
    connect(&m_watcher, &QFutureWatcher<void>::finished, this, [this] {
        m_writing = false;
        if (m_queued) {
            startWriting();
        }
    });
}

// The program is ending (its window closed, a logout): the lines still waiting are written
// before it does, after the batch on its way, so that they keep their order.
LogFileAppender::~LogFileAppender() {
    // Waiting does not run the finished handler, which needs the event loop, so a queued batch is
    // still here and is written on this thread.
    m_watcher.waitForFinished();
    if (m_queued) {
        appendLinesToLogFile(m_folderLookup, m_queued->lines, m_limits);
        m_queued->done.finish();
    }
}

QFuture<void> LogFileAppender::append(std::string line) {
    const std::size_t queued = m_queued ? m_queued->bytes : 0;
    // Subtracting cannot wrap, as the queued bytes never exceed the limit: with 90 of 100 queued,
    // a line of 10 fits and one of 11 is dropped. The batch being written is not counted.
    if (line.size() > m_limits.queuedBytes - queued) {
        return QtFuture::makeReadyFuture();
    }
    if (!m_queued) {
        m_queued = std::make_unique<Batch>();
        m_queued->done.start();
    }
    m_queued->bytes += line.size();
    m_queued->lines.push_back(std::move(line));
    auto future = m_queued->done.future();
    if (!m_writing) {
        startWriting();
    }
    return future;
}

void LogFileAppender::startWriting() {
    m_writing = true;
    // Releasing the batch leaves m_queued empty, so the next append() opens a new one.
    std::shared_ptr<Batch> batch(m_queued.release());
    auto write = [lookup = m_folderLookup, limits = m_limits, batch] {
        appendLinesToLogFile(lookup, batch->lines, limits);
        batch->done.finish();
    };
    m_watcher.setFuture(QtConcurrent::run(std::move(write)));
}

} // namespace mivo
