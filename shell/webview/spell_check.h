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

// The folder the engine reads this run: the one given to useDictionaryFolder, else the
// program's own (and the engine is pointed at it); none when there is none.
std::optional<QString> dictionaryFolderOfRun();

// Spell check for the profile in the user's languages (LANGUAGE, LANG) that have a dictionary
// in the folder, English (United States) always among them; off when none has one. Answers the
// languages.
QStringList enableSpellCheck(QWebEngineProfile& profile, const QString& dictionaryFolder);

} // namespace mivo
