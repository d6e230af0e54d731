/*
 * Holds the fields a page sends to fixed sizes. boundPageFields takes the members in order, cuts
 * each name, looks up a limit by the cut name and bounds the value. Text is UTF-8 but its limits
 * count UTF-16 units, so the cutter steps through it character by character.
 */
#include "page_message_bounds.h"

#include "json_text.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

namespace mivo {
namespace {

constexpr std::array<std::pair<std::string_view, std::size_t>, 9> kLimitsByName{{
    {"type", kPageKeyLimit},
    {"at", kPageKeyLimit},
    {"text", kClickTextLimit},
    {"title", kTitleLimit},
    {"url", kAddressLimit},
    {"href", kAddressLimit},
    {"source", kAddressLimit},
    {"message", kMessageLimit},
    {"id", kPageValueLimit},
}};

// The length of one character's sequence from its first byte; 1 for a stray byte.
std::size_t sequenceLength(unsigned char lead) {
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC0) return 2;
    return 1;
}

// The limit applies to strings alone. An object or array stays as it is while its JSON fits
// kPageValueLimit bytes; beyond that it becomes cut text and is no longer a structure.
OrderedJson boundValue(const OrderedJson& value, std::size_t limit) {
    if (value.is_string()) {
        return cutPageText(value.get_ref<const std::string&>(), limit);
    }
    if (value.is_object() || value.is_array()) {
        std::string text;
        try {
            text = encodeJsonText(value);
        } catch (...) {
            // A value that can't be encoded can't be measured, so null takes its place.
            return nullptr;
        }
        if (text.size() > kPageValueLimit) {
            return cutPageText(text, kPageValueLimit);
        }
    }
    return value;
}

} // namespace

std::size_t pageTextLimit(const std::string& key) {
    for (const auto& [name, limit] : kLimitsByName) {
        if (name == key) {
            return limit;
        }
    }
    return kPageValueLimit;
}

std::string cutPageText(const std::string& text, std::size_t limit) {
    // Cheap for every text that fits: a UTF-16 unit takes at least one byte.
    if (text.size() <= limit) {
        return text;
    }
    std::size_t units = 0;
    std::size_t keep = 0;  // bytes of the first limit - 1 units
    for (std::size_t at = 0; at < text.size();) {
        // The minimum keeps an incomplete sequence at the end from reaching past the text.
        const std::size_t length = std::min(sequenceLength(text[at]), text.size() - at);
        // A four-byte sequence is a surrogate pair in UTF-16.
        units += length == 4 ? 2 : 1;
        // With a limit of 5, "abcdef" exceeds it at f while keep is 4, giving "abcd" and the mark.
        if (units > limit) {
            return text.substr(0, keep) + kCutMark;
        }
        at += length;
        if (units <= limit - 1) {
            keep = at;
        }
    }
    // Reached when the bytes exceed the limit but the units don't: three two-byte letters fit a
    // limit of 5.
    return text;
}

OrderedJson boundPageFields(const OrderedJson& fields) {
    OrderedJson bounded = OrderedJson::object();
    if (!fields.is_object()) {
        return bounded;
    }
    std::size_t taken = 0;
    for (const auto& [key, value] : fields.items()) {
        if (taken++ == kPageFieldLimit) {
            break;
        }
        const std::string name = cutPageText(key, kPageKeyLimit);
        // Long names that become equal once cut share one member, and the later value wins.
        bounded[name] = boundValue(value, pageTextLimit(name));
    }
    return bounded;
}

} // namespace mivo
