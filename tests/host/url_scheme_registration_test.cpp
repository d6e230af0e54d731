// The mivo-crm: scheme under HKCU\Software\Classes: what is written, what is left alone, and
// what Wine's own reg.exe reads back after a real start.
#include "common/hand_over.h"
#include "host_process.h"
#include "import_hook.h"
#include "url_scheme_registration.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace mivo::test {
namespace {

using host::SchemeRegistration;

constexpr wchar_t kExecutable[] = L"C:\\Program Files\\Mivo CRM\\MivoCRM.exe";
constexpr wchar_t kOtherExecutable[] = L"C:\\Old Place\\MivoCRM.exe";
const std::wstring kKey = host::kUrlSchemeKey;

// The value names RegSetValueExW was called with while it lives ("" for a default value).
class RegistryWrites {
public:
    RegistryWrites() : hook("advapi32.dll", "RegSetValueExW", reinterpret_cast<void*>(&Record)) {
        active = this;
    }
    ~RegistryWrites() { active = nullptr; }
    bool Installed() const { return hook.Installed(); }
    std::vector<std::wstring> names;

private:
    // Takes the place of RegSetValueExW, so its signature and calling convention must match
    // exactly. A default value may come with a null name, from which no string can be built, hence
    // the L"".
    static LSTATUS WINAPI Record(HKEY key, LPCWSTR name, DWORD reserved, DWORD type,
                                 const BYTE* data, DWORD size) {
        active->names.emplace_back(name != nullptr ? name : L"");
        // The real write still happens, so the test can check the registry afterwards. It has to
        // go through Original: a call by name from this executable would use the patched slot and
        // end up here again without end.
        return active->hook.Original<decltype(&RegSetValueExW)>()(key, name, reserved, type, data,
                                                                  size);
    }
    // Record is a static function without an object of its own and finds the recorder through this
    // pointer, so only one RegistryWrites may live at a time.
    static RegistryWrites* active;
    ImportHook hook;
};

RegistryWrites* RegistryWrites::active = nullptr;

// Removes the key with its subkeys. The result is ignored because the key need not exist.
void DeleteScheme() {
    RegDeleteTreeW(HKEY_CURRENT_USER, kKey.c_str());
}

// Creates the key if it is missing. The size is in bytes and includes the terminator: L"ab" gives
// (2 + 1) * 2 = 6.
void SetText(const std::wstring& key, const wchar_t* name, const std::wstring& text,
             DWORD type = REG_SZ) {
    RegSetKeyValueW(HKEY_CURRENT_USER, key.c_str(), name, type, text.c_str(),
                    static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}

// Gives nullopt for a value that is missing, does not fit the buffer or is not REG_SZ.
// RRF_NOEXPAND keeps a REG_EXPAND_SZ value under its own type, so it is turned down here instead
// of passing as equal text.
std::optional<std::wstring> ReadText(const std::wstring& key, const wchar_t* name) {
    wchar_t text[512] = {};
    DWORD size = sizeof(text);
    DWORD type = 0;
    if (RegGetValueW(HKEY_CURRENT_USER, key.c_str(), name, RRF_RT_ANY | RRF_NOEXPAND, &type, text,
                     &size) != ERROR_SUCCESS ||
        type != REG_SZ) {
        return std::nullopt;
    }
    return std::wstring(text);
}

struct RegistrationRow {
    const char* name;
    std::function<void()> before; // the state a start finds
    SchemeRegistration outcome;
    // Value names in the order written, without their keys: the default values of the scheme key,
    // DefaultIcon and command all appear as L"".
    std::vector<std::wstring> written;
};

void PrintTo(const RegistrationRow& row, std::ostream* out) {
    *out << row.name;
}

class SchemeRegistrationTest : public testing::TestWithParam<RegistrationRow> {
protected:
    void SetUp() override { DeleteScheme(); }
    void TearDown() override { DeleteScheme(); }
};

TEST_P(SchemeRegistrationTest, WritesWhatIsMissingOrElsewhereAndEndsRight) {
    const RegistrationRow& row = GetParam();
    row.before();
    // Created after before() has run, so that the writes which set up the starting state are not
    // counted.
    RegistryWrites writes;
    // Without a patched slot no name would be recorded, and a row that expects no writes would
    // pass without proving anything.
    ASSERT_TRUE(writes.Installed());

    EXPECT_EQ(host::RegisterUrlScheme(kExecutable), row.outcome);

    EXPECT_EQ(writes.names, row.written);
    EXPECT_EQ(ReadText(kKey, nullptr), L"URL:Mivo CRM");
    // Present but empty is what counts: a missing value would read as nullopt, which does not
    // equal L"".
    EXPECT_EQ(ReadText(kKey, L"URL Protocol"), L"");
    EXPECT_EQ(ReadText(kKey + L"\\DefaultIcon", nullptr), std::wstring(kExecutable) + L",0");
    EXPECT_EQ(ReadText(kKey + L"\\shell\\open\\command", nullptr),
              L"\"" + std::wstring(kExecutable) + L"\" -- \"%1\"");
}

// Each row's list shows that only wrong values are rewritten. After movedProgram the scheme's name
// and "URL Protocol" are still right, while the icon and the command hold the old path, so two
// default values are written: {L"", L""}.
INSTANTIATE_TEST_SUITE_P(
    StartStates, SchemeRegistrationTest,
    testing::Values(
        RegistrationRow{
            "firstRun", [] {}, SchemeRegistration::Written, {L"", L"URL Protocol", L"", L""}},
        RegistrationRow{"rightAlready",
                        [] { host::RegisterUrlScheme(kExecutable); },
                        SchemeRegistration::AlreadyRegistered,
                        {}},
        RegistrationRow{"movedProgram",
                        [] { host::RegisterUrlScheme(kOtherExecutable); },
                        SchemeRegistration::Written,
                        {L"", L""}},
        RegistrationRow{"urlProtocolMissing",
                        [] {
                            host::RegisterUrlScheme(kExecutable);
                            // Takes out this one value and leaves the rest right, so exactly one
                            // write is expected.
                            RegDeleteKeyValueW(HKEY_CURRENT_USER, kKey.c_str(), L"URL Protocol");
                        },
                        SchemeRegistration::Written,
                        {L"URL Protocol"}},
        // The same text as REG_EXPAND_SZ would be expanded by the shell: not the same value.
        RegistrationRow{"commandOfAnotherType",
                        [] {
                            host::RegisterUrlScheme(kExecutable);
                            SetText(kKey + L"\\shell\\open\\command", nullptr,
                                    L"\"" + std::wstring(kExecutable) + L"\" -- \"%1\"",
                                    REG_EXPAND_SZ);
                        },
                        SchemeRegistration::Written,
                        {L""}},
        RegistrationRow{"otherName",
                        [] {
                            host::RegisterUrlScheme(kExecutable);
                            SetText(kKey, nullptr, L"URL:Something else");
                        },
                        SchemeRegistration::Written,
                        {L""}}),
    [](const auto& info) { return std::string(info.param.name); });

// Runs Wine's reg.exe with the arguments; its output, and its exit code.
struct RegRun {
    // Stays at 255 when the process cannot be created, so that a failed launch is not read as
    // success.
    DWORD exitCode = 255;
    std::string output;
};

RegRun RunReg(const std::wstring& arguments) {
    const std::wstring path = TemporaryFile(L"reg");
    HANDLE output = CreateInheritableOutput(path);
    STARTUPINFOW startup = StartupWritingTo(output);
    std::wstring commandLine = L"reg.exe " + arguments;
    PROCESS_INFORMATION process{};
    RegRun run;
    // Handle inheritance must be on, or the child could not write to the output file.
    // CreateProcessW may change the command line in place, which is why it is passed as a writable
    // buffer.
    if (CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, DETACHED_PROCESS,
                       nullptr, nullptr, &startup, &process)) {
        // If reg.exe is still running after 20 s, the exit code read next is STILL_ACTIVE (259),
        // which is not 0 either.
        WaitForSingleObject(process.hProcess, 20000);
        GetExitCodeProcess(process.hProcess, &run.exitCode);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    // Closed before the file is read and deleted, since an open handle can stand in the way of
    // both.
    CloseHandle(output);
    run.output = ReadWholeFile(path);
    DeleteFileW(path.c_str());
    return run;
}

// reg query prints "    <name>    <type>    <data>" per value; the lines of one key's values.
std::vector<std::string> ValueLines(const std::string& output) {
    std::vector<std::string> lines;
    std::istringstream in(output);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.starts_with("    ")) {
            lines.push_back(line.substr(4));
        }
    }
    return lines;
}

