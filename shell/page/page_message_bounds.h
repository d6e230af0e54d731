#pragma once

#include "activity_event.h"

#include <cstddef>
#include <string>

namespace mivo {

// What one text value from a page may hold, in UTF-16 code units as the page counts them.
inline constexpr std::size_t kClickTextLimit = 120;
inline constexpr std::size_t kTitleLimit = 180;
inline constexpr std::size_t kAddressLimit = 2048;
inline constexpr std::size_t kMessageLimit = 1024;
inline constexpr std::size_t kPageValueLimit = 256;
inline constexpr std::size_t kPageKeyLimit = 64;
inline constexpr std::size_t kPageFieldLimit = 32;
// Ends a text that was cut, within its limit.
inline constexpr char kCutMark[] = "\u2026";

// The limit for a page field's text by the field's name.
std::size_t pageTextLimit(const std::string& key);

// The text (generalised UTF-8) as it is when it fits in `limit` UTF-16 code units; else its
// first limit - 1 units and the cut mark, never splitting a character.
std::string cutPageText(const std::string& text, std::size_t limit);

// A page's map with every part bounded: the first kPageFieldLimit fields, keys and texts cut
// by name, a list or map whose text passes kPageValueLimit replaced by that text cut. The keys
// keep their order, so a tracker's "type" and "at" still lead.
OrderedJson boundPageFields(const OrderedJson& fields);

} // namespace mivo
