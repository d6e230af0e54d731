#pragma once

#include "report_draft.h"

#include <QDialog>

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

// The report form as a modal card over a darkened copy of the window it is opened over;
// a click on the darkened area or Escape closes it without a draft.
class ReportDialog final : public QDialog {
    Q_OBJECT
public:
    explicit ReportDialog(QWidget* window);

    // Set once the dialog has been accepted.
    const std::optional<ReportDraft>& draft() const { return m_draft; }

Q_SIGNALS:
    // "Send to Admin" with an empty or blank title; the dialog stays open.
    void titleMissing();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildCard();
    void coverWindow();
    void submit();

    QWidget* m_window;
    QWidget* m_card = nullptr;
    QComboBox* m_issueType = nullptr;
    QLineEdit* m_title = nullptr;
    QLabel* m_titleCounter = nullptr;
    QPlainTextEdit* m_description = nullptr;
    CheckboxRow* m_includeLogs = nullptr;
    std::optional<ReportDraft> m_draft;
};

} // namespace mivo
