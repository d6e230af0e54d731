#include "spell_check.h"

#include "spell_check_languages.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QWebEngineProfile>

namespace mivo {
namespace {

constexpr char kDictionaryPathVariable[] = "QTWEBENGINE_DICTIONARIES_PATH";

std::optional<QString>& chosenFolder() {
    static std::optional<QString> folder;
    return folder;
}

} // namespace

std::optional<QString> shippedDictionaryFolder(const QString& programFolder) {
    const QDir program(programFolder);
    for (const char* relative : {"dictionaries", "../../share/mivo-crm-desktop/dictionaries"}) {
        const QString folder = QDir::cleanPath(program.absoluteFilePath(QLatin1String(relative)));
        if (!dictionariesIn(folder).isEmpty()) {
            return folder;
        }
    }
    return std::nullopt;
}

QStringList dictionariesIn(const QString& folder) {
    QStringList names;
    const auto files = QDir(folder).entryInfoList({QStringLiteral("*.bdic")}, QDir::Files,
                                                  QDir::Name);
    for (const QFileInfo& file : files) {
        names.push_back(file.completeBaseName());
    }
    return names;
}

void useDictionaryFolder(const QString& folder) {
    chosenFolder() = folder;
    qputenv(kDictionaryPathVariable, QFile::encodeName(folder));
}

std::optional<QString> dictionaryFolderOfRun() {
    if (!chosenFolder()) {
        if (const auto shipped = shippedDictionaryFolder(QCoreApplication::applicationDirPath())) {
            useDictionaryFolder(*shipped);
        }
    }
    return chosenFolder();
}

QStringList enableSpellCheck(QWebEngineProfile& profile, const QString& dictionaryFolder) {
    const QStringList languages = spellCheckLanguages(
        qEnvironmentVariable("LANGUAGE"), qEnvironmentVariable("LANG"),
        dictionariesIn(dictionaryFolder));
    profile.setSpellCheckLanguages(languages);
    profile.setSpellCheckEnabled(!languages.isEmpty());
    return languages;
}

} // namespace mivo
