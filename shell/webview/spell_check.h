#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class QWebEngineProfile;

namespace mivo {

// The program's dictionaries: "dictionaries" beside the program in a build, or
// share/mivo-crm-desktop/dictionaries of the installation; none when neither has one.
std::optional<QString> shippedDictionaryFolder(const QString& programFolder);

// The names of the dictionaries in the folder ("en-US" for en-US.bdic), sorted.
QStringList dictionariesIn(const QString& folder);

// Points the engine at the folder, over the path the desktop session may have set (Debian's
// names a folder that nothing fills). Must run before the engine reads it, with the first
// profile.
void useDictionaryFolder(const QString& folder);

// A folder the program may write to, with links to the shipped dictionaries, for the engine
// to read: the user's own words can then lie beside them. Answers `own`, or `shipped` when
// `own` cannot be made.
QString linkedDictionaryFolder(const QString& shipped, const QString& own);

// The folder the engine reads this run, chosen once: the one given to useDictionaryFolder,
// else the shipped dictionaries linked into `ownFolder` (or, without one, the shipped folder
// itself), and the engine is pointed at it; none when the program has no dictionaries.
std::optional<QString>
dictionaryFolderOfRun(const std::optional<QString>& ownFolder = std::nullopt);

// Spell check for the profile in the user's languages (LANGUAGE, LANG) that have a dictionary
// in the folder, English (United States) always among them, and the user's own words once
// they are a dictionary there; off when there is none. Answers the languages.
QStringList enableSpellCheck(QWebEngineProfile& profile, const QString& dictionaryFolder);

// The same, with every dictionary loaded again: the user's words have changed.
QStringList reloadSpellCheck(QWebEngineProfile& profile, const QString& dictionaryFolder);

} // namespace mivo
