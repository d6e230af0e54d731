#include "command_line.h"

#include "hand_over.h"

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

struct HiddenStartRow {
    const char* name;
    std::vector<std::string> arguments;
    bool hidden;
};

void PrintTo(const HiddenStartRow& row, std::ostream* out) {
    *out << row.name;
}

class HiddenStartTest : public testing::TestWithParam<HiddenStartRow> {};

// Fault guarded against: a link (or a launcher's split of one) that starts the program without
// a window, or the switch read as a link and refused.
TEST_P(HiddenStartTest, OnlyTheOneSwitchAloneStartsHidden) {
    const HiddenStartRow& row = GetParam();
    EXPECT_EQ(IsHiddenStart(row.arguments), row.hidden);
    if (row.hidden) {
        const StartLink link = startLinkOf(row.arguments);
        EXPECT_FALSE(link.link.has_value());
        EXPECT_FALSE(link.refused);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, HiddenStartTest,
    testing::Values(HiddenStartRow{"theSwitch", {"--hidden"}, true},
                    HiddenStartRow{"none", {}, false},
                    HiddenStartRow{"linkNamedLikeIt", {"mivo-crm:--hidden"}, false},
                    HiddenStartRow{"afterEndOfOptions", {"--", "--hidden"}, false},
                    HiddenStartRow{"withALink", {"--hidden", "mivo-crm:open"}, false},
                    HiddenStartRow{"linkFirst", {"mivo-crm:open", "--hidden"}, false},
                    HiddenStartRow{"twice", {"--hidden", "--hidden"}, false},
                    HiddenStartRow{"upperCase", {"--HIDDEN"}, false},
                    HiddenStartRow{"trailingSpace", {"--hidden "}, false},
                    HiddenStartRow{"singleDash", {"-hidden"}, false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace mivo::host
