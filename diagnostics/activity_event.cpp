#include "activity_event.h"

#include "json_text.h"

namespace mivo {
namespace {

std::size_t textBytes(const OrderedJson& record) {
    try {
        return encodeJsonText(record).size();
    } catch (...) {
        // Without a text form the record never reaches the file; its dump still weighs it.
        return record.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace).size();
    }
}

} // namespace

ActivityEvent::ActivityEvent(std::shared_ptr<const OrderedJson> record, RecordSource source)
    : m_record(std::move(record)), m_source(source), m_bytes(textBytes(*m_record)) {}

ActivityEvent ActivityEvent::make(const std::string& type, const std::string& at,
                                  const OrderedJson& fields, RecordSource source) {
    auto record = std::make_shared<OrderedJson>(OrderedJson::object());
    (*record)["type"] = type;
    (*record)["at"] = at;
    if (fields.is_object()) {
        // ordered_json keeps a replaced key at its first position.
        for (const auto& [key, value] : fields.items()) {
            (*record)[key] = value;
        }
    }
    return ActivityEvent(std::move(record), source);
}

std::string ActivityEvent::type() const {
    const auto& value = (*m_record)["type"];
    return value.is_string() ? value.get<std::string>() : value.dump();
}

std::string ActivityEvent::at() const {
    const auto& value = (*m_record)["at"];
    return value.is_string() ? value.get<std::string>() : value.dump();
}

} // namespace mivo
