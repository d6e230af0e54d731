/*
 * Reads the built host executable's resources and compares them with fixed expectations: the
 * version block, the manifest and the icon group. The version tests load the block into a buffer
 * and query it by path; the others map the file as data and copy single resources out by name and
 * type. The executable is not run for this. A new version number has to be changed here in both
 * the numeric and the string test.
 */
#include "host_process.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mivo::test {
namespace {

class VersionBlockTest : public testing::Test {
protected:
    void SetUp() override {
        std::wstring path = HostExecutablePath();
        DWORD size = GetFileVersionInfoSizeW(path.c_str(), nullptr);
        ASSERT_GT(size, 0u) << "no version resource";
        block.resize(size);
        ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, block.data()));
    }

    // The returned pointer leads into "block" and is valid as long as that buffer is unchanged. An
    // absent entry gives null. The length counts characters for the string entries and bytes for
    // the others.
    void* Query(const std::wstring& subBlock, UINT& length) {
        void* value = nullptr;
        length = 0;
        if (!VerQueryValueW(block.data(), subBlock.c_str(), &value, &length)) {
            return nullptr;
        }
        return value;
    }

    std::vector<char> block;
};

TEST_F(VersionBlockTest, NumericVersionIsThatOfTheProject) {
    UINT length = 0;
    auto* fixed = static_cast<VS_FIXEDFILEINFO*>(Query(L"\\", length));
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(fixed->dwSignature, VS_FFI_SIGNATURE);
    EXPECT_EQ(fixed->dwFileVersionMS, MAKELONG(0, 1));
    EXPECT_EQ(fixed->dwFileVersionLS, MAKELONG(33, 32));
    EXPECT_EQ(fixed->dwProductVersionMS, MAKELONG(0, 1));
    EXPECT_EQ(fixed->dwProductVersionLS, MAKELONG(33, 32));
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
    EXPECT_EQ(fixed->dwFileOS, static_cast<DWORD>(VOS_NT_WINDOWS32));
}

TEST_F(VersionBlockTest, OneTranslationUsEnglishWindows1252) {
    UINT length = 0;
    auto* translation = static_cast<WORD*>(Query(L"\\VarFileInfo\\Translation", length));
    ASSERT_NE(translation, nullptr);
    // One translation is a language word and a code page word, 4 bytes; a second translation would
    // make it 8.
    ASSERT_EQ(length, 2 * sizeof(WORD));
    EXPECT_EQ(translation[0], 0x0409);
    // 0x04E4 is 1252 in decimal. The two words in hex, 0409 and 04E4, form the name of the string
    // table queried in the next test.
    EXPECT_EQ(translation[1], 0x04E4);
}

TEST_F(VersionBlockTest, StringsOfTheUsEnglishTable) {
    struct Entry {
        const wchar_t* name;
        const wchar_t* value;
    };
    const Entry entries[] = {
        {L"CompanyName", L"Mivo CRM"},
        {L"FileDescription", L"Mivo CRM Desktop"},
        {L"FileVersion", L"1.0.32+33"},
        {L"InternalName", L"MivoCRM"},
        {L"LegalCopyright", L"Copyright (C) 2026 Mivo CRM. All rights reserved."},
        {L"OriginalFilename", L"MivoCRM.exe"},
        {L"ProductName", L"Mivo CRM Desktop"},
        {L"ProductVersion", L"1.0.32+33"},
    };
    for (const Entry& entry : entries) {
        SCOPED_TRACE(testing::Message() << "entry " << entry.name);
        UINT length = 0;
        auto* value = static_cast<const wchar_t*>(
            Query(std::wstring(L"\\StringFileInfo\\040904E4\\") + entry.name, length));
        ASSERT_NE(value, nullptr) << "missing entry";
        EXPECT_EQ(std::wstring(value), entry.value);
    }
}

