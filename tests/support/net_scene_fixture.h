// The network scene driven as a player drives it: peers with their own session on a loopback
// address and their own mode, passes of the scene one peer at a time, keys injected into the
// real input records, the shell's confirm overlay scripted.
#pragma once

#include "net/net_battle_mode.h"
#include "net/net_session.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

struct CGameProfile;

// One peer of the scene, its records as a new scene has them.
struct ScenePeer {
    CNetSession session;
    CNetBattleMode mode;
    bool Start(const char* address);
    ~ScenePeer();
    uint8_t State();
    uint8_t Sub();
    NetPlayerTable Table();
};

class NetSceneFixture : public ::testing::Test {
  protected:
    uint16_t port = 0;
    std::vector<ScenePeer*> peers;
    // The confirm overlay's state; a non-zero answer closes it (with that answer).
    static bool overlayOpen;
    static int overlayAnswer;

    void SetUp() override;
    void TearDown() override;

    // One pass of every peer with no key down; the scene's result for p.
    int32_t Idle(ScenePeer& p);
    // The key down for one pass of p, then up for a pass of every peer.
    int32_t Press(ScenePeer& p, uint8_t key);
    // Passes of every peer until cond holds (at most n); a pass of p that ends the scene stops.
    bool PassUntil(ScenePeer& p, const std::function<bool()>& cond, int n = 400);
    bool Reach(ScenePeer& p, uint8_t state, uint8_t sub);
    // From the road menu into the direct-connection menu.
    void ToConnectMenu(ScenePeer& p);
    // Hosting from the menu: the role to host, down to start, decide.
    void HostFromMenu(ScenePeer& p);
    // Joining: the address typed as 12 digits, down to start, decide.
    void JoinFromMenu(ScenePeer& p, const char* digits);
    // A host and clients (from 127.0.0.2 on) in the waiting room together.
    void MeetInRoom(ScenePeer& host, std::vector<ScenePeer*> clients);

  private:
    CGameProfile* savedProfile = nullptr;
};
