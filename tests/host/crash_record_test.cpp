// The real MivoCRM.exe with the stand-in engine faulting on purpose: the minidump it leaves,
// how many are kept, and what the next start hands the engine.
#include "application_support_folder.h"
#include "crash_dump_folder.h"
#include "folder_names.h"
#include "host_process.h"
#include "run_marker.h"
#include "wide_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace mivo::test {
namespace {

namespace fs = std::filesystem;

constexpr DWORD kAccessViolation = 0xC0000005;

// The folder the stand-in host keeps its files in: the product's, named by its version block.
fs::path HostFolder() {
    return fs::path(win32::ApplicationSupportFolder(*win32::RoamingAppDataFolder(),
                                                    StandInHostExecutablePath()));
}

fs::path MarkerPath() {
    return StandInHostRunMarkerPath();
}

fs::path DumpFolder() {
    return HostFolder() / host::kCrashDumpFolderName;
}

// A missing folder gives an empty set: with an error_code the iterator starts at its end instead
// of throwing, so a state before the first crash needs no special case.
std::set<std::wstring> Dumps() {
    std::set<std::wstring> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(DumpFolder(), error)) {
        if (entry.path().extension() == L".dmp") {
            names.insert(entry.path().filename().wstring());
        }
    }
    return names;
}

HostLaunch Faulting() {
    HostLaunch launch;
    launch.environment.emplace_back(L"MIVO_STANDIN_FAULT", L"after-first-frame");
    launch.closeWhenShown = false;
    return launch;
}

class CrashRecordTest : public testing::Test {
protected:
    // Whatever other tests' runs of the host left (a killed holder leaves its marker).
    void SetUp() override {
        std::error_code ignored;
        fs::remove(MarkerPath(), ignored);
        fs::remove_all(DumpFolder(), ignored);
    }
    // The same cleaning again, so that the marker and dumps made here do not reach a later test
    // that uses the same folder.
    void TearDown() override { SetUp(); }
};

TEST_F(CrashRecordTest, AFaultLeavesAMinidumpAndTheNextStartIsToldOnce) {
    HostRun crashed = RunHostExecutable(Faulting());

    ASSERT_TRUE(crashed.finished);
    EXPECT_TRUE(crashed.windowShown);
    // Ended as an unhandled exception ends a process: with the exception's code.
    EXPECT_EQ(crashed.exitCode, kAccessViolation);
    const std::set<std::wstring> dumps = Dumps();
    ASSERT_EQ(dumps.size(), 1u);
    const std::wstring dump = *dumps.begin();
    const std::string bytes = ReadWholeFile((DumpFolder() / dump).wstring());
    EXPECT_GT(bytes.size(), 4u);
    EXPECT_EQ(bytes.substr(0, 4), "MDMP");
    const RunMarker marker = parseRunMarker(ReadWholeFile(MarkerPath().wstring()));
    ASSERT_TRUE(marker.startedAt);
    EXPECT_EQ(marker.processId, crashed.processId);

    RunningHost next;
    ASSERT_NE(next.WaitForShownWindow(), nullptr);
    HostReport told = next.Report();
    // The report carries the start as a decimal count of microseconds since the clock's epoch, so
    // the marker's time is brought to that unit first.
    const auto started = std::chrono::duration_cast<std::chrono::microseconds>(
        marker.startedAt->time_since_epoch());
    EXPECT_EQ(told["previous_started"], std::vector<std::string>{std::to_string(started.count())});
    ASSERT_EQ(told["previous_ended"].size(), 1u);
    const std::string endedBy = told["previous_ended"][0];
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test. The faulting instruction's address after "0x" differs between runs and is left out.
    EXPECT_EQ(endedBy.rfind("exception 0xc0000005 at 0x", 0), 0u) << endedBy;
    EXPECT_NE(endedBy.find(" accessing 0x000000000000002a "), std::string::npos) << endedBy;
    EXPECT_NE(endedBy.find("(minidump crashes\\" + win32::ToUtf8(dump) + ")"), std::string::npos)
        << endedBy;
    EXPECT_EQ(next.Close(), 0u);

    // Fault guarded against: a clean end that leaves its marker or its empty dump behind.
    EXPECT_FALSE(fs::exists(MarkerPath()));
    // Compared with the set taken right after the crash: the clean run must neither add a dump nor
    // remove the one it was told about.
    EXPECT_EQ(Dumps(), dumps);
    // A third start, after a clean end, must hear of no previous end; the crash was reported to
    // the second start alone.
    HostRun after = RunHostExecutable({});
    ASSERT_TRUE(after.finished);
    EXPECT_EQ(after.exitCode, 0u);
    EXPECT_FALSE(after.received.contains("previous_ended"));
}

TEST_F(CrashRecordTest, SevenFaultsLeaveTheLastFiveMinidumps) {
    std::vector<std::wstring> written;
    for (int fault = 0; fault < 7; ++fault) {
        SCOPED_TRACE(fault);
        const std::set<std::wstring> before = Dumps();
        HostRun crashed = RunHostExecutable(Faulting());
        ASSERT_TRUE(crashed.finished);
        ASSERT_EQ(crashed.exitCode, kAccessViolation);
        // The one name that is new in this round is appended, so "written" holds the dumps in the
        // order of the faults, whatever order their names sort in. set_difference needs sorted
        // input, which std::set gives.
        const std::set<std::wstring> after = Dumps();
        std::vector<std::wstring> added;
        std::ranges::set_difference(after, before, std::back_inserter(added));
        ASSERT_EQ(added.size(), 1u);
        written.push_back(added[0]);
        EXPECT_LE(after.size(), host::kKeptCrashDumps);
    }

    // Of the seven names, end() - 5 starts at index 2, so the dumps of faults 0 and 1 must be gone
    // and those of 2 to 6 still there.
    EXPECT_EQ(Dumps(), std::set<std::wstring>(written.end() - 5, written.end()));
}

TEST_F(CrashRecordTest, AKilledRunIsToldAsUnknownAndLeavesNoEmptyMinidump) {
    RunningHost killed;
    ASSERT_NE(killed.WaitForShownWindow(), nullptr);
    killed.Kill();
    // The marker outliving the kill is what lets the next start notice it; without it the checks
    // below would mean nothing.
    ASSERT_TRUE(fs::exists(MarkerPath()));

    RunningHost next;
    // The message is put together only if the assertion fails, so a passing run does not wait for
    // an exit here.
    ASSERT_NE(next.WaitForShownWindow(), nullptr)
        << "the next start showed no window; exit code "
        << next.WaitForExit().value_or(STILL_ACTIVE) << ", output: " << next.Output();
    HostReport told = next.Report();
    EXPECT_EQ(told["previous_ended"], std::vector<std::string>{"unknown"});
    // The start time was written before the kill and is still known, so it must be a real time and
    // not 0, though the end is unknown.
    ASSERT_EQ(told["previous_started"].size(), 1u);
    EXPECT_NE(told["previous_started"][0], "0");
    EXPECT_EQ(next.Close(), 0u);

    EXPECT_TRUE(Dumps().empty());
    EXPECT_FALSE(fs::exists(MarkerPath()));
}

} // namespace
} // namespace mivo::test
