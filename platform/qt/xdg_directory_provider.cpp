/*
 * Finds the user's data folder from the environment and prepares the program's own folder below
 * it. The executable's name is settled once, in the constructor, while the environment is read and
 * the folder made private at every request.
 */
#include "xdg_directory_provider.h"

#include "common/folder_names.h"
#include "private_folder.h"
#include "version_block.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstdlib>

namespace mivo {

std::optional<std::filesystem::path> xdgDataHome() {
    // A relative XDG_DATA_HOME is invalid by the base-directory rules and is ignored.
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && data[0] == '/') {
        return std::filesystem::path(data);
    }
    // HOME=/home/u gives /home/u/.local/share. A HOME that is unset, empty or relative gives
    // nothing, rather than a folder that depends on the working directory.
    if (const char* home = std::getenv("HOME"); home && home[0] == '/') {
        return std::filesystem::path(home) / ".local" / "share";
    }
    return std::nullopt;
}

// Needs the QCoreApplication to exist: before that the file path is empty and the internal name is
// used instead. Only the last suffix is cut, so app-1.2 becomes app-1.
XdgDirectoryProvider::XdgDirectoryProvider()
    : m_executableStem(QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName().toStdString()) {
    if (m_executableStem.empty()) {
        m_executableStem = versionblock::kInternalName;
    }
}

std::optional<std::filesystem::path> XdgDirectoryProvider::applicationSupportFolder() const {
    const auto base = xdgDataHome();
    if (!base) {
        return std::nullopt;
    }
    const auto folder = *base / applicationSupportSubfolder(versionblock::kCompanyName,
                                                           versionblock::kProductName,
                                                           m_executableStem, '/');
    makePrivateFolder(folder);
    return folder;
}

} // namespace mivo
