/*
 * Declares the command line parser and its three possible results: options with their defaults, a
 * help request or an error message.
 */
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace devserver {

struct Options {
    std::string host = "127.0.0.1";
    int port = 8765;
    // Stays unset when no --token was given.
    std::optional<std::string> token;
    std::string stateFile;
    bool logRequests = false;
};

struct HelpRequested {};

struct CommandLineError {
    std::string message;
};

using CommandLine = std::variant<Options, HelpRequested, CommandLineError>;

CommandLine parseCommandLine(const std::vector<std::string>& arguments);

std::string usageText();

} // namespace devserver
