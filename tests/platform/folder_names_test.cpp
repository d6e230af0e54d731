#include "common/folder_names.h"

#include <gtest/gtest.h>

namespace mivo {
namespace {

struct CleaningCase {
    const char* name;
    std::string input;
    std::optional<std::string> expected;
};

class FolderNameCleaning : public ::testing::TestWithParam<CleaningCase> {};

TEST_P(FolderNameCleaning, MakesOneUsableFolderName) {
    EXPECT_EQ(cleanFolderName(GetParam().input), GetParam().expected);
}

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

TEST(FolderNameCleaning, CutKeepsWholeMultiByteCharacters) {
    std::string devanagari;
    for (int i = 0; i < 300; ++i) devanagari += "\xE0\xA4\x95"; // "क"
    const auto cleaned = cleanFolderName(devanagari);
    ASSERT_TRUE(cleaned);
    EXPECT_EQ(cleaned->size(), 255u * 3);
}

struct SubfolderCase {
    const char* name;
    std::optional<std::string> company;
    std::optional<std::string> product;
    std::string expected;
};

class ApplicationSupportSubfolder : public ::testing::TestWithParam<SubfolderCase> {};

TEST_P(ApplicationSupportSubfolder, JoinsCompanyAndProduct) {
    const auto& c = GetParam();
    EXPECT_EQ(applicationSupportSubfolder(c.company, c.product, "MivoCRM", '/'), c.expected);
}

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
