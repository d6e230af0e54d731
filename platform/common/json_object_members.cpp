/*
 * Splits one JSON object into a list of its top-level members while checking the syntax of the
 * whole text. readDocument drives the walk: readString takes a key, readValue classifies the
 * value, and skipValue recurses through whatever is neither a boolean nor a number. The methods
 * share one cursor that only moves forward, and a false or empty result travels straight up, so a
 * late error drops the members already collected.
 */
#include "json_object_members.h"

namespace mivo {
namespace {

class Reader {
public:
    // The reader only views the text, which must outlive it; keys and numbers are copied into the
    // members it returns.
    Reader(std::string_view text, int maxDepth) : text(text), maxDepth(maxDepth) {}

    std::optional<std::vector<JsonObjectMember>> readDocument() {
        std::vector<JsonObjectMember> members;
        skipSpace();
        if (!take('{')) {
            return std::nullopt;
        }
        skipSpace();
        // The loop needs at least one key, so an empty object bypasses it and yields an empty
        // list, which differs from the nothing of an error.
        if (!take('}')) {
            do {
                skipSpace();
                JsonObjectMember member;
                std::optional<std::string> key = readString();
                skipSpace();
                if (!key || !take(':')) {
                    return std::nullopt;
                }
                member.key = std::move(*key);
                skipSpace();
                if (!readValue(member)) {
                    return std::nullopt;
                }
                // Repeated keys are not merged: each occurrence becomes a member of its own, and
                // the caller decides which one counts.
                members.push_back(std::move(member));
                skipSpace();
            } while (take(','));
            if (!take('}')) {
                return std::nullopt;
            }
        }
        skipSpace();
        // Anything but white space after the closing brace makes the whole text invalid, a second
        // object included.
        if (at != text.size()) {
            return std::nullopt;
        }
        return members;
    }

private:
    std::string_view text;
    int maxDepth;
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

    bool takeWord(std::string_view word) {
        if (text.substr(at, word.size()) != word) {
            return false;
        }
        at += word.size();
        return true;
    }

    // Fills in the kind and value of a member whose key is already set. Strings, null, objects and
    // arrays are checked by skipValue and keep the kind Other, so their content is lost to the
    // caller.
    bool readValue(JsonObjectMember& member) {
        if (takeWord("true")) {
            member.kind = JsonObjectMember::Kind::Boolean;
            member.boolean = true;
            return true;
        }
        // The member's boolean already starts as false, so only the kind has to be set.
        if (takeWord("false")) {
            member.kind = JsonObjectMember::Kind::Boolean;
            return true;
        }
        const std::size_t from = at;
        // The first character decides. Once it is a minus sign or a digit, a malformed number such
        // as "-x" is an error and is not tried as another kind of value.
        if (at < text.size() && (text[at] == '-' || isDigit(text[at]))) {
            if (!skipNumber()) {
                return false;
            }
            member.kind = JsonObjectMember::Kind::Number;
            // The slice runs from the first character to where skipNumber stopped, so -1.50e3 is
            // kept as "-1.50e3" and no precision or range is lost here.
            member.number = std::string(text.substr(from, at - from));
            return true;
        }
        return skipValue(1);
    }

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
            // The cast keeps UTF-8 bytes from 0x80 up out of this test where char is signed.
            if (static_cast<unsigned char>(c) < 0x20) {
                return std::nullopt;
            }
            if (c == '\\') {
                if (at == text.size()) {
                    return std::nullopt;
                }
                const char escaped = text[at++];
                if (escaped == 'u') {
                    // The end is tested before each read, so text torn inside the four digits
                    // fails without reading past it.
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
        // After a zero no further digits are taken: 012 leaves the cursor on the 1, where the
        // caller expects a comma or a closing bracket and fails.
        if (take('0')) {
        } else if (!skipDigits()) {
            return false;
        }
        if (take('.') && !skipDigits()) {
            return false;
        }
        if (take('e') || take('E')) {
            // At most one sign is taken, so 1e+-5 fails at skipDigits, as does an exponent without
            // digits.
            if (!take('+')) {
                take('-');
            }
            return skipDigits();
        }
        return true;
    }

    // Called with depth 1 for a member's value. With maxDepth 1, [1] passes and [[1]] fails; with
    // 0, no member may hold an object or array. The bound also limits the recursion.
    bool skipValue(int depth) {
        if (at == text.size()) {
            return false;
        }
        switch (text[at]) {
        case '"':
            return readString().has_value();
        case '{':
        case '[': {
            // Only objects and arrays count, as nlohmann's depth counts them on Linux.
            if (depth > maxDepth) {
                return false;
            }
            const char close = text[at] == '{' ? '}' : ']';
            ++at;
            skipSpace();
            if (take(close)) {
                return true;
            }
            do {
                skipSpace();
                // Objects and arrays share this loop; only an object's elements start with a key
                // and a colon.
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
        // A character that starts no value also ends up here and fails for want of a digit.
        default:
            return skipNumber();
        }
    }
};

} // namespace

std::optional<std::vector<JsonObjectMember>> readJsonObjectMembers(std::string_view text,
                                                                   int maxDepth) {
    return Reader(text, maxDepth).readDocument();
}

} // namespace mivo
