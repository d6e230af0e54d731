/*
 * Builds the path of the program's folder from the roaming folder and the executable's version
 * names, then creates the folder if needed and restricts access to it. The form without arguments
 * looks up the roaming folder and the running executable and hands them to the other, which does
 * the work.
 */
#include "application_support_folder.h"

#include "folder_names.h"
#include "executable_path.h"
#include "folder_creation.h"
#include "folder_security.h"
#include "version_resource.h"
#include "wide_text.h"

#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

namespace mivo::win32 {
namespace {

constexpr Translation kUsEnglishWindows1252{0x0409, 0x04e4};
constexpr Translation kUsEnglishUnicode{0x0409, 0x04b0};

std::optional<std::string> ReadName(const VersionResource& resource, const char* name) {
    // The fallback is per name, so the company may come from one table and the product from the
    // other.
    if (auto value = resource.String(kUsEnglishWindows1252, name)) {
        return value;
    }
    return resource.String(kUsEnglishUnicode, name);
}

} // namespace

FolderNames ReadFolderNames(const std::wstring& executablePath) {
    const VersionResource::Loaded loaded = VersionResource::Load(executablePath);
    if (!loaded.resource) {
        return {};
    }
    return {ReadName(*loaded.resource, "CompanyName"), ReadName(*loaded.resource, "ProductName")};
}

std::wstring ApplicationSupportFolder(const std::wstring& roamingFolder,
                                      const std::wstring& executablePath) {
    const FolderNames names = ReadFolderNames(executablePath);
    const std::string subfolder = applicationSupportSubfolder(
        names.companyName, names.productName, ToUtf8(ExecutableStem(executablePath)), '\\',
        NameLengthUnit::Utf16CodeUnits);
    std::wstring folder = roamingFolder;
    // An empty roaming folder gets no separator, as that would turn a relative path into one from
    // the drive's root.
    if (!folder.empty() && folder.back() != L'\\') {
        folder += L'\\';
    }
    const std::wstring levels = ToWide(subfolder);
    const std::size_t separator = levels.find(L'\\');
    const std::size_t firstLevelEnd =
        separator == std::wstring::npos ? std::wstring::npos : folder.size() + separator;
    folder += levels;
    PrivateFolderSecurity security;
    // The limit counts UTF-16 units, without the terminating null; a path of exactly 260 is still
    // created.
    if (folder.size() <= kMaxCreatedPathLength && !IsFolder(folder)) {
        CreateFolderWithParents(folder, security.Attributes());
    }
    // Folders that were there before may have been left open to others.
    if (firstLevelEnd != std::wstring::npos) {
        KeepFolderPrivate(folder.substr(0, firstLevelEnd), security);
    }
    // The innermost folder is handled in every case, after the one above it; the roaming folder
    // itself is left as it is.
    KeepFolderPrivate(folder, security);
    return folder;
}

std::optional<std::wstring> ApplicationSupportFolder() {
    const std::optional<std::wstring> roaming = RoamingAppDataFolder();
    const std::optional<std::wstring> executable = RunningExecutablePath();
    if (!roaming || !executable) {
        return std::nullopt;
    }
    return ApplicationSupportFolder(*roaming, *executable);
}

std::optional<std::wstring> RoamingAppDataFolder() {
    PWSTR path = nullptr;
    const HRESULT result = SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &path);
    std::optional<std::wstring> folder;
    if (SUCCEEDED(result) && path != nullptr) {
        // Copies the text, so the result outlives the buffer freed below.
        folder = path;
    }
    // Freed on failure too: the call may hand out a buffer either way.
    CoTaskMemFree(path);
    return folder;
}

} // namespace mivo::win32
