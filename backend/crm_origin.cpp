#include "crm_settings.h"

#include "crm_origin.h"

// Alone in its file: a test program that defines crmOrigin() itself leaves this one out of
// the link, so the product carries no way to point it elsewhere.
namespace mivo {

QUrl crmOrigin() {
    return QUrl(QString::fromUtf8(buildsettings::kCrmOrigin));
}

} // namespace mivo
