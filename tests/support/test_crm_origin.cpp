// Takes the product's crmOrigin() out of a test program's link: the tests point the CRM origin
// at a stand-in server started on a free port.
#include "test_crm_origin.h"

#include "crm_origin.h"
#include "crm_settings.h"

#include <optional>

namespace mivo {
namespace {

std::optional<QUrl>& originOverride() {
    static std::optional<QUrl> origin;
    return origin;
}

} // namespace

void testing::overrideCrmOrigin(const QUrl& origin) {
    originOverride() = origin;
}

QUrl crmOrigin() {
    return originOverride().value_or(QUrl(QString::fromUtf8(buildsettings::kCrmOrigin)));
}

} // namespace mivo
