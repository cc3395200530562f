// The dotted IPv4 texts shown and sent to peers. Each lives in a per-thread buffer that the next
// call overwrites, so callers copy it at once.
#pragma once

// This host's address (the first non-loopback interface, else the host name's address), or null.
const char* GetLocalIpText();
// The remote address of a connected socket, or null.
const char* GetPeerIpText(int socket);
