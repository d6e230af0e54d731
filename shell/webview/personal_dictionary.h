#pragma once

#include <QString>
#include <QStringList>

namespace mivo {

// The user's own words, kept where the engine reads a profile's custom dictionary when the
// profile starts: "Custom Dictionary.txt" in its storage folder, one word a line and then a
// checksum line over the words.
class PersonalDictionary {
public:
    explicit PersonalDictionary(QString profileStoragePath);

    QString filePath() const { return m_filePath; }
    QStringList words() const;
    // Adds the word to the file; false for a word the engine would not take (empty, with
    // spaces, longer than it keeps) or when the file cannot be written.
    bool add(const QString& word);

private:
    QString m_filePath;
};

} // namespace mivo
