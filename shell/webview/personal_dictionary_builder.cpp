/*
 * Turns a word list into a compiled spelling dictionary by running Qt's converter tool in a
 * temporary folder. The word list and a minimal affix file are written first, then the converter
 * runs asynchronously, and its output is renamed into the target folder. The outcome arrives
 * through the callback: at once when preparation fails, otherwise once the process has ended or
 * failed to start.
 */
#include "personal_dictionary_builder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>

namespace mivo {
namespace {

// The converter refuses a list of fewer than two words; these are never misspelt here anyway.
const QStringList kAlwaysThere{QStringLiteral("Mivo"), QStringLiteral("MivoCRM")};

// The file is closed on return, so the content is flushed before the converter is started.
bool writeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

} // namespace

// Empty when the tool is absent or not executable, which callers must check for.
QString dictionaryConverter() {
    const QString converter = QDir(QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath))
                                  .filePath(QStringLiteral("qwebengine_convert_dict"));
    return QFileInfo(converter).isExecutable() ? converter : QString();
}

// If `context` is destroyed first, the process goes with it and `done` is not called.
void buildPersonalDictionary(const QStringList& words, const QString& folder,
                             std::function<void(bool)> done, QObject* context) {
    const QString converter = dictionaryConverter();
    // Beside the target, so that the finished file only needs a rename.
    auto work =
        std::make_shared<QTemporaryDir>(QDir(folder).filePath(QStringLiteral(".personal-XXXXXX")));
    if (converter.isEmpty() || !work->isValid()) {
        done(false);
        return;
    }
    QStringList all = kAlwaysThere + words;
    // The first line of the list states the number of words, so duplicates go before counting:
    // "foo" and "Mivo" give 3, then Mivo, MivoCRM, foo.
    all.removeDuplicates();
    QByteArray dic = QByteArray::number(all.size()) + '\n';
    for (const QString& word : all) {
        dic += word.toUtf8() + '\n';
    }
    const QString base = work->filePath(QStringLiteral("personal"));
    // Both files share a base name because the converter is given only the .dic path and looks for
    // the .aff beside it.
    if (!writeFile(base + QStringLiteral(".aff"), "SET UTF-8\n") ||
        !writeFile(base + QStringLiteral(".dic"), dic)) {
        done(false);
        return;
    }
    auto* process = new QProcess(context);
    process->setProgram(converter);
    process->setArguments({base + QStringLiteral(".dic"), base + QStringLiteral(".bdic")});
    process->setProcessChannelMode(QProcess::MergedChannels);
    // Capturing `work` keeps the temporary folder alive while the converter runs; it is deleted
    // once the last copy is gone.
    QObject::connect(process, &QProcess::finished, context,
                     [process, work, folder, base, done](int code, QProcess::ExitStatus status) {
                         process->deleteLater();
                         const QString target = QDir(folder).filePath(
                             QLatin1String(kPersonalLanguage) + QStringLiteral(".bdic"));
                         // The exit code means something only after a normal exit, so the status
                         // is tested first.
                         const bool converted = status == QProcess::NormalExit && code == 0 &&
                                                QFileInfo::exists(base + QStringLiteral(".bdic"));
                         // QFile::rename() does not overwrite, so an earlier dictionary has to be
                         // out of the way.
                         QFile::remove(target);
                         done(converted && QFile::rename(base + QStringLiteral(".bdic"), target));
                     });
    QObject::connect(process, &QProcess::errorOccurred, context,
                     [process, done](QProcess::ProcessError error) {
                         // A crash is also followed by finished(), which reports it; answering
                         // here too would call `done` twice.
                         if (error == QProcess::FailedToStart) {
                             process->deleteLater();
                             done(false);
                         }
                     });
    process->start();
}

} // namespace mivo
