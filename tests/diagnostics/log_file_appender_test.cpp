#include "fakes.h"
#include "json_text.h"
#include "log_file_appender.h"
#include "log_file_reading.h"
#include "missing_capability.h"

#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <numeric>

#include <csignal>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>

#include <sys/mount.h>
#include <sys/resource.h>

namespace mivo {
namespace {

namespace fs = std::filesystem;

std::string recordLine(const std::string& type, std::size_t padding = 0) {
    return R"({"type":")" + type + R"(","pad":")" + std::string(padding, 'x') + "\"}\n";
}

// A record of exactly `bytes` bytes, line feed included, that carries its number.
std::string numberedLine(int n, std::size_t bytes) {
    std::string line = R"({"type":"flood","n":)" + std::to_string(n) + R"(,"pad":")";
    line += std::string(bytes - line.size() - 3, 'x');
    return line + "\"}\n";
}

std::vector<int> numbersIn(const fs::path& file) {
    std::vector<int> numbers;
    for (const auto& line : testing::splitLines(testing::readWholeFile(file))) {
        const auto record = parseJsonText(line);
        numbers.push_back(record ? (*record)["n"].get<int>() : -1);
    }
    return numbers;
}

class LogFileWriter : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_temp.isValid());
        root = fs::path(m_temp.path().toStdString());
    }

    fs::path logsFolder() const { return root / kLogFolderName; }
    fs::path logFile() const { return logsFolder() / kLogFileName; }

    void append(std::string line) { testing::waitFor(appender.append(std::move(line))); }

    // Every line must be one whole record.
    void expectWholeRecords(const std::vector<std::string>& types) {
        const auto lines = testing::splitLines(testing::readWholeFile(logFile()));
        ASSERT_EQ(lines.size(), types.size()) << testing::readWholeFile(logFile()).substr(0, 400);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const auto record = parseJsonText(lines[i]);
            ASSERT_TRUE(record) << "line " << i
                                << " is not one whole record: " << lines[i].substr(0, 200);
            EXPECT_EQ((*record)["type"], types[i]) << "line " << i;
        }
    }

    LogFileAppender::FolderLookup lookup() {
        return [this]() -> std::optional<fs::path> {
            if (beforeLookup)
                beforeLookup();
            return root;
        };
    }

    QTemporaryDir m_temp;
    fs::path root;
    std::function<void()> beforeLookup; // runs on the writer's thread
    LogFileAppender appender{lookup()};
};

// Fault guarded against: a page flooding the log until the disk is full.
TEST_F(LogFileWriter, FullFileBecomesTheOlderGenerationAndTheOldestGoes) {
    LogFileAppender small(lookup(), LogFileLimits{.fileBytes = 1000});
    QFuture<void> last;
    for (int n = 0; n < 35; ++n)
        last = small.append(numberedLine(n, 100));
    testing::waitFor(last);
    // Nine lines of 100 bytes fit; the tenth, with the line feed that may have to close a
    // torn line before it, could take the file past 1000 bytes.
    EXPECT_EQ(numbersIn(logsFolder() / kOlderLogFileName),
              (std::vector<int>{18, 19, 20, 21, 22, 23, 24, 25, 26}));
    EXPECT_EQ(numbersIn(logFile()), (std::vector<int>{27, 28, 29, 30, 31, 32, 33, 34}));
    EXPECT_EQ(std::distance(fs::directory_iterator(logsFolder()), fs::directory_iterator()), 2)
        << "one older generation only";
}

// Fault guarded against: the lines still waiting when the program ends (its window closed, a
// logout) lost with the writer.
TEST_F(LogFileWriter, LinesStillWaitingAreWrittenWhenTheWriterGoes) {
    constexpr int kLines = 300;
    {
        LogFileAppender ending(lookup());
        for (int n = 0; n < kLines; ++n)
            ending.append(numberedLine(n, 100));
    }
    std::vector<int> expected(kLines);
    std::iota(expected.begin(), expected.end(), 0);
    EXPECT_EQ(numbersIn(logFile()), expected);
}

// Fault guarded against: lines piling up in memory without bound while the disk stalls.
TEST_F(LogFileWriter, StalledDiskDropsTheLinesThatDoNotFitTheQueue) {
    std::mutex mutex;
    std::condition_variable condition;
    bool released = false;
    std::atomic<bool> stalled = false;
    beforeLookup = [&] {
        std::unique_lock lock(mutex);
        stalled = true;
        condition.wait(lock, [&] { return released; });
    };
    constexpr std::size_t kLineBytes = 1024;
    const int fitting = static_cast<int>(LogFileLimits{}.queuedBytes / kLineBytes);

    appender.append(numberedLine(0, kLineBytes));
    ASSERT_TRUE(QTest::qWaitFor([&] { return stalled.load(); }, 5000));
    QFuture<void> lastKept;
    QFuture<void> lastDropped;
    for (int n = 1; n <= 3 * fitting; ++n) {
        auto future = appender.append(numberedLine(n, kLineBytes));
        (n <= fitting ? lastKept : lastDropped) = future;
    }
    EXPECT_TRUE(lastDropped.isFinished()) << "a dropped line is given up at once";
    EXPECT_FALSE(lastKept.isFinished());
    {
        std::lock_guard lock(mutex);
        released = true;
    }
    condition.notify_all();
    testing::waitFor(lastKept);
    append(numberedLine(-2, kLineBytes));

    const auto numbers = numbersIn(logFile());
    ASSERT_EQ(numbers.size(), fitting + 2u);
    for (int n = 0; n <= fitting; ++n)
        ASSERT_EQ(numbers[n], n);
    EXPECT_EQ(numbers.back(), -2) << "once the queue has room, lines are kept again";
}

