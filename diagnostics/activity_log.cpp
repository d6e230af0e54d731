/*
 * Keeps a bounded list of activity records with the newest at the front, and turns a record into a
 * log line. Adding a record raises the totals, overall and per source, then drops old records
 * until both limits hold. Those totals decide which source loses a record, so they must change
 * with every insertion and removal.
 */
#include "activity_log.h"

#include "json_text.h"

#include <algorithm>

namespace mivo {

ActivityLog::Weight& ActivityLog::weightOf(RecordSource source) {
    return source == RecordSource::Page ? m_page : m_program;
}

void ActivityLog::add(ActivityEvent record) {
    Weight& weight = weightOf(record.source());
    weight.records += 1;
    weight.bytes += record.bytes();
    m_bytes += record.bytes();
    // The record is moved away here, so its source and size are read above.
    m_records.push_front(std::move(record));
    // The newest record always stays, however heavy.
    while (m_records.size() > 1 &&
           (m_records.size() > kActivityLogLimit || m_bytes > kActivityLogByteLimit)) {
        const RecordSource shed = sourceToShed(m_records.size() > kActivityLogLimit);
        // The chosen source may own only the newest record, which is never removed. The other
        // source then owns the rest, so each pass drops one record and the loop ends.
        if (!removeOldestOf(shed)) {
            removeOldestOf(shed == RecordSource::Page ? RecordSource::Program : RecordSource::Page);
        }
    }
}

// With 151 records, 80 of them from the page, 160 > 151 and the page loses one. At an exact tie
// neither side is over half.
RecordSource ActivityLog::sourceToShed(bool overRecords) const {
    const bool pageOverHalf = overRecords ? m_page.records * 2 > m_records.size()
                                          : m_page.bytes * 2 > m_bytes;
    const bool programOverHalf = overRecords ? m_program.records * 2 > m_records.size()
                                             : m_program.bytes * 2 > m_bytes;
    if (pageOverHalf != programOverHalf) {
        return pageOverHalf ? RecordSource::Page : RecordSource::Program;
    }
    return m_records.back().source();
}

bool ActivityLog::removeOldestOf(RecordSource source) {
    // Never the newest record, the one just added.
    const auto oldest = std::find_if(m_records.rbegin(), std::prev(m_records.rend()),
                                     [source](const ActivityEvent& r) { return r.source() == source; });
    if (oldest == std::prev(m_records.rend())) {
        return false;
    }
    Weight& weight = weightOf(source);
    weight.records -= 1;
    weight.bytes -= oldest->bytes();
    m_bytes -= oldest->bytes();
    // A reverse iterator's base() is one element further on, hence the std::next to erase the
    // record found.
    m_records.erase(std::next(oldest).base());
    return true;
}

std::vector<ActivityEvent> ActivityLog::newest(std::size_t count) const {
    // For a count of 50 and 10 program records, the page may fill 40 places; with 25 or more
    // program records, only 25.
    const std::size_t programShare = std::min(m_program.records, count / 2);
    const std::size_t pageQuota = count - programShare;
    std::vector<ActivityEvent> chosen;
    std::size_t pageTaken = 0;
    for (const ActivityEvent& record : m_records) {
        if (chosen.size() == count) {
            break;
        }
        if (record.source() == RecordSource::Page) {
            if (pageTaken == pageQuota) {
                continue;
            }
            ++pageTaken;
        }
        chosen.push_back(record);
    }
    return chosen;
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
