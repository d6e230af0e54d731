#pragma once

#include "form_layer.h"
#include "proxy_login.h"

class QLineEdit;

namespace mivo {

// The proxy's login form, a layer over its host like the report form. Enter in either field
// signs in; Escape, "Cancel" or a click on the darkened area closes it without a login.
class ProxyLoginDialog final : public FormLayer {
    Q_OBJECT
public:
    ProxyLoginDialog(QWidget& host, const QString& proxyHost);

    void open();
    void reject() override;

    // Set once "Sign In" was accepted.
    const std::optional<ProxyLogin>& login() const { return m_login; }

private:
    void buildCard(const QString& proxyHost);
    void submit();
    void close(std::optional<ProxyLogin> login);

    QLineEdit* m_user = nullptr;
    QLineEdit* m_password = nullptr;
    std::optional<ProxyLogin> m_login;
};

// Shows the form over the root navigator's window and completes when it closes.
QCoro::Task<std::optional<ProxyLogin>> presentProxyLoginDialog(QString proxyHost);

} // namespace mivo
