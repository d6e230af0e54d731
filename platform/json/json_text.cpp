#include "json_text.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

namespace mivo {
namespace {

using Json = nlohmann::ordered_json;

constexpr char kHex[] = "0123456789abcdef";

void appendUnicodeEscape(std::string& out, unsigned codeUnit) {
    out += "\\u";
    out += kHex[(codeUnit >> 12) & 0xF];
    out += kHex[(codeUnit >> 8) & 0xF];
    out += kHex[(codeUnit >> 4) & 0xF];
    out += kHex[codeUnit & 0xF];
}

// Matches ED, A0 to BF, 80 to BF, which is how U+D800 to U+DFFF look in three bytes. ED followed
// by 80 to 9F is an ordinary character below that range and does not match. The length check comes
// first, so a string cut off after ED is not read past its end.
bool isLoneSurrogateAt(const std::string& s, std::size_t i) {
    return i + 2 < s.size() && static_cast<unsigned char>(s[i]) == 0xED &&
           (static_cast<unsigned char>(s[i + 1]) & 0xE0) == 0xA0 &&
           (static_cast<unsigned char>(s[i + 2]) & 0xC0) == 0x80;
}

void encodeString(std::string& out, const std::string& s) {
    out += '"';
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        // Each continue here belongs to the loop and moves on to the next byte; only bytes without
        // a short escape leave the switch.
        switch (c) {
        case '"': out += "\\\""; continue;
        case '\\': out += "\\\\"; continue;
        case '\b': out += "\\b"; continue;
        case '\t': out += "\\t"; continue;
        case '\n': out += "\\n"; continue;
        case '\f': out += "\\f"; continue;
        case '\r': out += "\\r"; continue;
        default: break;
        }
        if (c < 0x20) {
            appendUnicodeEscape(out, c);
        } else if (isLoneSurrogateAt(s, i)) {
            const unsigned codeUnit = 0xD000u |
                                      ((static_cast<unsigned char>(s[i + 1]) & 0x3Fu) << 6) |
                                      (static_cast<unsigned char>(s[i + 2]) & 0x3Fu);
            appendUnicodeEscape(out, codeUnit);
            // The loop's own increment steps over the third byte.
            i += 2;
        } else {
            out += static_cast<char>(c);
        }
    }
    out += '"';
}

// Appends as it walks, so a throw leaves out partly written; encodeJsonText holds that string as a
// local, and the partial text goes with it.
void encodeValue(std::string& out, const Json& value) {
    switch (value.type()) {
    case Json::value_t::null: out += "null"; return;
    case Json::value_t::boolean: out += value.get<bool>() ? "true" : "false"; return;
    case Json::value_t::number_integer: out += std::to_string(value.get<std::int64_t>()); return;
    case Json::value_t::number_unsigned: out += std::to_string(value.get<std::uint64_t>()); return;
    case Json::value_t::number_float: {
        const double number = value.get<double>();
        // dump() would write null for these, silently turning a number into another value.
        if (!std::isfinite(number)) {
            throw std::invalid_argument("JSON has no form for NaN or infinity");
        }
        // A whole double keeps its fraction, as in 1.0, so parsing it again gives a float and not
        // an integer.
        out += value.dump();
        return;
    }
    case Json::value_t::string: encodeString(out, value.get_ref<const std::string&>()); return;
    case Json::value_t::array: {
        out += '[';
        bool first = true;
        for (const auto& element : value) {
            if (!first) out += ',';
            first = false;
            encodeValue(out, element);
        }
        out += ']';
        return;
    }
    case Json::value_t::object: {
        out += '{';
        bool first = true;
        for (const auto& [key, element] : value.items()) {
            if (!first) out += ',';
            first = false;
            encodeString(out, key);
            out += ':';
            encodeValue(out, element);
        }
        out += '}';
        return;
    }
    case Json::value_t::binary:
    case Json::value_t::discarded: throw std::invalid_argument("value has no JSON text form");
    }
}

// Does not exclude surrogates: 0xD83D takes the three-byte branch and becomes ED A0 BD, which the
// lone-surrogate form relies on. The callers pass at most 0x10FFFF, the value of the highest
// surrogate pair, so four bytes are enough.
void appendUtf8(std::string& out, unsigned cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Each value method starts with m_pos on the first byte of its token and leaves it just past the
// last one on success. After a failure the position means nothing, because the callers give up as
// well. An instance reads one document.
class Parser {
public:
    Parser(std::string_view text, std::size_t maxDepth) : m_text(text), m_maxDepth(maxDepth) {}

    std::optional<Json> parseDocument() {
        skipSpace();
        auto value = parseValue(0);
        skipSpace();
        // Text left over after the value, as in "1 2", makes the whole document invalid.
        if (!value || m_pos != m_text.size()) {
            return std::nullopt;
        }
        return value;
    }

private:
    // depth counts the containers already open, and scalars add nothing to it. With a maxDepth of
    // 1, [1] is accepted and [[1]] is not.
    std::optional<Json> parseValue(std::size_t depth) {
        if (m_pos >= m_text.size()) return std::nullopt;
        switch (m_text[m_pos]) {
        case '{': return parseObject(depth + 1);
        case '[': return parseArray(depth + 1);
        case '"': {
            auto s = parseString();
            if (!s) return std::nullopt;
            return Json(std::move(*s));
        }
        case 't': return literal("true", Json(true));
        case 'f': return literal("false", Json(false));
        case 'n': return literal("null", Json(nullptr));
        // Any other byte ends up here too; parseNumber turns down whatever does not begin with a
        // digit or a minus.
        default: return parseNumber();
        }
    }

    std::optional<Json> literal(std::string_view word, Json value) {
        // substr shortens itself at the end of the text, so a cut-off "tru" simply compares
        // unequal. For "truex" the word matches, and the leftover x fails in the caller.
        if (m_text.substr(m_pos, word.size()) != word) return std::nullopt;
        m_pos += word.size();
        return value;
    }

    std::optional<Json> parseObject(std::size_t depth) {
        // Checked before descending, which bounds the recursion and with it the call stack,
        // however deeply the input nests.
        if (depth > m_maxDepth) return std::nullopt;
        ++m_pos;
        Json object = Json::object();
        skipSpace();
        if (consume('}')) return object;
        while (true) {
            skipSpace();
            // A key is required after each comma, so {"a":1,} fails here.
            if (m_pos >= m_text.size() || m_text[m_pos] != '"') return std::nullopt;
            auto key = parseString();
            if (!key) return std::nullopt;
            skipSpace();
            if (!consume(':')) return std::nullopt;
            skipSpace();
            auto value = parseValue(depth);
            if (!value) return std::nullopt;
            // For a repeated key the last value wins but stays in the first one's place:
            // {"a":1,"b":2,"a":3} becomes {"a":3,"b":2}.
            object[*key] = std::move(*value);
            skipSpace();
            if (consume('}')) return object;
            if (!consume(',')) return std::nullopt;
        }
    }

    std::optional<Json> parseArray(std::size_t depth) {
        if (depth > m_maxDepth) return std::nullopt;
        ++m_pos;
        Json array = Json::array();
        skipSpace();
        // The only place where an array may close without a value before it; in [1,] the bracket
        // reaches parseValue and fails.
        if (consume(']')) return array;
        while (true) {
            skipSpace();
            auto value = parseValue(depth);
            if (!value) return std::nullopt;
            array.push_back(std::move(*value));
            skipSpace();
            if (consume(']')) return array;
            if (!consume(',')) return std::nullopt;
        }
    }

    std::optional<unsigned> parseHex4() {
        if (m_pos + 4 > m_text.size()) return std::nullopt;
        unsigned value = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = m_text[m_pos++];
            value <<= 4;
            if (c >= '0' && c <= '9') value |= unsigned(c - '0');
            else if (c >= 'a' && c <= 'f') value |= unsigned(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F') value |= unsigned(c - 'A' + 10);
            else return std::nullopt;
        }
        return value;
    }

    // Starts on the opening quote, which the callers have checked, and returns the decoded text
    // without quotes. Running out of text before the closing quote is a failure.
    std::optional<std::string> parseString() {
        ++m_pos;
        std::string out;
        while (m_pos < m_text.size()) {
            // Unsigned, so that UTF-8 bytes from 0x80 up are not taken for control characters
            // below; they are copied as they stand.
            const auto c = static_cast<unsigned char>(m_text[m_pos++]);
            if (c == '"') return out;
            if (c < 0x20) return std::nullopt;
            if (c != '\\') {
                out += static_cast<char>(c);
                continue;
            }
            if (m_pos >= m_text.size()) return std::nullopt;
            switch (m_text[m_pos++]) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case '/': out += '/'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': {
                auto unit = parseHex4();
                if (!unit) return std::nullopt;
                const bool high = *unit >= 0xD800 && *unit <= 0xDBFF;
                if (high && m_text.substr(m_pos, 2) == "\\u") {
                    const auto save = m_pos;
                    m_pos += 2;
                    auto low = parseHex4();
                    if (low && *low >= 0xDC00 && *low <= 0xDFFF) {
                        appendUtf8(out, 0x10000 + ((*unit - 0xD800) << 10) + (*low - 0xDC00));
                        break;
                    }
                    m_pos = save;
                }
                appendUtf8(out, *unit); // a lone surrogate keeps its three-byte form
                break;
            }
            default: return std::nullopt;
            }
        }
        return std::nullopt;
    }

