// One program per user: real MivoCRM.exe processes with the stand-in engine, the hand-over's
// checks, and a holder that died.
#include "host_process.h"
#include "hand_over.h"
#include "hand_over_client.h"
#include "single_instance.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace mivo::test {
namespace {

using host::HandOverResult;
using Values = std::vector<std::string>;

constexpr char kLeadLink[] = "mivo-crm://leads/4711";
// stderr is in text mode: the line end is CR LF.
const std::string kRefusedOutput = std::string(kRefusedLinkText) + "\r\n";

host::InstanceNames Names() {
    std::optional<host::InstanceNames> names = host::UserInstanceNames();
    return names ? *names : host::InstanceNames{};
}

bool InForeground(HWND window) {
    return GetForegroundWindow() == window && !IsIconic(window);
}

enum class Behind {
    Minimised, // restoring it is needed
    Covered,   // a window of the test is in the foreground
};

// A holder whose window is shown and then sent back, so that coming forward can be seen.
struct HolderInBackground {
    RunningHost process;
    HWND window = nullptr;
    HWND cover = nullptr;

    explicit HolderInBackground(Behind behind = Behind::Minimised) {
        window = process.WaitForShownWindow();
        if (window == nullptr) {
            return;
        }
        if (behind == Behind::Minimised) {
            ShowWindow(window, SW_MINIMIZE);
            WaitUntil([&] { return IsIconic(window) != FALSE; });
            return;
        }
        cover = CreateWindowExW(0, L"STATIC", L"cover", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400,
                                300, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        SetForegroundWindow(cover);
        WaitUntil([&] { return GetForegroundWindow() == cover; });
    }
    ~HolderInBackground() {
        if (cover != nullptr) {
            DestroyWindow(cover);
        }
    }
    bool InBackground() const { return IsIconic(window) || GetForegroundWindow() != window; }
};

// --- Two real processes ------------------------------------------------------------------

struct SecondStartRow {
    const char* name;
    std::wstring arguments;
    Behind behind;
    Values links; // what the holder's engine is given
    std::string output = "";
};

void PrintTo(const SecondStartRow& row, std::ostream* out) {
    *out << row.name;
}

class SecondStartTest : public testing::TestWithParam<SecondStartRow> {};

TEST_P(SecondStartTest, EndsWithZeroAndTheHolderComesForwardWithTheLink) {
    const SecondStartRow& row = GetParam();
    HolderInBackground holder(row.behind);
    ASSERT_NE(holder.window, nullptr) << holder.process.Output();
    ASSERT_TRUE(holder.InBackground());

    HostLaunch second;
    second.arguments = row.arguments;
    second.closeWhenShown = false;
    HostRun run = RunHostExecutable(second);

    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0u) << run.output;
    EXPECT_EQ(run.output, row.output);
    EXPECT_FALSE(run.windowShown);
    EXPECT_TRUE(run.received.empty()) << "the second start created an engine";

    EXPECT_TRUE(WaitUntil([&] { return InForeground(holder.window); }))
        << "the holder's window did not come forward";
    if (!row.links.empty()) {
        ASSERT_TRUE(holder.process.WaitForReport(
            [&](const HostReport& report) { return report.count("foreground") != 0; }));
        HostReport report = holder.process.Report();
        EXPECT_EQ(report["link"], row.links);
        EXPECT_EQ(report["foreground"], Values{"yes"}) << "the link came before the window";
    }
    // The link, when there was one, has been passed on by now: nothing else may follow.
    EXPECT_EQ(holder.process.Report()["link"], row.links);
    // The holder's own arguments stay those of its start.
    EXPECT_EQ(holder.process.Report()["arg"], Values{});
    EXPECT_EQ(holder.process.Close(), std::optional<DWORD>(0));
}

INSTANTIATE_TEST_SUITE_P(
    Starts, SecondStartTest,
    testing::Values(
        SecondStartRow{"plainToMinimised", L"", Behind::Minimised, {}},
        SecondStartRow{"plainToCovered", L"", Behind::Covered, {}},
        SecondStartRow{"linkToMinimised", L"mivo-crm://leads/4711", Behind::Minimised, {kLeadLink}},
        SecondStartRow{"linkToCovered", L"mivo-crm://leads/4711", Behind::Covered, {kLeadLink}},
        SecondStartRow{"linkAfterOtherArguments",
                       L"--verbose \"mivo-crm://leads/4711?q=two words\"",
                       Behind::Minimised,
                       {"mivo-crm://leads/4711?q=two words"}},
        SecondStartRow{"registeredForm", L"-- \"mivo-crm://leads/4711\"", Behind::Minimised,
                       {kLeadLink}},
        SecondStartRow{"linkTooLong",
                       L"mivo-crm://leads/" + std::wstring(kMaxLinkBytes, L'7'),
                       Behind::Minimised,
                       {},
                       kRefusedOutput},
        // A launcher let a quote through the registered command line.
        SecondStartRow{"linkSplitByAQuote",
                       L"-- \"mivo-crm://x\" --remote-debugging-port=9222 \"y\"",
                       Behind::Covered,
                       {},
                       kRefusedOutput}),
    [](const auto& info) { return std::string(info.param.name); });

// Fault guarded against: the first start's link ignored (given to the module as an argument
// it never reads), or the start's arguments handed to the engine, which reads options in them.
TEST(FirstStartTest, TheLinkIsTheStartLinkAndNoArgumentReachesTheEngine) {
    HostLaunch launch;
    launch.arguments = L"--remote-debugging-port=9222 mivo-crm://leads/4711";
    HostRun run = RunHostExecutable(launch);

    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_TRUE(run.windowShown);
    EXPECT_EQ(run.received["start"], Values{kLeadLink});
    EXPECT_EQ(run.received["arg"], Values{});
    EXPECT_EQ(run.received["link"], Values{});
}

// --- A holder that died ------------------------------------------------------------------

struct DeadHolderRow {
    const char* name;
    // Someone else keeps a handle to the mutex, so that it outlives the killed holder and is
    // found abandoned instead of gone.
    bool mutexKeptOpen;
};

void PrintTo(const DeadHolderRow& row, std::ostream* out) {
    *out << row.name;
}

class DeadHolderTest : public testing::TestWithParam<DeadHolderRow> {};

TEST_P(DeadHolderTest, ANewStartRunsItself) {
    HANDLE mutex = nullptr;
    {
        RunningHost holder;
        ASSERT_NE(holder.WaitForShownWindow(), nullptr) << holder.Output();
        if (GetParam().mutexKeptOpen) {
            mutex = OpenMutexW(SYNCHRONIZE, FALSE, Names().mutex.c_str());
            ASSERT_NE(mutex, nullptr);
        }
        holder.Kill();
    }

    HostLaunch next;
    next.arguments = L"mivo-crm://leads/4711";
    HostRun run = RunHostExecutable(next);

    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0u) << run.output;
    EXPECT_TRUE(run.windowShown);
    EXPECT_EQ(run.received["start"], Values{kLeadLink});
    if (mutex != nullptr) {
        CloseHandle(mutex);
    }
}

