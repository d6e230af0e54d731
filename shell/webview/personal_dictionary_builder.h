#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QObject;

namespace mivo {

// The user's words as a dictionary of its own in the engine's folder, so that a word added
// while the program runs is taken at once: the engine reads its custom word list only when a
// profile starts, but loads a dictionary again whenever the languages change.
inline constexpr char kPersonalLanguage[] = "mivo-personal";

// Qt's converter from hunspell to the engine's form; empty when it is not installed.
QString dictionaryConverter();

// Writes <folder>/mivo-personal.bdic from the words with the converter, without blocking, and
// then calls `done` with whether it did (not without the converter or a writable folder).
void buildPersonalDictionary(const QStringList& words, const QString& folder,
                             std::function<void(bool)> done, QObject* context);

} // namespace mivo
