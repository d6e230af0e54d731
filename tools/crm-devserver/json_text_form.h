#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace devserver {

// What a scan of a request body's raw bytes found about its text form, before any parsing.
struct TextFormScan {
    // One line per kind of fault, with the byte offset of its first occurrence.
    std::vector<std::string> problems;
    // The body with every lone-surrogate escape replaced by \ufffd: the sender may escape a
    // lone surrogate, but nlohmann's parser refuses one.
    std::string parsableText;
};

// Checks the compact form that both endpoints require: no white space between tokens, valid
// UTF-8, and only '"', '\\', control characters and lone surrogates escaped (control
// characters in their short form where one exists, hex digits in lower case).
TextFormScan scanJsonTextForm(std::string_view body);

} // namespace devserver
