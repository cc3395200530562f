/*
 * Passes both address queries straight to the platform's network layer.
 */
#include "net/address_text.h"

#include "platform/net/net_address.h"

const char* GetLocalIpText() {
    return NetLocalAddressText();
}
const char* GetPeerIpText(int socket) {
    return NetPeerAddressText(socket);
}
