// The version resource of an executable file, read without loading the file as a program.
#pragma once

#include "version_strings.h"

#include <optional>
#include <string>
#include <vector>

namespace mivo::win32 {

enum class VersionResourceFailure {
    None,
    FileNotFound,
    NoVersionResource,
    NoTranslation,
};

class VersionResource {
public:
    struct Loaded;

    // FileNotFound when there is no such file; NoVersionResource when it has no version block
    // or the block cannot be read.
    static Loaded Load(const std::wstring& path);

    // The first pair of the block's translation list; nothing when the list cannot be read.
    std::optional<Translation> FirstTranslation() const;

    // The string of that name in the (language, code page) table, as UTF-8; nothing when that
    // table or that string is not there.
    std::optional<std::string> String(Translation table, const std::string& name) const;

private:
    explicit VersionResource(std::vector<unsigned char> block);

    std::vector<unsigned char> block;
};

struct VersionResource::Loaded {
    VersionResourceFailure failure = VersionResourceFailure::None;
    std::optional<VersionResource> resource;
};

} // namespace mivo::win32
