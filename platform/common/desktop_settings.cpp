/*
 * Turns the two desktop flags into one line of JSON and reads them back with a small hand-written
 * parser. parseDesktopSettings hands a fresh settings object to a Reader, whose readSettings walks
 * the top-level members, stores the two known booleans and steps over other values; atEnd then
 * tells whether the text is used up. The Reader's methods share one cursor that only moves
 * forward. A failure in either step discards what was already stored, so the caller gets the
 * settings of a whole object or the defaults.
 */
#include "desktop_settings.h"

#include <optional>

namespace mivo {
namespace {

// The writer and the reader share these two names. After a rename, a file written with the former
// name still parses, but its flag is passed over as unknown.
constexpr std::string_view kKeepRunningKey = "keep_running";
constexpr std::string_view kStartAtLoginKey = "start_at_login";
// Deeper nesting is no settings file; the bound keeps the recursion short.
constexpr int kMaxDepth = 16;

// A strict reader of one JSON value, enough to tell a whole object from a torn or foreign one.
class Reader {
public:
    explicit Reader(std::string_view text) : text(text) {}

    bool atEnd() {
        skipSpace();
        return at == text.size();
    }

    // The members of the top-level object; false on any syntax error.
    bool readSettings(DesktopSettings& settings) {
        skipSpace();
        if (!take('{')) {
            return false;
        }
        skipSpace();
        // The empty object is settled here because the loop below demands a key first. For the
        // same reason a comma before the closing brace is an error.
        if (take('}')) {
            return true;
        }
        do {
            skipSpace();
            std::optional<std::string> key = readString();
            skipSpace();
            if (!key || !take(':')) {
                return false;
            }
            skipSpace();
            // Tried for whatever key came before. When neither word fits, the cursor has not
            // moved, so skipValue can start at the same character.
            std::optional<bool> flag = readBoolean();
            if (flag) {
                // For a repeated key the last boolean wins; a later value of another type leaves
                // the earlier flag standing.
                if (*key == kKeepRunningKey) {
                    settings.keepRunning = *flag;
                } else if (*key == kStartAtLoginKey) {
                    settings.startAtLogin = *flag;
                }
            } else if (!skipValue(1)) {
                return false;
            }
            skipSpace();
        } while (take(','));
        return take('}');
    }

private:
    std::string_view text;
    // Never passes text.size(): takeWord relies on this, since substr throws for a start beyond
    // the end.
    std::size_t at = 0;

    void skipSpace() {
        while (at < text.size() &&
               (text[at] == ' ' || text[at] == '\t' || text[at] == '\r' || text[at] == '\n')) {
            ++at;
        }
    }

    bool take(char c) {
        if (at < text.size() && text[at] == c) {
            ++at;
            return true;
        }
        return false;
    }

    // Near the end substr gives a shorter piece, so a torn "tru" compares unequal. What follows
    // the word is not looked at: "truex" passes here and fails in the caller, which needs a comma
    // or a closing bracket next.
    bool takeWord(std::string_view word) {
        if (text.substr(at, word.size()) != word) {
            return false;
        }
        at += word.size();
        return true;
    }

    std::optional<bool> readBoolean() {
        if (takeWord("true")) {
            return true;
        }
        if (takeWord("false")) {
            return false;
        }
        return std::nullopt;
    }

    // The string's raw text between the quotes: the keys that matter hold no escapes, so an
    // escaped key is only checked, never decoded.
    std::optional<std::string> readString() {
        if (!take('"')) {
            return std::nullopt;
        }
        std::string raw;
        while (at < text.size()) {
            const char c = text[at++];
            if (c == '"') {
                return raw;
            }
            // Without the cast, a signed char would make UTF-8 bytes from 0x80 up negative, and
            // they would be refused as control characters.
            if (static_cast<unsigned char>(c) < 0x20) {
                return std::nullopt;
            }
            if (c == '\\') {
                if (at == text.size()) {
                    return std::nullopt;
                }
                const char escaped = text[at++];
                if (escaped == 'u') {
                    for (int i = 0; i < 4; ++i) {
                        if (at == text.size() || !isHexDigit(text[at++])) {
                            return std::nullopt;
                        }
                    }
                } else if (std::string_view("\"\\/bfnrt").find(escaped) == std::string_view::npos) {
                    return std::nullopt;
                }
                raw += '\\';
            }
            raw += c;
        }
        return std::nullopt;
    }

    static bool isHexDigit(char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    }
    static bool isDigit(char c) { return c >= '0' && c <= '9'; }

    bool skipDigits() {
        const std::size_t from = at;
        while (at < text.size() && isDigit(text[at])) {
            ++at;
        }
        return at > from;
    }

    bool skipNumber() {
        take('-');
        // A leading zero stands alone. In 012 the cursor stops at the 1, and the caller then finds
        // neither a comma nor a closing bracket.
        if (take('0')) {
        } else if (!skipDigits()) {
            return false;
        }
        if (take('.') && !skipDigits()) {
            return false;
        }
        if (take('e') || take('E')) {
            if (!take('+')) {
                take('-');
            }
            return skipDigits();
        }
        return true;
    }

    // A member's value at the top level has depth 1, and scalars count too. Sixteen nested arrays
    // pass when the innermost is empty, but a number inside it is at depth 17 and fails.
    bool skipValue(int depth) {
        if (depth > kMaxDepth || at == text.size()) {
            return false;
        }
        switch (text[at]) {
        case '"':
            return readString().has_value();
        case '{':
        case '[': {
            const char close = text[at] == '{' ? '}' : ']';
            ++at;
            skipSpace();
            if (take(close)) {
                return true;
            }
            do {
                skipSpace();
                if (close == '}') {
                    if (!readString()) {
                        return false;
                    }
                    skipSpace();
                    if (!take(':')) {
                        return false;
                    }
                    skipSpace();
                }
                if (!skipValue(depth + 1)) {
                    return false;
                }
                skipSpace();
            } while (take(','));
            return take(close);
        }
        case 't':
            return takeWord("true");
        case 'f':
            return takeWord("false");
        case 'n':
            return takeWord("null");
        default:
            return skipNumber();
        }
    }
};

} // namespace

std::string desktopSettingsText(const DesktopSettings& settings) {
    const auto flag = [](bool value) { return value ? "true" : "false"; };
    return std::string("{\"") + std::string(kKeepRunningKey) + "\":" + flag(settings.keepRunning) +
           ",\"" + std::string(kStartAtLoginKey) + "\":" + flag(settings.startAtLogin) + "}\n";
}

DesktopSettings parseDesktopSettings(std::string_view text) {
    DesktopSettings settings;
    Reader reader(text);
    if (!reader.readSettings(settings) || !reader.atEnd()) {
        // For example, text torn right after {"keep_running":true has already set keepRunning in
        // the local object, yet the caller gets false.
        return DesktopSettings{};
    }
    return settings;
}

} // namespace mivo
