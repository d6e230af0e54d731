#include "command_line.h"

#include <windows.h>

#include <shellapi.h>

#include <cwchar>

namespace mivo::host {

std::vector<std::string> CollectArguments() {
    std::vector<std::string> arguments;
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (argv == nullptr) {
        return arguments;
    }
    for (int i = 1; i < argc; ++i) {
        // Kept even when empty, so that every argument keeps its position.
        arguments.push_back(WideToUtf8(argv[i]));
    }
    LocalFree(argv);
    return arguments;
}

std::string WideToUtf8(const wchar_t* text) {
    if (text == nullptr) {
        return {};
    }
    // WC_ERR_INVALID_CHARS makes an unpaired surrogate fail the conversion instead of becoming
    // a replacement character.
    int withTerminator =
        WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, -1, nullptr, 0, nullptr, nullptr);
    int length = withTerminator - 1;
    if (withTerminator == 0 || length == 0) {
        return {};
    }
    std::string utf8(length, '\0');
    int converted =
        WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, static_cast<int>(wcslen(text)),
                            utf8.data(), length, nullptr, nullptr);
    if (converted == 0) {
        return {};
    }
    return utf8;
}

} // namespace mivo::host
