// Dotted IPv4 texts of this host and of a connected socket's remote end.
#pragma once

// This host's address: the first IPv4 address of an interface that is up and not loopback, else
// the first IPv4 address the host name resolves to. Null when there is none. The text stays
// valid until the next call on the same thread.
const char* NetLocalAddressText();
// The IPv4 address of the socket's peer, or null (not connected, not IPv4, bad socket). The
// text stays valid until the next call on the same thread.
const char* NetPeerAddressText(int socket);
