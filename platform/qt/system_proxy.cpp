#include "system_proxy.h"

#include <QNetworkProxyFactory>
#include <QtGlobal>

namespace mivo {

void followSystemProxySettings() {
    QNetworkProxyFactory::setUseSystemConfiguration(true);
}

bool noProxyForAnyHost() {
    for (const char* name : {"no_proxy", "NO_PROXY"}) {
        if (qEnvironmentVariable(name).trimmed() == QLatin1String("*")) {
            return true;
        }
    }
    return false;
}

} // namespace mivo
