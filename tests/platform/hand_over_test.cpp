// What counts as a link among the arguments, and the message that carries it to the running
// program: the same on Linux and Windows.
#include "common/hand_over.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace mivo {
namespace {

constexpr char kLeadLink[] = "mivo-crm://leads/4711";

// The fixed start is 17 bytes and the rest is filled up, so the link is exactly size bytes long.
// The size must be at least 17, because the unsigned subtraction would wrap around below that.
std::string linkOfBytes(std::size_t size) {
    std::string link = "mivo-crm://leads/";
    link.append(size - link.size(), 'a');
    return link;
}

// Being a link and being carriable are separate answers: a text can be a link by its form and
// still be unfit to send to the running program.
struct SchemeCase {
    const char* name;
    std::string text;
    std::string scheme;
    bool link;
    bool carriable;
};

class LinkRule : public ::testing::TestWithParam<SchemeCase> {};

TEST_P(LinkRule, SchemeLinkAndCarriage) {
    EXPECT_EQ(linkScheme(GetParam().text), GetParam().scheme);
    EXPECT_EQ(isLinkArgument(GetParam().text), GetParam().link);
    EXPECT_EQ(isCarriableLink(GetParam().text), GetParam().carriable);
}

// The scheme comes back in lower case, and a text needs something after the colon to be a link. A
// drive letter yields no scheme, so a Windows path is not taken for one. A link of exactly
// kMaxLinkBytes can be carried and one byte more cannot; control characters and malformed UTF-8
// also rule it out.
INSTANTIATE_TEST_SUITE_P(
    Texts, LinkRule,
    ::testing::Values(
        SchemeCase{"crmLink", kLeadLink, "mivo-crm", true, true},
        SchemeCase{"upperCaseScheme", "HTTPS://example.test/", "https", true, true},
        SchemeCase{"mail", "mailto:someone@example.test", "mailto", true, true},
        SchemeCase{"schemeCharacters", "a+b.c-d:x", "a+b.c-d", true, true},
        SchemeCase{"nonAscii", "mivo-crm://leads/K\xC3\xB6ln", "mivo-crm", true, true},
        SchemeCase{"spaces", "mivo-crm://notes/a b", "mivo-crm", true, true},
        SchemeCase{"longest", linkOfBytes(kMaxLinkBytes), "mivo-crm", true, true},
        SchemeCase{"oneByteTooLong", linkOfBytes(kMaxLinkBytes + 1), "mivo-crm", true, false},
        SchemeCase{"lineBreak", "mivo-crm://notes/a\nopen x", "mivo-crm", true, false},
        SchemeCase{"carriageReturn", "mivo-crm://leads/4711\r", "mivo-crm", true, false},
        SchemeCase{"delete", "mivo-crm://leads/\x7F", "mivo-crm", true, false},
        SchemeCase{"invalidUtf8", "mivo-crm://leads/\xC3\x28", "mivo-crm", true, false},
        SchemeCase{"overlongUtf8", "mivo-crm://leads/\xC0\xAF", "mivo-crm", true, false},
        SchemeCase{"surrogateUtf8", "mivo-crm://leads/\xED\xA0\x80", "mivo-crm", true, false},
        SchemeCase{"cutUtf8", "mivo-crm://leads/\xE2\x82", "mivo-crm", true, false},
        SchemeCase{"nothingAfterColon", "mivo-crm:", "mivo-crm", false, false},
        SchemeCase{"driveLetter", "C:\\Users\\someone\\file.txt", "", false, false},
        SchemeCase{"qtOption", "-platformpluginpath", "", false, false},
        SchemeCase{"chromiumSwitch", "--remote-debugging-port=9222", "", false, false},
        SchemeCase{"digitFirst", "1mivo:x", "", false, false},
        SchemeCase{"spaceInScheme", "mi vo:x", "", false, false},
        SchemeCase{"noColon", "plain", "", false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The refused flag tells a start that simply had no link from one whose arguments must not be
// used; link is empty in both cases.
struct ArgumentsCase {
    const char* name;
    std::vector<std::string> arguments;
    std::optional<std::string> link;
    bool refused;
};

class StartLinkRule : public ::testing::TestWithParam<ArgumentsCase> {};

TEST_P(StartLinkRule, ReadsOneLinkAndNothingElse) {
    const StartLink found = startLinkOf(GetParam().arguments);
    EXPECT_EQ(found.link, GetParam().link);
    EXPECT_EQ(found.refused, GetParam().refused);
}

constexpr auto kNone = std::nullopt;

// Without the -- marker, other arguments are skipped and the first link wins. After the marker
// exactly one argument must follow, and it must be a link; none, several or something else is
// refused. A link that cannot be carried is refused even without the marker.
INSTANTIATE_TEST_SUITE_P(
    Arguments, StartLinkRule,
    ::testing::Values(
        ArgumentsCase{"none", {}, kNone, false},
        ArgumentsCase{"link", {kLeadLink}, kLeadLink, false},
        ArgumentsCase{"firstLinkAmongOthers",
                      {"--verbose", "C:\\file", kLeadLink, "https://x.test/"},
                      kLeadLink, false},
        ArgumentsCase{"qtOptionsAreNoLink", {"-platformpluginpath", "/tmp/x"}, kNone, false},
        ArgumentsCase{"chromiumSwitchIsNoLink",
                      {"--remote-debugging-port=9222", "--disable-web-security"},
                      kNone, false},
        ArgumentsCase{"afterMarker", {"--", kLeadLink}, kLeadLink, false},
        ArgumentsCase{"markerKeepsALinkWhole",
                      {"--", "mivo-crm://leads/4711?q=two words"},
                      "mivo-crm://leads/4711?q=two words", false},
        // What a quote let through the registered command line turns a link into.
        ArgumentsCase{"splitAfterMarker",
                      {"--", "mivo-crm://x", "--remote-debugging-port=9222", "y"},
                      kNone, true},
        ArgumentsCase{"nothingAfterMarker", {"--"}, kNone, true},
        ArgumentsCase{"noLinkAfterMarker", {"--", "--remote-debugging-port=9222"}, kNone, true},
        ArgumentsCase{"tooLong", {linkOfBytes(kMaxLinkBytes + 1)}, kNone, true},
        ArgumentsCase{"controlCharacter", {"mivo-crm://a\x01"}, kNone, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The two levels of optional keep three outcomes apart: {} is a refused message, Link() an
// accepted one without a link, and Link(text) an accepted one with that link.
struct MessageCase {
    const char* name;
    std::string message;
    std::optional<std::optional<std::string>> expected; // outer empty: refused
};

class HandOverMessage : public ::testing::TestWithParam<MessageCase> {};

TEST_P(HandOverMessage, OnlyWhatComposeMakesIsTaken) {
    const std::optional<HandOver> parsed = parseHandOver(GetParam().message);
    // Asserted, not just expected, because the row's value is dereferenced below whenever the
    // message was parsed.
    ASSERT_EQ(parsed.has_value(), GetParam().expected.has_value());
    if (parsed) {
        EXPECT_EQ(parsed->link, *GetParam().expected);
    }
}

using Link = std::optional<std::string>;
// The NUL is present only as the escape %00, so the refusal depends on the link after unescaping.
// The sizeof of the array counts the literal's own terminator, which is why one is subtracted
// where it is used.
constexpr char kNulMessage[] = "activate\nopen mivo-crm%3A%2F%2Fle%00ds\n\n";

// An accepted message is the activate line, at most one open line with an escaped link, and an
// empty line with nothing after it. Escapes need upper-case hex digits, and a colon or slash must
// be escaped. The length limit applies to the unescaped link: its start decodes to 17 bytes, so
// kMaxLinkBytes + 1 - 17 letters make it one byte too long.
INSTANTIATE_TEST_SUITE_P(
    Messages, HandOverMessage,
    ::testing::Values(
        MessageCase{"activateOnly", "activate\n\n", Link()},
        MessageCase{"withLink", "activate\nopen mivo-crm%3A%2F%2Fleads%2F4711\n\n",
                    Link(kLeadLink)},
        MessageCase{"nonAsciiLink", "activate\nopen mivo-crm%3A%2F%2FK%C3%B6ln\n\n",
                    Link("mivo-crm://K\xC3\xB6ln")},
        MessageCase{"longestLink", *composeHandOver(linkOfBytes(kMaxLinkBytes)),
                    Link(linkOfBytes(kMaxLinkBytes))},
        MessageCase{"linkOneByteTooLong",
                    "activate\nopen mivo-crm%3A%2F%2Fleads%2F" +
                        std::string(kMaxLinkBytes + 1 - 17, 'a') + "\n\n",
                    {}},
        MessageCase{"empty", "", {}},
        MessageCase{"activateWithoutEnd", "activate\n", {}},
        MessageCase{"linkWithoutEnd", "activate\nopen mivo-crm%3A%2F%2Fa\n", {}},
        MessageCase{"linkWithoutLineEnd", "activate\nopen mivo-crm%3A%2F%2Fa", {}},
        MessageCase{"otherHeader", "open mivo-crm%3A%2F%2Fleads%2F4711\n\n", {}},
        MessageCase{"headerWithoutLineEnd", "activate", {}},
        MessageCase{"rawLink", "activate\nmivo-crm://leads/4711\n\n", {}},
        MessageCase{"secondLine", "activate\nopen mivo-crm%3Aa\nopen mivo-crm%3Ab\n\n", {}},
        MessageCase{"afterTheEnd", "activate\n\nopen mivo-crm%3Aa\n\n", {}},
        MessageCase{"unescapedColon", "activate\nopen mivo-crm://a\n\n", {}},
        MessageCase{"lowerCaseEscape", "activate\nopen mivo-crm%3a%2f%2fa\n\n", {}},
        MessageCase{"cutEscape", "activate\nopen mivo-crm%3A%2\n\n", {}},
        MessageCase{"escapedLineBreak", "activate\nopen mivo-crm%3Aa%0Aopen\n\n", {}},
        MessageCase{"nulInLink", std::string(kNulMessage, sizeof(kNulMessage) - 1), {}},
        MessageCase{"invalidUtf8", "activate\nopen mivo-crm%3Aa%C3%28\n\n", {}},
        MessageCase{"notALink", "activate\nopen leads%2F4711\n\n", {}},
        MessageCase{"emptyLink", "activate\nopen \n\n", {}},
        MessageCase{"oversized",
                    "activate\nopen " + std::string(kMaxHandOverBytes, 'a') + "\n\n", {}}),
    [](const auto& info) { return std::string(info.param.name); });

// An empty length means that the end has not arrived yet and more has to be received.
struct StreamCase {
    const char* name;
    std::string received;
    std::optional<std::size_t> length;
};

class HandOverStream : public ::testing::TestWithParam<StreamCase> {};

TEST_P(HandOverStream, AMessageEndsAtItsFirstEmptyLine) {
    EXPECT_EQ(handOverLength(GetParam().received), GetParam().length);
}

// The length includes the empty line: activate is 8 characters and two newlines make 10. With the
// link, 9 for the first line, 18 for the open line and 1 for the empty line make 28. In the last
// row a second message follows, and the length still covers only the first.
INSTANTIATE_TEST_SUITE_P(
    Streams, HandOverStream,
    ::testing::Values(StreamCase{"nothingYet", "", std::nullopt},
                      StreamCase{"activateSoFar", "activate\n", std::nullopt},
                      StreamCase{"linkSoFar", "activate\nopen mivo-crm%3Aa\n", std::nullopt},
                      StreamCase{"activateOnly", "activate\n\n", 10},
                      StreamCase{"withLink", "activate\nopen mivo-crm%3Aa\n\n", 28},
                      StreamCase{"moreAfterTheEnd", "activate\n\nactivate\n\n", 10}),
    [](const auto& info) { return std::string(info.param.name); });

// Sends links through composeHandOver and back through parseHandOver, so the two must agree on the
// format, and checks that handOverLength finds the end where the composed message really ends.
TEST(HandOverMessage, ComposeCarriesWhatParseTakesAndRefusesWhatCannotBeCarried) {
    // The third link mixes a space, a percent sign that starts no valid escape, query characters
    // and UTF-8 bytes. It comes back unchanged only if the percent sign is itself escaped.
    for (const Link& link : {Link(), Link(kLeadLink), Link("mivo-crm://n/a b%zz?x=1&y=\xC3\xA4#f"),
                             Link(linkOfBytes(kMaxLinkBytes))}) {
        const std::optional<std::string> message = composeHandOver(link);
        ASSERT_TRUE(message.has_value());
        EXPECT_LE(message->size(), kMaxHandOverBytes);
        // One newline ends the activate line, one the open line if there is a link, and one is the
        // empty line. A higher count would mean that a line break got in with the link.
        EXPECT_EQ(std::count(message->begin(), message->end(), '\n'), link ? 3 : 2);
        EXPECT_EQ(handOverLength(*message), message->size());
        const std::optional<HandOver> parsed = parseHandOver(*message);
        ASSERT_TRUE(parsed.has_value()) << *message;
        EXPECT_EQ(parsed->link, link);
    }
    // Composing applies the same limits as parsing: one byte too long, a line break inside the
    // link, and a path that is no link give no message at all.
    EXPECT_FALSE(composeHandOver(linkOfBytes(kMaxLinkBytes + 1)));
    EXPECT_FALSE(composeHandOver(std::string("mivo-crm://a\nb")));
    EXPECT_FALSE(composeHandOver(std::string("C:\\file")));
}

} // namespace
} // namespace mivo
