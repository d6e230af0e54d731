/*
 * Asks the kernel which user is at the other end of a socket; a failed or odd-sized answer counts
 * as a stranger.
 */
#include "peer_user.h"

#include <sys/socket.h>
#include <unistd.h>

namespace mivo::engine {

bool peerIsThisUser(int socketDescriptor) {
    struct ucred peer {};
    socklen_t size = sizeof(peer);
    if (::getsockopt(socketDescriptor, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 ||
        size != sizeof(peer)) {
        return false;
    }
    return peer.uid == ::geteuid();
}

} // namespace mivo::engine
