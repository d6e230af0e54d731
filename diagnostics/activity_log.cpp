#include "activity_log.h"

#include "json_text.h"

namespace mivo {

void ActivityLog::add(ActivityEvent record) {
    m_records.push_front(std::move(record));
    while (m_records.size() > kActivityLogLimit) {
        m_records.pop_back();
    }
}

std::vector<ActivityEvent> ActivityLog::newest(std::size_t count) const {
    const auto end = m_records.begin() +
                     static_cast<std::ptrdiff_t>(std::min(count, m_records.size()));
    return {m_records.begin(), end};
}

std::optional<std::string> logFileLine(const ActivityEvent& record) {
    try {
        std::string line = encodeJsonText(record.json());
        line += '\n';
        return line;
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace mivo
