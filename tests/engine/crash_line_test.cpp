// The crash line on real processes: each fatal signal leaves one line and the frames, the
// process still dies of its own signal, and the next start is told once how the last run ended.
#include "run_record.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>

#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// The limit holds for a single call of nextLine or finish, not for a whole test; a probe that
// hangs makes its test fail instead of blocking the run.
constexpr auto kPatience = 15s;

// Wall clock time, because it is compared with started_at_us, which another process took; a steady
// clock would not give the time since the epoch that the probe reports.
std::int64_t nowMicroseconds() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// One start of the probe in `folder`, its stdout read line by line.
class Probe {
public:
    // Forks a child whose stdout is the pipe and turns it into the probe. If chdir or exec fails,
    // the child leaves through _exit with 126 or 127, so it never runs on into the tests as a
    // second copy of them.
    Probe(const fs::path& folder, const char* mode) {
        int ends[2];
        if (::pipe(ends) != 0) {
            throw std::runtime_error("pipe");
        }
        m_pid = ::fork();
        if (m_pid == 0) {
            ::dup2(ends[1], STDOUT_FILENO);
            ::close(ends[0]);
            ::close(ends[1]);
            // A core dump where the system writes one to the working folder, when allowed.
            rlimit core{};
            ::getrlimit(RLIMIT_CORE, &core);
            // Raising the soft limit up to the hard one needs no privilege, and the limit outlives
            // exec. That is why coreDumpsAllowed can look at the hard limit in the parent and know
            // what the probe got.
            core.rlim_cur = core.rlim_max;
            ::setrlimit(RLIMIT_CORE, &core);
            // A core file with a relative name then lands in the test's own folder, which TearDown
            // removes.
            if (::chdir(folder.c_str()) != 0) {
                ::_exit(126);
            }
            ::execl(MIVO_CRASH_PROBE, MIVO_CRASH_PROBE, folder.c_str(), mode, nullptr);
            ::_exit(127);
        }
        ::close(ends[1]);
        // The parent has given up its copy of the write end; while it held one, the death of the
        // child would not show as end of file in nextLine.
        m_out = ends[0];
    }
    // A status below zero means that finish has not reaped the child. It is then killed and waited
    // for, so no probe outlives its test or stays a zombie; a reaped child is left alone, as its
    // pid may belong to another process by now.
    ~Probe() {
        if (m_status < 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, &m_status, 0);
        }
        ::close(m_out);
    }

    pid_t pid() const { return m_pid; }

    // Returns the next line without its newline and keeps what was read beyond it for the next
    // call. An empty string comes back on a timeout or a poll error, so a caller cannot tell these
    // from an empty line.
    std::string nextLine() {
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        for (;;) {
            if (const auto end = m_buffer.find('\n'); end != std::string::npos) {
                std::string line = m_buffer.substr(0, end);
                m_buffer.erase(0, end + 1);
                return line;
            }
            pollfd ready{m_out, POLLIN, 0};
            // Poll waits at most 100 ms, so the deadline is looked at again even when the probe
            // stays silent. A poll that times out gives 0, not an error, and the loop goes on.
            if (std::chrono::steady_clock::now() > deadline || ::poll(&ready, 1, 100) < 0) {
                return {};
            }
            char bytes[4096];
            // Any event leads to a read, a hang-up too: bytes still in the pipe come out first,
            // and then read gives 0 for the end.
            if (ready.revents != 0) {
                const ssize_t got = ::read(m_out, bytes, sizeof bytes);
                if (got <= 0) {
                    // An unfinished last line is handed out once, and the buffer is left empty for
                    // later calls.
                    return std::exchange(m_buffer, {});
                }
                m_buffer.append(bytes, static_cast<std::size_t>(got));
            }
        }
    }

    // The wait status; -1 when it did not end in time.
    int finish() {
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        while (std::chrono::steady_clock::now() < deadline) {
            // WNOHANG makes waitpid return at once while the child runs, so the deadline can be
            // kept. Once the child is reaped, its status in m_status also tells the destructor
            // that nothing is left to do.
            if (::waitpid(m_pid, &m_status, WNOHANG) == m_pid) {
                return m_status;
            }
            std::this_thread::sleep_for(10ms);
        }
        return -1;
    }

private:
    pid_t m_pid = -1;
    int m_out = -1;
    int m_status = -1;
    std::string m_buffer;
};

