#pragma once

#include "report_draft.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QWidget>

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

// The report form as a modal layer inside its host: a darkened cover over the whole host
// with the card centred on it, drawn by the window itself so that it looks the same with or
// without a compositor. While it is open, the host's other widgets get no input. A click on
// the darkened area or Escape closes it without a draft.
class ReportDialog final : public QWidget {
    Q_OBJECT
public:
    explicit ReportDialog(QWidget& host);

    void open();
    // Closes without a draft.
    void reject();

    // Set once "Send to Admin" was accepted.
    const std::optional<ReportDraft>& draft() const { return m_draft; }

Q_SIGNALS:
    // "Send to Admin" with an empty or blank title; the dialog stays open.
    void titleMissing();
    // The dialog has closed, with or without a draft; it deletes itself later.
    void closed();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    QWidget* buildCard();
    void submit();
    void close(std::optional<ReportDraft> draft);

    QWidget& m_host;
    QPointer<QWidget> m_focusBefore;
    QElapsedTimer m_openedAt;
    QWidget* m_card = nullptr;
    QComboBox* m_issueType = nullptr;
    QLineEdit* m_title = nullptr;
    QLabel* m_titleCounter = nullptr;
    QPlainTextEdit* m_description = nullptr;
    CheckboxRow* m_includeLogs = nullptr;
    std::optional<ReportDraft> m_draft;
    bool m_closed = false;
};

} // namespace mivo
