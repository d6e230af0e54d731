// The top-level members of one JSON object, read without exceptions and without a JSON library,
// so that the -fno-exceptions Windows build compiles it as well as the Linux one. Qt-free.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mivo {

struct JsonObjectMember {
    enum class Kind { Boolean, Number, Other };

    // As written between the quotes: escapes are checked, not decoded.
    std::string key;
    Kind kind = Kind::Other;
    bool boolean = false;
    // The number's text as written, for Kind::Number.
    std::string number;
};

// The members in their order when `text` is exactly one JSON object (white space around it
// allowed); nothing on any syntax error or when values nest deeper than `maxDepth` below it.
std::optional<std::vector<JsonObjectMember>> readJsonObjectMembers(std::string_view text,
                                                                   int maxDepth);

} // namespace mivo
