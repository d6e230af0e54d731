// One program per user: real MivoCRM.exe processes with the stand-in engine, the hand-over's
// checks, and a holder that died.
#include "host_process.h"
#include "single_instance.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace mivo::test {
namespace {

using host::HandOverResult;
using Values = std::vector<std::string>;

constexpr char kLeadLink[] = "mivo-crm://leads/4711";
constexpr char kNulMessage[] = "activate\nmivo-crm://le\0ds\n";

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

// --- The hand-over message ---------------------------------------------------------------

struct MessageRow {
    const char* name;
    std::string message;
    std::optional<std::optional<std::string>> expected; // outer empty: refused
};

void PrintTo(const MessageRow& row, std::ostream* out) {
    *out << row.name;
}

class HandOverMessageTest : public testing::TestWithParam<MessageRow> {};

TEST_P(HandOverMessageTest, OnlyWhatComposeMakesIsTaken) {
    const MessageRow& row = GetParam();
    std::optional<host::HandOver> parsed = host::ParseHandOver(row.message);
    ASSERT_EQ(parsed.has_value(), row.expected.has_value());
    if (parsed) {
        EXPECT_EQ(parsed->link, *row.expected);
    }
}

std::string LinkOfBytes(size_t size) {
    std::string link = "mivo-crm://leads/";
    link.append(size - link.size(), 'a');
    return link;
}

INSTANTIATE_TEST_SUITE_P(
    Messages, HandOverMessageTest,
    testing::Values(
        MessageRow{"activateOnly", "activate\n", std::optional<std::string>()},
        MessageRow{"withLink", "activate\nmivo-crm://leads/4711\n",
                   std::optional<std::string>(kLeadLink)},
        MessageRow{"nonAsciiLink", "activate\nmivo-crm://leads/K\xC3\xB6ln\n",
                   std::optional<std::string>("mivo-crm://leads/K\xC3\xB6ln")},
        MessageRow{"longestLink", "activate\n" + LinkOfBytes(host::kMaxHandOverLinkBytes) + "\n",
                   std::optional<std::string>(LinkOfBytes(host::kMaxHandOverLinkBytes))},
        MessageRow{"linkOneByteTooLong",
                   "activate\n" + LinkOfBytes(host::kMaxHandOverLinkBytes + 1) + "\n",
                   {}},
        MessageRow{"empty", "", {}}, MessageRow{"otherHeader", "open\nmivo-crm://leads/4711\n", {}},
        MessageRow{"headerWithoutLineEnd", "activate", {}},
        MessageRow{"linkWithoutLineEnd", "activate\nmivo-crm://leads/4711", {}},
        MessageRow{"secondLine", "activate\nmivo-crm://a\nmivo-crm://b\n", {}},
        MessageRow{"carriageReturn", "activate\nmivo-crm://leads/4711\r\n", {}},
        MessageRow{"nulInLink", std::string(kNulMessage, sizeof(kNulMessage) - 1), {}},
        MessageRow{"invalidUtf8", "activate\nmivo-crm://leads/\xC3\x28\n", {}},
        MessageRow{"notALink", "activate\nleads/4711\n", {}},
        MessageRow{"emptyLink", "activate\n\n", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HandOverMessageTest, ComposeCarriesWhatParseTakesAndNothingElse) {
    for (const std::optional<std::string>& link :
         {std::optional<std::string>(), std::optional<std::string>(kLeadLink)}) {
        std::optional<std::string> message = host::ComposeHandOver(link);
        ASSERT_TRUE(message.has_value());
        std::optional<host::HandOver> parsed = host::ParseHandOver(*message);
        ASSERT_TRUE(parsed.has_value());
        EXPECT_EQ(parsed->link, link);
    }
    EXPECT_FALSE(host::ComposeHandOver(LinkOfBytes(host::kMaxHandOverLinkBytes + 1)));
    EXPECT_FALSE(host::ComposeHandOver(std::string("mivo-crm://a\nb")));
}

struct LinkRow {
    const char* argument;
    bool link;
};

class LinkArgumentTest : public testing::TestWithParam<LinkRow> {};

TEST_P(LinkArgumentTest, ASchemeOfTwoCharactersOrMoreMakesALink) {
    EXPECT_EQ(host::IsLinkArgument(GetParam().argument), GetParam().link);
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, LinkArgumentTest,
    testing::Values(LinkRow{"mivo-crm://leads/4711", true}, LinkRow{"HTTPS://example.test/", true},
                    LinkRow{"mailto:someone@example.test", true}, LinkRow{"a+b.c-d:x", true},
                    LinkRow{"C:\\Users\\someone\\file.txt", false}, LinkRow{"--verbose", false},
                    LinkRow{"mivo-crm:", false}, LinkRow{"1mivo:x", false},
                    LinkRow{"mi vo:x", false}, LinkRow{"plain", false}));

TEST(LinkArgumentTest, TheFirstLinkAmongTheArgumentsIsHandedOver) {
    EXPECT_EQ(host::FirstLinkArgument({"--verbose", "C:\\file", kLeadLink, "https://x.test/"}),
              std::optional<std::string>(kLeadLink));
    EXPECT_EQ(host::FirstLinkArgument({"--verbose", "C:\\file"}), std::nullopt);
}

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
        // stderr is in text mode: the line end is CR LF.
        SecondStartRow{"linkTooLong",
                       L"mivo-crm://leads/" + std::wstring(host::kMaxHandOverLinkBytes, L'7'),
                       Behind::Minimised,
                       {},
                       "The link is too long or not valid text; only the window was brought "
                       "forward.\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FirstStartTest, TheLinkIsAnEntryPointArgument) {
    HostLaunch launch;
    launch.arguments = L"mivo-crm://leads/4711";
    HostRun run = RunHostExecutable(launch);

    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_TRUE(run.windowShown);
    EXPECT_EQ(run.received["arg"], Values{kLeadLink});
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
    EXPECT_EQ(run.received["arg"], Values{kLeadLink});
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

    const std::string oversized = "activate\n" + std::string(host::kMaxHandOverBytes, 'a') + "\n";
    const std::vector<std::string> refused = {
        oversized,
        "activate\nmivo-crm://leads/4711\r\n",
        "activate\nmivo-crm://leads/\xC3\x28\n",
        "open\nmivo-crm://leads/4711\n",
        "",
    };
    for (const std::string& message : refused) {
        EXPECT_EQ(host::SendHandOver(pipe, message, 5000), HandOverResult::Refused)
            << message.substr(0, 40);
    }
    // Refused means untouched: still minimised, no link.
    EXPECT_TRUE(IsIconic(holder.window));
    EXPECT_EQ(holder.process.Report()["link"], Values{});

    std::optional<std::string> valid = host::ComposeHandOver(std::string(kLeadLink));
    ASSERT_TRUE(valid);
    EXPECT_EQ(host::SendHandOver(pipe, *valid, 5000), HandOverResult::Accepted);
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

    HostLaunch second;
    second.arguments = L"mivo-crm://leads/4711";
    second.closeWhenShown = false;
    HostRun run = RunHostExecutable(second);
    CloseHandle(silent);

    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0u) << run.output;
    ASSERT_TRUE(holder.process.WaitForReport(
        [](const HostReport& report) { return report.count("foreground") != 0; }));
    EXPECT_EQ(holder.process.Report()["link"], Values{kLeadLink});
    EXPECT_EQ(holder.process.Close(), std::optional<DWORD>(0));
}

} // namespace
} // namespace mivo::test
