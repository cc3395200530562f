/*
 * Plays the network scene with several peers in one process, one pass at a time, through keys
 * injected into input records they all share. SetUp puts a free port, injected input and a
 * scripted confirm overlay in place, and TearDown restores the profile, the input and the shell's
 * services. Idle, Press and PassUntil are the basic steps, and the menu helpers are built from
 * them. Idle passes just the entries of peers, so a test has to put its peers there before it
 * waits for them.
 */
#include "tests/support/net_scene_fixture.h"

#include "engine/game_profile.h"
#include "engine/input/input.h"
#include "modes/mode_services.h"
#include "net/net_battle_setup.h"
#include "net/net_lock.h"
#include "net/net_mode_handlers.h"
#include "net/net_scene.h"
#include "net/text_entry_line.h"
#include "platform/window/input.h"
#include "platform/window/input_keys.h"
#include "platform/net/net_socket.h"
#include "platform/sys/sys.h"
#include "tests/support/fighter_kit.h"
#include "tests/support/net_fixture.h"
#include "tests/support/net_mode_fixture.h"

#include <cstdio>

bool NetSceneFixture::overlayOpen = false;
int NetSceneFixture::overlayAnswer = 0;

bool ScenePeer::Start(const char* address) {
    if (!session.Startup("QZV")) return false;
    NetParseIpv4(address, &session.bindAddress);
    snprintf(session.localAddress, sizeof session.localAddress, "%s", address);
    session.connectTimeoutMs = 3000;
    session.SetHandler(OnNetworkMessage);
    mode.world = GetRecordingWorld();
    if (InitNetBattleMode(&mode, &session) != 1) return false;
    ClearNetSceneRecords(&mode);
    ResetPlayerTable(&mode);
    return true;
}

ScenePeer::~ScenePeer() {
    // The mode was attached to this session in Start, so the session ends first, while the mode's
    // records still exist.
    session.Shutdown();
    ReleaseNetBattleMode(&mode);
}

uint8_t ScenePeer::State() {
    return GetNetModeState(&mode);
}

uint8_t ScenePeer::Sub() {
    return GetNetModeSubState(&mode);
}

NetPlayerTable ScenePeer::Table() {
    // The lock is held until the copy is made, so the caller gets a consistent table that it can
    // read without locking.
    NetLockHeld held(mode.tableLock);
    return mode.table;
}

void NetSceneFixture::SetUp() {
    // Taken before the first ASSERT, because gtest runs TearDown even when SetUp fails, and the
    // profile is restored from this copy.
    savedProfile = new CGameProfile(*GetGameProfile());
    port = PickNetPort();
    ASSERT_NE(port, 0);
    GetGameProfile()->NetworkPort = port;
    snprintf(GetGameProfile()->PlayerName, PLAYER_NAME_SIZE, "alice");
    ShutdownInput();
    InputInjectEnable(true);
    InputInjectReset();
    ASSERT_EQ(InitInput(nullptr), 1);
    overlayOpen = false;
    overlayAnswer = 0;
    // These lambdas capture nothing, which is why the overlay's state is kept in static members.
    // While overlayAnswer is 0 an open overlay stays open.
    ModeShell.isConfirmOverlayOpen = [] { return uint32_t(overlayOpen); };
    ModeShell.openConfirmOverlay = [] { overlayOpen = true; };
    ModeShell.updateConfirmOverlay = [] {
        if (overlayAnswer) overlayOpen = false;
        return overlayAnswer;
    };
    ASSERT_EQ(TextEntryLine.Init(TEXT_ENTRY_CAPACITY), 1);
    SetFrameTime(17);
}

void NetSceneFixture::TearDown() {
    TextEntryLine.Destroy();
    InputInjectReset();
    UpdateInput();
    ShutdownInput();
    InputInjectEnable(false);
    ResetModeShellServices();
    if (savedProfile) *GetGameProfile() = *savedProfile;
    delete savedProfile;
    savedProfile = nullptr;
}

