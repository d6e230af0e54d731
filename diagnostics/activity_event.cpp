#include "activity_event.h"

namespace mivo {

ActivityEvent::ActivityEvent(std::shared_ptr<const OrderedJson> record)
    : m_record(std::move(record)) {}

ActivityEvent ActivityEvent::make(const std::string& type, const std::string& at,
                                  const OrderedJson& fields) {
    auto record = std::make_shared<OrderedJson>(OrderedJson::object());
    (*record)["type"] = type;
    (*record)["at"] = at;
    if (fields.is_object()) {
        // ordered_json keeps a replaced key at its first position.
        for (const auto& [key, value] : fields.items()) {
            (*record)[key] = value;
        }
    }
    return ActivityEvent(std::move(record));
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
