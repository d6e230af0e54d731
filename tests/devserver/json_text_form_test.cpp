/*
 * Checks scanJsonTextForm(), which judges how JSON text is written, not what it means: white space
 * between tokens, the choice of escapes, and valid UTF-8. The table runs one body per case and
 * expects either no problem or exactly one. Two separate tests cover how repeated faults are
 * merged and which text the scan hands on for parsing.
 */
#include "json_text_form.h"

#include <gtest/gtest.h>

#include <string>

namespace devserver {
namespace {

struct TextFormCase {
    const char* name;
    std::string body;
    // Empty when the body's form is right; otherwise a part of the one expected problem.
    std::string problem;
};

void PrintTo(const TextFormCase& row, std::ostream* out) {
    *out << row.name;
}

class TextFormTest : public ::testing::TestWithParam<TextFormCase> {};

// Demanding a single problem also catches a fault that is reported twice under different names.
TEST_P(TextFormTest, FindsExactlyTheExpectedFault) {
    const auto& row = GetParam();
    const auto scan = scanJsonTextForm(row.body);
    if (row.problem.empty()) {
        EXPECT_TRUE(scan.problems.empty()) << ::testing::PrintToString(scan.problems);
    } else {
        ASSERT_EQ(scan.problems.size(), 1u) << ::testing::PrintToString(scan.problems);
        EXPECT_NE(scan.problems.front().find(row.problem), std::string::npos)
            << scan.problems.front();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, TextFormTest,
    ::testing::Values(
        TextFormCase{"Compact", R"({"a":1,"b":[true,null],"c":{"d":"e"}})", ""},
        TextFormCase{"RawDevanagariAndEmoji", "{\"t\":\"लीड सूची 😀\"}", ""},
        TextFormCase{"ShortEscapes", R"({"t":"a\"b\\c\nd\te\rf\bg\fh"})", ""},
        TextFormCase{"ControlWithoutShortForm", R"({"t":"\u001f\u0000"})", ""},
        TextFormCase{"LoneSurrogates", R"({"t":"\ud800x\udfff"})", ""},
        TextFormCase{"SpacesInsideStrings", R"({"t":"a b  c"})", ""},
        TextFormCase{"EscapedQuoteKeepsStringOpen", R"({"t":"x\" y"})", ""},
        TextFormCase{"SpaceAfterColon", R"({"a": 1})", "white space between JSON tokens"},
        TextFormCase{"PrettyPrinted", "{\n  \"a\":1\n}", "white space between JSON tokens"},
        TextFormCase{"SpaceAfterEscapedBackslash", R"({"t":"x\\" ,"u":1})",
                     "white space between JSON tokens (at byte 10)"},
        TextFormCase{"EscapedNonAscii", R"({"t":"\u0921"})", "non-ASCII character U+0921"},
        TextFormCase{"EscapedSurrogatePair", R"({"t":"\ud83d\ude00"})",
                     "non-ASCII character U+1F600"},
        TextFormCase{"EscapedPrintableAscii", R"({"t":"\u0041"})", "character U+0041 escaped"},
        TextFormCase{"EscapedQuoteAsHex", R"({"t":"\u0022"})", "character U+0022 escaped"},
        TextFormCase{"NewlineAsHex", R"({"t":"\u000a"})", "its short escape is required"},
        TextFormCase{"EscapedSolidus", R"({"u":"http:\/\/x"})", "'/' escaped"},
        TextFormCase{"UpperCaseHex", R"({"t":"\u001F"})", "upper-case hex"},
        TextFormCase{"StrayByte", "{\"t\":\"\xff\"}", "not valid UTF-8"},
        TextFormCase{"OverlongSlash", "{\"t\":\"\xc0\xaf\"}", "not valid UTF-8"},
        TextFormCase{"RawSurrogateBytes", "{\"t\":\"\xed\xa0\x80\"}", "not valid UTF-8"},
        TextFormCase{"TruncatedSequence", "{\"t\":\"\xe0\xa4\"}", "not valid UTF-8"}),
    [](const auto& info) { return std::string(info.param.name); });

// The text has eight spaces outside strings, at bytes 1, 5, 7, 9, 11, 15, 17 and 19: the first is
// named and the other 7 are counted.
TEST(TextFormScan, CountsRepeatsOfOneFaultOnOneLine) {
    const auto scan = scanJsonTextForm("{ \"a\" : 1 , \"b\" : 2 }");
    ASSERT_EQ(scan.problems.size(), 1u);
    EXPECT_EQ(scan.problems.front(), "white space between JSON tokens (at byte 1, and 7 more)");
}

// The replacement is as long as the escape it replaces, six characters, and the other escapes stay
// as written.
TEST(TextFormScan, ParsableTextReplacesOnlyLoneSurrogates) {
    const auto scan = scanJsonTextForm(R"({"t":"\ud800\n\u0007"})");
    EXPECT_EQ(scan.parsableText, R"({"t":"\ufffd\n\u0007"})");
}

} // namespace
} // namespace devserver
