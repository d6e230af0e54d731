#pragma once

#include <QIcon>
#include <QToolButton>

#include <functional>

namespace mivo {

// A square icon button of the header: the label is its tooltip and accessible name.
class HeaderIconButton : public QToolButton {
    Q_OBJECT
public:
    HeaderIconButton(const QString& label, const QIcon& icon, std::function<void()> action,
                     QWidget* parent = nullptr);
};

} // namespace mivo
