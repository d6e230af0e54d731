#pragma once

#include "proxy_login.h"

#include <QPointer>
#include <QWidget>

class QLineEdit;

namespace mivo {

// The proxy's login form as a modal layer inside its host, drawn like the report form: a
// darkened cover with the card centred on it. Enter in either field signs in; Escape, "Cancel"
// or a click on the darkened area closes it without a login.
class ProxyLoginDialog final : public QWidget {
    Q_OBJECT
public:
    ProxyLoginDialog(QWidget& host, const QString& proxyHost);

    void open();
    void reject();

    // Set once "Sign In" was accepted.
    const std::optional<ProxyLogin>& login() const { return m_login; }

Q_SIGNALS:
    // The form has closed, with or without a login.
    void closed();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    QWidget* buildCard(const QString& proxyHost);
    void submit();
    void close(std::optional<ProxyLogin> login);

    QWidget& m_host;
    QPointer<QWidget> m_focusBefore;
    QWidget* m_card = nullptr;
    QLineEdit* m_user = nullptr;
    QLineEdit* m_password = nullptr;
    std::optional<ProxyLogin> m_login;
    bool m_closed = false;
};

// Shows the form over the root navigator's window and completes when it closes.
QCoro::Task<std::optional<ProxyLogin>> presentProxyLoginDialog(QString proxyHost);

} // namespace mivo
