#pragma once

namespace mivo::engine {

// True when the process at the other end of the connected local socket runs as this
// process's user (SO_PEERCRED, as the kernel recorded it at connect or listen).
bool peerIsThisUser(int socketDescriptor);

} // namespace mivo::engine