// Cuts each wide character down to one char, which is right for ASCII text only.
std::string Narrow(const std::wstring& text) {
    return std::string(text.begin(), text.end());
}

TEST(SchemeRegistrationProcessTest, AStartRegistersTheSchemeForTheUserAsRegReadsIt) {
    // Cleared first, so that what reg.exe finds below comes from this start and not from an
    // earlier one.
    DeleteScheme();
    HostRun run = RunHostExecutable({});
    ASSERT_TRUE(run.finished);
    ASSERT_EQ(run.exitCode, 0u);

    const std::string executable = Narrow(StandInHostExecutablePath());
    RegRun top = RunReg(L"query \"HKCU\\Software\\Classes\\mivo-crm\"");
    ASSERT_EQ(top.exitCode, 0u) << top.output;
    EXPECT_EQ(ValueLines(top.output),
              (std::vector<std::string>{"(Default)    REG_SZ    URL:Mivo CRM",
                                        "URL Protocol    REG_SZ    "}))
        << top.output;
    RegRun icon = RunReg(L"query \"HKCU\\Software\\Classes\\mivo-crm\\DefaultIcon\"");
    EXPECT_EQ(ValueLines(icon.output),
              std::vector<std::string>{"(Default)    REG_SZ    " + executable + ",0"})
        << icon.output;
    RegRun command = RunReg(L"query \"HKCU\\Software\\Classes\\mivo-crm\\shell\\open\\command\"");
    EXPECT_EQ(ValueLines(command.output),
              std::vector<std::string>{"(Default)    REG_SZ    \"" + executable + "\" -- \"%1\""})
        << command.output;
    // Nothing machine-wide.
    EXPECT_NE(RunReg(L"query \"HKLM\\Software\\Classes\\mivo-crm\"").exitCode, 0u);
    DeleteScheme();
}

