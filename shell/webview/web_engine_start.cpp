/*
 * Settles what the engine takes from the environment at its start: accessibility on Linux and the
 * dictionary folder. prepareWebEngine decides both and hands the folders on in a
 * PreparedWebEngine.
 */
#include "web_engine_start.h"

#include "spell_check.h"
#include "start_timeline.h"

#include <QtGlobal>

namespace mivo {

void exposePagesToScreenReaders(const std::function<bool()>& screenReaderRunning) {
#ifdef Q_OS_LINUX
    // A static's initialiser runs once, so later calls do not ask their `screenReaderRunning`. The
    // value itself means nothing.
    static const bool decided = [&] {
        constexpr char kEngineVariable[] = "QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY";
        // The callback is asked only when neither variable is set, and an empty one counts as no
        // reader.
        if (!qEnvironmentVariableIsSet(kEngineVariable) &&
            (qEnvironmentVariableIsSet("QT_LINUX_ACCESSIBILITY_ALWAYS_ON") ||
             (screenReaderRunning && screenReaderRunning()))) {
            qputenv(kEngineVariable, "1");
        }
        return true;
    }();
    Q_UNUSED(decided);
#else
    Q_UNUSED(screenReaderRunning);
#endif
}

PreparedWebEngine prepareWebEngine(const std::optional<std::filesystem::path>& storageFolder,
                                   const std::function<bool()>& screenReaderRunning) {
    exposePagesToScreenReaders(screenReaderRunning);
    markStartStep("screen reader decided");
    std::optional<QString> ownDictionaries;
    // Without a storage folder there is nowhere to put links, and the shipped dictionaries are
    // read in place.
    if (storageFolder) {
        ownDictionaries =
            QString::fromStdString((*storageFolder / "webview" / "dictionaries").string());
    }
    PreparedWebEngine prepared;
    prepared.m_storageFolder = storageFolder;
    prepared.m_dictionaryFolder = dictionaryFolderOfRun(ownDictionaries);
    return prepared;
}

} // namespace mivo
