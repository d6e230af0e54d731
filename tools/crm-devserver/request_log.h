#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <deque>
#include <mutex>
#include <string>

namespace devserver {

// The newest requests of every kind but the controls, so that tests can see what the browser
// asked for and with which user agent.
class RequestLog {
public:
    struct Entry {
        std::string at;
        std::string method;
        std::string path;
        int status = 0;
        std::string userAgent;
    };

    explicit RequestLog(std::size_t capacity = 2000) : m_capacity(capacity) {}

    void add(Entry entry);
    void clear();
    nlohmann::ordered_json toJson() const;

private:
    std::size_t m_capacity;
    mutable std::mutex m_mutex;
    std::deque<Entry> m_entries;
};

} // namespace devserver
