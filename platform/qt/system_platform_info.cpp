/*
 * Asks Qt for the machine's host name and the system's readable name at each call, and hands both
 * out as UTF-8.
 */
#include "system_platform_info.h"

#include <QSysInfo>

namespace mivo {

std::string SystemPlatformInfo::hostName() const {
    return QSysInfo::machineHostName().toStdString();
}

std::string SystemPlatformInfo::operatingSystemVersion() const {
    return QSysInfo::prettyProductName().toStdString();
}

} // namespace mivo
