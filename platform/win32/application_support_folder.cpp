#include "application_support_folder.h"

#include "common/folder_names.h"
#include "executable_path.h"
#include "folder_creation.h"
#include "version_resource.h"
#include "wide_text.h"

#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

namespace mivo::win32 {
namespace {

constexpr Translation kUsEnglishWindows1252{0x0409, 0x04e4};
constexpr Translation kUsEnglishUnicode{0x0409, 0x04b0};

std::optional<std::string> readName(const VersionResource& resource, const char* name) {
    if (auto value = resource.string(kUsEnglishWindows1252, name)) {
        return value;
    }
    return resource.string(kUsEnglishUnicode, name);
}

} // namespace

FolderNames readFolderNames(const std::wstring& executablePath) {
    const VersionResource::Loaded loaded = VersionResource::load(executablePath);
    if (!loaded.resource) {
        return {};
    }
    return {readName(*loaded.resource, "CompanyName"), readName(*loaded.resource, "ProductName")};
}

std::wstring applicationSupportFolder(const std::wstring& roamingFolder,
                                      const std::wstring& executablePath) {
    const FolderNames names = readFolderNames(executablePath);
    const std::string subfolder = applicationSupportSubfolder(
        names.companyName, names.productName, toUtf8(executableStem(executablePath)), '\\',
        NameLengthUnit::Utf16CodeUnits);
    std::wstring folder = roamingFolder;
    if (!folder.empty() && folder.back() != L'\\') {
        folder += L'\\';
    }
    folder += toWide(subfolder);
    if (folder.size() <= kMaxCreatedPathLength && !isFolder(folder)) {
        createFolderWithParents(folder);
    }
    return folder;
}

std::optional<std::wstring> applicationSupportFolder() {
    const std::optional<std::wstring> roaming = roamingAppDataFolder();
    const std::optional<std::wstring> executable = runningExecutablePath();
    if (!roaming || !executable) {
        return std::nullopt;
    }
    return applicationSupportFolder(*roaming, *executable);
}

std::optional<std::wstring> roamingAppDataFolder() {
    PWSTR path = nullptr;
    const HRESULT result = SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &path);
    std::optional<std::wstring> folder;
    if (SUCCEEDED(result) && path != nullptr) {
        folder = path;
    }
    // Freed on failure too: the call may hand out a buffer either way.
    CoTaskMemFree(path);
    return folder;
}

} // namespace mivo::win32
