/*
 * Stamps an event with the current time, puts it at the front of a list capped at
 * kActivityLogLimit, and passes its JSON line to the log appender.
 */
#include "desktop_crm_shell_state.h"

#include "json_text.h"
#include "local_timestamp.h"
#include "log_file_appender.h"

namespace mivo {

void DesktopCrmShellState::recordEvent(const std::string& type, const OrderedJson& fields) {
    const auto now = m_facilities.clock ? m_facilities.clock->now()
                                        : std::chrono::system_clock::now();
    auto record = ActivityEvent::make(type, formatLocalTimestamp(now), fields);
    m_activityLog.push_front(record);
    while (m_activityLog.size() > kActivityLogLimit) {
        m_activityLog.pop_back();
    }
    appendLocalLog(record);
}

QFuture<void> DesktopCrmShellState::appendLocalLog(const ActivityEvent& record) {
    std::string line;
    try {
        line = encodeJsonText(record.json());
    } catch (...) {
        // A record that cannot be encoded stays in memory but is not appended; the caller gets a
        // finished future.
        return QtFuture::makeReadyFuture();
    }
    line += '\n';
    return m_logAppender->append(std::move(line));
}

} // namespace mivo
