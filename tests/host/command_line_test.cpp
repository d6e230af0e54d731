/*
 * Runs two tables of cases against the host's command-line helpers, one test per row. The UTF-8
 * table pairs a wide string with the exact bytes expected back. The tray table takes its rows, its
 * check and its row names from start_in_tray_rows.h, so a new tray case is added there.
 */
#include "command_line.h"

#include "hand_over.h"
#include "start_in_tray_rows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mivo::host {
namespace {

struct Utf8Row {
    const char* name;
    const wchar_t* text;
    std::string expected;
};

void PrintTo(const Utf8Row& row, std::ostream* out) {
    *out << row.name;
}

class WideToUtf8Test : public testing::TestWithParam<Utf8Row> {};

TEST_P(WideToUtf8Test, Converts) {
    EXPECT_EQ(WideToUtf8(GetParam().text), GetParam().expected);
}

// Text with an unpaired or swapped surrogate converts to an empty string as a whole: the lone one
// between "a" and "b" loses both letters too. That literal is split because a hex escape would
// take the "b" as another digit.
INSTANTIATE_TEST_SUITE_P(Texts, WideToUtf8Test,
                         testing::Values(Utf8Row{"null", nullptr, ""}, Utf8Row{"empty", L"", ""},
                                         Utf8Row{"ascii", L"Mivo CRM", "Mivo CRM"},
                                         Utf8Row{"twoAndFourBytes", L"\u00e9\U0001F642",
                                                 "\xC3\xA9\xF0\x9F\x99\x82"},
                                         Utf8Row{"loneHighSurrogate",
                                                 L"a\xD800"
                                                 L"b",
                                                 ""},
                                         Utf8Row{"loneLowSurrogate", L"\xDC00", ""},
                                         Utf8Row{"swappedPair", L"\xDE42\xD83D", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

class StartInTrayTest : public testing::TestWithParam<test::StartInTrayRow> {};

TEST_P(StartInTrayTest, OnlyTheWholeCommandLine) {
    test::ExpectStartInTrayRow(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Arguments, StartInTrayTest, testing::ValuesIn(test::StartInTrayRows()),
                         test::StartInTrayRowName);

} // namespace
} // namespace mivo::host