class ExecutableResourceTest : public testing::Test {
protected:
    void SetUp() override {
        // These flags map the file for its resources without running its code or loading the DLLs
        // it imports, so neither engine DLL is needed.
        module = LoadLibraryExW(HostExecutablePath().c_str(), nullptr,
                                LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        ASSERT_NE(module, nullptr);
    }
    void TearDown() override {
        // TearDown also runs when the assertion in SetUp has failed, and then there is no module
        // to free.
        if (module != nullptr) {
            FreeLibrary(module);
        }
    }

    // Returns a copy, with zero bytes kept, so the result does not depend on the module staying
    // loaded. A missing resource gives an empty string.
    std::string Resource(LPCWSTR name, LPCWSTR type) {
        HRSRC found = FindResourceW(module, name, type);
        if (found == nullptr) {
            return {};
        }
        auto* data = static_cast<const char*>(LockResource(LoadResource(module, found)));
        return std::string(data, SizeofResource(module, found));
    }

    HMODULE module = nullptr;
};

size_t Occurrences(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

TEST_F(ExecutableResourceTest, ManifestAsksForInvokerLevelPerMonitorV2AndWindows10) {
    std::string manifest = Resource(MAKEINTRESOURCEW(1), RT_MANIFEST);
    ASSERT_FALSE(manifest.empty());

    EXPECT_EQ(Occurrences(manifest, "<requestedExecutionLevel level=\"asInvoker\" "
                                    "uiAccess=\"false\"/>"),
              1u);
    EXPECT_EQ(Occurrences(manifest, ">PerMonitorV2</dpiAwareness>"), 1u);
    // One "<supportedOS " in all, together with one match of the full element below, means that no
    // other system is listed.
    EXPECT_EQ(Occurrences(manifest, "<supportedOS "), 1u);
    EXPECT_EQ(Occurrences(manifest, "<supportedOS Id=\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"/>"),
              1u);
}

#pragma pack(push, 2)
// Two-byte packing keeps an entry at its stored 14 bytes. With default alignment it would be
// padded to 16, and the second entry would already be read from the wrong place.
struct GroupIconEntry {
    BYTE width;
    BYTE height;
    BYTE colourCount;
    BYTE reserved;
    WORD planes;
    WORD bitCount;
    DWORD bytes;
    // The number of the RT_ICON resource that holds this entry's image.
    WORD id;
};
struct GroupIconHeader {
    WORD reserved;
    WORD type;
    WORD count;
};
#pragma pack(pop)

// Bytes are widened through unsigned char so that one above 0x7F does not become negative. The
// bytes 00 00 01 00 give 256.
DWORD BigEndian(const std::string& bytes, size_t at) {
    auto byte = [&](size_t i) { return static_cast<DWORD>(static_cast<unsigned char>(bytes[i])); };
    return byte(at) << 24 | byte(at + 1) << 16 | byte(at + 2) << 8 | byte(at + 3);
}

TEST_F(ExecutableResourceTest, IconGroup101HoldsSixPngImagesOf32Bits) {
    std::string group = Resource(MAKEINTRESOURCEW(101), RT_GROUP_ICON);
    ASSERT_GE(group.size(), sizeof(GroupIconHeader));
    const auto* header = reinterpret_cast<const GroupIconHeader*>(group.data());
    ASSERT_EQ(header->count, 6);
    // 6 bytes of header and 6 times 14 bytes of entries make 90.
    ASSERT_EQ(group.size(), sizeof(GroupIconHeader) + 6 * sizeof(GroupIconEntry));
    const auto* entries = reinterpret_cast<const GroupIconEntry*>(header + 1);

    const DWORD sizes[] = {16, 32, 48, 64, 128, 256};
    const std::string pngSignature("\x89PNG\r\n\x1a\n", 8);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(testing::Message() << "size " << sizes[i]);
        // The size is stored in one byte, where 256 does not fit and is written as 0: 256 % 256 is
        // 0, while 48 stays 48.
        EXPECT_EQ(entries[i].width, sizes[i] % 256);
        EXPECT_EQ(entries[i].height, sizes[i] % 256);
        EXPECT_EQ(entries[i].bitCount, 32);
        std::string image = Resource(MAKEINTRESOURCEW(entries[i].id), RT_ICON);
        // 26 bytes reach just past the last one read below: signature 8, chunk length 4, chunk
        // type 4, width 4, height 4, then bit depth at 24 and colour type at 25.
        ASSERT_GE(image.size(), 26u);
        EXPECT_EQ(image.substr(0, 8), pngSignature);
        // The PNG header chunk: width and height, then 8 bits per channel of RGBA (type 6).
        EXPECT_EQ(BigEndian(image, 16), sizes[i]);
        EXPECT_EQ(BigEndian(image, 20), sizes[i]);
        EXPECT_EQ(image[24], 8);
        EXPECT_EQ(image[25], 6);
    }
}

} // namespace
} // namespace mivo::test
