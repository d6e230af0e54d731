/*
 * Tells the next start how the last run ended, from two files in the log folder: the run marker
 * and the crash lines. A start reads both before it replaces the marker and empties the crash
 * file, because either step destroys the evidence. Later the marker can be rewritten with a
 * settled count, or removed at a clean end. A crash line takes precedence over the marker's plain
 * "unknown", but borrows its start time and count.
 */
#include "run_record.h"

#include "crash_line.h"
#include "crash_loop.h"
#include "private_file.h"

#include <cerrno>
#include <csignal>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mivo {
namespace {

// More is noise: the frames below the program's own are the C library's start.
constexpr std::size_t kMaxFrames = 64;

std::optional<std::string> fileText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The leading space in the key keeps a name from matching the tail of a longer one: " pid=" is not
// found in " ppid=7". A missing field gives an empty string.
std::string fieldOf(const std::string& line, const std::string& name) {
    const std::string key = " " + name + "=";
    const std::size_t at = line.find(key);
    if (at == std::string::npos) {
        return {};
    }
    const std::size_t begin = at + key.size();
    // With no further space, find returns npos and the oversized count makes substr stop at the
    // end of the line.
    return line.substr(begin, line.find(' ', begin) - begin);
}

std::string endedByOf(const std::string& line) {
    std::string text = "signal " + fieldOf(line, "signal");
    if (const std::string address = fieldOf(line, "address"); !address.empty()) {
        // An address wins over a sender. A sender equal to the crashed process's own pid is left
        // out, as when a program aborts itself.
        text += " at " + address;
    } else if (const std::string sender = fieldOf(line, "sender");
               !sender.empty() && sender != fieldOf(line, "pid")) {
        text += " sent by process " + sender;
    }
    if (const std::string thread = fieldOf(line, "thread"); !thread.empty() && thread != "main") {
        text += " in thread " + thread;
    }
    return text;
}

std::filesystem::path executableOf(const std::string& process) {
    std::error_code ignored;
    return std::filesystem::read_symlink("/proc/" + process + "/exe", ignored);
}

// The marker's run is this very program, still running (a start without the single-instance
// lock): it has not ended at all.
bool stillRunning(std::int64_t processId) {
    // Signal 0 delivers nothing; kill only reports whether the process exists and may be
    // signalled.
    if (processId <= 0 || processId == ::getpid() || ::kill(static_cast<pid_t>(processId), 0) != 0) {
        return false;
    }
    const auto theirs = executableOf(std::to_string(processId));
    // Process ids are reused, so a live id counts only when both links name the same executable.
    // An unreadable link counts as not running.
    return !theirs.empty() && theirs == executableOf("self");
}

} // namespace

std::optional<PreviousRun> lastCrash(const std::string& crashLines) {
    std::optional<PreviousRun> crash;
    std::istringstream lines(crashLines);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("crash ", 0) == 0) {
            // Each crash line starts the record afresh, dropping the frames gathered so far, so
            // the last crash in the text wins. Lines before the first one are skipped.
            crash = PreviousRun{.startedAt = std::nullopt, .endedBy = endedByOf(line), .backtrace = {}};
        } else if (crash && !line.empty() && crash->backtrace.size() < kMaxFrames) {
            crash->backtrace.push_back(line);
        }
    }
    return crash;
}

std::optional<PreviousRun> readPreviousRun(const std::filesystem::path& logFolder) {
    std::optional<PreviousRun> previous;
    if (const auto marker = fileText(logFolder / kRunMarkerFileName)) {
        previous = PreviousRun{.startedAt = std::nullopt, .endedBy = "unknown", .backtrace = {}};
        const RunMarker told = parseRunMarker(*marker);
        // This check comes before the crash file is read: while that run lives, nothing is
        // reported, whatever the file holds.
        if (told.processId && stillRunning(*told.processId)) {
            return std::nullopt;
        }
        previous->startedAt = told.startedAt;
        previous->shortEndsInARow = told.shortEnds.value_or(0);
    }
    // A crash line without a marker is still a crash: one after the clean end was marked.
    if (const auto lines = fileText(logFolder / kCrashLineFileName)) {
        if (auto crash = lastCrash(*lines)) {
            crash->startedAt = previous ? previous->startedAt : std::nullopt;
            crash->shortEndsInARow = previous ? previous->shortEndsInARow : 0;
            previous = std::move(crash);
        }
    }
    return previous;
}

std::optional<PreviousRun> beginRun(const std::filesystem::path& logFolder) {
    // Must stay first: writeRunMarker replaces the marker, and openCrashLineFile truncates the
    // crash lines.
    auto previous = readPreviousRun(logFolder);
    const CrashLoopStart loop =
        crashLoopStart(previous ? std::optional(previous->shortEndsInARow) : std::nullopt);
    writeRunMarker(logFolder, ::getpid(), std::chrono::system_clock::now(),
                   loop.shortEndsIfThisEndsSoon);
    // When opening fails, the -1 passed on means that the handler writes nowhere.
    setCrashLineFile(openCrashLineFile(logFolder));
    return previous;
}

bool writeRunMarker(const std::filesystem::path& logFolder, std::int64_t processId,
                    std::chrono::system_clock::time_point startedAt, int shortEnds) {
    const std::string text = runMarkerText(processId, startedAt, shortEnds);
    // Whole or not at all, also across a power loss.
    return writePrivateFile(logFolder / kRunMarkerFileName, text);
}

void settleRunMarker(const std::filesystem::path& logFolder,
                     std::chrono::steady_clock::duration lived) {
    const auto text = fileText(logFolder / kRunMarkerFileName);
    if (!text) {
        return;
    }
    const RunMarker marker = parseRunMarker(*text);
    // An incomplete marker is left as it is, since rewriting it would need values it does not
    // hold.
    if (!marker.processId || !marker.startedAt || !marker.shortEnds) {
        return;
    }
    // The process id and start time go back unchanged; only the count is recomputed from the time
    // lived.
    writeRunMarker(logFolder, *marker.processId, *marker.startedAt,
                   shortEndsAfter(*marker.shortEnds, lived));
}

void removeRunMarker(const std::filesystem::path& logFolder) {
    std::error_code ignored;
    std::filesystem::remove(logFolder / kRunMarkerFileName, ignored);
}

int openCrashLineFile(const std::filesystem::path& logFolder) {
    const int fd = ::open((logFolder / kCrashLineFileName).c_str(),
                          O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0600);
    // A file that was there already keeps its mode through open.
    if (fd >= 0 && ::fchmod(fd, 0600) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace mivo
