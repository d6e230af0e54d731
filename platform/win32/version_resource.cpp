/*
 * Copies a file's version block into memory and answers queries from that copy. Load is the way
 * in, since the constructor is private; FirstTranslation then gives the language and code page
 * that String needs to find a table. The system's query hands back pointers into the block, so
 * both methods copy the value out before returning.
 */
#include "version_resource.h"

#include "wide_text.h"

#include <windows.h>

#include <cwchar>

namespace mivo::win32 {
namespace {

// Directories have attributes too, so they are ruled out explicitly.
bool IsFile(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::wstring StringPath(Translation table, const std::string& name) {
    wchar_t key[32];
    std::swprintf(key, 32, L"\\StringFileInfo\\%04x%04x\\", table.language, table.codePage);
    return key + ToWide(name);
}

} // namespace

VersionResource::VersionResource(std::vector<unsigned char> block) : block(std::move(block)) {
}

VersionResource::Loaded VersionResource::Load(const std::wstring& path) {
    if (!IsFile(path)) {
        return {VersionResourceFailure::FileNotFound, std::nullopt};
    }
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
    if (size == 0) {
        return {VersionResourceFailure::NoVersionResource, std::nullopt};
    }
    std::vector<unsigned char> block(size);
    if (!GetFileVersionInfoW(path.c_str(), 0, size, block.data())) {
        return {VersionResourceFailure::NoVersionResource, std::nullopt};
    }
    return {VersionResourceFailure::None, VersionResource(std::move(block))};
}

std::optional<Translation> VersionResource::FirstTranslation() const {
    void* value = nullptr;
    UINT length = 0;
    // VerQueryValueW takes a non-const block; it does not write to it.
    auto* data = const_cast<unsigned char*>(block.data());
    // The length here is in bytes; one pair needs two WORDs, so anything under 4 bytes holds no
    // complete translation.
    if (!VerQueryValueW(data, L"\\VarFileInfo\\Translation", &value, &length) || value == nullptr ||
        length < 2 * sizeof(WORD)) {
        return std::nullopt;
    }
    const auto* pair = static_cast<const WORD*>(value);
    return Translation{pair[0], pair[1]};
}

std::optional<std::string> VersionResource::String(Translation table,
                                                   const std::string& name) const {
    void* value = nullptr;
    UINT length = 0;
    auto* data = const_cast<unsigned char*>(block.data());
    if (!VerQueryValueW(data, StringPath(table, name).c_str(), &value, &length) ||
        value == nullptr) {
        return std::nullopt;
    }
    // The length may or may not count the terminating null, depending on how the block was made.
    const auto* text = static_cast<const wchar_t*>(value);
    // Stops at the first null or at `length`, whichever comes first: "1.2" comes out as three
    // characters whether the length says 3 or 4.
    return ToUtf8(std::wstring_view(text, wcsnlen(text, length)));
}

} // namespace mivo::win32