    // Walks the JSON grammar first to find where the number ends, then converts exactly that span.
    // The conversion alone would not do, since from_chars accepts forms that JSON forbids, such as
    // "1." or "inf".
    std::optional<Json> parseNumber() {
        const auto start = m_pos;
        bool integral = true;
        consume('-');
        if (m_pos >= m_text.size() || !isDigit(m_text[m_pos])) return std::nullopt;
        // A leading zero stands alone: in "01" the number ends after the 0, and the caller fails
        // on the 1.
        if (m_text[m_pos] == '0') ++m_pos;
        else while (m_pos < m_text.size() && isDigit(m_text[m_pos])) ++m_pos;
        if (consume('.')) {
            integral = false;
            if (m_pos >= m_text.size() || !isDigit(m_text[m_pos])) return std::nullopt;
            while (m_pos < m_text.size() && isDigit(m_text[m_pos])) ++m_pos;
        }
        if (m_pos < m_text.size() && (m_text[m_pos] == 'e' || m_text[m_pos] == 'E')) {
            integral = false;
            ++m_pos;
            if (!consume('+')) consume('-');
            if (m_pos >= m_text.size() || !isDigit(m_text[m_pos])) return std::nullopt;
            while (m_pos < m_text.size() && isDigit(m_text[m_pos])) ++m_pos;
        }
        const char* first = m_text.data() + start;
        const char* last = m_text.data() + m_pos;
        // Integers keep their exact value as long as 64 bits hold them: 9223372036854775808 is too
        // big for the signed type and is stored unsigned, while 18446744073709551616 fits neither
        // and goes on to become a double.
        if (integral) {
            std::int64_t i = 0;
            if (auto r = std::from_chars(first, last, i); r.ec == std::errc() && r.ptr == last) {
                return Json(i);
            }
            std::uint64_t u = 0;
            if (auto r = std::from_chars(first, last, u); r.ec == std::errc() && r.ptr == last) {
                return Json(u);
            }
        }
        double d = 0;
        auto r = std::from_chars(first, last, d);
        if (r.ptr != last) return std::nullopt;
        // from_chars reports too large and too small with the same code and leaves d untouched, so
        // the direction has to be read from the digits.
        if (r.ec == std::errc::result_out_of_range) {
            // A browser reads a number too small for a double as zero and one too large as
            // Infinity, which has no JSON form.
            if (!belowDoubleRange(std::string_view(first, std::size_t(last - first)))) {
                return std::nullopt;
            }
            // The sign survives: -1e-400 becomes -0.0.
            return Json(*first == '-' ? -0.0 : 0.0);
        }
        if (r.ec != std::errc() || !std::isfinite(d)) return std::nullopt;
        return Json(d);
    }

