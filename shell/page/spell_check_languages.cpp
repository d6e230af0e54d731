/*
 * Turns the values of LANGUAGE and LANG into a short list of spelling dictionaries. Each locale,
 * LANGUAGE's first, is normalised to a dictionary name and matched against those available.
 * Matches are kept in that order without repeats, and one place is held back for
 * kAlwaysCheckedLanguage when its dictionary exists.
 */
#include "spell_check_languages.h"

#include <algorithm>

namespace mivo {
namespace {

// "de_DE.UTF-8@euro" as "de-DE"; "C" and "POSIX" name no language.
QString dictionaryName(QString locale) {
    locale = locale.section(QLatin1Char('.'), 0, 0).section(QLatin1Char('@'), 0, 0).trimmed();
    if (locale.isEmpty() || locale == QLatin1String("C") || locale == QLatin1String("POSIX")) {
        return {};
    }
    const QString language = locale.section(QLatin1Char('_'), 0, 0).toLower();
    const QString region = locale.section(QLatin1Char('_'), 1, 1).toUpper();
    return region.isEmpty() ? language : language + QLatin1Char('-') + region;
}

// An exact name wins, whatever its case, and the result is spelled as in `available`; an empty
// name gives an empty string.
QString matchingDictionary(const QString& name, const QStringList& available) {
    if (name.isEmpty()) {
        return {};
    }
    for (const QString& dictionary : available) {
        if (dictionary.compare(name, Qt::CaseInsensitive) == 0) {
            return dictionary;
        }
    }
    // Another country's dictionary of the language ("de-DE" for "de_AT"), its own country's
    // first ("de-DE" for "de"), else any.
    const QString language = name.section(QLatin1Char('-'), 0, 0);
    QStringList candidates;
    for (const QString& dictionary : available) {
        if (dictionary.section(QLatin1Char('-'), 0, 0).compare(language, Qt::CaseInsensitive) ==
            0) {
            candidates.push_back(dictionary);
        }
    }
    // Sorted so that the fallback does not hang on the order of `available`: "en-AU" with "en-US"
    // and "en-GB" there gives "en-GB".
    std::sort(candidates.begin(), candidates.end());
    const auto own = std::find_if(candidates.begin(), candidates.end(), [&](const QString& c) {
        return c.section(QLatin1Char('-'), 1).compare(language, Qt::CaseInsensitive) == 0;
    });
    if (own != candidates.end()) {
        return *own;
    }
    return candidates.isEmpty() ? QString() : candidates.front();
}

} // namespace

QStringList spellCheckLanguages(const QString& languageVariable, const QString& langVariable,
                                const QStringList& available, qsizetype maxLanguages) {
    QStringList locales = languageVariable.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    locales.push_back(langVariable);
    const QString always = QString::fromLatin1(kAlwaysCheckedLanguage);
    const bool alwaysThere = available.contains(always);

    QStringList chosen;
    qsizetype others = 0;
    // With en-US there and a limit of 3, "de:fr:es" yields German, French and en-US, as only 2
    // others fit.
    const qsizetype maxOthers = alwaysThere ? maxLanguages - 1 : maxLanguages;
    for (const QString& locale : locales) {
        const QString dictionary = matchingDictionary(dictionaryName(locale), available);
        // Two locales can lead to one dictionary, as "de_AT" and "de_DE" may; the repeat must not
        // use up a place.
        if (dictionary.isEmpty() || chosen.contains(dictionary)) {
            continue;
        }
        if (dictionary != always) {
            if (others == maxOthers) {
                continue;
            }
            ++others;
        }
        chosen.push_back(dictionary);
    }
    if (alwaysThere && !chosen.contains(always)) {
        chosen.push_back(always);
    }
    return chosen;
}

} // namespace mivo
