#pragma once

#include "activity_event.h"
#include "app_badge.h"

#include <QString>
#include <QUrl>

#include <optional>

namespace mivo {

// The name under which the page's badge calls reach the shell.
inline constexpr char kAppBadgeHandlerName[] = "mivoAppBadge";

// Gives pages of `crmOrigin`, and only those, navigator.setAppBadge and clearAppBadge.
QString appBadgeScript(const QUrl& crmOrigin);

// The badge a page's call asks for; nothing for a malformed call.
std::optional<AppBadge> appBadgeFromMessage(const OrderedJson& arguments);

} // namespace mivo
