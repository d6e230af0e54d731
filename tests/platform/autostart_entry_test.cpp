// The autostart entry's text and place, and the one switch that starts the program in the tray
// (rows shared with the Win32 host's test).
#include "autostart_entry.h"
#include "hand_over.h"
#include "start_in_tray.h"
#include "start_in_tray_rows.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace mivo {
namespace {

// Reads an Exec value back as a desktop-entry reader does: the string escapes first, then the
// quoting, then "%%". Nothing where the value breaks the rules.
std::optional<std::vector<std::string>> execArguments(const std::string& value) {
    // First pass: a backslash counts only as the first of a pair, and the pair gives one
    // backslash. A single one, or one before another character, makes the whole value invalid.
    std::string unescaped;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\') {
            if (++i == value.size() || value[i] != '\\') {
                return std::nullopt;
            }
        }
        unescaped += value[i];
    }
    std::vector<std::string> arguments;
    std::size_t i = 0;
    while (i < unescaped.size()) {
        if (unescaped[i] == ' ') {
            ++i;
            continue;
        }
        std::string argument;
        if (unescaped[i] == '"') {
            // The loop has no end condition of its own: it leaves at the closing quote, or gives
            // up when the text ends before one.
            for (++i;; ++i) {
                if (i == unescaped.size()) {
                    return std::nullopt;
                }
                if (unescaped[i] == '"') {
                    ++i;
                    break;
                }
                // Inside quotes a backslash may stand only before a quote, backtick, dollar sign
                // or another backslash, and the character after it is taken literally.
                if (unescaped[i] == '\\') {
                    ++i;
                    if (i == unescaped.size() ||
                        std::string("\"`$\\").find(unescaped[i]) == std::string::npos) {
                        return std::nullopt;
                    }
                }
                argument += unescaped[i];
            }
        } else {
            for (; i < unescaped.size() && unescaped[i] != ' '; ++i) {
                // An unquoted argument must not hold any of these reserved characters; a program
                // path with one of them has to be written in quotes.
                if (std::string("\"'\\><~|&;$*?#()`").find(unescaped[i]) != std::string::npos) {
                    return std::nullopt;
                }
                argument += unescaped[i];
            }
        }
        std::string fields;
        // Last pass, for quoted and unquoted arguments alike: 50%%u reads back as 50%u, while a
        // lone percent sign, as in 50%u, would be a field code and is refused.
        for (std::size_t k = 0; k < argument.size(); ++k) {
            if (argument[k] == '%') {
                if (++k == argument.size() || argument[k] != '%') {
                    return std::nullopt;
                }
            }
            fields += argument[k];
        }
        arguments.push_back(fields);
    }
    return arguments;
}

std::string execLine(const std::string& entry) {
    // The leading newline ties the key to the start of a line, so a key that merely ends in Exec=
    // does not match. Newline and key are 6 characters, hence start + 6 for the value and end -
    // start - 6 for its length.
    const auto start = entry.find("\nExec=");
    if (start == std::string::npos) {
        return {};
    }
    // The search starts one past the newline already found, or it would find that one again.
    const auto end = entry.find('\n', start + 1);
    return entry.substr(start + 6, end - start - 6);
}

struct ExecCase {
    const char* name;
    std::string program;
    bool startInTray;
    std::string exec; // the line as written; empty when no entry can be written
};

class AutostartExec : public ::testing::TestWithParam<ExecCase> {};

// Checks the entry twice: against the exact text of the row, and by reading it back with
// execArguments, which must return the program path unchanged. A row with an empty exec expects no
// entry at all.
TEST_P(AutostartExec, WrittenAndReadBack) {
    const ExecCase& row = GetParam();
    const std::optional<std::string> text = autostartEntryText(row.program, row.startInTray);
    if (row.exec.empty()) {
        EXPECT_FALSE(text);
        return;
    }
    ASSERT_TRUE(text);
    // rfind with position 0 can only match at the very start, so this tests the prefix.
    EXPECT_EQ(text->rfind("[Desktop Entry]\nType=Application\n", 0), 0u);
    EXPECT_EQ(execLine(*text), row.exec);
    std::vector<std::string> expected{row.program};
    // The switch has to come back as an argument of its own after the program, even when the
    // program path is quoted.
    if (row.startInTray) {
        expected.emplace_back(kStartInTrayArgument);
    }
    EXPECT_EQ(execArguments(execLine(*text)), expected);
}

