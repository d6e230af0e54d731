// Hands telephone, mail, messaging, map and store links to the application the system has
// registered for their scheme.
#pragma once

#include <windows.h>

#include <shellapi.h>

#include <string>
#include <string_view>

namespace mivo::win32 {

using ShellExecuteFunction = HINSTANCE(WINAPI*)(HWND, LPCWSTR, LPCWSTR, LPCWSTR, LPCWSTR, INT);

// The scheme before the first ":", lower-cased; empty when the text does not start with a
// valid scheme.
std::string uriScheme(std::string_view uri);

class UrlLauncher {
public:
    explicit UrlLauncher(ShellExecuteFunction shellExecute = ShellExecuteW);

    // Opens the URI (UTF-8) outside the program when its scheme is one of the external ones;
    // answers whether the system opened it. Other schemes are never handed over.
    bool launch(std::string_view uri) const;

private:
    ShellExecuteFunction shellExecute;
};

} // namespace mivo::win32
