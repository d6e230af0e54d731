#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace devserver {

// Signed-in sessions of this run, by session id. A restart of the server signs everyone out.
class SessionStore {
public:
    // Returns the new session's id.
    std::string open(const std::string& userName);
    std::optional<std::string> userOf(const std::string& sessionId) const;
    void close(const std::string& sessionId);

private:
    mutable std::mutex m_mutex;
    std::unordered_map<std::string, std::string> m_users;
};

} // namespace devserver
