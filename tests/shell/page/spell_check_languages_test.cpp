// Which dictionaries the user's locale asks for.
#include "spell_check_languages.h"

#include <gtest/gtest.h>

namespace mivo {
namespace {

// One dictionary per language, in alphabetical order rather than by preference, so a result that
// merely filtered this list would fail the rows that expect another order.
const QStringList kShipped{"de-DE", "en-US", "es-ES", "fr-FR"};

// language holds a colon-separated list of locales, lang a single one. Encoding and modifier
// suffixes such as .UTF-8 and @euro are left on to be parsed.
struct LanguageCase {
    const char* name;
    const char* language;
    const char* lang;
    QStringList available;
    // Compared as a whole list, so order and length count: fr_FR:de_DE with es_ES.UTF-8 gives
    // fr-FR, de-DE, en-US, and es-ES drops out because three is the limit.
    QStringList expected;
};

// googletest finds this by argument-dependent lookup and prints the row's name instead of its raw
// bytes.
void PrintTo(const LanguageCase& row, std::ostream* out) {
    *out << row.name;
}

class SpellCheckLanguages : public ::testing::TestWithParam<LanguageCase> {};

TEST_P(SpellCheckLanguages, FollowTheLocale) {
    const auto& row = GetParam();
    EXPECT_EQ(spellCheckLanguages(QString::fromLatin1(row.language), QString::fromLatin1(row.lang),
                                  row.available),
              row.expected);
}

// No name generator is given, so the tests are numbered from 0 and the names may hold spaces and
// commas. A row added in the middle shifts the numbers after it.
INSTANTIATE_TEST_SUITE_P(
    Locales, SpellCheckLanguages,
    ::testing::Values(
        LanguageCase{"German locale", "", "de_DE.UTF-8", kShipped, {"de-DE", "en-US"}},
        LanguageCase{"Austrian German takes the German dictionary",
                     "",
                     "de_AT.UTF-8",
                     kShipped,
                     {"de-DE", "en-US"}},
        LanguageCase{"bare language", "fr", "C.UTF-8", kShipped, {"fr-FR", "en-US"}},
        LanguageCase{"modifier", "", "es_ES@euro", kShipped, {"es-ES", "en-US"}},
        LanguageCase{"LANGUAGE first, three at most",
                     "fr_FR:de_DE",
                     "es_ES.UTF-8",
                     kShipped,
                     {"fr-FR", "de-DE", "en-US"}},
        LanguageCase{"English named first keeps its place",
                     "en_US:de_DE",
                     "fr_FR.UTF-8",
                     kShipped,
                     {"en-US", "de-DE", "fr-FR"}},
        LanguageCase{
            "same dictionary once", "de_DE:de_CH", "de_DE.UTF-8", kShipped, {"de-DE", "en-US"}},
        LanguageCase{"British English has only the American dictionary",
                     "",
                     "en_GB.UTF-8",
                     kShipped,
                     {"en-US"}},
        LanguageCase{"no dictionary for the language", "", "pt_BR.UTF-8", kShipped, {"en-US"}},
        LanguageCase{"C locale", "", "C", kShipped, {"en-US"}},
        LanguageCase{"nothing set", "", "", kShipped, {"en-US"}},
        LanguageCase{"without the English dictionary", "", "de_DE.UTF-8", {"de-DE"}, {"de-DE"}},
        LanguageCase{"no dictionaries: spell check off", "", "de_DE.UTF-8", {}, {}}));

} // namespace
} // namespace mivo
