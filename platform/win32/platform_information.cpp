/*
 * Asks Windows for the host name and the system version and returns each as text, or nothing when
 * a call fails.
 */
#include "platform_information.h"

#include "wide_text.h"

#include <windows.h>

#include <string>

namespace mivo::win32 {

std::optional<std::string> HostName() {
    DWORD length = 0;
    // Expected to fail: it only sets length to the size needed, closing null included.
    GetComputerNameExW(ComputerNamePhysicalDnsHostname, nullptr, &length);
    if (length == 0) {
        return std::nullopt;
    }
    std::wstring name(length, L'\0');
    if (!GetComputerNameExW(ComputerNamePhysicalDnsHostname, name.data(), &length)) {
        return std::nullopt;
    }
    // On success length leaves out the closing null: for "desk" it goes from 5 to 4.
    name.resize(length);
    return ToUtf8(name);
}

std::optional<std::string> OperatingSystemVersionText() {
    using RtlGetVersionFunction = LONG(WINAPI*)(OSVERSIONINFOW*);
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    if (ntdll == nullptr) {
        return std::nullopt;
    }
    auto rtlGetVersion = reinterpret_cast<RtlGetVersionFunction>(
        reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlGetVersion")));
    OSVERSIONINFOW version{};
    // The size tells RtlGetVersion which structure it was given, so it is set before the call.
    version.dwOSVersionInfoSize = sizeof(version);
    if (rtlGetVersion == nullptr || rtlGetVersion(&version) != 0) {
        return std::nullopt;
    }
    return "Windows " + std::to_string(version.dwMajorVersion) + "." +
           std::to_string(version.dwMinorVersion) + " (build " +
           std::to_string(version.dwBuildNumber) + ")";
}

} // namespace mivo::win32
