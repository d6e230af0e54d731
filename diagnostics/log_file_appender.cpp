#include "log_file_appender.h"

#include <QtConcurrent/QtConcurrentRun>

#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mivo {
namespace {

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

bool endsWithLineFeed(int fd, off_t size) {
    char last = '\n';
    return size == 0 || (::pread(fd, &last, 1, size - 1) == 1 && last == '\n');
}

// Writes all of text at the end of the file; the count of bytes that reached it.
std::size_t writeAtEnd(int fd, std::string_view text) {
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t count = ::write(fd, text.data() + written, text.size() - written);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        written += static_cast<std::size_t>(count);
    }
    return written;
}

} // namespace

bool appendWholeLine(const std::filesystem::path& file, std::string_view line) {
    const FileDescriptor fd(::open(file.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0666));
    struct stat before {};
    if (fd.get() < 0 || ::fstat(fd.get(), &before) != 0 || !S_ISREG(before.st_mode)) {
        return false;
    }
    // A line torn earlier (the process killed mid-write) is closed off, so that it spoils
    // only itself and not this record too.
    std::string text;
    if (!endsWithLineFeed(fd.get(), before.st_size)) {
        text += '\n';
    }
    text += line;
    const std::size_t written = writeAtEnd(fd.get(), text);
    if (written == text.size()) {
        return true;
    }
    // A short write (disk full, file size limit) is cut back off, so no partial line stays
    // for the next record to be glued onto. Only when nobody else appended meanwhile.
    struct stat after {};
    if (written > 0 && ::fstat(fd.get(), &after) == 0 &&
        after.st_size == before.st_size + static_cast<off_t>(written)) {
        (void)::ftruncate(fd.get(), before.st_size);
    }
    return false;
}

void appendLinesToLogFile(const LogFileAppender::FolderLookup& folderLookup,
                          const std::vector<std::string>& lines, const LogFileLimits& limits) {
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
            const auto file = folder / kLogFileName;
            // One byte more for the line feed that may close a torn line.
            const std::uintmax_t size = std::filesystem::file_size(file, error);
            if (!error && size > 0 && size + line.size() + 1 > limits.fileBytes) {
                std::filesystem::rename(file, folder / kOlderLogFileName, error);
            }
            appendWholeLine(file, line);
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

// A batch still being written keeps its own copies and finishes without this object.
LogFileAppender::~LogFileAppender() = default;

QFuture<void> LogFileAppender::append(std::string line) {
    const std::size_t queued = m_queued ? m_queued->bytes : 0;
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
    std::shared_ptr<Batch> batch(m_queued.release());
    auto write = [lookup = m_folderLookup, limits = m_limits, batch] {
        appendLinesToLogFile(lookup, batch->lines, limits);
        batch->done.finish();
    };
    m_watcher.setFuture(QtConcurrent::run(std::move(write)));
}

} // namespace mivo
