/*
 * Overrides environment variables of the process for a scope: the constructor records each earlier
 * value just before changing it, and the destructor plays the record back.
 */
#pragma once

#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace testing {

// Sets (or, given nullptr, clears) environment variables for one scope and puts back what was
// there before.
class ScopedEnvironment {
public:
    explicit ScopedEnvironment(std::initializer_list<std::pair<const char*, const char*>> values) {
        for (const auto& [name, value] : values) {
            const char* old = std::getenv(name);
            // The value is copied because setenv may invalidate getenv's pointer; nullopt keeps
            // unset apart from empty.
            m_saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
            if (value) {
                setenv(name, value, 1);
            } else {
                unsetenv(name);
            }
        }
    }
    ~ScopedEnvironment() {
        // Backwards, so that a name listed twice ends with its oldest value.
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
            if (it->second) {
                setenv(it->first, it->second->c_str(), 1);
            } else {
                unsetenv(it->first);
            }
        }
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    // Names are kept as pointers and must outlive this object.
    std::vector<std::pair<const char*, std::optional<std::string>>> m_saved;
};

} // namespace testing
