// The senders of the mirrored battle events, installed into the fighter core's sender table.
// Each sends only while this peer hosts a network battle (GameNetMode), batched for every
// ready peer; everywhere else each does nothing and answers 0.
#pragma once

#include <cstdint>

struct CChara;
struct CNetBattleMode;

// Fills the fighter core's sender table with the network battle's senders.
void InstallNetSenders();

// A child fighter's state (kind 25) as one datagram to every ready peer; 1 when sent.
uint32_t SendChildState(CNetBattleMode* m, CChara* child, uint8_t ownerSlot, uint8_t childIndex);