// Makes the next write to the log file come up short, for real, until the object goes.
class ShortWrite {
public:
    virtual ~ShortWrite() = default;
    // False when this machine cannot stage the fault; the reason goes to the skip message.
    virtual bool ready(std::string& why) const = 0;
};

// The logs folder on a tiny tmpfs of two pages: a long line fills it part way through.
class FullDisk final : public ShortWrite {
public:
    explicit FullDisk(const fs::path& logs) : m_mountPoint(logs) {
        fs::create_directories(logs);
        m_mounted = ::mount("tmpfs", logs.c_str(), "tmpfs", 0, "size=8k") == 0;
        m_error = errno;
    }
    ~FullDisk() override {
        if (m_mounted)
            ::umount2(m_mountPoint.c_str(), MNT_DETACH);
    }
    bool ready(std::string& why) const override {
        why = "cannot mount a tmpfs here: " + std::string(std::strerror(m_error));
        return m_mounted;
    }

private:
    fs::path m_mountPoint;
    bool m_mounted = false;
    int m_error = 0;
};

// A file size limit of 200 bytes, with SIGXFSZ ignored: a write across it stops short there
// and the next one fails with EFBIG, as for any process under such a limit.
class FileSizeLimit final : public ShortWrite {
public:
    FileSizeLimit() {
        ::getrlimit(RLIMIT_FSIZE, &m_saved);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_saved;
        limit.rlim_cur = 200;
        m_set = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit() override {
        ::setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    bool ready(std::string& why) const override {
        why = "cannot set a file size limit";
        return m_set;
    }

private:
    rlimit m_saved{};
    void (*m_oldHandler)(int) = SIG_DFL;
    bool m_set = false;
};

struct ShortWriteCase {
    const char* name;
    std::function<std::unique_ptr<ShortWrite>(const fs::path& logs)> stage;
};

void PrintTo(const ShortWriteCase& row, std::ostream* out) {
    *out << row.name;
}

class LogFileShortWrite : public LogFileWriter,
                          public ::testing::WithParamInterface<ShortWriteCase> {};

// Fault guarded against: a short write leaving half a line that the next record is glued
// onto, so that two records are lost instead of one.
TEST_P(LogFileShortWrite, LeavesTheFileAsItWasAndTheNextRecordWhole) {
    const auto fault = GetParam().stage(logsFolder());
    std::string why;
    if (!fault->ready(why))
        MIVO_SKIP_WITHOUT_CAPABILITY(why);
    append(recordLine("before"));
    const std::string before = testing::readWholeFile(logFile());
    ASSERT_EQ(before, recordLine("before"));

    append(recordLine("cut_short", 10000));
    const std::string afterFault = testing::readWholeFile(logFile());
    EXPECT_TRUE(afterFault == before) << "the partial line should be cut back off; the file holds "
                                      << afterFault.size() << " bytes instead of " << before.size();

    append(recordLine("after"));
    expectWholeRecords({"before", "after"});
}

INSTANTIATE_TEST_SUITE_P(
    Faults, LogFileShortWrite,
    ::testing::Values(
        ShortWriteCase{"DiskFillsMidLine",
                       [](const fs::path& logs) { return std::make_unique<FullDisk>(logs); }},
        ShortWriteCase{"FileSizeLimitMidLine",
                       [](const fs::path&) { return std::make_unique<FileSizeLimit>(); }}),
    [](const auto& info) { return std::string(info.param.name); });

// Fault guarded against: a line torn by a process killed mid-write swallowing the first
// record of the next run.
TEST_F(LogFileWriter, LineAfterATornLineStartsOnALineOfItsOwn) {
    fs::create_directories(logsFolder());
    std::ofstream(logFile(), std::ios::binary) << recordLine("earlier_run") << R"({"type":"tor)";
    append(recordLine("next_run"));
    append(recordLine("later"));
    const auto lines = testing::splitLines(testing::readWholeFile(logFile()));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1], R"({"type":"tor)") << "the torn line stays, closed off";
    EXPECT_TRUE(parseJsonText(lines[2])) << lines[2];
    EXPECT_EQ(lines[3] + "\n", recordLine("later")) << "no blank line between whole lines";
}

} // namespace
} // namespace mivo