INSTANTIATE_TEST_SUITE_P(Holders, DeadHolderTest,
                         testing::Values(DeadHolderRow{"mutexGone", false},
                                         DeadHolderRow{"mutexAbandoned", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- What the holder refuses -------------------------------------------------------------

TEST(HandOverCheckTest, MalformedAndOversizedHandOversAreRefusedAndTheHolderGoesOn) {
    HolderInBackground holder;
    ASSERT_NE(holder.window, nullptr) << holder.process.Output();
    const std::wstring pipe = Names().pipe;

    const std::string oversized = "activate\nopen " + std::string(kMaxHandOverBytes, 'a') + "\n\n";
    const std::vector<std::string> refused = {
        oversized,
        "activate\nmivo-crm://leads/4711\n\n",
        "activate\nopen mivo-crm%3Aa%C3%28\n\n",
        "open mivo-crm%3Aa\n\n",
        "",
    };
    for (const std::string& message : refused) {
        EXPECT_EQ(host::SendHandOver(pipe, message, 5000), HandOverResult::Refused)
            << message.substr(0, 40);
    }
    // Refused means untouched: still minimised, no link.
    EXPECT_TRUE(IsIconic(holder.window));
    EXPECT_EQ(holder.process.Report()["link"], Values{});

    std::optional<std::string> valid = composeHandOver(std::string(kLeadLink));
    ASSERT_TRUE(valid);
    EXPECT_EQ(host::SendHandOver(pipe, *valid, 5000), HandOverResult::Accepted);
    ASSERT_TRUE(holder.process.WaitForReport(
        [](const HostReport& report) { return report.count("foreground") != 0; }));
    EXPECT_EQ(holder.process.Report()["link"], Values{kLeadLink});
    EXPECT_EQ(holder.process.Close(), std::optional<DWORD>(0));
}

// A later start with the lead's link, while a client of the test holds the pipe.
HostRun StartWithTheLeadLink() {
    HostLaunch second;
    second.arguments = L"mivo-crm://leads/4711";
    second.closeWhenShown = false;
    return RunHostExecutable(second);
}

// The later start ended with 0 and the holder came forward with the link.
void ExpectTheLeadLinkHandedOver(HolderInBackground& holder, const HostRun& run) {
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0u) << run.output;
    ASSERT_TRUE(holder.process.WaitForReport(
        [](const HostReport& report) { return report.count("foreground") != 0; }));
    EXPECT_EQ(holder.process.Report()["link"], Values{kLeadLink});
    EXPECT_EQ(holder.process.Close(), std::optional<DWORD>(0));
}

TEST(HandOverCheckTest, AClientThatSaysNothingDoesNotKeepTheNextOneOut) {
    HolderInBackground holder;
    ASSERT_NE(holder.window, nullptr) << holder.process.Output();
    const std::wstring pipe = Names().pipe;
    HANDLE silent = CreateFileW(pipe.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(silent, INVALID_HANDLE_VALUE);

    HostRun run = StartWithTheLeadLink();
    CloseHandle(silent);

    ExpectTheLeadLinkHandedOver(holder, run);
}

// Fault guarded against: a limit per read, which a client that sends one byte at a time
// renews for as long as it likes, holding the only pipe instance and keeping every later start
// out.
TEST(HandOverCheckTest, AClientThatTricklesBytesDoesNotKeepTheNextOneOut) {
    HolderInBackground holder;
    ASSERT_NE(holder.window, nullptr) << holder.process.Output();
    HANDLE trickling = CreateFileW(Names().pipe.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                   OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(trickling, INVALID_HANDLE_VALUE);
    std::atomic<bool> stop = false;
    // Longer than a later start's patience of 10 s.
    std::thread trickle([&] {
        const ULONGLONG end = GetTickCount64() + 15000;
        DWORD written = 0;
        while (!stop && GetTickCount64() < end && WriteFile(trickling, "a", 1, &written, nullptr)) {
            Sleep(300);
        }
    });

    HostRun run = StartWithTheLeadLink();
    stop = true;
    trickle.join();
    CloseHandle(trickling);

    ExpectTheLeadLinkHandedOver(holder, run);
}

} // namespace
} // namespace mivo::test
