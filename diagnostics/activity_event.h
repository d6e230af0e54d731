#pragma once

#include <nlohmann/json.hpp>

#include <memory>
#include <string>

namespace mivo {

using OrderedJson = nlohmann::ordered_json;

// One activity record: an ordered JSON object whose first two keys are "type" and "at".
// Immutable once made and shared between the in-memory log, the file writer and report bodies.
class ActivityEvent {
public:
    // Fields named "type" or "at" replace the given values but keep the first two positions.
    static ActivityEvent make(const std::string& type, const std::string& at,
                              const OrderedJson& fields);

    const OrderedJson& json() const { return *m_record; }
    std::string type() const;
    std::string at() const;

private:
    explicit ActivityEvent(std::shared_ptr<const OrderedJson> record);
    std::shared_ptr<const OrderedJson> m_record;
};

} // namespace mivo
