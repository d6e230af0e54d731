// The CRM origin of the program built for the run behind a proxy; takes the product's
// crmOrigin() out of that module's link.
#include "crm_settings.h"

namespace mivo {

QUrl crmOrigin() {
    return QUrl(QStringLiteral(MIVO_NAMESPACE_CRM_ORIGIN));
}

} // namespace mivo
