#include "personal_dictionary.h"

#include "private_folder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

namespace mivo {
namespace {

constexpr char kChecksumPrefix[] = "checksum_v1 = ";
// The engine drops longer words from the file.
constexpr qsizetype kMaxWordBytes = 99;

bool acceptableWord(const QString& word) {
    if (word.isEmpty() || word.toUtf8().size() > kMaxWordBytes) {
        return false;
    }
    return std::none_of(word.begin(), word.end(), [](QChar c) { return c.isSpace(); });
}

} // namespace

PersonalDictionary::PersonalDictionary(QString profileStoragePath)
    : m_filePath(QDir(profileStoragePath).filePath(QStringLiteral("Custom Dictionary.txt"))) {
}

QStringList PersonalDictionary::words() const {
    QFile file(m_filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    QStringList words;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QString word = QString::fromUtf8(line).trimmed();
        if (!word.isEmpty() && !word.startsWith(QLatin1String(kChecksumPrefix))) {
            words.push_back(word);
        }
    }
    return words;
}

bool PersonalDictionary::add(const QString& word) {
    if (!acceptableWord(word)) {
        return false;
    }
    QStringList all = words();
    if (all.contains(word)) {
        return true;
    }
    all.push_back(word);
    all.sort();
    QByteArray content;
    for (const QString& each : all) {
        content += each.toUtf8() + '\n';
    }
    // A file whose checksum does not match its words is set aside by the engine as corrupt.
    content += kChecksumPrefix + QCryptographicHash::hash(content, QCryptographicHash::Md5).toHex();
    makePrivateFolder(QFile::encodeName(QFileInfo(m_filePath).absolutePath()).toStdString());
    QSaveFile file(m_filePath);
    // The user's own words are theirs alone, also when an older file was readable by others.
    return file.open(QIODevice::WriteOnly) &&
           file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) &&
           file.write(content) == content.size() && file.commit();
}

} // namespace mivo
