#pragma once

#include "form_layer.h"
#include "report_draft.h"

#include <array>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace mivo {

class CheckboxRow;

struct IssueType {
    const char* value; // sent to the CRM server
    const char* label; // shown in the dropdown
};

inline constexpr std::array<IssueType, 7> kIssueTypes{{
    {"login", "Login"},
    {"lead", "Lead"},
    {"task", "Task"},
    {"whatsapp", "WhatsApp"},
    {"attendance", "Attendance"},
    {"slow_app", "Slow App"},
    {"other", "Other"},
}};

inline constexpr int kTitleLimit = 180;

// The report form, a layer over its host; rejected, it closes without a draft.
class ReportDialog final : public FormLayer {
    Q_OBJECT
public:
    explicit ReportDialog(QWidget& host);

    void open();
    // Text in the description field, which the user may change.
    void setDescription(const QString& description);
    // Closes without a draft.
    void reject() override;

    // Set once "Send to Admin" was accepted.
    const std::optional<ReportDraft>& draft() const { return m_draft; }

Q_SIGNALS:
    // "Send to Admin" with an empty or blank title; the dialog stays open.
    void titleMissing();

private:
    void buildCard();
    void submit();
    void close(std::optional<ReportDraft> draft);

    QComboBox* m_issueType = nullptr;
    QLineEdit* m_title = nullptr;
    QLabel* m_titleCounter = nullptr;
    QPlainTextEdit* m_description = nullptr;
    CheckboxRow* m_includeLogs = nullptr;
    std::optional<ReportDraft> m_draft;
};

} // namespace mivo
