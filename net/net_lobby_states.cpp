// The lobby road of the network scene: the lobby's frame until a room's battle starts, the
// way back to the lobby when the room's host has left a battle, and the lobby's drawing.
#include "engine/graphics/render_state.h"
#include "engine/sound/sound.h"
#include "lobby/lobby_game_setup.h"
#include "modes/battle_reset.h"
#include "modes/mode_scene.h"
#include "modes/mode_services.h"
#include "net/net_battle.h"
#include "net/net_battle_mode.h"
#include "net/net_battle_setup.h"
#include "net/net_lobby_link.h"
#include "net/net_lobby_states.h"
#include "net/net_session.h"
#include "platform/gfx/gfx.h"
#include "ui/lobby_frame_timer.h"

CNetLobbyMaker NetLobbyMaker = {CreateNetLobby, ReleaseNetLobby};

namespace {
// Reads one of the lobby's flags under its lock.
uint32_t ReadLocked(CNetLobbyLink* lobby, uint32_t (*read)(CLobbyClient*)) {
    if (!read) return 0;
    lobby->lock(lobby->client);
    const uint32_t value = read(lobby->client);
    lobby->unlock(lobby->client);
    return value;
}

// The room's battle starts: every slot chooses from the room's characters, and the select
// opens over the lobby's music.
void EnterRoomSelect(CNetBattleMode* m, CNetLobbyLink* lobby) {
    const uint32_t restriction = ReadLocked(lobby, lobby->characterRestriction);
    for (uint8_t slot = 0; slot < NET_SLOTS; ++slot)
        SetSlotCharacterList(m, slot, restriction);
    SetNetModeState(m, NET_STATE_SELECT, 0);
    m->backdropAlpha = 1;
    m->menuCursor = 0;
    if (lobby->closeTextField) lobby->closeTextField(lobby->client);
}
} // namespace

int32_t NetBattleUpdateLobby(CNetBattleMode* m) {
    CNetLobbyLink* lobby = m->lobbyClient.load();
    // The lobby road without its lobby cannot go on.
    if (!lobby) return -1;
    if (ModeShell.isConfirmOverlayOpen() || m->questionBox.open)
        return ModeShell.updateConfirmOverlay() == -1 ? -1 : 0;
    WaitForNextFrame();
    if (lobby->update) lobby->update(lobby->client);
    if (EscapeDown()) ModeShell.openConfirmOverlay();
    // A started battle wins over a leave raised on the same frame.
    if (ReadLocked(lobby, lobby->roomGameFlag)) {
        EnterRoomSelect(m, lobby);
        return 0;
    }
    return ReadLocked(lobby, lobby->leaveFlag) ? -1 : 0;
}

int32_t NetBattleUpdateReturnToLobby(CNetBattleMode* m) {
    if (NetStage) {
        NetBattleReleaseBattle(m);
        ResetBattleResources();
        FadeSound(SOUND_SELECT_MUSIC, 0, 1, -10000, 0, 500);
        PlayStream(SOUND_SELECT_MUSIC, 0, kSelectMusicLoopStart);
    }
    if (m->session) m->session->DisconnectAllPeers();
    SetNetModeState(m, NET_STATE_LOBBY, 0);
    NetReopenLobbyRoom(m);
    return 0;
}

void NetDrawLobby(CNetBattleMode* m) {
    CNetLobbyLink* lobby = m->lobbyClient.load();
    if (!lobby || !lobby->draw) return;
    Set2DMode();
    SetBlendMode(BLEND_ALPHA);
    // The lobby's screens draw flat, translucent pictures over whatever the game left set.
    SetDeviceRenderState(GFXRS_ZENABLE, 0);
    SetDeviceRenderState(GFXRS_ZWRITEENABLE, 0);
    SetDeviceRenderState(GFXRS_LIGHTING, 0);
    SetDeviceRenderState(GFXRS_FOGENABLE, 0);
    SetDeviceRenderState(GFXRS_CULLMODE, GFXCULL_NONE);
    SetDeviceRenderState(GFXRS_SRCBLEND, GFXBLEND_SRCALPHA);
    SetDeviceRenderState(GFXRS_DESTBLEND, GFXBLEND_INVSRCALPHA);
    SetDeviceRenderState(GFXRS_BLENDOP, GFXBLENDOP_ADD);
    lobby->draw(lobby->client);
}
