/*
 * Checks the JSON text code from both ends: encodeJsonText turns a value into text, and
 * parseJsonText turns text into a value or an empty result. The encoder is tried first on values
 * built by hand. Round trips then send parsed text through that same encoder, so one expected
 * string covers both halves. The last groups hold what the parser must turn down. Encoded text is
 * compared as a whole string, so spacing, the case of hex digits and member order all count.
 */
#include "json_text.h"

#include <gtest/gtest.h>

namespace mivo {
namespace {

using Json = nlohmann::ordered_json;

struct EncodeCase {
    // Becomes the last part of the test's name, so it must be unique in the suite and made of
    // letters, digits or underscores.
    const char* name;
    Json value;
    std::string expected;
};

class JsonTextEncoding : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(JsonTextEncoding, WritesTheExactTextForm) {
    EXPECT_EQ(encodeJsonText(GetParam().value), GetParam().expected);
}

// The three bytes hold the bits 1101 100000 111101, which is D83D. Strict UTF-8 forbids a
// surrogate in this form, so the encoder has to write it as an escape instead of copying the
// bytes.
const std::string kLoneHigh = "\xED\xA0\xBD"; // U+D83D on its own
const std::string kLoneLow = "\xED\xB8\x80";  // U+DE00 on its own

// Strings with a NUL inside need their length given, or they would end at it. 9007199254740993 is
// 2^53 + 1, which a double cannot hold, and 18446744073709551615 is the largest unsigned 64-bit
// number, so both show that integers never pass through a double or a signed type.
INSTANTIATE_TEST_SUITE_P(
    Values, JsonTextEncoding,
    ::testing::Values(
        EncodeCase{"QuoteAndBackslash", "say \"hi\" \\ bye", R"("say \"hi\" \\ bye")"},
        EncodeCase{"ShortEscapes", "\b\t\n\f\r", R"("\b\t\n\f\r")"},
        EncodeCase{"OtherControlsLowercaseHex", std::string("\x01\x1f\x0b", 3),
                   R"("\u0001\u001f\u000b")"},
        EncodeCase{"NulCharacter", std::string("a\0b", 3), R"("a\u0000b")"},
        EncodeCase{"SlashAndDelAsThemselves", "a/b\x7f", "\"a/b\x7f\""},
        EncodeCase{"DevanagariRaw", "लीड सूची", "\"लीड सूची\""},
        EncodeCase{"EmojiRaw", "😀", "\"😀\""},
        EncodeCase{"LoneHighSurrogate", "a" + kLoneHigh + "b", R"("a\ud83db")"},
        EncodeCase{"LoneLowSurrogate", kLoneLow, R"("\ude00")"},
        EncodeCase{"Integers", Json::array({0, -7, 9007199254740993LL, 18446744073709551615ULL}),
                   "[0,-7,9007199254740993,18446744073709551615]"},
        EncodeCase{"RealNumber", 1.5, "1.5"},
        EncodeCase{"LiteralsAndEmpties",
                   Json{{"n", nullptr}, {"t", true}, {"f", false}, {"a", Json::array()},
                        {"o", Json::object()}},
                   R"({"n":null,"t":true,"f":false,"a":[],"o":{}})"},
        EncodeCase{"MemberOrderKept", Json{{"type", "click"}, {"at", "x"}, {"b", 1}, {"a", 2}},
                   R"({"type":"click","at":"x","b":1,"a":2})"},
        EncodeCase{"KeysEscapedToo", Json{{"k\"\n", 1}}, R"({"k\"\n":1})"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(JsonTextEncoding, RefusesNumbersWithoutJsonForm) {
    EXPECT_THROW(encodeJsonText(Json(std::numeric_limits<double>::quiet_NaN())),
                 std::invalid_argument);
    // The same refusal one level down: the check has to reach members, not just the outermost
    // value.
    EXPECT_THROW(encodeJsonText(Json{{"x", std::numeric_limits<double>::infinity()}}),
                 std::invalid_argument);
}

TEST(JsonTextParsing, KeepsMemberOrderAndTypes) {
    // The spaces and the line break between tokens are legal and must leave no trace in the
    // encoded text.
    const auto parsed = parseJsonText(R"( {"type":"click", "at":"2025", "line":42, "r":2.5,
                                          "z":null, "list":[true,false], "a":{"y":1,"x":2}} )");
    ASSERT_TRUE(parsed);
    EXPECT_EQ(encodeJsonText(*parsed),
              R"({"type":"click","at":"2025","line":42,"r":2.5,"z":null,"list":[true,false],"a":{"y":1,"x":2}})");
    EXPECT_TRUE((*parsed)["line"].is_number_integer());
}

struct RoundTripCase {
    const char* name;
    std::string text;     // as a browser writes it
    std::string expected; // as the log file gets it
};

class JsonTextRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(JsonTextRoundTrip, PageTextReachesTheFileExactly) {
    const auto parsed = parseJsonText(GetParam().text);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(encodeJsonText(*parsed), GetParam().expected);
}

// A lone surrogate survives as an escape, while a proper pair joins into one raw character.
// 123456789012345678 is above 2^53 and keeps its digits only as an integer. 0.0000001e-320 is
// 1e-327, below the smallest double, so it becomes 0.0, and -1e-400 keeps its sign.
INSTANTIATE_TEST_SUITE_P(
    Strings, JsonTextRoundTrip,
    ::testing::Values(
        RoundTripCase{"LoneHighSurrogateEscape", R"(["x\ud83d"])", R"(["x\ud83d"])"},
        RoundTripCase{"LoneLowSurrogateEscape", R"(["\uDE00y"])", R"(["\ude00y"])"},
        RoundTripCase{"HighFollowedByNonLow", R"(["\ud83d\u0041"])", R"(["\ud83dA"])"},
        RoundTripCase{"PairBecomesOneCharacter", R"(["\ud83d\ude00"])", "[\"😀\"]"},
        RoundTripCase{"EscapedDevanagariBecomesRaw", R"(["\u0932\u0940\u0921"])", "[\"लीड\"]"},
        RoundTripCase{"EscapedSlash", R"(["a\/b"])", R"(["a/b"])"},
        RoundTripCase{"BigInteger", "[123456789012345678]", "[123456789012345678]"},
        RoundTripCase{"BelowDoubleRangeIsZero", "[1e-400,-1e-400,0.0000001e-320]", "[0.0,-0.0,0.0]"},
        RoundTripCase{"LargestDouble", "[1.7976931348623157e308]", "[1.7976931348623157e+308]"}),
    [](const auto& info) { return std::string(info.param.name); });

class JsonTextRejects : public ::testing::TestWithParam<std::string> {};

TEST_P(JsonTextRejects, MalformedText) {
    EXPECT_FALSE(parseJsonText(GetParam()));
}

// Numbers are refused by their value, not by their exponent: 123456789e301 is about 1.2e309 and
// 0.000001e400 is 1e394, both beyond the largest double.
INSTANTIATE_TEST_SUITE_P(Texts, JsonTextRejects,
                         ::testing::Values("", "{", "{\"a\":}", "[1,]", "tru", "\"abc",
                                           "\"bad \\x escape\"", "\"raw\ncontrol\"", "01",
                                           "1.", "{\"a\":1} trailing", "{'a':1}", "NaN",
                                           "\"\\u12G4\"", "1e400", "-1e400", "[1E+309]",
                                           "123456789e301", "0.000001e400"));

// The limit is 256 levels, the innermost empty array included. The brackets balance in each text,
// so depth alone can be the reason for a refusal.
TEST(JsonTextParsing, RefusesNestingBeyondTheLimit) {
    const std::string deep = std::string(10000, '[') + std::string(10000, ']');
    EXPECT_FALSE(parseJsonText(deep));
    const std::string allowed = std::string(256, '[') + std::string(256, ']');
    EXPECT_TRUE(parseJsonText(allowed));
    const std::string oneTooDeep = std::string(257, '[') + std::string(257, ']');
    EXPECT_FALSE(parseJsonText(oneTooDeep));
}

} // namespace
} // namespace mivo