// A launcher that lets a quote through puts the rest of the link on the registered command
// line as arguments of their own. Fault guarded against: those reaching the engine as options,
// or part of the link opened as if it were the whole.
TEST(SchemeRegistrationProcessTest, ALinkWithAQuoteOnTheRegisteredCommandLineIsRefusedWhole) {
    DeleteScheme();
    ASSERT_EQ(RunHostExecutable({}).exitCode, 0u);
    std::optional<std::wstring> command = ReadText(kKey + L"\\shell\\open\\command", nullptr);
    ASSERT_TRUE(command);
    // The launch below takes arguments only, so the quoted program path and the blank after it are
    // cut from the registered command, leaving -- "%1".
    const std::wstring program = L"\"" + StandInHostExecutablePath() + L"\" ";
    ASSERT_TRUE(command->starts_with(program)) << Narrow(*command);
    std::wstring arguments = command->substr(program.size());
    const size_t placeholder = arguments.find(L"%1");
    ASSERT_NE(placeholder, std::wstring::npos);
    arguments.replace(placeholder, 2,
                      L"mivo-crm://leads/1\" --remote-debugging-port=9222 -platformpluginpath "
                      L"C:\\x \"y");

    HostLaunch launch;
    launch.arguments = arguments;
    HostRun run = RunHostExecutable(launch);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0u) << run.output;
    // Only the link is refused: the program still opens its window and ends normally, while the
    // engine gets neither a start link nor any of the stray arguments.
    EXPECT_TRUE(run.windowShown);
    // stderr is in text mode: the line end is CR LF.
    EXPECT_EQ(run.output, std::string(kRefusedLinkText) + "\r\n");
    EXPECT_EQ(run.received["arg"], std::vector<std::string>{});
    EXPECT_EQ(run.received["start"], std::vector<std::string>{});
    DeleteScheme();
}

} // namespace
} // namespace mivo::test
