// Whatever a device on the local network answers to the search and the description request:
// what the parsers accept holds only texts that are safe to put into a request line or header.
#include "net/upnp_port_mapper.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {
void CheckSafe(const std::string& t) {
    for (char c : t)
        if (uint8_t(c) <= ' ' || c == '"') __builtin_trap();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 70000) return 0;
    std::string text(reinterpret_cast<const char*>(data), size);
    UpnpLocation location;
    if (ParseSsdpAnswer(text, &location)) {
        CheckSafe(location.host);
        CheckSafe(location.path);
    }
    if (JoinChunkedBody(text).size() > text.size()) __builtin_trap();
    UpnpService ip, ppp;
    if (ParseUpnpDescription(text, &ip, &ppp)) {
        CheckSafe(ip.type);
        CheckSafe(ip.controlUrl);
        CheckSafe(ppp.type);
        CheckSafe(ppp.controlUrl);
    }
    return 0;
}
