/*
 * Runs a `DesktopCrmShellState` on a fake platform with a real temporary folder and checks both
 * places an event ends up: the list in memory and the log file on disk. A test records events,
 * waits for the writer through `drain`, then reads the file back as lines. The later tests break
 * the disk in several ways and check that records stay in memory and that writing resumes, or that
 * a file which refuses writing is left unchanged.
 */
#include "fakes.h"
#include "json_text.h"
#include "log_file_appender.h"
#include "log_file_reading.h"
#include "missing_capability.h"
#include "shell_state_access.h"

#include <QCoroFuture>
#include <QCoroTask>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mivo {
namespace {

using testing::FakePlatform;
namespace fs = std::filesystem;

class ActivityLog : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_temp.isValid());
        root = fs::path(m_temp.path().toStdString());
        // This folder does not exist yet, nor does its parent, so the first append has to create
        // the whole path.
        platform.directories->folder = root / "Mivo CRM" / "Mivo CRM Desktop";
        state = std::make_unique<DesktopCrmShellState>(platform.facilities());
    }
    void TearDown() override {
        // The writer outlives the controller: left running, it would make the folders anew
        // after the temporary folder has gone.
        if (!testing::activityLog(*state).empty()) {
            drain(state->appendLocalLog(testing::activityLog(*state).front()));
        }
    }

    fs::path logsFolder() const { return *platform.directories->folder / kLogFolderName; }
    fs::path logFile() const { return logsFolder() / kLogFileName; }

    // Waits for every append started so far.
    void drain(QFuture<void> last) {
        // Lines reach the file in the order they were appended, so the last future finishes after
        // the earlier ones. Tests get that future by appending the newest record once more, which
        // is why their files hold one line more than was recorded.
        testing::waitFor(std::move(last));
    }

    std::vector<std::string> fileLines() const {
        return testing::splitLines(testing::readWholeFile(logFile()));
    }

    QTemporaryDir m_temp;
    fs::path root;
    FakePlatform platform;
    // Declared last so that it is destroyed first, before the platform it was built from and the
    // temporary folder.
    std::unique_ptr<DesktopCrmShellState> state;
};

TEST_F(ActivityLog, KeepsThe150NewestNewestFirst) {
    for (int i = 0; i < 151; ++i) {
        state->recordEvent("web", {{"n", i}});
    }
    const auto& log = testing::activityLog(*state);
    ASSERT_EQ(log.size(), 150u);
    EXPECT_EQ(log.front().json()["n"], 150);
    EXPECT_EQ(log.back().json()["n"], 1) << "the first record should be gone";
}

TEST_F(ActivityLog, RecordsCarryTypeAtAndFieldsInOrder) {
    state->recordEvent("page_error", {{"url", "http://x/"}, {"error", "boom"}});
    EXPECT_EQ(encodeJsonText(testing::activityLog(*state).front().json()),
              R"({"type":"page_error","at":"2025-03-04T09:05:07.000","url":"http://x/","error":"boom"})")
        << "the fake clock is 2025-03-04T09:05:07Z, the tests run in UTC";
}

TEST_F(ActivityLog, FirstAppendCreatesFoldersAndWritesOneLinePerRecord) {
    ASSERT_FALSE(fs::exists(root / "Mivo CRM"));
    state->recordEvent("navigation_start", {{"url", "http://127.0.0.1/login"}});
    // The field `type` replaces "web", so the line says "click". The quote, backslash and line
    // feed in the text must come out escaped, since a raw line feed would split the record in two;
    // the Hindi title stays plain UTF-8.
    state->recordEvent("web", {{"type", "click"}, {"title", "लीड सूची"}, {"text", "a\"b\\c\n"}});
    state->recordEvent("desktop_tracker_ready");
    drain(state->appendLocalLog(testing::activityLog(*state).front()));

    const std::string text = testing::readWholeFile(logFile());
    EXPECT_EQ(text.find('\r'), std::string::npos);
    EXPECT_EQ(text.find("\n\n"), std::string::npos);
    const auto lines = testing::splitLines(text);
    // Three events, and the copy of the last one that the wait appended.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0],
              R"({"type":"navigation_start","at":"2025-03-04T09:05:07.000","url":"http://127.0.0.1/login"})");
    EXPECT_EQ(lines[1],
              R"({"type":"click","at":"2025-03-04T09:05:07.000","title":"लीड सूची","text":"a\"b\\c\n"})");
    EXPECT_EQ(lines[2], R"({"type":"desktop_tracker_ready","at":"2025-03-04T09:05:07.000"})");
}

