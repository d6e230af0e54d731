#pragma once

#include "activity_event.h"

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace mivo {

inline constexpr std::size_t kActivityLogLimit = 150;
// Records' compact JSON text together; a few very long URLs may not outweigh the rest.
inline constexpr std::size_t kActivityLogByteLimit = 1024 * 1024;

// The newest activity records in memory, newest first, never more than the limits. Records a
// page sent may fill at most half of the log when the program's own need the rest, so that a
// page cannot push the program's history out of it.
class ActivityLog {
public:
    // Puts the record at the front; past a limit, the oldest record of the side holding more
    // than its half goes (the oldest of all while neither does).
    void add(ActivityEvent record);

    const std::deque<ActivityEvent>& records() const { return m_records; }
    std::size_t bytes() const { return m_bytes; }
    // Up to `count` of the newest records, newest first, of which the page's may be at most
    // half while the program's own can fill the rest.
    std::vector<ActivityEvent> newest(std::size_t count) const;

private:
    struct Weight {
        std::size_t records = 0;
        std::size_t bytes = 0;
    };
    Weight& weightOf(RecordSource source);
    bool removeOldestOf(RecordSource source);
    RecordSource sourceToShed(bool overRecords) const;

    std::deque<ActivityEvent> m_records;
    std::size_t m_bytes = 0;
    Weight m_page;
    Weight m_program;
};

// The record as one line of the log file: compact JSON text and a line feed. Nothing for a
// record without a JSON text form.
std::optional<std::string> logFileLine(const ActivityEvent& record);

} // namespace mivo
