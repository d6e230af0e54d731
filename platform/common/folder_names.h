#pragma once

#include <optional>
#include <string>

namespace mivo {

// Below the application-support folder: the log file, and how each run ended.
inline constexpr char kLogFolderName[] = "logs";

// What the 255 limit of a folder name counts: bytes of UTF-8 on Linux file systems, UTF-16 code
// units on Windows ones (a character outside the Basic Multilingual Plane takes two).
enum class NameLengthUnit { Utf8Bytes, Utf16CodeUnits };

// Makes a company or product name (UTF-8) usable as one folder name: characters that no file
// system of the supported platforms accepts become "_", trailing white space and then trailing
// dots go, and the result is cut to 255 units without splitting a character. An empty result
// is no name at all.
std::optional<std::string> cleanFolderName(const std::string& name, NameLengthUnit unit);

// The application-support subfolder below the platform's data folder: "Company/Product",
// or "Product" alone without a company. The product falls back to the executable's name.
std::string applicationSupportSubfolder(const std::optional<std::string>& companyName,
                                        const std::optional<std::string>& productName,
                                        const std::string& executableStem, char separator,
                                        NameLengthUnit unit = NameLengthUnit::Utf8Bytes);

} // namespace mivo
