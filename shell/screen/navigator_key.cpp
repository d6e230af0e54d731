#include "navigator_key.h"

namespace mivo {

NavigatorKey& navigatorKey() {
    static NavigatorKey key;
    return key;
}

} // namespace mivo
