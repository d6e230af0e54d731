/*
 * Checks the raw text of a JSON body for its written form, which a parser would discard, and
 * prepares a copy for the parser. Scanner walks the bytes, tracking whether it is inside a string,
 * and hands each backslash in a string to scanEscape. Faults go to ProblemTally, which merges them
 * by kind; the scan goes on after a fault, so one run can report several kinds. JSON syntax is
 * left to the parser. The copy has the same length as the body.
 */
#include "json_text_form.h"

#include <cstdio>
#include <map>
#include <optional>

namespace devserver {
namespace {

// Counts faults per kind so that a body full of spaces gives one line, not hundreds.
class ProblemTally {
public:
    // Only the first call for a kind stores the message and offset; later calls just raise the
    // count. The bracket is left open for lines() to close.
    void add(const std::string& kind, std::size_t offset, const std::string& message) {
        auto [it, inserted] = m_byKind.try_emplace(kind);
        if (inserted) {
            m_order.push_back(kind);
            it->second.first = message + " (at byte " + std::to_string(offset);
        }
        ++it->second.second;
    }

    // Keeps the order in which kinds were first added, which the sorted map alone would lose.
    // Three spaces, the first at byte 8, give 'white space between JSON tokens (at byte 8, and 2
    // more)'.
    std::vector<std::string> lines() const {
        std::vector<std::string> out;
        for (const auto& kind : m_order) {
            const auto& [message, count] = m_byKind.at(kind);
            out.push_back(count > 1 ? message + ", and " + std::to_string(count - 1) + " more)"
                                    : message + ")");
        }
        return out;
    }

private:
    std::vector<std::string> m_order;
    std::map<std::string, std::pair<std::string, std::size_t>> m_byKind;
};

// Returns the offset where the first bad sequence starts, or npos when the text is valid, which
// includes empty text.
std::size_t firstInvalidUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto b0 = static_cast<unsigned char>(text[i]);
        if (b0 < 0x80) {
            ++i;
            continue;
        }
        std::size_t length = 0;
        // Smallest code point that needs this length, used to refuse overlong forms: C0 AF decodes
        // to 0x2F, below 0x80. E2 82 AC gives 0x20AC, above 0x800, and passes.
        unsigned min = 0;
        unsigned cp = 0;
        if ((b0 & 0xE0) == 0xC0) {
            length = 2, min = 0x80, cp = b0 & 0x1F;
        } else if ((b0 & 0xF0) == 0xE0) {
            length = 3, min = 0x800, cp = b0 & 0x0F;
        } else if ((b0 & 0xF8) == 0xF0) {
            length = 4, min = 0x10000, cp = b0 & 0x07;
        } else {
            return i;
        }
        if (i + length > text.size()) {
            return i;
        }
        for (std::size_t k = 1; k < length; ++k) {
            const auto b = static_cast<unsigned char>(text[i + k]);
            if ((b & 0xC0) != 0x80) {
                return i;
            }
            cp = (cp << 6) | (b & 0x3F);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            return i;
        }
        i += length;
    }
    return std::string_view::npos;
}

// upperCase is set here but not cleared, so the caller must start it at false. It may be set even
// when a later character makes the result null.
std::optional<unsigned> readHex4(std::string_view text, std::size_t at, bool& upperCase) {
    if (at + 4 > text.size()) {
        return std::nullopt;
    }
    unsigned value = 0;
    for (std::size_t k = 0; k < 4; ++k) {
        const char c = text[at + k];
        unsigned digit = 0;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        } else if (c >= 'A' && c <= 'F') {
            digit = c - 'A' + 10;
            upperCase = true;
        } else {
            return std::nullopt;
        }
        value = value * 16 + digit;
    }
    return value;
}

std::string codePointName(unsigned cp) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "U+%04X", cp);
    return buffer;
}

bool hasShortEscape(unsigned cp) {
    return cp == '\b' || cp == '\t' || cp == '\n' || cp == '\f' || cp == '\r';
}

