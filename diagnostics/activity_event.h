#pragma once

#include <nlohmann/json.hpp>

#include <memory>
#include <string>

namespace mivo {

using OrderedJson = nlohmann::ordered_json;

// Who made a record: the program itself, or a page through the bridge. A page can send as
// many records as it likes, so the log keeps the program's own apart from the page's.
enum class RecordSource { Program, Page };

// One activity record: an ordered JSON object whose first two keys are "type" and "at".
// Immutable once made and shared between the in-memory log, the file writer and report bodies.
class ActivityEvent {
public:
    // Fields named "type" or "at" replace the given values but keep the first two positions.
    static ActivityEvent make(const std::string& type, const std::string& at,
                              const OrderedJson& fields,
                              RecordSource source = RecordSource::Program);

    const OrderedJson& json() const { return *m_record; }
    std::string type() const;
    std::string at() const;
    RecordSource source() const { return m_source; }
    // The length of the record's compact JSON text, what it weighs in memory give or take.
    std::size_t bytes() const { return m_bytes; }

private:
    ActivityEvent(std::shared_ptr<const OrderedJson> record, RecordSource source);
    std::shared_ptr<const OrderedJson> m_record;
    RecordSource m_source;
    std::size_t m_bytes;
};

} // namespace mivo
