#include "web_engine_start.h"

#include "screen_reader_presence.h"
#include "spell_check.h"

namespace mivo {

PreparedWebEngine prepareWebEngine(const std::optional<std::filesystem::path>& storageFolder) {
    exposePagesToScreenReaders();
    std::optional<QString> ownDictionaries;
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