// Escaping happens in two layers. In the Backslash row the path holds one backslash; quoting makes
// it two and the string escape four, which a C++ literal spells with eight. A quote, dollar sign
// or backtick gets one backslash from quoting, doubled to two by the string escape. Newline and
// tab are refused, not escaped.
INSTANTIATE_TEST_SUITE_P(
    Programs, AutostartExec,
    ::testing::Values(
        ExecCase{"Plain", "/usr/bin/mivo-crm-desktop", false, "/usr/bin/mivo-crm-desktop"},
        ExecCase{"PlainInTray", "/usr/bin/mivo-crm-desktop", true,
                 "/usr/bin/mivo-crm-desktop --mivo-start-in-tray"},
        ExecCase{"Spaces", "/home/a b/Mivo CRM/MivoCRM", false, "\"/home/a b/Mivo CRM/MivoCRM\""},
        ExecCase{"SpacesInTray", "/home/a b/Mivo CRM/MivoCRM", true,
                 "\"/home/a b/Mivo CRM/MivoCRM\" --mivo-start-in-tray"},
        ExecCase{"QuoteDollarBacktick", "/opt/\"x\"/$HOME/`id`/MivoCRM", false,
                 "\"/opt/\\\\\"x\\\\\"/\\\\$HOME/\\\\`id\\\\`/MivoCRM\""},
        ExecCase{"Backslash", "/opt/a\\b/MivoCRM", true,
                 "\"/opt/a\\\\\\\\b/MivoCRM\" --mivo-start-in-tray"},
        ExecCase{"PercentIsNoFieldCode", "/opt/50%u/MivoCRM", false, "/opt/50%%u/MivoCRM"},
        ExecCase{"NewlineRefused", "/opt/a\nb/MivoCRM", false, ""},
        ExecCase{"TabRefused", "/opt/a\tb/MivoCRM", true, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The two variables are raw pointers so that a row can tell an unset one (null) from an empty one.
// An empty entry means no place could be found.
struct PlaceCase {
    const char* name;
    const char* xdgConfigHome;
    const char* home;
    std::optional<std::string> entry;
};

class AutostartPlace : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(AutostartPlace, FollowsTheBaseDirectoryRules) {
    const PlaceCase& row = GetParam();
    const auto entry = autostartEntryPath(row.xdgConfigHome, row.home, "mivo-crm-desktop");
    EXPECT_EQ(entry ? std::optional(entry->string()) : std::nullopt, row.entry);
}

// Only an absolute config home is used; unset, empty and relative ones fall back to .config under
// the home directory. The row with spaces has no home, so a usable config home is enough alone. A
// relative home yields nothing instead of a path that would depend on the current directory.
INSTANTIATE_TEST_SUITE_P(
    Environments, AutostartPlace,
    ::testing::Values(
        PlaceCase{"ConfigHomeSet", "/x/conf", "/home/u", "/x/conf/autostart/mivo-crm-desktop.desktop"},
        PlaceCase{"ConfigHomeUnset", nullptr, "/home/u",
                  "/home/u/.config/autostart/mivo-crm-desktop.desktop"},
        PlaceCase{"ConfigHomeEmpty", "", "/home/u",
                  "/home/u/.config/autostart/mivo-crm-desktop.desktop"},
        PlaceCase{"ConfigHomeRelative", "conf", "/home/u",
                  "/home/u/.config/autostart/mivo-crm-desktop.desktop"},
        PlaceCase{"ConfigHomeWithSpaces", "/x/my conf", nullptr,
                  "/x/my conf/autostart/mivo-crm-desktop.desktop"},
        PlaceCase{"Neither", nullptr, nullptr, std::nullopt},
        PlaceCase{"RelativeHomeOnly", nullptr, "home", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

class StartInTraySwitch : public ::testing::TestWithParam<test::StartInTrayRow> {};

TEST_P(StartInTraySwitch, OnlyTheWholeCommandLine) {
    test::ExpectStartInTrayRow(GetParam());
}

// The rows, the check and the row names all come from the shared header, so a row added there also
// runs here.
INSTANTIATE_TEST_SUITE_P(CommandLines, StartInTraySwitch,
                         ::testing::ValuesIn(test::StartInTrayRows()), test::StartInTrayRowName);

} // namespace
} // namespace mivo
