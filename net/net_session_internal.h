// What the session's operations and its threads share.
#pragma once

#include "net/net_session.h"

// Starts the accept thread on the open listen socket; false when no thread can be had.
bool StartAcceptThread(CNetSession* s);
// Opens the datagram socket on the session port and starts its thread (once per session). When
// the port is taken, a joining game takes fallbackPort (the local port of its connection to the
// host) when given. Says on stderr when it cannot have the session port.
void StartDatagramThread(CNetSession* s, uint16_t fallbackPort = 0);
// Stops the datagram thread and closes its socket.
void StopDatagramThread(CNetSession* s);
// Starts the record's receive thread (peer-list lock held); false when no thread can be had.
bool StartReceiveThread(CNetSession* s, CNetPeer* peer);
// Sends the hello (own name, session name) to a newly accepted record (lock held).
bool SendHello(CNetSession* s, CNetPeer* peer);
// Hands the frames in bytes to the layer (its own kinds) or the game's handler, for one record;
// the results of ScanNetFrames.
int32_t DispatchNetMessages(CNetSession* s, CNetPeer* peer, const uint8_t* bytes, int32_t length,
                            int32_t* consumed, bool datagram);
