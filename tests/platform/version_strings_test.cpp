/*
 * Checks how a product version is split into version and build number, and which string wins when
 * a version block is searched by language and code page. The split is tested by plain rows of
 * input and result. For the search, Block answers from a map and notes each pair it is asked for,
 * so the table can check the string found, and a test on an empty block the order of the
 * questions.
 */
#include "version_strings.h"

#include <gtest/gtest.h>

#include <map>
#include <tuple>

namespace mivo {
namespace {

struct SplitCase {
    const char* name;
    std::string productVersion;
    std::string version;
    std::string buildNumber;
};

class ProductVersionSplit : public ::testing::TestWithParam<SplitCase> {};

// A second plus ends the build number: "1.0+33+beta" gives "1.0" and "33", and the rest is
// dropped. Either part may be empty, as "+7" and "1.0+" show.
TEST_P(ProductVersionSplit, SplitsAtTheFirstPlus) {
    const auto split = splitProductVersion(GetParam().productVersion);
    EXPECT_EQ(split.version, GetParam().version);
    EXPECT_EQ(split.buildNumber, GetParam().buildNumber);
}

INSTANTIATE_TEST_SUITE_P(
    Versions, ProductVersionSplit,
    ::testing::Values(SplitCase{"Shipped", "1.0.32+33", "1.0.32", "33"},
                      SplitCase{"NoPlus", "2.4.0", "2.4.0", ""},
                      SplitCase{"SecondPlusEndsTheBuild", "1.0+33+beta", "1.0", "33"},
                      SplitCase{"TrailingPlus", "1.0+", "1.0", ""},
                      SplitCase{"LeadingPlus", "+7", "", "7"},
                      SplitCase{"Empty", "", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

constexpr std::uint16_t kEnglish = 0x0409;
constexpr std::uint16_t kGerman = 0x0407;
constexpr std::uint16_t kUnicode = 1200;

// A version block holding some string tables; records the order of the look-ups.
struct Block {
    std::map<std::tuple<std::uint16_t, std::uint16_t, std::string>, std::string> tables;
    std::vector<std::pair<std::uint16_t, std::uint16_t>> asked;

    VersionStringLookup lookup() {
        // The callback holds a pointer to this Block, so the Block must outlive it and stay where
        // it is while the callback is in use.
        return [this](Translation t, const std::string& name) -> std::optional<std::string> {
            // Noted before the search, so that misses are recorded as well.
            asked.emplace_back(t.language, t.codePage);
            const auto it = tables.find({t.language, t.codePage, name});
            // A missing table gives nullopt, an empty string in a table gives ""; the search has
            // to pass over both.
            if (it == tables.end()) return std::nullopt;
            return it->second;
        };
    }
};

struct FallbackCase {
    const char* name;
    std::vector<std::tuple<std::uint16_t, std::uint16_t, std::string>> present;
    std::string expected;
};

class TranslationFallback : public ::testing::TestWithParam<FallbackCase> {};

// The block's translation is German/Unicode; the user's language is English.
TEST_P(TranslationFallback, FirstNonEmptyInOrderWins) {
    Block block;
    for (const auto& [language, codePage, value] : GetParam().present) {
        block.tables[{language, codePage, "ProductName"}] = value;
    }
    // In EmptyStringFallsThrough, German/1200 gives "", English/1200 and German/1252 have no
    // table, and English/1252 gives "last".
    EXPECT_EQ(lookupTranslatedString(block.lookup(), {kGerman, kUnicode}, kEnglish, "ProductName"),
              GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Order, TranslationFallback,
    ::testing::Values(
        FallbackCase{"OwnPair", {{kGerman, kUnicode, "own"}, {kEnglish, kUnicode, "user"}}, "own"},
        FallbackCase{"UserLanguageWithOwnCodePage",
                     {{kEnglish, kUnicode, "user"}, {kGerman, 1252, "latin"}}, "user"},
        FallbackCase{"OwnLanguageWithLatin1", {{kGerman, 1252, "latin"}, {kEnglish, 1252, "last"}},
                     "latin"},
        FallbackCase{"UserLanguageWithLatin1", {{kEnglish, 1252, "last"}}, "last"},
        FallbackCase{"EmptyStringFallsThrough", {{kGerman, kUnicode, ""}, {kEnglish, 1252, "last"}},
                     "last"},
        FallbackCase{"NoneGivesEmpty", {{0x0410, 1252, "other language"}}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TranslationFallback, TriesTheFourPairsInOrder) {
    Block block;
    lookupTranslatedString(block.lookup(), {kGerman, kUnicode}, kEnglish, "ProductName");
    // With no tables every look-up misses, so the search runs to its end. Comparing the whole
    // vector also fails on a pair asked twice or a fifth one.
    const std::vector<std::pair<std::uint16_t, std::uint16_t>> expected{
        {kGerman, kUnicode}, {kEnglish, kUnicode}, {kGerman, 1252}, {kEnglish, 1252}};
    EXPECT_EQ(block.asked, expected);
}

} // namespace
} // namespace mivo
