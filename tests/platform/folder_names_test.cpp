/*
 * Checks how company and product names become folder names that a file system accepts, and how the
 * two are joined into one subfolder path. Three tables each feed one parameterized test: cleaning
 * of characters and name ends, cutting to the length limit, and joining. The unit for counting
 * length is an argument, so the limits of both Linux and Windows are tested on whichever system
 * runs this.
 */
#include "folder_names.h"

#include <gtest/gtest.h>

namespace mivo {
namespace {

// An empty expected value means that nothing usable was left of the name, which is different from
// an empty string.
struct CleaningCase {
    const char* name;
    std::string input;
    std::optional<std::string> expected;
};

class FolderNameCleaning : public ::testing::TestWithParam<CleaningCase> {};

// The same for either way of counting: these names are ASCII.
TEST_P(FolderNameCleaning, MakesOneUsableFolderName) {
    for (const NameLengthUnit unit : {NameLengthUnit::Utf8Bytes, NameLengthUnit::Utf16CodeUnits}) {
        EXPECT_EQ(cleanFolderName(GetParam().input, unit), GetParam().expected);
    }
}

// Each end is trimmed once, spaces and then dots, with no second round. "Mivo. . " loses its last
// space, then its last dot, and stays "Mivo. " with a space at the end. "Mivo..  " loses both
// spaces, then both dots. A forbidden character becomes one underscore, so the length does not
// change.
INSTANTIATE_TEST_SUITE_P(
    Names, FolderNameCleaning,
    ::testing::Values(
        CleaningCase{"Plain", "Mivo CRM", "Mivo CRM"},
        CleaningCase{"EachForbiddenCharacter", "a<b>c:d\"e/f\\g|h?i*j", "a_b_c_d_e_f_g_h_i_j"},
        CleaningCase{"TrailingSpaces", "Mivo CRM  \t", "Mivo CRM"},
        CleaningCase{"TrailingDots", "Mivo CRM...", "Mivo CRM"},
        // Spaces go before dots, so dots that then end the name go too; dots before
        // spaces leave the dots.
        CleaningCase{"SpacesThenDotsAtTheEnd", "Mivo. . ", "Mivo. "},
        CleaningCase{"DotsThenSpaces", "Mivo..  ", "Mivo"},
        CleaningCase{"LeadingSpacesStay", "  Mivo", "  Mivo"},
        CleaningCase{"OnlyDotsThenSpaces", "...  ", std::nullopt},
        CleaningCase{"SpaceBeforeLastDotStays", " . . ", " . "},
        CleaningCase{"Empty", "", std::nullopt},
        CleaningCase{"ForbiddenOnlyBecomesUnderscores", "??", "__"},
        CleaningCase{"CutTo255", std::string(300, 'x'), std::string(255, 'x')},
        CleaningCase{"CutAfterDotsRemoved", std::string(300, 'x') + "..", std::string(255, 'x')}),
    [](const auto& info) { return std::string(info.param.name); });

// Takes a string because these characters are several bytes long, and the std::string fill
// constructor repeats only a single char.
std::string repeated(const char* character, int times) {
    std::string text;
    for (int i = 0; i < times; ++i)
        text += character;
    return text;
}

// "é" is 2 bytes of UTF-8 and 1 UTF-16 unit, "क" 3 and 1, "🙂" 4 and 2 (a surrogate pair).
constexpr char kLatin[] = "\xC3\xA9";
constexpr char kDevanagari[] = "\xE0\xA4\x95";
constexpr char kEmoji[] = "\xF0\x9F\x99\x82";

struct CutCase {
    const char* name;
    NameLengthUnit unit;
    std::string input;
    std::string expected;
};

class FolderNameCut : public ::testing::TestWithParam<CutCase> {};

TEST_P(FolderNameCut, FitsTheFileSystemsLimitInWholeCharacters) {
    EXPECT_EQ(cleanFolderName(GetParam().input, GetParam().unit), GetParam().expected);
}

// The limit is 255 units, and a character that does not fit whole is dropped. In bytes that leaves
// 255 / 2 = 127, 255 / 3 = 85 and 255 / 4 = 63 characters. In UTF-16 an emoji takes 2 units: after
// 254 letters it would end at 256 and goes, after 253 it ends at 255 and stays, and the x behind
// it is cut.
INSTANTIATE_TEST_SUITE_P(
    Names, FolderNameCut,
    ::testing::Values(
        // Linux counts bytes.
        CutCase{"BytesTwoByteCharacters", NameLengthUnit::Utf8Bytes, repeated(kLatin, 200),
                repeated(kLatin, 127)},
        CutCase{"BytesThreeByteCharacters", NameLengthUnit::Utf8Bytes, repeated(kDevanagari, 300),
                repeated(kDevanagari, 85)},
        CutCase{"BytesFourByteCharacters", NameLengthUnit::Utf8Bytes, repeated(kEmoji, 100),
                repeated(kEmoji, 63)},
        // Windows counts UTF-16 code units.
        CutCase{"Utf16BmpCharactersCountOne", NameLengthUnit::Utf16CodeUnits,
                repeated(kDevanagari, 300), repeated(kDevanagari, 255)},
        CutCase{"Utf16CharactersBeyondTheBmpCountTwo", NameLengthUnit::Utf16CodeUnits,
                repeated(kEmoji, 200), repeated(kEmoji, 127)},
        CutCase{"Utf16PairThatWouldEndAt256Goes", NameLengthUnit::Utf16CodeUnits,
                std::string(254, 'x') + kEmoji, std::string(254, 'x')},
        CutCase{"Utf16PairEndingAt255Stays", NameLengthUnit::Utf16CodeUnits,
                std::string(253, 'x') + kEmoji + "x", std::string(253, 'x') + kEmoji}),
    [](const auto& info) { return std::string(info.param.name); });

struct SubfolderCase {
    const char* name;
    std::optional<std::string> company;
    std::optional<std::string> product;
    std::string expected;
};

class ApplicationSupportSubfolder : public ::testing::TestWithParam<SubfolderCase> {};

TEST_P(ApplicationSupportSubfolder, JoinsCompanyAndProduct) {
    const auto& c = GetParam();
    // The executable name and the separator are passed in, so the result does not depend on the
    // platform running the test.
    EXPECT_EQ(applicationSupportSubfolder(c.company, c.product, "MivoCRM", '/',
                                          NameLengthUnit::Utf8Bytes),
              c.expected);
}

// Both names are cleaned before they are joined, so the slash in "Desk/top " becomes an underscore
// and cannot add a folder level. A company that cleans away to nothing counts as missing and
// leaves no separator behind. A missing product is replaced by the executable name.
INSTANTIATE_TEST_SUITE_P(
    Names, ApplicationSupportSubfolder,
    ::testing::Values(
        SubfolderCase{"Both", "Mivo CRM", "Mivo CRM Desktop", "Mivo CRM/Mivo CRM Desktop"},
        SubfolderCase{"NoCompany", std::nullopt, "Mivo CRM Desktop", "Mivo CRM Desktop"},
        SubfolderCase{"CompanyCleanedAway", "...", "Mivo CRM Desktop", "Mivo CRM Desktop"},
        SubfolderCase{"NoProductUsesExecutableName", "Mivo CRM", std::nullopt, "Mivo CRM/MivoCRM"},
        SubfolderCase{"NoVersionResource", std::nullopt, std::nullopt, "MivoCRM"},
        SubfolderCase{"CleanedBoth", "Mivo: CRM.", "Desk/top ", "Mivo_ CRM/Desk_top"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace mivo
