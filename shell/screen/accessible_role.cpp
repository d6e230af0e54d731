/*
 * Makes a chosen role stick by storing it as a property on the widget, from which an accessibility
 * factory builds the description, and by dropping a description made earlier with another role.
 */
#include "accessible_role.h"

#include <QAccessibleWidget>
#include <QLabel>
#include <QVariant>

namespace mivo {
namespace {

constexpr char kRoleProperty[] = "mivoAccessibleRole";

class RoleAccessible final : public QAccessibleWidget {
public:
    RoleAccessible(QWidget* widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}

    QString text(QAccessible::Text kind) const override {
        QString text = QAccessibleWidget::text(kind);
        // Only an empty name is filled in, so an accessible name set on the label still wins.
        if (kind == QAccessible::Name && text.isEmpty()) {
            if (const auto* label = qobject_cast<const QLabel*>(widget())) {
                text = label->text();
            }
        }
        return text;
    }
};

QAccessibleInterface* roleFactory(const QString&, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget) {
        return nullptr;
    }
    const QVariant role = widget->property(kRoleProperty);
    // A null result leaves the widget to the other factories, so widgets without the property keep
    // their usual description.
    return role.isValid()
               ? new RoleAccessible(widget, static_cast<QAccessible::Role>(role.toInt()))
               : nullptr;
}

} // namespace

void setAccessibleRole(QWidget& widget, QAccessible::Role role) {
    static const bool installed = [] {
        QAccessible::installFactory(roleFactory);
        return true;
    }();
    Q_UNUSED(installed);
    // The property comes before the check below, since the query there may run roleFactory, which
    // reads it.
    widget.setProperty(kRoleProperty, static_cast<int>(role));
    describeAnewUnless(widget, [role](const QAccessibleInterface& described) {
        return described.role() == role;
    });
}

void describeAnewUnless(QObject& object,
                        const std::function<bool(const QAccessibleInterface&)>& chosen) {
    QAccessibleInterface* described = QAccessible::queryAccessibleInterface(&object);
    if (described && !chosen(*described)) {
        // The interface is destroyed here, so `described` must not be used afterwards.
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(described));
    }
}

} // namespace mivo
