#include "host_process.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mivo::test {
namespace {

struct ExitRow {
    const char* name;
    std::wstring standInFailure; // empty: the engine works
    DWORD exitCode;
    std::string output;
    bool windowShown;
};

void PrintTo(const ExitRow& row, std::ostream* out) {
    *out << row.name;
}

class HostExitTest : public testing::TestWithParam<ExitRow> {};

TEST_P(HostExitTest, ExitCodeOutputAndWindow) {
    const ExitRow& row = GetParam();
    HostLaunch launch;
    if (!row.standInFailure.empty()) {
        launch.environment.emplace_back(L"MIVO_STANDIN_FAIL", row.standInFailure);
    }

    HostRun run = RunHostExecutable(launch);

    ASSERT_TRUE(run.finished) << "MivoCRM.exe did not end";
    EXPECT_EQ(run.exitCode, row.exitCode);
    EXPECT_EQ(run.output, row.output);
    EXPECT_EQ(run.windowShown, row.windowShown);
    if (row.windowShown) {
        EXPECT_EQ(run.shownTitle, L"Mivo CRM Desktop");
    }
}

INSTANTIATE_TEST_SUITE_P(Runs, HostExitTest,
                         // stderr is in text mode: the line end is CR LF.
                         testing::Values(ExitRow{"closedByTheUser", L"", 0, "", true},
                                         ExitRow{"engineFails", L"engine", 1,
                                                 "Failed to create view controller.\r\n", false},
                                         ExitRow{"viewControllerFails", L"view-controller", 1,
                                                 "Failed to create view controller.\r\n", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HostProjectTest, TheEngineGetsTheRelativeDataFolderPaths) {
    HostRun run = RunHostExecutable({});

    ASSERT_TRUE(run.finished);
    using Values = std::vector<std::string>;
    EXPECT_EQ(run.received["assets"], Values{"data\\assets"});
    EXPECT_EQ(run.received["icu"], Values{"data\\icudtl.dat"});
    EXPECT_EQ(run.received["module"], Values{"data\\app.so"});
    EXPECT_EQ(run.received["entry"], Values{""});
}

struct ArgumentsRow {
    const char* name;
    std::wstring commandLine;
    std::vector<std::string> startLink; // what the engine gets as the start link
};

void PrintTo(const ArgumentsRow& row, std::ostream* out) {
    *out << row.name;
}

class HostArgumentsTest : public testing::TestWithParam<ArgumentsRow> {};

// Fault guarded against: arguments reaching the engine, which reads Qt's and Chromium's
// options in them, or a link whose characters change on the way.
TEST_P(HostArgumentsTest, TheEngineGetsTheLinkInUtf8AndNoArgument) {
    HostLaunch launch;
    launch.arguments = GetParam().commandLine;
    HostRun run = RunHostExecutable(launch);

    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_EQ(run.received["arg"], std::vector<std::string>{});
    EXPECT_EQ(run.received["start"], GetParam().startLink);
}

INSTANTIATE_TEST_SUITE_P(
    CommandLines, HostArgumentsTest,
    testing::Values(
        ArgumentsRow{"none", L"", {}},
        ArgumentsRow{"options", L"-platformpluginpath C:\\x --remote-debugging-port=9222", {}},
        ArgumentsRow{"quotedWithSpaces", L"plain \"mivo-crm://a/two words\"",
                     {"mivo-crm://a/two words"}},
        ArgumentsRow{"nonAscii", L"mivo-crm://r\u00e9sum\u00e9/\U0001F642",
                     {"mivo-crm://r\xC3\xA9sum\xC3\xA9/\xF0\x9F\x99\x82"}},
        // A lone high surrogate is no text: no link at all rather than a changed one.
        ArgumentsRow{"unpairedSurrogate", L"mivo-crm://bad\xD800" L"half", {}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace mivo::test