    // Whether a well-formed number that from_chars found out of range lies below it: its
    // first significant digit sits far right of the decimal point.
    static bool belowDoubleRange(std::string_view number) {
        // Digits before the point count up from the first nonzero one, zeros right after the point
        // count down, and the exponent is added: 0.00012e-330 gives -3 - 330 = -333, and 1e400
        // gives 1 + 400 = 401.
        std::int64_t magnitude = 0; // the first significant digit's power of ten, roughly
        std::size_t i = number.front() == '-' ? 1 : 0;
        bool seenSignificant = false;
        for (; i < number.size() && isDigit(number[i]); ++i) {
            if (number[i] != '0') seenSignificant = true;
            if (seenSignificant) ++magnitude;
        }
        if (i < number.size() && number[i] == '.') {
            for (++i; i < number.size() && isDigit(number[i]); ++i) {
                // Later digits do not move the first significant one; the loop goes on only to
                // reach the exponent.
                if (seenSignificant) continue;
                if (number[i] != '0') seenSignificant = true;
                else --magnitude;
            }
        }
        if (i < number.size() && (number[i] == 'e' || number[i] == 'E')) {
            ++i;
            // parseNumber has made sure that a digit, or a sign and a digit, follows the e, so
            // this index is in range.
            const bool negative = number[i] == '-';
            if (number[i] == '-' || number[i] == '+') ++i;
            std::int64_t exponent = 0;
            for (; i < number.size(); ++i) {
                // Past this the answer no longer changes; the clamp keeps the sum from overflowing.
                exponent = std::min<std::int64_t>(exponent * 10 + (number[i] - '0'), 1'000'000);
            }
            magnitude += negative ? -exponent : exponent;
        }
        // A rough count is enough, because numbers out of a double's range have magnitudes
        // hundreds away from zero on either side.
        return magnitude <= 0;
    }

