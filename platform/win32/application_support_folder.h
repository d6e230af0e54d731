// The folder under the user's roaming application data where the program keeps its files:
// company and product name from the executable's version resource.
#pragma once

#include <optional>
#include <string>

namespace mivo::win32 {

// Longest path that is created when missing; a longer one is handed out as it is.
inline constexpr std::size_t kMaxCreatedPathLength = 260;

struct FolderNames {
    std::optional<std::string> companyName;
    std::optional<std::string> productName;
};

// "CompanyName" and "ProductName" from the US English tables, Windows-1252 first, then
// Unicode. A file without a readable version block gives neither.
FolderNames ReadFolderNames(const std::wstring& executablePath);

// The roaming folder joined with the company and product folders (or the executable's name),
// created with its parents when it is missing and not longer than kMaxCreatedPathLength. A
// folder that cannot be created is still handed out: writing into it then fails. The company
// and product folders are the user's alone (folder_security.h): made so, or narrowed when they
// let others in.
std::wstring ApplicationSupportFolder(const std::wstring& roamingFolder,
                                      const std::wstring& executablePath);

// The same for the running executable and the user's FOLDERID_RoamingAppData; nothing when
// either is unknown.
std::optional<std::wstring> ApplicationSupportFolder();

std::optional<std::wstring> RoamingAppDataFolder();

} // namespace mivo::win32
