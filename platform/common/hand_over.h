#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mivo {

// The one rule, on Linux and Windows alike, for what counts as a link among the program's
// arguments and how a later start carries it to the running program.

// The longest link a start accepts, in bytes of UTF-8.
inline constexpr std::size_t kMaxLinkBytes = 8192;
// Separates the program's arguments from the link that follows: the scheme's registered
// command line puts it before the link, so nothing of the link is read as an option.
inline constexpr std::string_view kEndOfOptions = "--";

// The scheme of scheme:rest as RFC 3986 has it, at least two characters long (so that a drive
// letter such as C:\ is none), in lower case; empty when the text has none.
std::string linkScheme(std::string_view text);

// A scheme, then something after the colon.
bool isLinkArgument(std::string_view argument);

// True when the link can be carried: a link, valid UTF-8, no control characters, within
// kMaxLinkBytes.
bool isCarriableLink(std::string_view link);

struct StartLink {
    std::optional<std::string> link;
    // There was a link, or what was meant as one, and it cannot be opened.
    bool refused = false;
};

// What a start says on standard error about a refused link.
inline constexpr char kRefusedLinkText[] =
    "The link is too long, not valid text or split into several arguments; it was not opened.";

// After the end-of-options marker exactly one argument must follow, and it is the link: a
// quote let through by a launcher splits the link into several, which is refused whole.
// Without the marker, the first argument that looks like a link. Nothing else is read: the
// program has no options, and an argument that looks like one changes nothing.
StartLink startLinkOf(const std::vector<std::string>& arguments);

// The message a later start sends: "activate\n", then for a link "open ", the link
// percent-encoded (one line of ASCII whatever the link holds) and "\n", and an empty line
// that ends the message, so that a stream shows where it ends.
inline constexpr std::string_view kActivateLine = "activate\n";
inline constexpr std::string_view kOpenPrefix = "open ";
inline constexpr std::string_view kMessageEnd = "\n\n";
inline constexpr std::size_t kMaxHandOverBytes =
    kActivateLine.size() + kOpenPrefix.size() + 3 * kMaxLinkBytes + 2;

// Nothing when the link cannot be carried.
std::optional<std::string> composeHandOver(const std::optional<std::string>& link);

struct HandOver {
    std::optional<std::string> link;
};
// Nothing for anything composeHandOver does not make.
std::optional<HandOver> parseHandOver(std::string_view message);

// The running program's one-byte answer.
enum class HandOverReply : char {
    Accepted = 'A', // the window came forward and the link was passed on
    Refused = 'R',  // the message was malformed or too large
    NotNow = 'N',   // the running program has no window any more (shutting down)
};

// The length of the message at the start of a stream once its end has arrived; nothing
// before that. A message's end is the first empty line.
std::optional<std::size_t> handOverLength(std::string_view received);

} // namespace mivo
