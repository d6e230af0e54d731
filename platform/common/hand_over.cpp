/*
 * Decides which program argument is a link and packs that link into a text message for the running
 * instance. A starting program goes from startLinkOf to composeHandOver; the receiver finds the
 * message's end with handOverLength and unpacks it with parseHandOver. Both sides apply
 * isCarriableLink, because the parser composes the message again from the decoded link and
 * compares. The functions keep no state between calls.
 */
#include "hand_over.h"

#include <algorithm>

namespace mivo {
namespace {

bool isAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isSchemeCharacter(char c) {
    return isAsciiLetter(c) || isAsciiDigit(c) || c == '+' || c == '-' || c == '.';
}

char lowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool isControl(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
}

// Strict: no overlong forms, no surrogates, nothing above U+10FFFF.
bool isValidUtf8(std::string_view text) {
    // Decodes each sequence to its code point and then checks the range. C0 80 decodes to 0, below
    // the least value 0x80 for two bytes, so it is overlong; ED A0 80 gives the surrogate 0xD800.
    // A continuation byte in the lead position matches no branch and is refused.
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        char32_t point = 0;
        char32_t least = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2, point = lead & 0x1F, least = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3, point = lead & 0x0F, least = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4, point = lead & 0x07, least = 0x10000;
        } else {
            return false;
        }
        if (text.size() - i < length) {
            return false;
        }
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) {
                return false;
            }
            point = (point << 6) | (next & 0x3F);
        }
        if (point < least || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) {
            return false;
        }
        i += length;
    }
    return true;
}

bool isUnreserved(char c) {
    return isAsciiLetter(c) || isAsciiDigit(c) || c == '-' || c == '.' || c == '_' || c == '~';
}

constexpr char kHexDigits[] = "0123456789ABCDEF";

std::string percentEncoded(std::string_view text) {
    std::string encoded;
    // Every byte can grow to three characters, the same factor that kMaxHandOverBytes allows for.
    encoded.reserve(text.size() * 3);
    for (char c : text) {
        if (isUnreserved(c)) {
            encoded += c;
        } else {
            const auto byte = static_cast<unsigned char>(c);
            encoded += '%';
            encoded += kHexDigits[byte >> 4];
            encoded += kHexDigits[byte & 15];
        }
    }
    return encoded;
}

int hexValue(char c) {
    // The search stops before the array's terminating zero, which would otherwise count as digit
    // 16. Lower-case digits are not found, as percentEncoded writes upper case only.
    const char* found = std::find(kHexDigits, kHexDigits + 16, c);
    return found == kHexDigits + 16 ? -1 : static_cast<int>(found - kHexDigits);
}

std::optional<std::string> percentDecoded(std::string_view encoded) {
    std::string text;
    for (std::size_t i = 0; i < encoded.size(); ++i) {
        if (encoded[i] != '%') {
            text += encoded[i];
            continue;
        }
        // The percent sign and two digits must still be there, or the reads below would pass the
        // end.
        if (encoded.size() - i < 3) {
            return std::nullopt;
        }
        const int high = hexValue(encoded[i + 1]);
        const int low = hexValue(encoded[i + 2]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        text += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return text;
}

} // namespace

std::string linkScheme(std::string_view text) {
    const std::size_t colon = text.find(':');
    // A colon at index 1 is a drive letter. Requiring index 2 or more also makes text[0] valid.
    if (colon == std::string_view::npos || colon < 2 || !isAsciiLetter(text[0])) {
        return {};
    }
    const std::string_view scheme = text.substr(0, colon);
    if (!std::all_of(scheme.begin(), scheme.end(), isSchemeCharacter)) {
        return {};
    }
    std::string lowered(scheme);
    std::transform(lowered.begin(), lowered.end(), lowered.begin(), lowerAscii);
    return lowered;
}

bool isLinkArgument(std::string_view argument) {
    // The order matters: a non-empty scheme proves that there is a colon. Without one, npos + 1
    // would wrap to 0 and the size test would mean nothing. "tel:" fails, since 4 is not below 4.
    return !linkScheme(argument).empty() && argument.find(':') + 1 < argument.size();
}

bool isCarriableLink(std::string_view link) {
    return link.size() <= kMaxLinkBytes && isLinkArgument(link) &&
           std::none_of(link.begin(), link.end(), isControl) && isValidUtf8(link);
}

StartLink startLinkOf(const std::vector<std::string>& arguments) {
    const auto marker = std::find(arguments.begin(), arguments.end(), kEndOfOptions);
    if (marker != arguments.end()) {
        // The distance counts the marker itself, so 2 means exactly one argument after it. A
        // marker with nothing behind it is refused too.
        if (arguments.end() - marker != 2) {
            return {std::nullopt, true};
        }
        const std::string& link = *(marker + 1);
        return isCarriableLink(link) ? StartLink{link, false} : StartLink{std::nullopt, true};
    }
    const auto found = std::find_if(arguments.begin(), arguments.end(),
                                    [](const std::string& argument) {
                                        return isLinkArgument(argument);
                                    });
    if (found == arguments.end()) {
        return {};
    }
    // Only the first link-like argument is considered: when it cannot be carried, later ones are
    // not tried.
    return isCarriableLink(*found) ? StartLink{*found, false} : StartLink{std::nullopt, true};
}

std::optional<std::string> composeHandOver(const std::optional<std::string>& link) {
    std::string message(kActivateLine);
    if (link) {
        if (!isCarriableLink(*link)) {
            return std::nullopt;
        }
        message += kOpenPrefix;
        message += percentEncoded(*link);
        message += '\n';
    }
    // Ends both forms: "activate\n\n" without a link, "activate\nopen tel%3A1\n\n" for tel:1. The
    // encoded link holds no line feed, so the first empty line is the end.
    message += '\n';
    return message;
}

std::optional<HandOver> parseHandOver(std::string_view message) {
    if (message.size() > kMaxHandOverBytes || !message.starts_with(kActivateLine)) {
        return std::nullopt;
    }
    std::string_view rest = message.substr(kActivateLine.size());
    if (rest == "\n") {
        return HandOver{};
    }
    if (!rest.starts_with(kOpenPrefix) || !rest.ends_with(kMessageEnd)) {
        return std::nullopt;
    }
    // The subtraction cannot wrap: the prefix ends in a space and the end mark is two line feeds,
    // so they cannot overlap.
    rest = rest.substr(kOpenPrefix.size(), rest.size() - kOpenPrefix.size() - kMessageEnd.size());
    std::optional<std::string> link = percentDecoded(rest);
    // Only the one spelling composeHandOver makes: no second line, no other escapes.
    if (!link || composeHandOver(*link) != message) {
        return std::nullopt;
    }
    return HandOver{std::move(*link)};
}

std::optional<std::size_t> handOverLength(std::string_view received) {
    const std::size_t end = received.find(kMessageEnd);
    if (end == std::string_view::npos) {
        return std::nullopt;
    }
    // Includes the empty line, as parseHandOver expects. Bytes that arrived after it are not
    // counted.
    return end + kMessageEnd.size();
}

} // namespace mivo
