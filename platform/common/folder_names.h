#pragma once

#include <optional>
#include <string>

namespace mivo {

// Makes a company or product name usable as one folder name: characters that no file system
// of the supported platforms accepts become "_", trailing white space and then trailing dots
// go, and the result is cut to 255 characters. An empty result is no name at all.
std::optional<std::string> cleanFolderName(const std::string& name);

// The application-support subfolder below the platform's data folder: "Company/Product",
// or "Product" alone without a company. The product falls back to the executable's name.
std::string applicationSupportSubfolder(const std::optional<std::string>& companyName,
                                        const std::optional<std::string>& productName,
                                        const std::string& executableStem, char separator);

} // namespace mivo