bool isHighSurrogate(unsigned cp) {
    return cp >= 0xD800 && cp <= 0xDBFF;
}
bool isLowSurrogate(unsigned cp) {
    return cp >= 0xDC00 && cp <= 0xDFFF;
}

class Scanner {
public:
    explicit Scanner(std::string_view body) : m_body(body) {}

    TextFormScan run() {
        if (const auto bad = firstInvalidUtf8(m_body); bad != std::string_view::npos) {
            m_tally.add("utf8", bad, "body is not valid UTF-8");
        }
        bool inString = false;
        while (m_pos < m_body.size()) {
            const char c = m_body[m_pos];
            if (!inString) {
                if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
                    m_tally.add("space", m_pos, "white space between JSON tokens");
                }
                // Outside a string a quote opens one; a backslash there is copied as it is, for
                // the parser to refuse.
                inString = c == '"';
                copy(1);
            } else if (c == '"') {
                inString = false;
                copy(1);
            } else if (c == '\\') {
                scanEscape();
            } else {
                copy(1);
            }
        }
        return {m_tally.lines(), std::move(m_parsable)};
    }

private:
    void copy(std::size_t count) {
        const auto n = std::min(count, m_body.size() - m_pos);
        m_parsable.append(m_body.substr(m_pos, n));
        m_pos += n;
    }

    void scanEscape() {
        const std::size_t at = m_pos;
        if (at + 1 >= m_body.size()) {
            copy(1);
            return;
        }
        const char kind = m_body[at + 1];
        if (kind == '/') {
            m_tally.add("solidus", at, "'/' escaped as \\/; it must be written as itself");
        }
        // Taking both characters together keeps an escaped quote from ending the string, and the
        // second of two backslashes from starting a new escape.
        if (kind != 'u') {
            copy(2);
            return;
        }
        bool upperCase = false;
        const auto cp = readHex4(m_body, at + 2, upperCase);
        if (!cp) {
            copy(2); // the parser reports the broken escape
            return;
        }
        if (upperCase) {
            m_tally.add("upper", at, "\\u escape with upper-case hex digits");
        }
        if (isHighSurrogate(*cp)) {
            bool lowUpper = false;
            // readHex4 succeeded, so at + 6 is at most the body's size and substr cannot throw.
            const bool pairFollows = m_body.substr(at + 6, 2) == "\\u";
            const auto low = pairFollows ? readHex4(m_body, at + 8, lowUpper) : std::nullopt;
            if (low && isLowSurrogate(*low)) {
                const unsigned full = 0x10000 + ((*cp - 0xD800) << 10) + (*low - 0xDC00);
                m_tally.add("nonascii", at,
                            "non-ASCII character " + codePointName(full) +
                                " escaped; it must be sent as raw UTF-8");
                copy(12);
                return;
            }
        }
        // What gets here is a surrogate without its partner. It is allowed, so no fault is added;
        // only these six characters are replaced, and whatever follows is scanned on its own.
        if (isHighSurrogate(*cp) || isLowSurrogate(*cp)) {
            m_parsable += "\\ufffd";
            m_pos += 6;
            return;
        }
        if (*cp >= 0x80) {
            m_tally.add("nonascii", at,
                        "non-ASCII character " + codePointName(*cp) +
                            " escaped; it must be sent as raw UTF-8");
        } else if (*cp >= 0x20) {
            m_tally.add("printable", at,
                        "character " + codePointName(*cp) +
                            " escaped as \\u; only '\"', '\\\\', control characters and lone "
                            "surrogates may be escaped, in their short form where one exists");
        } else if (hasShortEscape(*cp)) {
            m_tally.add("short", at,
                        "control character " + codePointName(*cp) +
                            " escaped as \\u; its short escape is required");
        }
        copy(6);
    }

    std::string_view m_body;
    std::size_t m_pos = 0;
    std::string m_parsable;
    ProblemTally m_tally;
};

} // namespace

TextFormScan scanJsonTextForm(std::string_view body) {
    return Scanner(body).run();
}

} // namespace devserver