    static bool isDigit(char c) { return c >= '0' && c <= '9'; }

    // False at the end of the text as well, so callers need no bounds check of their own. For
    // optional signs the result is ignored.
    bool consume(char c) {
        if (m_pos < m_text.size() && m_text[m_pos] == c) {
            ++m_pos;
            return true;
        }
        return false;
    }

    // Just the four white space characters of JSON; others, such as a form feed, stay and fail as
    // unexpected text.
    void skipSpace() {
        while (m_pos < m_text.size() && (m_text[m_pos] == ' ' || m_text[m_pos] == '\t' ||
                                         m_text[m_pos] == '\n' || m_text[m_pos] == '\r')) {
            ++m_pos;
        }
    }

    std::string_view m_text;
    std::size_t m_maxDepth;
    // Never beyond m_text.size(), which keeps the substr calls from throwing.
    std::size_t m_pos = 0;
};

} // namespace

std::string generalisedUtf8(std::u16string_view text) {
    std::string out;
    // A lower bound, since no unit takes less than one byte; text outside ASCII may grow the
    // string further.
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned unit = text[i];
        const bool high = unit >= 0xD800 && unit <= 0xDBFF;
        // The bound is tested before the next unit is read, so a high surrogate at the very end
        // counts as lone, as does a low one with no high before it.
        if (high && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            appendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00u));
            ++i;
        } else {
            appendUtf8(out, unit);
        }
    }
    return out;
}

std::string encodeJsonText(const Json& value) {
    std::string out;
    encodeValue(out, value);
    return out;
}

// The result owns its strings, so text has to stay alive only during this call.
std::optional<Json> parseJsonText(std::string_view text, std::size_t maxDepth) {
    return Parser(text, maxDepth).parseDocument();
}

} // namespace mivo
