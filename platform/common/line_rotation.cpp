#include "line_rotation.h"

namespace mivo {

bool rotatesBeforeAppending(std::uintmax_t fileBytes, std::size_t lineBytes,
                            std::uintmax_t maximumBytes) {
    if (fileBytes == 0) {
        return false;
    }
    // Written as a subtraction, so that no sum can wrap around.
    const std::uintmax_t appended = std::uintmax_t{lineBytes} + 1;
    return appended > maximumBytes || fileBytes > maximumBytes - appended;
}

} // namespace mivo
