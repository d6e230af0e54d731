/*
 * Maps random session ids to user names under one mutex. userOf returns a copy, so its answer
 * stays valid after a concurrent close.
 */
#include "session_store.h"

#include "random_text.h"

namespace devserver {

std::string SessionStore::open(const std::string& userName) {
    auto id = randomHex(16);
    std::lock_guard lock(m_mutex);
    m_users[id] = userName;
    return id;
}

std::optional<std::string> SessionStore::userOf(const std::string& sessionId) const {
    std::lock_guard lock(m_mutex);
    const auto it = m_users.find(sessionId);
    if (it == m_users.end()) {
        return std::nullopt;
    }
    return it->second;
}

// Erasing an unknown id does nothing, so closing twice is harmless.
void SessionStore::close(const std::string& sessionId) {
    std::lock_guard lock(m_mutex);
    m_users.erase(sessionId);
}

} // namespace devserver
