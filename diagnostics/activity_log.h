#pragma once

#include "activity_event.h"

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace mivo {

inline constexpr std::size_t kActivityLogLimit = 150;

// The newest activity records in memory, newest first, never more than the limit.
class ActivityLog {
public:
    // Puts the record at the front; the oldest ones past the limit fall out.
    void add(ActivityEvent record);

    const std::deque<ActivityEvent>& records() const { return m_records; }
    // Up to `count` records from the front: the newest, newest first.
    std::vector<ActivityEvent> newest(std::size_t count) const;

private:
    std::deque<ActivityEvent> m_records;
};

// The record as one line of the log file: compact JSON text and a line feed. Nothing for a
// record without a JSON text form.
std::optional<std::string> logFileLine(const ActivityEvent& record);

} // namespace mivo
