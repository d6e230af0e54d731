/*
 * Lays out two labels beside a checkbox that holds the checked state, and turns a left click on
 * the rest of the row into a toggle of that box.
 */
#include "checkbox_row.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace mivo {

CheckboxRow::CheckboxRow(const QString& title, const QString& subtitle, QWidget* parent)
    : QWidget(parent), m_box(new QCheckBox(this)) {
    auto* titleLabel = new QLabel(title, this);
    titleLabel->setObjectName(QStringLiteral("rowTitle"));
    auto* subtitleLabel = new QLabel(subtitle, this);
    subtitleLabel->setObjectName(QStringLiteral("rowSubtitle"));
    subtitleLabel->setWordWrap(true);
    // The box has no text of its own, so without this a screen reader would find no name for it.
    m_box->setAccessibleName(title);

    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(2);
    texts->addWidget(titleLabel);
    texts->addWidget(subtitleLabel);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addLayout(texts, 1);
    row->addWidget(m_box, 0, Qt::AlignVCenter);
    setCursor(Qt::PointingHandCursor);
}

bool CheckboxRow::isChecked() const {
    return m_box->isChecked();
}

void CheckboxRow::setChecked(bool checked) {
    m_box->setChecked(checked);
}

// The labels pass their clicks on to the row; the checkbox handles its own.
void CheckboxRow::mousePressEvent(QMouseEvent* event) {
    // Accepting the press makes the row receive the matching release; other buttons go on to the
    // parent.
    event->setAccepted(event->button() == Qt::LeftButton);
}

void CheckboxRow::mouseReleaseEvent(QMouseEvent* event) {
    // A release outside the row cancels the click, as with a normal button.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        m_box->toggle();
    }
}

} // namespace mivo
