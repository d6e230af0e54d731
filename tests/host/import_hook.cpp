/*
 * Swaps one imported function of the running executable by rewriting address slots in its import
 * table in memory. The constructor finds the DLL by name, ignoring case, then the function by its
 * exact name, and keeps each matching slot and the address found there before writing the
 * replacement. The destructor writes that address back, so the replacement must stay callable
 * until then.
 */
#include "import_hook.h"

#include <windows.h>

#include <cstring>

namespace mivo::test {
namespace {

void WriteSlot(void** slot, void* value) {
    // The page with the slot may be read-only, so it is made writable for this one store and then
    // given its former protection back.
    DWORD oldProtection = 0;
    VirtualProtect(slot, sizeof(void*), PAGE_READWRITE, &oldProtection);
    *slot = value;
    VirtualProtect(slot, sizeof(void*), oldProtection, &oldProtection);
}

} // namespace

ImportHook::ImportHook(const char* dll, const char* function, void* replacement) {
    auto* base = reinterpret_cast<unsigned char*>(GetModuleHandleW(nullptr));
    auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
    auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& directory =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    auto* descriptor = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + directory.VirtualAddress);
    for (; descriptor->Name != 0; ++descriptor) {
        if (_stricmp(reinterpret_cast<const char*>(base + descriptor->Name), dll) != 0) {
            continue;
        }
        // The loader writes resolved addresses over FirstThunk, so the names are read from
        // OriginalFirstThunk. Both arrays run in step: entry 3 of one belongs to entry 3 of the
        // other.
        auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + descriptor->OriginalFirstThunk);
        auto* addresses = reinterpret_cast<IMAGE_THUNK_DATA*>(base + descriptor->FirstThunk);
        for (; names->u1.AddressOfData != 0; ++names, ++addresses) {
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) {
                continue;
            }
            auto* byName = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<const char*>(byName->Name), function) != 0) {
                continue;
            }
            auto** slot = reinterpret_cast<void**>(&addresses->u1.Function);
            originalFunction = *slot;
            slots.push_back(slot);
            WriteSlot(slot, replacement);
        }
    }
}

ImportHook::~ImportHook() {
    for (void** slot : slots) {
        WriteSlot(slot, originalFunction);
    }
}

} // namespace mivo::test
