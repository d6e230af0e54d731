/*
 * Finds the folder of dictionaries the engine reads, points the engine at it through an
 * environment variable, and turns spell check on with the languages that have a dictionary there.
 * dictionaryFolderOfRun settles the folder and keeps it in a process-wide static; enableSpellCheck
 * and reloadSpellCheck take a folder from their caller and list its files afresh at each call. The
 * folder must be settled before the first profile starts the engine. The user's own words are one
 * more dictionary in that folder: dictionariesIn leaves it out of the names, and languagesFor adds
 * it at the end.
 */
#include "spell_check.h"

#include "personal_dictionary_builder.h"
#include "spell_check_languages.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QWebEngineProfile>

namespace mivo {
namespace {

constexpr char kDictionaryPathVariable[] = "QTWEBENGINE_DICTIONARIES_PATH";
constexpr qsizetype kMaxLanguages = 3;

// Empty until useDictionaryFolder runs. Nothing locks the value, so threads must not set and read
// it at the same time.
std::optional<QString>& chosenFolder() {
    static std::optional<QString> folder;
    return folder;
}

// The suffix compared by hand, without case as a wildcard filter compares: a filter would
// compile a regular expression, and map its library, before the first page.
QFileInfoList dictionaryFilesIn(const QDir& folder, QDir::Filters filters,
                                QDir::SortFlags sort = QDir::NoSort) {
    QFileInfoList files = folder.entryInfoList(filters, sort);
    files.removeIf([](const QFileInfo& file) {
        return !file.fileName().endsWith(QLatin1String(".bdic"), Qt::CaseInsensitive);
    });
    return files;
}

} // namespace

std::optional<QString> shippedDictionaryFolder(const QString& programFolder) {
    const QDir program(programFolder);
    // Tried in order, and a folder without a dictionary is passed over. For a program in
    // /opt/app/bin that is /opt/app/bin/dictionaries, then
    // /opt/share/mivo-crm-desktop/dictionaries.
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
    const auto files = dictionaryFilesIn(QDir(folder), QDir::Files, QDir::Name);
    for (const QFileInfo& file : files) {
        // Only the last suffix is cut, so a name with other dots in it stays whole. The personal
        // dictionary is no language of the user's and would otherwise be matched and linked as
        // one.
        if (file.completeBaseName() != QLatin1String(kPersonalLanguage)) {
            names.push_back(file.completeBaseName());
        }
    }
    return names;
}

void useDictionaryFolder(const QString& folder) {
    chosenFolder() = folder;
    qputenv(kDictionaryPathVariable, QFile::encodeName(folder));
}

QString linkedDictionaryFolder(const QString& shipped, const QString& own) {
    const QDir ownDir(own);
    if (!ownDir.mkpath(QStringLiteral("."))) {
        return shipped;
    }
    // Links of an older installation's dictionaries go; the user's words stay.
    for (const QFileInfo& file : dictionaryFilesIn(ownDir, QDir::System | QDir::Files)) {
        // A link whose target is gone is listed only with QDir::System in the filter.
        // mivo-personal.bdic is a plain file, not a link, so it is kept.
        if (file.isSymLink() && !QFileInfo::exists(file.symLinkTarget())) {
            QFile::remove(file.filePath());
        }
    }
    for (const QString& name : dictionariesIn(shipped)) {
        const QString target = QDir(shipped).absoluteFilePath(name + QStringLiteral(".bdic"));
        const QString link = ownDir.filePath(name + QStringLiteral(".bdic"));
        const QFileInfo existing(link);
        // symLinkTarget answers an absolute path, which is why `target` is made absolute too. A
        // link that already fits is left alone, so a usual start changes nothing here.
        if (existing.isSymLink() && existing.symLinkTarget() == target) {
            continue;
        }
        // QFile::link does not replace an existing name, so an outdated link has to go first. The
        // result is not looked at: usually there is nothing to remove, and a file that stays makes
        // the link below fail.
        QFile::remove(link);
        if (!QFile::link(target, link)) {
            // One failed link gives up the own folder for this run, so the engine gets the full
            // shipped set and not a part of it.
            return shipped;
        }
    }
    return own;
}

std::optional<QString> dictionaryFolderOfRun(const std::optional<QString>& ownFolder) {
    // A folder chosen earlier wins, and `ownFolder` then has no effect. When no dictionaries are
    // found the choice stays open, and the next call looks again.
    if (!chosenFolder()) {
        if (const auto shipped = shippedDictionaryFolder(QCoreApplication::applicationDirPath())) {
            useDictionaryFolder(ownFolder ? linkedDictionaryFolder(*shipped, *ownFolder)
                                          : *shipped);
        }
    }
    return chosenFolder();
}

namespace {

QStringList languagesFor(const QString& dictionaryFolder) {
    const QString personal = QLatin1String(kPersonalLanguage);
    const bool withPersonal =
        QFileInfo::exists(QDir(dictionaryFolder).filePath(personal + QStringLiteral(".bdic")));
    // The personal dictionary takes one of the three places: with it two languages are asked for,
    // without it three.
    QStringList languages = spellCheckLanguages(
        qEnvironmentVariable("LANGUAGE"), qEnvironmentVariable("LANG"),
        dictionariesIn(dictionaryFolder), withPersonal ? kMaxLanguages - 1 : kMaxLanguages);
    // The user's words alone do not turn spell check on; they only join at least one real
    // language.
    if (withPersonal && !languages.isEmpty()) {
        languages.push_back(personal);
    }
    return languages;
}

} // namespace

QStringList enableSpellCheck(QWebEngineProfile& profile, const QString& dictionaryFolder) {
    const QStringList languages = languagesFor(dictionaryFolder);
    profile.setSpellCheckLanguages(languages);
    profile.setSpellCheckEnabled(!languages.isEmpty());
    return languages;
}

QStringList reloadSpellCheck(QWebEngineProfile& profile, const QString& dictionaryFolder) {
    // The engine loads the dictionaries again only for a changed list of languages.
    QStringList without = languagesFor(dictionaryFolder);
    // With en-US and mivo-personal in use, the list becomes en-US alone and then both again, which
    // is the change that makes the engine load the new words.
    without.removeAll(QLatin1String(kPersonalLanguage));
    profile.setSpellCheckLanguages(without);
    return enableSpellCheck(profile, dictionaryFolder);
}

} // namespace mivo
