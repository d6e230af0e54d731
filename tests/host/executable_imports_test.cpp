// The product's MivoCRM.exe holds the host and nothing of the tests: it imports its engine as
// MivoEngine.dll and carries none of the stand-in's controls.
#include "host_process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

namespace mivo::test {
namespace {

// Binary mode matters for an executable: text mode on Windows would change line ends and stop at a
// 0x1A byte. A file that cannot be opened gives an empty string.
std::string ReadWholeFile(const std::wstring& path) {
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// Goes through unsigned char because tolower is undefined for negative values, and the text may be
// a whole executable with bytes above 0x7F.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// DLL name (lower case) -> names of the functions imported from it, read from the file's
// import directory.
std::map<std::string, std::set<std::string>> ImportsOf(const std::string& image) {
    std::map<std::string, std::set<std::string>> imports;
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(image.data());
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS64*>(image.data() + dos->e_lfanew);
    const IMAGE_SECTION_HEADER* sections = IMAGE_FIRST_SECTION(nt);
    // The image is the plain file and not a loaded module, so addresses in it must be turned into
    // file positions through the section table. For a section with virtual address 0x2000 and raw
    // data at 0x600, the address 0x2010 becomes 0x2010 - 0x2000 + 0x600 = 0x610.
    auto offset = [&](DWORD rva) -> std::size_t {
        for (WORD i = 0; i < nt->FileHeader.NumberOfSections; ++i) {
            const IMAGE_SECTION_HEADER& section = sections[i];
            if (rva >= section.VirtualAddress &&
                rva < section.VirtualAddress + section.SizeOfRawData) {
                return rva - section.VirtualAddress + section.PointerToRawData;
            }
        }
        return 0;
    };
    const IMAGE_DATA_DIRECTORY& directory =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    // The directory has no count; a descriptor filled with zeros ends it, and a zero name is taken
    // as that end.
    for (auto* descriptor = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(
             image.data() + offset(directory.VirtualAddress));
         descriptor->Name != 0; ++descriptor) {
        // Indexing creates the entry at once, so a DLL from which functions are imported by number
        // alone is still listed, with an empty set.
        std::set<std::string>& functions = imports[Lower(image.data() + offset(descriptor->Name))];
        // OriginalFirstThunk leads to the table of names. Where it is zero, FirstThunk serves: in
        // the file on disk it still holds the same references, which the loader later replaces
        // with addresses.
        DWORD thunks = descriptor->OriginalFirstThunk != 0 ? descriptor->OriginalFirstThunk
                                                           : descriptor->FirstThunk;
        for (auto* thunk =
                 reinterpret_cast<const IMAGE_THUNK_DATA64*>(image.data() + offset(thunks));
             thunk->u1.AddressOfData != 0; ++thunk) {
            // An import by ordinal carries a number instead of a reference to a name, so there is
            // nothing to follow.
            if (!IMAGE_SNAP_BY_ORDINAL64(thunk->u1.Ordinal)) {
                const auto* byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(
                    image.data() + offset(static_cast<DWORD>(thunk->u1.AddressOfData)));
                functions.insert(reinterpret_cast<const char*>(byName->Name));
            }
        }
    }
    return imports;
}

bool Contains(const std::string& haystack, const std::string& needle) {
    return haystack.find(needle) != std::string::npos;
}

// The bytes of the text in little-endian UTF-16: "ab" becomes 61 00 62 00. This holds for ASCII
// input, where the high byte is zero.
std::string Wide(const std::string& ascii) {
    std::string wide;
    for (char c : ascii) {
        wide += c;
        wide += '\0';
    }
    return wide;
}

TEST(ExecutableImportsTest, TheEngineIsMivoEngineDllAndTheStandInIsNowhere) {
    const std::string image = ReadWholeFile(HostExecutablePath());
    ASSERT_GT(image.size(), sizeof(IMAGE_DOS_HEADER));
    const auto imports = ImportsOf(image);

    // Asserted and not just expected, since at() below would throw if the entry were absent.
    ASSERT_TRUE(imports.contains("mivoengine.dll"));
    ASSERT_TRUE(imports.contains("mivoplatformwin32.dll"));
    for (const std::string& function : imports.at("mivoengine.dll")) {
        EXPECT_TRUE(function.starts_with("MivoEngine") || function.starts_with("MivoRegister"))
            << function;
    }
    for (const auto& [dll, functions] : imports) {
        EXPECT_FALSE(Contains(dll, "standin")) << dll;
    }
    // Searching the whole file, and not the imports alone, also finds names left in strings or
    // resources, in either encoding.
    const std::string lowered = Lower(image);
    for (const char* hook : {"mivo_standin", "standin"}) {
        EXPECT_FALSE(Contains(lowered, hook)) << hook;
        EXPECT_FALSE(Contains(lowered, Wide(hook))) << hook << " in UTF-16";
    }
}

// The same reading sees the stand-in where it is linked in: the in-process host tests.
TEST(ExecutableImportsTest, TheReadingSeesTheStandInWhereItIsLinkedIn) {
    // Relies on the in-process test executable being built into the same folder as the host.
    const std::filesystem::path tests = std::filesystem::path(HostExecutablePath()).parent_path();
    const auto imports = ImportsOf(ReadWholeFile((tests / L"engine_window_tests.exe").wstring()));
    EXPECT_TRUE(imports.contains("mivostandinengine.dll"));
    EXPECT_FALSE(imports.contains("mivoengine.dll"));
}

} // namespace
} // namespace mivo::test