TEST_F(ActivityLog, LoneSurrogateFromThePageIsWrittenAsLowercaseEscape) {
    const auto message = parseJsonText(R"({"type":"click","text":"Save \uD83D"})");
    ASSERT_TRUE(message);
    state->recordEvent("web", *message);
    drain(state->appendLocalLog(testing::activityLog(*state).front()));
    EXPECT_EQ(fileLines().at(0),
              R"({"type":"click","at":"2025-03-04T09:05:07.000","text":"Save \ud83d"})");
}

TEST_F(ActivityLog, BurstStaysWholeAndInRecordingOrder) {
    constexpr int kBurst = 5000;
    for (int i = 0; i < kBurst; ++i) {
        // Padding of 0 to 299 characters gives neighbouring lines different lengths, so a torn or
        // overlapping write would break the parsing below. The burst is far larger than the 150
        // records kept in memory, so the file must not depend on those.
        state->recordEvent("web", {{"n", i}, {"pad", std::string(i % 300, 'x')}});
    }
    drain(state->appendLocalLog(testing::activityLog(*state).front()));
    const auto lines = fileLines();
    ASSERT_EQ(lines.size(), kBurst + 1u);
    for (int i = 0; i < kBurst; ++i) {
        const auto parsed = parseJsonText(lines[i]);
        ASSERT_TRUE(parsed) << "line " << i << " is not one whole record";
        ASSERT_EQ((*parsed)["n"], i) << "line " << i << " is out of order";
    }
}

TEST_F(ActivityLog, DeletedLogsFolderIsRecreatedByTheNextAppend) {
    state->recordEvent("web");
    drain(state->appendLocalLog(testing::activityLog(*state).front()));
    fs::remove_all(logsFolder());
    ASSERT_FALSE(fs::exists(logsFolder()));
    state->recordEvent("web", {{"after", true}});
    drain(state->appendLocalLog(testing::activityLog(*state).front()));
    // The new event and the waiting append's copy; the line from before the deletion went with the
    // folder.
    EXPECT_EQ(fileLines().size(), 2u);
}

TEST_F(ActivityLog, AppendingToAnExistingFileKeepsItsLines) {
    fs::create_directories(logsFolder());
    std::ofstream(logFile(), std::ios::binary) << "{\"type\":\"earlier_run\"}\n";
    state->recordEvent("web");
    drain(state->appendLocalLog(testing::activityLog(*state).front()));
    const auto lines = fileLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "{\"type\":\"earlier_run\"}");
}

// Faults of the disk: recording goes on, the records stay in memory, nothing is thrown, and
// the next append after the fault tries again from the start.
struct DiskFault {
    const char* name;
    std::function<void(const fs::path& logs, const fs::path& file)> breakIt;
    std::function<void(const fs::path& logs, const fs::path& file)> mendIt;
};

class ActivityLogDiskFault : public ActivityLog, public ::testing::WithParamInterface<DiskFault> {};

// The wait must finish even while the disk is broken. Afterwards just the last line is compared,
// which leaves open whether lines from the time of the fault reach the file.
TEST_P(ActivityLogDiskFault, RecordingSurvivesAndLaterAppendsTryAgain) {
    GetParam().breakIt(logsFolder(), logFile());
    for (int i = 0; i < 20; ++i) {
        state->recordEvent("web", {{"n", i}});
    }
    drain(state->appendLocalLog(testing::activityLog(*state).front()));
    EXPECT_EQ(testing::activityLog(*state).size(), 20u);

    GetParam().mendIt(logsFolder(), logFile());
    state->recordEvent("web", {{"n", "after"}});
    drain(state->appendLocalLog(testing::activityLog(*state).front()));
    const auto lines = fileLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(parseJsonText(lines.back()).value()["n"], "after");
}

