#include "request_bodies.h"

#include "backend_request.h"

namespace mivo {
namespace {

void appendUtf8(std::string& out, char32_t codePoint) {
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (codePoint >> 18));
        out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

OrderedJson textOrNull(const std::optional<QString>& text) {
    return text ? jsonText(*text) : OrderedJson(nullptr);
}

} // namespace

OrderedJson jsonText(const QString& text) {
    std::string out;
    out.reserve(static_cast<std::size_t>(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        if (QChar::isHighSurrogate(unit) && i + 1 < text.size() &&
            QChar::isLowSurrogate(text[i + 1].unicode())) {
            appendUtf8(out, QChar::surrogateToUcs4(unit, text[i + 1].unicode()));
            ++i;
        } else {
            appendUtf8(out, unit);
        }
    }
    return out;
}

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
                       const MachineDescription& machine,
                       const std::deque<ActivityEvent>& activityLog) {
    OrderedJson logs = OrderedJson::array();
    if (content.includeLogs) {
        // The log is kept newest first, so its head is what the report carries.
        for (std::size_t i = 0; i < activityLog.size() && i < kReportedActivityLimit; ++i) {
            logs.push_back(activityLog[i].json());
        }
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
