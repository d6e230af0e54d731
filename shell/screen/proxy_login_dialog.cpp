/*
 * Asks for a proxy's user name and password in a form layer and hands the result back as a task.
 * "Sign In" and Enter in either field go through submit, "Cancel" through reject, and both reach
 * close, which records the login or its absence before closing the layer. presentProxyLoginDialog
 * finds a host, opens the form and returns the task that yields its login.
 */
#include "proxy_login_dialog.h"

#include "form_parts.h"
#include "navigator_key.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace mivo {
namespace {

constexpr int kColumnWidth = 360;

} // namespace

ProxyLoginDialog::ProxyLoginDialog(QWidget& host, const QString& proxyHost)
    : FormLayer(host, QStringLiteral("Proxy Login")) {
    setObjectName(QStringLiteral("proxyLoginDialog"));
    buildCard(proxyHost);
}

void ProxyLoginDialog::buildCard(const QString& proxyHost) {
    auto* column = new QWidget(this);
    column->setFixedWidth(kColumnWidth);
    auto* text = formText(QStringLiteral("Proxy %1 ko user name aur password chahiye.").arg(proxyHost),
                          QStringLiteral("proxyLoginText"), TextKind::Note, column);

    m_user = new QLineEdit(column);
    m_user->setObjectName(QStringLiteral("proxyUser"));
    m_password = new QLineEdit(column);
    m_password->setObjectName(QStringLiteral("proxyPassword"));
    m_password->setEchoMode(QLineEdit::Password);
    connect(m_user, &QLineEdit::returnPressed, this, &ProxyLoginDialog::submit);
    connect(m_password, &QLineEdit::returnPressed, this, &ProxyLoginDialog::submit);

    auto* fields = new QVBoxLayout(column);
    fields->setContentsMargins(0, 0, 0, 0);
    fields->setSpacing(4);
    fields->addWidget(text);
    fields->addSpacing(12);
    fields->addWidget(fieldLabel(QStringLiteral("User Name"), m_user, column));
    fields->addWidget(m_user);
    fields->addSpacing(8);
    fields->addWidget(fieldLabel(QStringLiteral("Password"), m_password, column));
    fields->addWidget(m_password);

    auto* cancel = actionButton(QStringLiteral("Cancel"), QStringLiteral("cancelButton"),
                                ActionKind::Text, this);
    auto* signIn = actionButton(QStringLiteral("Sign In"), QStringLiteral("signInButton"),
                                ActionKind::Filled, this);
    connect(cancel, &QPushButton::clicked, this, &ProxyLoginDialog::reject);
    connect(signIn, &QPushButton::clicked, this, &ProxyLoginDialog::submit);
    setContent(QStringLiteral("proxyLogin"), column, {cancel, signIn});
}

void ProxyLoginDialog::open() {
    openWith(m_user);
}

void ProxyLoginDialog::reject() {
    // An empty optional tells a cancelled form from a login with empty fields.
    close(std::nullopt);
}

void ProxyLoginDialog::submit() {
    // Neither field is checked or trimmed: empty ones still make a login, and spaces in a password
    // are kept.
    close(ProxyLogin{m_user->text(), m_password->text()});
}

void ProxyLoginDialog::close(std::optional<ProxyLogin> login) {
    // Closing again must not replace the first result; a second submit would read the password
    // field already cleared below.
    if (isClosed()) {
        return;
    }
    m_login = std::move(login);
    // Nothing typed stays in a widget once the form has answered.
    m_password->clear();
    closeLayer();
}

// Not a coroutine itself: the form is open before anything waits.
QCoro::Task<std::optional<ProxyLogin>> presentProxyLoginDialog(QString proxyHost) {
    QWidget* host = formLayerHost();
    if (!host) {
        // The lambda is a coroutine that captures nothing, so its task does not depend on the
        // closure, which is gone after this statement.
        return []() -> QCoro::Task<std::optional<ProxyLogin>> { co_return std::nullopt; }();
    }
    auto* dialog = new ProxyLoginDialog(*host, proxyHost);
    dialog->open();
    return answerOf(dialog, &ProxyLoginDialog::login);
}

} // namespace mivo
