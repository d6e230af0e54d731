/*
 * Pins down the JSON text of an activity record and the sharing of that JSON between copies. Each
 * table row gives `ActivityEvent::make` the same type and time with different fields, then
 * compares the whole encoded text, so the order of the keys is tested along with their values.
 */
#include "activity_event.h"
#include "json_text.h"

#include <gtest/gtest.h>

namespace mivo {
namespace {

using Json = nlohmann::ordered_json;

struct RecordCase {
    const char* name;
    Json fields;
    std::string expected;
};

class ActivityEventShape : public ::testing::TestWithParam<RecordCase> {};

TEST_P(ActivityEventShape, TypeAndAtStayFirstAndSecond) {
    const auto record = ActivityEvent::make("web", "2025-03-04T09:05:07.042", GetParam().fields);
    EXPECT_EQ(encodeJsonText(record.json()), GetParam().expected);
}

// A field whose key the record already has replaces the value and leaves the key where it was:
// fields given as url, at, type still come out as type, at, url.
INSTANTIATE_TEST_SUITE_P(
    Fields, ActivityEventShape,
    ::testing::Values(
        RecordCase{"NoFields", Json::object(), R"({"type":"web","at":"2025-03-04T09:05:07.042"})"},
        RecordCase{"OwnFieldsFollowInOrder", Json{{"url", "u"}, {"error", "e"}},
                   R"({"type":"web","at":"2025-03-04T09:05:07.042","url":"u","error":"e"})"},
        RecordCase{"PageTypeReplacesInPlace", Json{{"type", "click"}, {"text", "Save"}},
                   R"({"type":"click","at":"2025-03-04T09:05:07.042","text":"Save"})"},
        RecordCase{"PageClockReplacesInPlace",
                   Json{{"url", "u"}, {"at", "2025-03-04T03:35:07.042Z"}, {"type", "js_error"}},
                   R"({"type":"js_error","at":"2025-03-04T03:35:07.042Z","url":"u"})"},
        RecordCase{"NonTextTypeKept", Json{{"type", 5}},
                   R"({"type":5,"at":"2025-03-04T09:05:07.042"})"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ActivityEvent, CopiesShareOneRecord) {
    const auto record = ActivityEvent::make("session", "t", Json{{"status", "token_detected"}});
    const auto copy = record;
    // Addresses are compared, so a copy with equal but separate JSON would fail.
    EXPECT_EQ(&copy.json(), &record.json());
    EXPECT_EQ(copy.type(), "session");
}

} // namespace
} // namespace mivo