int32_t NetSceneFixture::Idle(ScenePeer& p) {
    // Stays 0 when p is not in peers.
    int32_t r = 0;
    for (ScenePeer* q : peers) {
        const int32_t got = RunNetScenePass(&q->mode);
        if (q == &p) r = got;
    }
    return r;
}

int32_t NetSceneFixture::Press(ScenePeer& p, uint8_t key) {
    InputInjectKey(key, true);
    const int32_t r = RunNetScenePass(&p.mode);
    // Released before Idle, since the other peers read the same input and would take the key as
    // theirs. The pass with the key up also separates repeated keys, such as the zeros of a typed
    // address. The result returned is that of the pass with the key down.
    InputInjectKey(key, false);
    Idle(p);
    return r;
}

bool NetSceneFixture::PassUntil(ScenePeer& p, const std::function<bool()>& cond, int n) {
    for (int i = 0; i < n; ++i) {
        if (cond()) return true;
        // A result of -1 means that p's scene has ended, so cond gets one last look and no further
        // pass is made.
        if (Idle(p) == -1) return cond();
        // The sessions work in real time, so passes run back to back could use up n before a
        // message arrives.
        SysSleep(1);
    }
    return cond();
}

bool NetSceneFixture::Reach(ScenePeer& p, uint8_t state, uint8_t sub) {
    return PassUntil(p, [&] { return p.State() == state && p.Sub() == sub; });
}

// A failed ASSERT leaves just this helper, not its caller, so the callers check the menu cursor
// themselves before they press start.
void NetSceneFixture::ToConnectMenu(ScenePeer& p) {
    ASSERT_TRUE(Reach(p, NET_STATE_ROAD_MENU, 1));
    Press(p, DIK_Z);
    ASSERT_TRUE(Reach(p, NET_STATE_CONNECT, 1));
}

void NetSceneFixture::HostFromMenu(ScenePeer& p) {
    ToConnectMenu(p);
    Press(p, DIK_LEFT);
    Press(p, DIK_DOWN); // the name item: hosting skips the address items
    Press(p, DIK_DOWN);
    ASSERT_EQ(p.mode.menuCursor, NET_ITEM_START);
    Press(p, DIK_Z);
}

void NetSceneFixture::JoinFromMenu(ScenePeer& p, const char* digits) {
    ToConnectMenu(p);
    Press(p, DIK_DOWN);
    ASSERT_EQ(p.mode.menuCursor, NET_ITEM_ADDRESS);
    static const uint8_t kDigitKey[10] = {DIK_0, DIK_1, DIK_2, DIK_3, DIK_4, DIK_5, DIK_6, DIK_7, DIK_8, DIK_9};
    // Digits only: the character indexes kDigitKey unchecked. Three digits make one part of the
    // address, so "127000000001" is 127.0.0.1.
    for (const char* c = digits; *c; ++c)
        Press(p, kDigitKey[*c - '0']);
    for (int i = 0; i < 3; ++i)
        Press(p, DIK_DOWN);
    ASSERT_EQ(p.mode.menuCursor, NET_ITEM_START);
    Press(p, DIK_Z);
}

void NetSceneFixture::MeetInRoom(ScenePeer& host, std::vector<ScenePeer*> clients) {
    HostFromMenu(host);
    ASSERT_TRUE(Reach(host, NET_STATE_WAITING_ROOM, 1));
    // One join at a time, so the clients take slots 1, 2, 3 in order.
    uint8_t slot = 1;
    for (ScenePeer* c : clients) {
        JoinFromMenu(*c, "127000000001");
        ASSERT_TRUE(Reach(*c, NET_STATE_WAITING_ROOM, 1));
        ASSERT_TRUE(PassUntil(host, [&] {
            NetLockHeld held(c->mode.tableLock);
            return c->mode.ownSlot == slot;
        }));
        ++slot;
    }
    const uint8_t players = uint8_t(clients.size() + 1);
    // Waits until the tables agree everywhere: with two clients, the host and both clients must
    // each count 3 players.
    ASSERT_TRUE(PassUntil(host, [&] {
        for (ScenePeer* c : clients)
            if (c->Table().playerCount != players) return false;
        return host.Table().playerCount == players;
    }));
}
