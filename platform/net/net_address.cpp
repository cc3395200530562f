// Address texts over getifaddrs, getaddrinfo and getpeername.
#include "platform/net/net_address.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// Produces IPv4 texts in per-thread buffers, so callers free nothing and threads do not overwrite
// each other's results. The local address comes from the interface list, with the host name as
// fallback; the peer address comes from the connected socket.
thread_local char localText[INET_ADDRSTRLEN];
// Kept apart from localText so that a local and a peer text can be held at the same time.
thread_local char peerText[INET_ADDRSTRLEN];

const char* FormatIpv4(const in_addr& address, char* out) {
    return inet_ntop(AF_INET, &address, out, INET_ADDRSTRLEN) ? out : nullptr;
}

// The host name usually maps to 127.0.1.1 here, so interfaces are asked first.
const char* InterfaceAddress() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return nullptr;
    const char* found = nullptr;
    for (ifaddrs* it = list; it && !found; it = it->ifa_next) {
        // An interface may have no address at all, so the pointer is tested before its family is
        // read.
        if (!it->ifa_addr || it->ifa_addr->sa_family != AF_INET) continue;
        if (!(it->ifa_flags & IFF_UP) || (it->ifa_flags & IFF_LOOPBACK)) continue;
        found = FormatIpv4(reinterpret_cast<const sockaddr_in*>(it->ifa_addr)->sin_addr, localText);
    }
    // The list can go now, because found points into localText and not into the list.
    freeifaddrs(list);
    return found;
}

const char* HostNameAddress() {
    char name[256];
    if (gethostname(name, sizeof name) != 0) return nullptr;
    // gethostname need not terminate a name that was cut to fit.
    name[sizeof name - 1] = 0;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* result = nullptr;
    if (getaddrinfo(name, nullptr, &hints, &result) != 0 || !result) return nullptr;
    const char* text = FormatIpv4(reinterpret_cast<const sockaddr_in*>(result->ai_addr)->sin_addr, localText);
    freeaddrinfo(result);
    return text;
}
} // namespace

const char* NetLocalAddressText() {
    const char* text = InterfaceAddress();
    return text ? text : HostNameAddress();
}

const char* NetPeerAddressText(int socket) {
    // Large enough for any address family, so an IPv6 peer is recognised by its family and
    // rejected.
    sockaddr_storage storage{};
    socklen_t size = sizeof storage;
    if (getpeername(socket, reinterpret_cast<sockaddr*>(&storage), &size) != 0) return nullptr;
    if (storage.ss_family != AF_INET) return nullptr;
    return FormatIpv4(reinterpret_cast<const sockaddr_in*>(&storage)->sin_addr, peerText);
}