// What a start says of the last run: nothing, or the JSON it was told.
std::optional<nlohmann::json> previousToldBy(Probe& probe) {
    const std::string line = probe.nextLine();
    // Searching backwards from position 0 can match only at the very start, so this is a test for
    // the prefix. It must be the first line taken from a probe, since the probe prints it before
    // "ready".
    EXPECT_EQ(line.rfind("previous: ", 0), 0u) << line;
    if (line == "previous: none") {
        return std::nullopt;
    }
    return nlohmann::json::parse(line.substr(std::string("previous: ").size()));
}

// A file that does not exist reads as an empty text, just like an empty one.
std::string fileText(const fs::path& file) {
    std::ifstream in(file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool coreDumpsAllowed() {
    rlimit core{};
    return ::getrlimit(RLIMIT_CORE, &core) == 0 && core.rlim_max != 0;
}

// Gives every test a fresh folder, in which successive starts of the probe find what the earlier
// ones left.
class CrashLineFolder : public ::testing::Test {
protected:
    void SetUp() override {
        // It has to be a writable array, because mkdtemp puts the real name over the X characters
        // in place.
        char pattern[] = "/tmp/mivo-crash-line-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_folder = pattern;
    }
    void TearDown() override { fs::remove_all(m_folder); }

    // A start that ends cleanly, returning what it was told.
    std::optional<nlohmann::json> startCleanly() {
        // The clean mode removes the run marker before it ends, so this start takes in what the
        // run before left and leaves nothing to tell itself.
        Probe next(m_folder, "clean");
        auto told = previousToldBy(next);
        EXPECT_EQ(next.nextLine(), "ready");
        const int status = next.finish();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        return told;
    }

    fs::path m_folder;
};

struct FaultCase {
    const char* name;
    const char* mode;
    int number;
    const char* endedBy; // a regular expression
};

// CrashLineFolder is a test fixture already, so the parameter comes in through WithParamInterface;
// TestWithParam would bring in a second Test base.
class Fault : public CrashLineFolder, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(Fault, LeavesACrashLineDiesOfItsSignalAndTheNextStartIsToldOnce) {
    const FaultCase& row = GetParam();
    EXPECT_EQ(startCleanly(), std::nullopt) << "the first run of all";
    // The two times taken before and after the crashing run enclose its start, so started_at_us
    // must lie between them and cannot come from the clean start before or the one after.
    const std::int64_t before = nowMicroseconds();
    int status = -1;
    pid_t crashed = -1;
    {
        // The inner block ends the probe's life before the files are read, even when finish ran
        // out of time and the destructor has to kill it.
        Probe probe(m_folder, row.mode);
        crashed = probe.pid();
        EXPECT_EQ(previousToldBy(probe), std::nullopt) << "the run before ended cleanly";
        ASSERT_EQ(probe.nextLine(), "ready");
        status = probe.finish();
    }
    const std::int64_t after = nowMicroseconds();
    ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
    // The signal must still reach its default action after the crash line is written; an exit code
    // or another signal would hide the real cause from the parent.
    EXPECT_EQ(WTERMSIG(status), row.number) << "died of another signal than its own";
    if (coreDumpsAllowed()) {
        EXPECT_TRUE(WCOREDUMP(status)) << "the kernel dumped no core";
    }

    const std::string crashLines = fileText(m_folder / "crash.log");
    const std::string head = "crash pid=" + std::to_string(crashed) + " thread=main signal=";
    // The crash line has to open the file, so the clean run before must have written nothing
    // there.
    EXPECT_EQ(crashLines.rfind(head, 0), 0u) << crashLines;
    // Exactly read and write for the owner: one more permission bit fails as well.
    EXPECT_EQ(fs::status(m_folder / "crash.log").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);

    const auto told = startCleanly();
    ASSERT_TRUE(told.has_value()) << "the crash went unnoticed";
    const std::string endedBy = (*told)["ended_by"];
    // The whole text must match, so words after the address would fail the row.
    EXPECT_TRUE(std::regex_match(endedBy, std::regex(row.endedBy))) << endedBy;
    ASSERT_TRUE(told->contains("started_at_us")) << told->dump();
    const std::int64_t startedAt = (*told)["started_at_us"];
    EXPECT_GE(startedAt, before);
    EXPECT_LE(startedAt, after);
    const auto& frames = (*told)["backtrace"];
    ASSERT_GE(frames.size(), 2u) << told->dump();
    // Frames from system libraries alone would not help to find the fault, so one has to name the
    // probe's binary.
    EXPECT_NE(frames.dump().find("crash_probe"), std::string::npos)
        << "no frame of the program itself: " << frames.dump();

    // The start above has used up the news of the crash, although it ended cleanly itself.
    EXPECT_EQ(startCleanly(), std::nullopt) << "told a second time";
}

// NullWrite fixes the address in full, 0x2a being 42, padded to 16 hex digits; the other faults
// differ in address from run to run, so any 16 digits will do. Abort has no fault address, and its
// text ends after the name.
INSTANTIATE_TEST_SUITE_P(
    Signals, Fault,
    ::testing::Values(
        FaultCase{"NullWrite", "segv", SIGSEGV, "signal SIGSEGV at 0x000000000000002a"},
        FaultCase{"StackOverflow", "overflow", SIGSEGV, "signal SIGSEGV at 0x[0-9a-f]{16}"},
        FaultCase{"PastAMappedFile", "bus", SIGBUS, "signal SIGBUS at 0x[0-9a-f]{16}"},
        FaultCase{"DivideByZero", "fpe", SIGFPE, "signal SIGFPE at 0x[0-9a-f]{16}"},
        FaultCase{"Trap", "ill", SIGILL, "signal SIGILL at 0x[0-9a-f]{16}"},
        FaultCase{"Abort", "abort", SIGABRT, "signal SIGABRT"}),
    [](const auto& info) { return std::string(info.param.name); });

using RunEnd = CrashLineFolder;

// With no handler able to run, the marker left in the folder is the sole trace, hence an unknown
// end, a start time and no frames.
TEST_F(RunEnd, KilledWithoutAWordIsFoundAtTheNextStartAsUnknown) {
    const std::int64_t before = nowMicroseconds();
    {
        Probe probe(m_folder, "wait");
        previousToldBy(probe);
        // By the time the probe says "ready" it has installed the crash line and begun its run. A
        // signal sent earlier could hit it before there is a marker to find.
        ASSERT_EQ(probe.nextLine(), "ready");
        ASSERT_EQ(::kill(probe.pid(), SIGKILL), 0);
        const int status = probe.finish();
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    }
    EXPECT_EQ(fileText(m_folder / "crash.log"), "") << "SIGKILL cannot be caught";
    const auto told = startCleanly();
    ASSERT_TRUE(told.has_value()) << "the kill went unnoticed";
    EXPECT_EQ((*told)["ended_by"], "unknown");
    EXPECT_GE((*told)["started_at_us"].get<std::int64_t>(), before);
    EXPECT_TRUE((*told)["backtrace"].empty());
    EXPECT_EQ(startCleanly(), std::nullopt) << "told a second time";
}

TEST_F(RunEnd, AFatalSignalSentByAnotherProcessNamesTheSender) {
    {
        Probe probe(m_folder, "wait");
        previousToldBy(probe);
        ASSERT_EQ(probe.nextLine(), "ready");
        ASSERT_EQ(::kill(probe.pid(), SIGSEGV), 0);
        const int status = probe.finish();
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGSEGV) << status;
    }
    const auto told = startCleanly();
    ASSERT_TRUE(told.has_value());
    // The sender is this test process, so its own pid is expected where a real fault would show an
    // address.
    EXPECT_EQ((*told)["ended_by"], "signal SIGSEGV sent by process " + std::to_string(::getpid()));
}

struct MarkerCase {
    const char* name;
    const char* marker;
    bool withCrashLine;
    // What the next start reads, and what its own marker then holds.
    int told;
    int written;
};

// Lets a failure show the row's name instead of the raw bytes of the struct.
void PrintTo(const MarkerCase& row, std::ostream* out) {
    *out << row.name;
}

class CrashLoopCount : public CrashLineFolder, public ::testing::WithParamInterface<MarkerCase> {};

// The count of a crash loop lives in the marker, so that it survives a kill -9; a marker of an
// older version without it reads as none.
TEST_P(CrashLoopCount, IsReadFromTheMarkerAndCountedOnByTheNextStart) {
    const auto& row = GetParam();
    std::ofstream(m_folder / mivo::kRunMarkerFileName) << row.marker;
    if (row.withCrashLine) {
        std::ofstream(m_folder / "crash.log")
            << "crash pid=7 thread=main signal=SIGABRT number=6 sender=7 time=2\n";
    }
    // Called in the test process itself, not through a probe, which is why the new marker must
    // carry this process's pid.
    const auto previous = mivo::beginRun(m_folder);
    ASSERT_TRUE(previous.has_value());
    EXPECT_EQ(previous->shortEndsInARow, row.told);
    const auto written = nlohmann::json::parse(fileText(m_folder / mivo::kRunMarkerFileName));
    EXPECT_EQ(written["short_ends"], row.written) << written.dump();
    EXPECT_EQ(written["pid"], ::getpid());

    // The order matters: the count has to survive the short time first, because the longer one
    // sets it to 0 for good.
    mivo::settleRunMarker(m_folder, std::chrono::seconds(3));
    EXPECT_EQ(nlohmann::json::parse(fileText(m_folder / mivo::kRunMarkerFileName))["short_ends"],
              row.written)
        << "a run of 3 s is still a short one";
    mivo::settleRunMarker(m_folder, std::chrono::seconds(11));
    EXPECT_EQ(nlohmann::json::parse(fileText(m_folder / mivo::kRunMarkerFileName))["short_ends"], 0);
}

// The count read goes up by one in the new marker, 0 to 1, 1 to 2 and 2 to 3, but a 3 is followed
// by 1 again. A missing count and the string "2" both read as 0, and a crash line does not change
// the counting.
INSTANTIATE_TEST_SUITE_P(
    Markers, CrashLoopCount,
    ::testing::Values(
        MarkerCase{"OlderMarkerWithoutCount", R"({"started_at_us":1,"pid":0})", false, 0, 1},
        MarkerCase{"CountNotANumber", R"({"started_at_us":1,"pid":0,"short_ends":"2"})", false,
                   0, 1},
        MarkerCase{"SecondShortEnd", R"({"started_at_us":1,"pid":0,"short_ends":1})", false, 1, 2},
        MarkerCase{"ThirdWithACrashLine", R"({"started_at_us":1,"pid":0,"short_ends":2})", true,
                   2, 3},
        MarkerCase{"LoopStartsOver", R"({"started_at_us":1,"pid":0,"short_ends":3})", true, 3, 1},
        MarkerCase{"SettledRun", R"({"started_at_us":1,"pid":0,"short_ends":0})", false, 0, 1}),
    [](const auto& info) { return std::string(info.param.name); });

struct CrashTextCase {
    const char* name;
    const char* text;
    // When nullopt, no crash may be found at all, and the number of frames is not looked at.
    std::optional<std::string> endedBy;
    std::size_t frames;
};

class CrashText : public ::testing::TestWithParam<CrashTextCase> {};

TEST_P(CrashText, GivesTheLastCrashLineAndItsFrames) {
    const auto crash = mivo::lastCrash(GetParam().text);
    // Stops the test on a mismatch, so the expected text is there to be dereferenced below.
    ASSERT_EQ(crash.has_value(), GetParam().endedBy.has_value());
    if (crash) {
        EXPECT_EQ(crash->endedBy, *GetParam().endedBy);
        EXPECT_EQ(crash->backtrace.size(), GetParam().frames);
    }
}

// In TheLastOfTwo the two frames belong to the first crash, so the last one has 0. In CutShort the
// torn "./a(+0" counts as a frame, which makes 2. The thread is named only when it is not main.
INSTANTIATE_TEST_SUITE_P(
    Rows, CrashText,
    ::testing::Values(
        CrashTextCase{"Empty", "", std::nullopt, 0},
        CrashTextCase{"FramesWithoutACrashLine", "./a(+0x1) [0x1]\n", std::nullopt, 0},
        CrashTextCase{"OnAnotherThread",
                      "crash pid=7 thread=9 signal=SIGBUS number=7 address=0x0000000000001000 "
                      "time=1\n./a(+0x1) [0x1]\n",
                      "signal SIGBUS at 0x0000000000001000 in thread 9", 1},
        CrashTextCase{"TheLastOfTwo",
                      "crash pid=7 thread=main signal=SIGILL number=4 address=0x0000000000000001 "
                      "time=1\n./a(+0x1) [0x1]\n./a(+0x2) [0x2]\n"
                      "crash pid=7 thread=main signal=SIGABRT number=6 sender=7 time=2\n",
                      "signal SIGABRT", 0},
        // The process died while writing its frames: what reached the file is kept.
        CrashTextCase{"CutShort",
                      "crash pid=7 thread=main signal=SIGSEGV number=11 address=0x0000000000000000 "
                      "time=1\n./a(+0x1) [0x1]\n./a(+0",
                      "signal SIGSEGV at 0x0000000000000000", 2}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
