/*
 * Builds the header bar as one row: logo, title above version line, a stretch, then status, two
 * icon buttons and the report button. The constructor creates the widgets as children of the
 * header, so Qt deletes them with it, and hands each of the three callbacks to its button.
 * Afterwards the version and status texts can be changed through the two setters.
 */
#include "app_header.h"

#include "app_theme.h"
#include "header_icon_button.h"
#include "line_icons.h"
#include "logo_tile.h"
#include "status_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace mivo {
namespace {

QString versionLineText(const QString& versionText) {
    return QStringLiteral("Desktop App ") + versionText;
}

} // namespace

AppHeader::AppHeader(const QString& versionText, const QString& statusText,
                     std::function<void()> onOpenHome, std::function<void()> onReload,
                     std::function<void()> onReport, QWidget* parent)
    : QWidget(parent) {
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    auto* row = new QHBoxLayout(this);
    // Margins of 8 above and below leave 44 of the 60 pixels of height, just what the logo tile is
    // given.
    row->setContentsMargins(16, 8, 16, 8);
    row->setSpacing(8);

    row->addWidget(new LogoTile(44, LogoTile::Frame{colours::logoTileBorder, 12}, this));
    row->addSpacing(4);

    auto* titles = new QVBoxLayout();
    titles->setSpacing(0);
    // This stretch and the one after the version line share the spare height, which keeps the two
    // lines centred vertically.
    titles->addStretch();
    auto* title =
        makePlainTextLabel(QStringLiteral("Mivo CRM"), appFont(18, QFont::ExtraBold), Qt::white, this);
    title->setObjectName(QStringLiteral("appTitle"));
    titles->addWidget(title);
    m_versionLine =
        makePlainTextLabel(versionLineText(versionText), appFont(12), colours::headerSecondaryText, this);
    m_versionLine->setObjectName(QStringLiteral("versionLine"));
    titles->addWidget(m_versionLine);
    titles->addStretch();
    row->addLayout(titles);

    // Takes up the spare width, so that the status and buttons stay at the right edge.
    row->addStretch(1);

    m_status = new StatusLabel(kStatusMaximumWidth, this);
    m_status->setObjectName(QStringLiteral("statusText"));
    m_status->setFont(appFont(12));
    QPalette statusPalette = m_status->palette();
    statusPalette.setColor(QPalette::WindowText, colours::headerSecondaryText);
    m_status->setPalette(statusPalette);
    m_status->setText(statusText);
    row->addWidget(m_status);
    row->addSpacing(6);

    row->addWidget(new HeaderIconButton(QStringLiteral("Open CRM"),
                                        lineIcon(LineIconShape::House, Qt::white),
                                        std::move(onOpenHome), this));
    row->addWidget(new HeaderIconButton(QStringLiteral("Refresh"),
                                        lineIcon(LineIconShape::Refresh, Qt::white),
                                        std::move(onReload), this));
    row->addSpacing(2);

    auto* report = new QPushButton(lineIcon(LineIconShape::Headset, colours::header),
                                   QStringLiteral("Report Issue"), this);
    report->setObjectName(QStringLiteral("reportIssueButton"));
    report->setIconSize(QSize(18, 18));
    report->setFixedHeight(40);
    report->setFont(appFont(13, QFont::DemiBold));
    styleFilledButton(*report, Qt::white, colours::header);
    // Takes focus from the Tab key but not from a click, so clicking does not bring up the focus
    // ring.
    report->setFocusPolicy(Qt::TabFocus);
    // The callback moves into the connection and lives as long as that does; an empty one makes
    // the click do nothing.
    connect(report, &QPushButton::clicked, this, [onReport = std::move(onReport)] {
        if (onReport) {
            onReport();
        }
    });
    row->addWidget(report);
}

void AppHeader::setVersionText(const QString& versionText) {
    // Takes the bare version; versionLineText puts the prefix back.
    m_versionLine->setText(versionLineText(versionText));
}

void AppHeader::setStatusText(const QString& statusText) {
    m_status->setText(statusText);
}

void AppHeader::paintEvent(QPaintEvent*) {
    // Fills the whole bar before the child widgets are drawn on top.
    QPainter(this).fillRect(rect(), colours::header);
}

} // namespace mivo
