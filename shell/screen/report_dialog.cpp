#include "report_dialog.h"

#include "accessible_role.h"
#include "checkbox_row.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace mivo {
namespace {

constexpr int kColumnWidth = 560;
constexpr int kDescriptionLines = 5;

QLabel* fieldLabel(const QString& text, QWidget* field, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("fieldLabel"));
    label->setBuddy(field);
    // Named outright: Qt finds a buddy's label only among the field's siblings.
    field->setAccessibleName(text);
    return label;
}

// Neither button reacts to Enter: in the title field it would send the form half-written.
QPushButton* actionButton(const QString& text, const QString& name, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    button->setDefault(false);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

ReportDialog::ReportDialog(QWidget& host) : FormLayer(host) {
    setObjectName(QStringLiteral("reportDialog"));
    setAccessibleRole(*this, QAccessible::Dialog);
    setWindowTitle(QStringLiteral("Report Issue"));
    setAccessibleName(windowTitle());
    setAttribute(Qt::WA_DeleteOnClose, false);

    auto* centre = new QVBoxLayout(this);
    centre->setContentsMargins(24, 24, 24, 24);
    centre->addStretch(1);
    centre->addWidget(buildCard(), 0, Qt::AlignHCenter);
    centre->addStretch(1);
}

void ReportDialog::open() {
    openWith(m_title);
}

void ReportDialog::reject() {
    close(std::nullopt);
}

void ReportDialog::close(std::optional<ReportDraft> draft) {
    if (isClosed()) {
        return;
    }
    m_draft = std::move(draft);
    closeLayer();
}

QWidget* ReportDialog::buildCard() {
    auto* card = new QFrame(this);
    card->setObjectName(QStringLiteral("reportCard"));
    setCard(card);

    auto* heading = new QLabel(windowTitle(), card);
    heading->setObjectName(QStringLiteral("reportHeading"));
    setAccessibleRole(*heading, QAccessible::Heading);

    m_issueType = new QComboBox(card);
    m_issueType->setObjectName(QStringLiteral("issueType"));
    for (const IssueType& type : kIssueTypes) {
        m_issueType->addItem(QString::fromUtf8(type.label), QString::fromUtf8(type.value));
    }
    m_issueType->setCurrentIndex(m_issueType->findData(QStringLiteral("other")));

    m_title = new QLineEdit(card);
    m_title->setObjectName(QStringLiteral("shortTitle"));
    m_title->setPlaceholderText(QStringLiteral("Example: Lead page button not working"));
    // Counted in UTF-16 code units, never more than the server's count of characters.
    m_title->setMaxLength(kTitleLimit);
    m_titleCounter = new QLabel(QStringLiteral("0/%1").arg(kTitleLimit), card);
    m_titleCounter->setObjectName(QStringLiteral("titleCounter"));
    m_titleCounter->setAlignment(Qt::AlignRight);
    connect(m_title, &QLineEdit::textChanged, m_titleCounter, [this](const QString& text) {
        m_titleCounter->setText(QStringLiteral("%1/%2").arg(text.size()).arg(kTitleLimit));
    });

    m_description = new QPlainTextEdit(card);
    m_description->setObjectName(QStringLiteral("description"));
    m_description->setPlaceholderText(
        QStringLiteral("Issue detail likho. Recent app activity logs automatically attach honge."));
    m_description->setTabChangesFocus(true);
    const int lineHeight = m_description->fontMetrics().lineSpacing();
    const int chrome = 2 * (m_description->frameWidth() +
                            static_cast<int>(m_description->document()->documentMargin()) + 8);
    m_description->setFixedHeight(kDescriptionLines * lineHeight + chrome);

    m_includeLogs = new CheckboxRow(
        QStringLiteral("Include recent activity logs"),
        QStringLiteral("Last clicks, navigation, page errors aur app version attach hoga."), card);
    m_includeLogs->setObjectName(QStringLiteral("includeLogs"));
    m_includeLogs->setChecked(true);

    auto* column = new QWidget(card);
    column->setFixedWidth(kColumnWidth);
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

    auto* cancel = actionButton(QStringLiteral("Cancel"), QStringLiteral("cancelButton"), card);
    auto* send = actionButton(QStringLiteral("Send to Admin"), QStringLiteral("sendButton"), card);
    connect(cancel, &QPushButton::clicked, this, &ReportDialog::reject);
    connect(send, &QPushButton::clicked, this, &ReportDialog::submit);
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    actions->addWidget(cancel);
    actions->addWidget(send);

    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(0);
    layout->addWidget(heading);
    layout->addSpacing(16);
    layout->addWidget(column);
    layout->addSpacing(24);
    layout->addLayout(actions);
    return card;
}

void ReportDialog::submit() {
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
