/*
 * Stamps an event with the current time, keeps the record in the activity trail, then offers the
 * same record to the log file.
 */
#include "desktop_crm_shell_state.h"

#include "local_timestamp.h"
#include "log_file_appender.h"

namespace mivo {

void DesktopCrmShellState::recordEvent(const std::string& type, const OrderedJson& fields) {
    const auto now = m_facilities.clock ? m_facilities.clock->now()
                                        : std::chrono::system_clock::now();
    auto record = ActivityEvent::make(type, formatLocalTimestamp(now), fields);
    m_activityLog.add(record);
    appendLocalLog(record);
}

// A record for which logFileLine gives no line is not written, and the caller gets an already
// finished future.
QFuture<void> DesktopCrmShellState::appendLocalLog(const ActivityEvent& record) {
    std::optional<std::string> line = logFileLine(record);
    if (!line) {
        return QtFuture::makeReadyFuture();
    }
    return m_logAppender->append(std::move(*line));
}

} // namespace mivo
