/*
 * Collects an issue report: type, title, description and whether to attach logs. The constructor
 * builds the fields, so setDescription can be called before open. submit demands a title and packs
 * the fields into a draft, reject passes none, and close records the outcome before the layer
 * closes, so the draft is there for whoever waits on it. A missing title is only signalled, and
 * the form stays open for another try.
 */
#include "report_dialog.h"

#include "checkbox_row.h"
#include "form_parts.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace mivo {
namespace {

constexpr int kColumnWidth = 560;
constexpr int kDescriptionLines = 5;

} // namespace

ReportDialog::ReportDialog(QWidget& host) : FormLayer(host, QStringLiteral("Report Issue")) {
    setObjectName(QStringLiteral("reportDialog"));
    // The draft is read after the form has closed, so closing must not delete the form.
    setAttribute(Qt::WA_DeleteOnClose, false);
    buildCard();
}

void ReportDialog::open() {
    openWith(m_title);
}

void ReportDialog::setDescription(const QString& description) {
    // Replaces the whole field, including anything already typed, and drops its undo history.
    m_description->setPlainText(description);
}

void ReportDialog::reject() {
    close(std::nullopt);
}

void ReportDialog::close(std::optional<ReportDraft> draft) {
    // Only the first outcome counts: a reject after a sent draft must not wipe it out.
    if (isClosed()) {
        return;
    }
    m_draft = std::move(draft);
    closeLayer();
}

void ReportDialog::buildCard() {
    auto* column = new QWidget(this);
    column->setFixedWidth(kColumnWidth);

    m_issueType = new QComboBox(column);
    m_issueType->setObjectName(QStringLiteral("issueType"));
    for (const IssueType& type : kIssueTypes) {
        // The label is shown and the value kept as item data: "Slow App" on screen becomes
        // "slow_app" in the draft.
        m_issueType->addItem(QString::fromUtf8(type.label), QString::fromUtf8(type.value));
    }
    // Searched by value, so the order of kIssueTypes is free; were "other" removed, findData would
    // give -1 and nothing would be selected.
    m_issueType->setCurrentIndex(m_issueType->findData(QStringLiteral("other")));

    m_title = new QLineEdit(column);
    m_title->setObjectName(QStringLiteral("shortTitle"));
    m_title->setPlaceholderText(QStringLiteral("Example: Lead page button not working"));
    // Counted in UTF-16 code units, never more than the server's count of characters.
    m_title->setMaxLength(kTitleLimit);
    m_titleCounter = new QLabel(QStringLiteral("0/%1").arg(kTitleLimit), column);
    m_titleCounter->setObjectName(QStringLiteral("titleCounter"));
    m_titleCounter->setAlignment(Qt::AlignRight);
    // Counts what the field holds, outer spaces included, though submit trims them: " Bug " shows
    // 5/180 and is sent as 3 characters.
    connect(m_title, &QLineEdit::textChanged, m_titleCounter, [this](const QString& text) {
        m_titleCounter->setText(QStringLiteral("%1/%2").arg(text.size()).arg(kTitleLimit));
    });

    m_description = new QPlainTextEdit(column);
    m_description->setObjectName(QStringLiteral("description"));
    m_description->setPlaceholderText(
        QStringLiteral("Issue detail likho. Recent app activity logs automatically attach honge."));
    // Tab moves to the next field instead of typing a tab character, so the keyboard can leave
    // this box.
    m_description->setTabChangesFocus(true);
    const int lineHeight = m_description->fontMetrics().lineSpacing();
    // Frame, document margin and 8 px more, at top and bottom: a frame of 1 and a margin of 4 give
    // 2 * (1 + 4 + 8) = 26, and with five 20 px lines the field is 126 px high.
    const int chrome = 2 * (m_description->frameWidth() +
                            static_cast<int>(m_description->document()->documentMargin()) + 8);
    m_description->setFixedHeight(kDescriptionLines * lineHeight + chrome);

    m_includeLogs = new CheckboxRow(
        QStringLiteral("Include recent activity logs"),
        QStringLiteral("Last clicks, navigation, page errors aur app version attach hoga."), column);
    m_includeLogs->setObjectName(QStringLiteral("includeLogs"));
    m_includeLogs->setChecked(true);

    auto* fields = new QVBoxLayout(column);
    fields->setContentsMargins(0, 0, 0, 0);
    fields->setSpacing(4);
    fields->addWidget(fieldLabel(QStringLiteral("Issue Type"), m_issueType, column));
    fields->addWidget(m_issueType);
    fields->addSpacing(12);
    fields->addWidget(fieldLabel(QStringLiteral("Short Title"), m_title, column));
    fields->addWidget(m_title);
    fields->addWidget(m_titleCounter);
    fields->addSpacing(6);
    fields->addWidget(fieldLabel(QStringLiteral("Description"), m_description, column));
    fields->addWidget(m_description);
    fields->addSpacing(8);
    fields->addWidget(m_includeLogs);

    // Neither button reacts to Enter: in the title field it would send the form half-written.
    auto* cancel = actionButton(QStringLiteral("Cancel"), QStringLiteral("cancelButton"),
                                ActionKind::Text, this);
    auto* send = actionButton(QStringLiteral("Send to Admin"), QStringLiteral("sendButton"),
                              ActionKind::Filled, this);
    connect(cancel, &QPushButton::clicked, this, &ReportDialog::reject);
    connect(send, &QPushButton::clicked, this, &ReportDialog::submit);
    setContent(QStringLiteral("report"), column, {cancel, send});
}

void ReportDialog::submit() {
    // A title of spaces alone counts as missing; the description may be empty.
    const QString title = m_title->text().trimmed();
    if (title.isEmpty()) {
        Q_EMIT titleMissing();
        return;
    }
    m_draft = ReportDraft{
        .issueType = m_issueType->currentData().toString(),
        .title = title,
        .description = m_description->toPlainText().trimmed(),
        .includeLogs = m_includeLogs->isChecked(),
    };
    close(std::move(m_draft));
}

} // namespace mivo
