#include "line_file.h"
#include "line_rotation.h"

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
    constexpr mode_t kUserOnly = S_IRUSR | S_IWUSR;
    const FileDescriptor fd(
        ::open(file.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, kUserOnly));
    struct stat before {};
    if (fd.get() < 0 || ::fstat(fd.get(), &before) != 0 || !S_ISREG(before.st_mode)) {
        return false;
    }
    // The lines are the user's data: the user's alone, whatever the umask or an older file
    // allowed.
    if ((before.st_mode & 0777) != kUserOnly) {
        (void)::fchmod(fd.get(), kUserOnly);
    }
    // A line torn earlier is closed off, so that it spoils only itself and not this one too.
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
    // for the next one to be glued onto. Only when nobody else appended meanwhile.
    struct stat after {};
    if (written > 0 && ::fstat(fd.get(), &after) == 0 &&
        after.st_size == before.st_size + static_cast<off_t>(written)) {
        (void)::ftruncate(fd.get(), before.st_size);
    }
    return false;
}

bool appendWholeLine(const RotatingLineFile& target, std::string_view line) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(target.file, error);
    if (!error && rotatesBeforeAppending(size, line.size(), target.maximumBytes)) {
        std::filesystem::rename(target.file, target.olderGeneration, error);
    }
    return appendWholeLine(target.file, line);
}

} // namespace mivo
