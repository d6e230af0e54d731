#include "proxy_login_dialog.h"

#include "navigator_key.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace mivo {
namespace {

constexpr int kColumnWidth = 360;

QLabel* fieldLabel(const QString& text, QWidget* field, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("fieldLabel"));
    label->setBuddy(field);
    return label;
}

QPushButton* actionButton(const QString& text, const QString& name, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

ProxyLoginDialog::ProxyLoginDialog(QWidget& host, const QString& proxyHost)
    : FormLayer(host) {
    setObjectName(QStringLiteral("proxyLoginDialog"));
    setWindowTitle(QStringLiteral("Proxy Login"));

    auto* centre = new QVBoxLayout(this);
    centre->setContentsMargins(24, 24, 24, 24);
    centre->addStretch(1);
    centre->addWidget(buildCard(proxyHost), 0, Qt::AlignHCenter);
    centre->addStretch(1);
}

QWidget* ProxyLoginDialog::buildCard(const QString& proxyHost) {
    auto* card = new QFrame(this);
    card->setObjectName(QStringLiteral("proxyLoginCard"));
    setCard(card);

    auto* heading = new QLabel(windowTitle(), card);
    heading->setObjectName(QStringLiteral("proxyLoginHeading"));
    auto* text = new QLabel(
        QStringLiteral("Proxy %1 ko user name aur password chahiye.").arg(proxyHost), card);
    text->setObjectName(QStringLiteral("proxyLoginText"));
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);

    m_user = new QLineEdit(card);
    m_user->setObjectName(QStringLiteral("proxyUser"));
    m_password = new QLineEdit(card);
    m_password->setObjectName(QStringLiteral("proxyPassword"));
    m_password->setEchoMode(QLineEdit::Password);
    connect(m_user, &QLineEdit::returnPressed, this, &ProxyLoginDialog::submit);
    connect(m_password, &QLineEdit::returnPressed, this, &ProxyLoginDialog::submit);

    auto* column = new QWidget(card);
    column->setFixedWidth(kColumnWidth);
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

    auto* cancel = actionButton(QStringLiteral("Cancel"), QStringLiteral("cancelButton"), card);
    auto* signIn = actionButton(QStringLiteral("Sign In"), QStringLiteral("signInButton"), card);
    connect(cancel, &QPushButton::clicked, this, &ProxyLoginDialog::reject);
    connect(signIn, &QPushButton::clicked, this, &ProxyLoginDialog::submit);
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    actions->addWidget(cancel);
    actions->addWidget(signIn);

    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(0);
    layout->addWidget(heading);
    layout->addSpacing(12);
    layout->addWidget(column);
    layout->addSpacing(24);
    layout->addLayout(actions);
    return card;
}

void ProxyLoginDialog::open() {
    openWith(m_user);
}

void ProxyLoginDialog::reject() {
    close(std::nullopt);
}

void ProxyLoginDialog::submit() {
    close(ProxyLogin{m_user->text(), m_password->text()});
}

void ProxyLoginDialog::close(std::optional<ProxyLogin> login) {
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
        return []() -> QCoro::Task<std::optional<ProxyLogin>> { co_return std::nullopt; }();
    }
    auto* dialog = new ProxyLoginDialog(*host, proxyHost);
    dialog->open();
    return answerOf(dialog, &ProxyLoginDialog::login);
}

} // namespace mivo
