/*
 * Tells of a previous run that ended without a clean end. One set of fields feeds both the
 * activity record and the text offered for an issue report. When caches were cleared, a second
 * record follows the first and the snack's wording changes, while the report text stays the same.
 */
#include "desktop_crm_shell_state.h"

#include "folder_names.h"
#include "local_timestamp.h"
#include "log_file_tail.h"

#include <QTimer>

namespace mivo {
namespace {

// An absent time is stored as null, so its key stays in the record and describe() can read it.
OrderedJson textOrNull(const std::optional<std::string>& text) {
    return text ? OrderedJson(*text) : OrderedJson(nullptr);
}

// The record is const, so a lookup can't add a missing key: each key read here must be one that
// tellOfUncleanEnd sets every time.
QString describe(const OrderedJson& record) {
    const auto line = [&record](const char* label, const char* key) {
        const OrderedJson& value = record[key];
        return QStringLiteral("%1: %2\n")
            .arg(QString::fromLatin1(label),
                 value.is_string() ? QString::fromStdString(value.get<std::string>())
                                   : QStringLiteral("unknown"));
    };
    // The trim applies to the last line alone and takes off its newline.
    return QStringLiteral("Mivo CRM closed unexpectedly last time.\n") +
           line("Started", "started_at") + line("Last activity", "last_record_at") +
           line("Ended by", "ended_by").trimmed();
}

} // namespace

void DesktopCrmShellState::tellOfUncleanEnd(
    const PreviousRun& end, const std::optional<std::vector<std::string>>& clearedCaches) {
    std::optional<std::string> lastRecordAt;
    if (m_facilities.directoryProvider) {
        if (const auto folder = m_facilities.directoryProvider->applicationSupportFolder()) {
            lastRecordAt = lastRecordTime(*folder / kLogFolderName);
        }
    }
    OrderedJson fields{
        {"started_at",
         textOrNull(end.startedAt ? std::optional(formatLocalTimestamp(*end.startedAt))
                                  : std::nullopt)},
        {"last_record_at", textOrNull(lastRecordAt)},
        {"ended_by", end.endedBy},
    };
    // The backtrace goes into the record only; describe() doesn't read it, so the report text
    // leaves it out.
    if (!end.backtrace.empty()) {
        fields["backtrace"] = end.backtrace;
    }
    const QString description = describe(fields);
    recordEvent(kUncleanEndType, fields);
    QString message = QStringLiteral("Mivo CRM closed unexpectedly last time.");
    if (clearedCaches) {
        recordEvent(kCrashLoopCachesClearedType, OrderedJson{
                                                     {"short_ends_in_a_row", end.shortEndsInARow},
                                                     {"cleared", *clearedCaches},
                                                 });
        message = QStringLiteral("Mivo CRM closed unexpectedly soon after starting, %1 times in "
                                 "a row; it started with its caches cleared.")
                      .arg(end.shortEndsInARow);
    }

    // The message waits for the event loop: at start the root that shows it is still being
    // built. A click may come after the controller is gone (tests), hence the guard.
    QPointer<DesktopCrmShellState> self(this);
    // With this as its context, the timer never fires once the controller is destroyed, so self
    // needs no test in the outer lambda. The texts are captured by value because this function has
    // returned by then.
    QTimer::singleShot(0, this, [self, description, message] {
        self->showSnack(message,
                        SnackAction{QStringLiteral("Report Issue"), [self, description] {
                                        if (self) {
                                            self->openReportDialog(description);
                                        }
                                    }});
    });
}

} // namespace mivo
