/*
 * Turns version, machine and report data into the JSON objects for the two CRM endpoints. The
 * report's QString texts pass through jsonText, while the machine and version strings go in as
 * they are. Members are sent in the order written here, so moving a line changes the body.
 */
#include "request_bodies.h"

#include "backend_request.h"
#include "json_text.h"

namespace mivo {
namespace {

// An absent text becomes null, whereas a present but empty one stays an empty JSON string.
OrderedJson textOrNull(const std::optional<QString>& text) {
    return text ? jsonText(*text) : OrderedJson(nullptr);
}

} // namespace

OrderedJson jsonText(const QString& text) {
    // size() counts UTF-16 units, not characters, which is the length the view needs.
    return generalisedUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                                                static_cast<std::size_t>(text.size())));
}

MachineDescription describeMachine(const PlatformInfo* platform) {
    if (!platform) {
        throw FacilityError("No platform information");
    }
    return {platform->hostName(), platform->operatingSystemVersion()};
}

// Version 1.0.32 with build 33 gives version_code 33 and the label "Mivo CRM Windows 1.0.32+33"; a
// build number "abc" gives code 1 but stays "abc" in the label.
OrderedJson registrationBody(const AppVersionInfo& info, const MachineDescription& machine) {
    return OrderedJson{
        {"platform", "windows"},
        {"version_code", versionCode(info.buildNumber)},
        {"version_name", info.version},
        {"app_build_label", "Mivo CRM Windows " + info.version + "+" + info.buildNumber},
        {"device_label", machine.hostName + " (" + machine.osVersion + ")"},
    };
}

OrderedJson reportBody(const ReportContent& content, const AppVersionInfo& info,
                       const MachineDescription& machine) {
    // array() makes an empty list go out as [], where a default-constructed value would be null.
    OrderedJson logs = OrderedJson::array();
    for (const ActivityEvent& record : content.activityLogs) {
        logs.push_back(record.json());
    }
    return OrderedJson{
        {"issue_type", jsonText(content.issueType)},
        {"title", jsonText(content.title)},
        {"description", textOrNull(content.description)},
        {"current_url", jsonText(content.currentUrl)},
        {"page_title", textOrNull(content.pageTitle)},
        {"app_version_name", info.version},
        {"app_version_code", versionCode(info.buildNumber)},
        {"device_name", machine.hostName},
        {"os_version", machine.osVersion},
        {"activity_logs", std::move(logs)},
        {"last_error", textOrNull(content.lastError)},
    };
}

} // namespace mivo
