#pragma once

#include <QString>
#include <QStringList>

namespace mivo {

// The language every run checks when its dictionary is there.
inline constexpr char kAlwaysCheckedLanguage[] = "en-US";

// The languages to check spelling in: those of LANGUAGE (a colon-separated list) and then of
// LANG, as dictionary names ("de_DE.UTF-8" gives "de-DE"; "de" or "de_AT" a German one when
// there is no exact match), at most `maxLanguages` with English (United States), which comes last
// unless named before. Only names in `available` are given, so
// a language without a dictionary is simply left out.
QStringList spellCheckLanguages(const QString& languageVariable, const QString& langVariable,
                                const QStringList& available, qsizetype maxLanguages = 3);

} // namespace mivo
