#include "system_proxy.h"

#include <QNetworkProxyFactory>

namespace mivo {

void followSystemProxySettings() {
    QNetworkProxyFactory::setUseSystemConfiguration(true);
}

} // namespace mivo
