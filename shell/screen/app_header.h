#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace mivo {

class HeaderIconButton;
class StatusLabel;

// The bar across the top: logo, name and version, the status, and the three actions.
class AppHeader : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 60;
    static constexpr int kStatusMaximumWidth = 220;

    AppHeader(const QString& versionText, const QString& statusText,
              std::function<void()> onOpenHome, std::function<void()> onReload,
              std::function<void()> onReport, QWidget* parent = nullptr);

    void setVersionText(const QString& versionText);
    void setStatusText(const QString& statusText);

    const StatusLabel& statusLabel() const { return *m_status; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_versionLine;
    StatusLabel* m_status;
};

} // namespace mivo
