#include "url_launcher.h"

#include "common/external_schemes.h"
#include "wide_text.h"

#include <algorithm>
#include <cstdint>

namespace mivo::win32 {
namespace {

bool isAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isSchemeCharacter(char c) {
    return isAsciiLetter(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

char lowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

std::string uriScheme(std::string_view uri) {
    const std::size_t colon = uri.find(':');
    if (colon == std::string_view::npos || colon == 0 || !isAsciiLetter(uri[0])) {
        return {};
    }
    const std::string_view scheme = uri.substr(0, colon);
    if (!std::all_of(scheme.begin(), scheme.end(), isSchemeCharacter)) {
        return {};
    }
    std::string lowered(scheme);
    std::transform(lowered.begin(), lowered.end(), lowered.begin(), lowerAscii);
    return lowered;
}

UrlLauncher::UrlLauncher(ShellExecuteFunction shellExecute) : shellExecute(shellExecute) {
}

bool UrlLauncher::launch(std::string_view uri) const {
    if (!mivo::isExternalScheme(uriScheme(uri))) {
        return false;
    }
    const std::wstring wide = toWide(uri);
    const HINSTANCE result =
        shellExecute(nullptr, L"open", wide.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    // Values up to 32 are error codes.
    return reinterpret_cast<std::intptr_t>(result) > 32;
}

} // namespace mivo::win32