void removeFile(const fs::path&, const fs::path& file) {
    std::error_code ignored;
    // Removes the symlink itself and not the /dev/full it points to.
    fs::remove(file, ignored);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, ActivityLogDiskFault,
    ::testing::Values(
        DiskFault{"LogFileIsAFolder",
                  [](const fs::path&, const fs::path& file) { fs::create_directories(file); },
                  [](const fs::path&, const fs::path& file) { fs::remove_all(file); }},
        DiskFault{"LogsPathIsAFile",
                  [](const fs::path& logs, const fs::path&) {
                      fs::create_directories(logs.parent_path());
                      // A plain file at the folder's path makes creating the folder fail, before
                      // the log file is even reached.
                      std::ofstream(logs) << "not a folder";
                  },
                  [](const fs::path& logs, const fs::path&) { fs::remove(logs); }},
        DiskFault{"DiskFull",
                  [](const fs::path& logs, const fs::path& file) {
                      fs::create_directories(logs);
                      // /dev/full opens normally and fails each write with ENOSPC, so the fault
                      // strikes at the write and not at the open.
                      fs::create_symlink("/dev/full", file);
                  },
                  removeFile}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ActivityLog, NoApplicationSupportFolderLeavesRecordsInMemory) {
    platform.directories->folder.reset();
    state->recordEvent("web");
    // With no folder to write to, the append must still finish, or this wait would not end well;
    // nothing may be created under the root either.
    drain(state->appendLocalLog(testing::activityLog(*state).front()));
    EXPECT_EQ(testing::activityLog(*state).size(), 1u);
    EXPECT_FALSE(fs::exists(root / "Mivo CRM"));
}

bool setImmutable(const fs::path& file, bool on) {
    // Opened for reading because the ioctls need no more, and because a file already immutable
    // could not be opened for writing when the attribute has to come off.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        // The flags read above are written back with one bit changed, so the file's other
        // attributes are kept.
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
}

// A file that this process cannot write: read-only permission bits, and for root, who writes
// through those, the immutable attribute as well.
class ReadOnlyFile {
public:
    explicit ReadOnlyFile(fs::path file) : m_file(std::move(file)) {
        fs::permissions(m_file,
                        fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        if (geteuid() == 0)
            m_immutable = setImmutable(m_file, true);
    }
    ~ReadOnlyFile() {
        // An immutable file cannot be deleted, so the attribute has to go before the fixture
        // removes its temporary folder. The permission bits can stay, as deleting depends on the
        // folder's permissions.
        if (m_immutable)
            setImmutable(m_file, false);
    }
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
    // For an ordinary user the permission bits are enough; for root it depends on whether the
    // attribute could be set.
    bool holds() const { return geteuid() != 0 || m_immutable; }

private:
    fs::path m_file;
    bool m_immutable = false;
};

TEST_F(ActivityLog, ReadOnlyLogFileIsLeftAlone) {
    fs::create_directories(logsFolder());
    const std::string earlier = "{\"type\":\"earlier_run\"}\n";
    std::ofstream(logFile(), std::ios::binary) << earlier;
    const ReadOnlyFile readOnly(logFile());
    if (!readOnly.holds()) {
        MIVO_SKIP_WITHOUT_CAPABILITY("root, and this file system has no immutable attribute");
    }
    // Proves the setup independently of the code under test: append mode does not truncate, so the
    // attempt leaves the contents alone even if it succeeds.
    ASSERT_FALSE(std::ofstream(logFile(), std::ios::app)) << "the file must refuse this process";

    state->recordEvent("web");
    drain(state->appendLocalLog(testing::activityLog(*state).front()));
    EXPECT_EQ(testing::activityLog(*state).size(), 1u);
    EXPECT_EQ(testing::readWholeFile(logFile()), earlier);
}

} // namespace
} // namespace mivo
