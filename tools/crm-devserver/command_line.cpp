/*
 * Turns the argument strings into options, a help request or an error, and leaves printing and
 * exiting to the caller. The parser walks the list once, passes port and token values through
 * their own checks, and returns at the first error or help flag it meets. Options that are not
 * given keep the defaults of the struct.
 */
#include "command_line.h"

#include <charconv>

namespace devserver {
namespace {

constexpr std::size_t kMinTokenLength = 8;

// The token travels in a header and is looked for inside bodies, so it must be plain and
// long enough not to turn up by chance.
bool isUsableToken(const std::string& token) {
    if (token.size() < kMinTokenLength) {
        return false;
    }
    for (const char c : token) {
        // Bytes from 0x80 up are refused whether char is signed or not: signed, they are negative
        // and meet the first test; unsigned, they meet the second.
        if (c <= 0x20 || c >= 0x7F) {
            return false;
        }
    }
    return true;
}

std::optional<int> parsePort(const std::string& text) {
    int port = 0;
    // from_chars accepts no leading blank or plus sign and stops at the first character that is no
    // digit. "80x" therefore leaves end short of the text, and "99999999999" sets ec; both are
    // refused.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), port);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || port < 0 ||
        port > 65535) {
        return std::nullopt;
    }
    return port;
}

} // namespace

// The defaults in this text are typed by hand and must be kept in step with Options.
std::string usageText() {
    return "usage: crm-devserver [--port N] [--host ADDRESS] [--token TOKEN] "
           "[--state-file FILE] [--log-requests]\n"
           "  --port N           port to listen on (default 8765; 0 picks a free one)\n"
           "  --host ADDRESS     address to bind (default 127.0.0.1)\n"
           "  --token TOKEN      API token the CRM pages offer (default: random per run;\n"
           "                     at least 8 printable ASCII characters, no spaces)\n"
           "  --state-file FILE  append every received API request to FILE as JSON Lines\n"
           "  --log-requests     print method, path and status of each request to stderr\n";
}

// The list must not contain the program name, which would be an unknown argument. When an option
// is repeated, its last value wins.
CommandLine parseCommandLine(const std::vector<std::string>& arguments) {
    Options options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const auto& argument = arguments[i];
        if (argument == "--help" || argument == "-h") {
            return HelpRequested{};
        }
        if (argument == "--log-requests") {
            options.logRequests = true;
            continue;
        }
        // A new option with a value needs an entry here and a branch below, because the final else
        // takes whatever is left as the state file.
        const bool takesValue = argument == "--port" || argument == "--host" ||
                                argument == "--token" || argument == "--state-file";
        if (!takesValue) {
            return CommandLineError{"unknown argument " + argument};
        }
        if (i + 1 >= arguments.size()) {
            return CommandLineError{argument + " needs a value"};
        }
        // Moves the index past the value, so that the loop does not read it as an option.
        const auto& value = arguments[++i];
        if (argument == "--port") {
            const auto port = parsePort(value);
            if (!port) {
                return CommandLineError{"--port must be a number from 0 to 65535"};
            }
            options.port = *port;
        } else if (argument == "--host") {
            if (value.empty()) {
                return CommandLineError{"--host must not be empty"};
            }
            options.host = value;
        } else if (argument == "--token") {
            // The message never repeats the value: it is a credential.
            if (!isUsableToken(value)) {
                return CommandLineError{"--token must be at least 8 printable ASCII characters "
                                        "without spaces"};
            }
            options.token = value;
        } else {
            options.stateFile = value;
        }
    }
    return options;
}

} // namespace devserver
