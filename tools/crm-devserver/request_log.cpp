/*
 * Keeps a bounded queue of recent requests and renders it, oldest first, as a JSON array. One
 * mutex guards the entries, so toJson returns a consistent snapshot.
 */
#include "request_log.h"

namespace devserver {

void RequestLog::add(Entry entry) {
    std::lock_guard lock(m_mutex);
    m_entries.push_back(std::move(entry));
    // Trims after adding: at the default capacity the 2001st entry pushes out the first.
    while (m_entries.size() > m_capacity) {
        m_entries.pop_front();
    }
}

void RequestLog::clear() {
    std::lock_guard lock(m_mutex);
    m_entries.clear();
}

nlohmann::ordered_json RequestLog::toJson() const {
    std::lock_guard lock(m_mutex);
    auto list = nlohmann::ordered_json::array();
    for (const auto& entry : m_entries) {
        nlohmann::ordered_json item = nlohmann::ordered_json::object();
        item["at"] = entry.at;
        item["method"] = entry.method;
        item["path"] = entry.path;
        item["status"] = entry.status;
        item["user_agent"] = entry.userAgent;
        list.push_back(std::move(item));
    }
    return list;
}

} // namespace devserver
