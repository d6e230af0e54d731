// Where the host's diagnostics go: a process started from a console attaches to that console
// and opens none; without one it opens none, unless a debugger is there to read a new one. The
// stand-in engine reports the title of the host's console once the host has set up, and this
// test's console has a title of its own.
#include "host_process.h"

#include <gtest/gtest.h>

#include <string>

namespace mivo::test {
namespace {

enum class Console { ThisTestsConsole, OwnNewConsole, None };

struct ConsoleRow {
    const char* name;
    bool startedFromConsole;
    bool underDebugger;
    Console expected;
};

void PrintTo(const ConsoleRow& row, std::ostream* out) {
    *out << row.name;
}

class HostConsoleTest : public testing::TestWithParam<ConsoleRow> {
protected:
    void TearDown() override {
        if (!SetConsoleTitleW(title.c_str())) {
            AllocConsole();
        }
    }

    void SetUp() override {
        // The console to start from: this test's own, under a title no other console has.
        // The console Wine gives a program started without a terminal has no title: a new one.
        if (!SetConsoleTitleW(title.c_str())) {
            FreeConsole();
            ASSERT_TRUE(AllocConsole());
            ASSERT_TRUE(SetConsoleTitleW(title.c_str()));
        }
    }

    const std::wstring title = L"Mivo host console test " + std::to_wstring(GetCurrentProcessId());
};

TEST_P(HostConsoleTest, AttachesToItsParentsConsoleOrOpensOneOnlyForADebugger) {
    const ConsoleRow& row = GetParam();
    HostLaunch launch;
    launch.underDebugger = row.underDebugger;
    if (!row.startedFromConsole) {
        // Nothing to attach to: this test lets go of its console, and the host does not inherit
        // one either.
        ASSERT_TRUE(FreeConsole());
        launch.detachedFromConsole = true;
    }
    HostRun run = RunHostExecutable(launch);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_TRUE(run.windowShown);

    const std::vector<std::string>& consoles = run.received["console"];
    const std::string ours(title.begin(), title.end());
    switch (row.expected) {
    case Console::ThisTestsConsole:
        EXPECT_EQ(consoles, std::vector<std::string>{ours});
        break;
    case Console::OwnNewConsole:
        ASSERT_EQ(consoles.size(), 1u) << "no console";
        EXPECT_NE(consoles[0], ours);
        break;
    case Console::None:
        EXPECT_TRUE(consoles.empty()) << consoles[0];
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Starts, HostConsoleTest,
    testing::Values(ConsoleRow{"fromAConsole", true, false, Console::ThisTestsConsole},
                    ConsoleRow{"fromAConsoleUnderADebugger", true, true, Console::ThisTestsConsole},
                    ConsoleRow{"withoutAConsole", false, false, Console::None},
                    ConsoleRow{"withoutAConsoleUnderADebugger", false, true,
                               Console::OwnNewConsole}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace mivo::test
