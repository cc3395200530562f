// The menu states of the network scene: the road menu, the direct-connection menu with its
// saved-address list, and the waiting room; with the fade steps every menu screen shares.
#include "engine/frame_timer.h"
#include "engine/game_profile.h"
#include "engine/graphics/text_texture.h"
#include "engine/helpers/fade_step.h"
#include "engine/input/input.h"
#include "engine/sound/sound.h"
#include "modes/mode_scene.h"
#include "modes/mode_services.h"
#include "net/net_battle_mode.h"
#include "net/net_battle_senders.h"
#include "net/net_battle_setup.h"
#include "net/net_lobby_states.h"
#include "net/net_lock.h"
#include "net/net_mode_handlers.h"
#include "net/net_scene.h"
#include "net/net_session.h"
#include "net/net_silence.h"
#include "net/text_entry_line.h"
#include "platform/sys/sys.h"

#include <cstdio>

namespace {
// Runs the menu side of the network scene one frame at a time. Each update function switches on
// the sub-state: it fades the page in, takes input, fades it out and then sets the next state,
// returning 0 to go on and -1 to end the scene. Choices made during input stay in menuCursor until
// the fade out has finished and reads them. NetFreeLostSlots and NetWatchPeers compare the player
// table with the open connections and take out players who are gone. Where both locks are needed,
// tableLock is taken before peerLock.
enum : uint32_t { BLINK_PERIOD_MS = 510, CACHE_KEY_MS = 2000, CACHE_IDLE_MS = 20000 };
// The host's slot check in the waiting room runs at this interval, about every 12 frames at 60
// frames a second.
const float kSlotCheckSeconds = 0.2f;

void SetSub(CNetBattleMode* m, uint8_t subState) {
    SetNetModeSubState(m, subState);
}

// The new state starts at sub-state 0 with both cursors cleared, so a caller that still needs the
// old choice must read it first.
void SetState(CNetBattleMode* m, uint8_t state) {
    SetNetModeState(m, state, 0);
    m->menuCursor = m->rowCursor = 0;
}

// The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would never end.
// Key 0 is skipped.
bool AnyKeyDown() {
    for (int key = 1; key < 256; ++key)
        if (IsKeyDown(uint8_t(key))) return true;
    return false;
}

// Hosting (slot 0 taken by the own player) or joining the typed address; false when the
// session could not be opened or the host not reached.
bool StartSession(CNetBattleMode* m) {
    const CGameProfile* p = GetGameProfile();
    char own[64];
    if (m->isHost) {
        // The session name is the player name with a suffix, .HOSTPLAYER for a host and the target
        // address for a joiner, cut to 63 characters if need be.
        snprintf(own, sizeof own, "%s.HOSTPLAYER", p->PlayerName);
        {
            // Slot 0 is filled before hosting starts, so the own row is in place when the first
            // peer arrives. The block ends the lock before StartHosting is called.
            NetLockHeld held(m->tableLock);
            m->table.playerCount = 1;
            NetPlayerRow& row = m->table.rows[0];
            row.state = NET_ROW_OWN;
            snprintf(row.name, sizeof row.name, "%s", p->PlayerName);
            FillOwnRowAddress(m, &row);
            m->ownSlot = 0;
        }
        // A null session counts as a failure to open, here and for a join.
        return m->session && m->session->StartHosting(own, p->NetworkPort);
    }
    char address[16];
    snprintf(address, sizeof address, "%d.%d.%d.%d", m->joinAddress[0], m->joinAddress[1], m->joinAddress[2],
             m->joinAddress[3]);
    snprintf(own, sizeof own, "%s.%s", p->PlayerName, address);
    return m->session && m->session->ConnectPeer(own, address, p->NetworkPort, 1);
}

// The room's pad keys on the host with at least two players; true when one was handled.
bool HostRoomKeys(CNetBattleMode* m) {
    // battleTime serves as the interval timer while the room is open. The check comes before the
    // key handling, so it runs on frames without input too.
    m->battleTime += GetFrameSeconds();
    if (m->battleTime >= kSlotCheckSeconds) {
        m->battleTime = 0;
        // Passing true also frees slots whose peer is not ready. The table is sent only when a
        // slot was freed.
        if (NetFreeLostSlots(m, true)) SendPlayerTable(m);
    }
    // While text is being composed the pad is ignored, since the same keys may belong to the
    // typing.
    if (TextEntryLine.GetCompositionLength() != 0) return false;
    const ButtonMask pressed = PadPressed(0);
    // The cursor is set and not stepped, so holding or repeating a direction cannot run past the
    // two entries. Down wins if both are pressed.
    if (pressed & PAD_DOWN) {
        m->menuCursor = 1;
        return true;
    }
    if (pressed & PAD_UP) {
        m->menuCursor = 0;
        return true;
    }
    if ((pressed & PAD_CONFIRM) && m->menuCursor == 1) {
        PlayMenuSound(SOUND_DECIDE);
        // The scene state is sent before the host's own sub-state moves to the fade that leads to
        // the select.
        SendSceneState(m, 1, 2);
        SetSub(m, 2);
        return true;
    }
    return false;
}

// The lobby road: the lobby objects made, typing on, and the lobby's first screen next.
bool OpenLobby(CNetBattleMode* m) {
    // A missing maker, a failed creation or a lobby client that is still null all give false, and
    // the caller then ends the scene. Typing is turned on only after these checks pass.
    if (!NetLobbyMaker.create || !NetLobbyMaker.create(m) || !m->lobbyClient.load()) return false;
    ModeShell.setChatEntryEnabled(1);
    SetState(m, NET_STATE_LOBBY);
    return true;
}

// Called after the fade on both ways out of the room, to the select and out of the scene. Only the
// host has hosting to stop.
void LeaveRoom(CNetBattleMode* m) {
    ModeShell.setChatEntryEnabled(0);
    if (m->isHost && m->session) m->session->StopHosting();
}
} // namespace

// Returns true if a slot was freed, which tells the caller to send the table. Slot 0 is the host's
// own row and is never looked at.
bool NetFreeLostSlots(CNetBattleMode* m, bool notReadyToo) {
    if (!m->session || !m->session->peerLock) return false;
    // The waiting room calls this with tableLock already taken, so the lock must allow the same
    // thread to take it again.
    NetLockHeld held(m->tableLock);
    NetLockHeld peers(m->session->peerLock);
    bool freed = false;
    for (uint8_t slot = 1; slot < NET_SLOTS; ++slot) {
        if (m->table.rows[slot].state != NET_ROW_REMOTE) continue;
        const CNetPeer* peer = m->session->peers.FindByIndex(m->slotPeerIndex[slot]);
        // A peer with ready at 0 keeps its slot when notReadyToo is false and loses it when true.
        // A slot whose peer record is gone is freed either way.
        if (peer && (peer->ready == 1 || !notReadyToo)) continue;
        OnPlayerLeft(m, slot);
        freed = true;
    }
    return freed;
}

void NetWatchPeers(CNetBattleMode* m, uint8_t state) {
    if (!m->session || !m->session->peerLock) return;
    // A silent peer's connection goes: once its record is gone (by the next pass), it has left
    // as any closed connection does.
    NetDropSilentPeers(m, state, GetNetModeSubState(m), SysGetMilliseconds());
    // With a lobby client the rest is skipped, but silent peers have already been dropped above.
    if (m->lobbyClient.load()) return;
    if (m->isHost) {
        // The range covers the states from the select up to the failure screen and relies on the
        // order of the state values. Here a peer that is merely not ready keeps its slot; the
        // waiting room runs the stricter check itself.
        if (state >= NET_STATE_SELECT && state < NET_STATE_FAILURE && NetFreeLostSlots(m, false))
            SendPlayerTable(m);
        return;
    }
    if (state < NET_STATE_WAITING_ROOM || state >= NET_STATE_FAILURE) return;
    bool hostThere = false;
    {
        // The block releases peerLock before OnPlayerLeft is called, so if that takes tableLock
        // the locking order still holds.
        NetLockHeld peers(m->session->peerLock);
        for (CNetPeer* p = m->session->peers.GetFirst(); p && !hostThere; p = m->session->peers.Next(p))
            hostThere = p->host && !p->own;
    }
    // Slot 0 is the host's row, so a guest without a host connection treats the host as having
    // left.
    if (!hostThere) OnPlayerLeft(m, 0);
}

void NetTurnBackdrop() {
    TurnMenuBackdrop();
}

bool NetScreenFadeIn(CNetBattleMode* m, bool startMusic) {
    // A backdrop alpha of 0 means that no menu was showing, so music starts here and runs on from
    // one page to the next. Setting the alpha to 1 keeps the next frame from starting it again.
    if (startMusic && m->backdropAlpha == 0) {
        FadeSound(SOUND_SELECT_MUSIC, 0, 1, -10000, 0, 500);
        PlayStream(SOUND_SELECT_MUSIC, 0, kSelectMusicLoopStart);
        m->backdropAlpha = 1;
    }
    const bool done = FadeInStep(&m->screenAlpha, &m->screenTimer, MODE_FADE_STEP);
    // The backdrop is only ever raised here. Coming from another menu it is already at 255 and
    // stays there while the page climbs from 0.
    if (m->backdropAlpha < m->screenAlpha) m->backdropAlpha = m->screenAlpha;
    return done;
}

bool NetScreenFadeOut(CNetBattleMode* m, bool backdropToo) {
    const bool done = FadeOutStep(&m->screenAlpha, &m->screenTimer, MODE_FADE_STEP);
    // The backdrop follows the page down only on request. Otherwise it stays lit for the next
    // page, which also keeps NetScreenFadeIn from restarting the music.
    if (backdropToo && m->backdropAlpha > m->screenAlpha) m->backdropAlpha = m->screenAlpha;
    return done;
}

int32_t NetBattleUpdateCreateLobby(CNetBattleMode* m) {
    NetTurnBackdrop();
    switch (GetNetModeSubState(m)) {
    case 0:
        if (NetScreenFadeIn(m)) SetSub(m, 1);
        return 0;
    case 1: {
        // An open confirm overlay takes the whole step, so the pad does not move the menu beneath
        // it.
        if (ModeShell.isConfirmOverlayOpen()) {
            if (ModeShell.updateConfirmOverlay() == -1) SetSub(m, 3);
            return 0;
        }
        const ButtonMask pressed = PadPressed(0);
        if (pressed & PAD_UP) {
            m->menuCursor = 0;
            PlayMenuSound(SOUND_CURSOR);
        }
        if (pressed & PAD_DOWN) {
            m->menuCursor = 1;
            PlayMenuSound(SOUND_CURSOR);
        }
        if (pressed & PAD_CONFIRM) {
            PlayMenuSound(SOUND_DECIDE);
            SetSub(m, 2);
        } else if (pressed & PAD_CANCEL) {
            PlayMenuSound(SOUND_CANCEL);
            SetSub(m, 3);
        } else if (EscapeDown()) {
            ModeShell.openConfirmOverlay();
        }
        return 0;
    }
    case 2:
        // The backdrop goes dark only on the way to the lobby; the direct-connection menu keeps
        // it. The cursor must not change during this fade, as it still holds the choice.
        if (!NetScreenFadeOut(m, m->menuCursor == 1)) return 0;
        if (m->menuCursor == 0) {
            SetState(m, NET_STATE_CONNECT);
            return 0;
        }
        return OpenLobby(m) ? 0 : -1;
    case 3:
        return NetScreenFadeOut(m, true) ? -1 : 0;
    default:
        return 0;
    }
}

int32_t NetBattleUpdateConnect(CNetBattleMode* m) {
    NetTurnBackdrop();
    const uint8_t sub = GetNetModeSubState(m);
    switch (sub) {
    case 0:
    case 4:
        // One case serves both pages: 0 goes on to 1 and 4 to 5. Only the direct menu's entry may
        // start the music.
        if (NetScreenFadeIn(m, sub == 0)) SetSub(m, uint8_t(sub + 1));
        return 0;
    case 1:
        m->screenTimer += GetFrameMs();
        // The draw shows its blinking marks in the second half of this period.
        if (m->screenTimer >= BLINK_PERIOD_MS) m->screenTimer = 0;
        NetDirectMenuInput(m);
        return 0;
    case 2: {
        if (!NetScreenFadeOut(m, false)) return 0;
        // The item is saved before the cursors are cleared, because it decides where to go below.
        const uint32_t item = m->menuCursor;
        m->menuCursor = m->rowCursor = 0;
        ModeShell.setChatEntryEnabled(0);
        if (item == NET_ITEM_ADDRESS_LIST) {
            SetSub(m, 4);
        } else if (item != NET_ITEM_START) {
            // Any item other than the list and start fades the same page back in.
            SetSub(m, 0);
        } else if (!StartSession(m)) {
            // The failure sub-state selects the message that DrawNetScene shows.
            SetNetModeState(m, NET_STATE_FAILURE, NET_FAILURE_NOT_WAITING);
        } else {
            NetReturnToRoom(m);
        }
        return 0;
    }
    // Cancelling from either page leads back to the road menu.
    case 3:
    case 7:
        if (NetScreenFadeOut(m, false)) {
            ModeShell.setChatEntryEnabled(0);
            SetState(m, NET_STATE_ROAD_MENU);
        }
        return 0;
    case 5:
        NetAddressListInput(m);
        return 0;
    case 6:
        if (NetScreenFadeOut(m, false)) {
            SetSub(m, 0);
            // Coming back from the list, the cursor returns to the list entry and not to the top
            // of the menu. SetSub leaves the cursors alone, so they are set here.
            m->menuCursor = NET_ITEM_ADDRESS_LIST;
            m->rowCursor = 0;
        }
        return 0;
    default:
        return 0;
    }
}

int32_t NetBattleUpdateWaitingRoom(CNetBattleMode* m) {
    NetTurnBackdrop();
    switch (GetNetModeSubState(m)) {
    case 0:
        if (NetScreenFadeIn(m)) {
            SetSub(m, 1);
            // Typing starts once the page is fully shown, so keys pressed during the fade do not
            // reach the chat line.
            ModeShell.setChatEntryEnabled(1);
        }
        return 0;
    case 1: {
        // Held for the whole input step, so the player count tested below still holds inside
        // HostRoomKeys.
        NetLockHeld held(m->tableLock);
        if (ModeShell.isConfirmOverlayOpen()) {
            if (ModeShell.updateConfirmOverlay() == -1) SetSub(m, 3);
            return 0;
        }
        // The order of the tests matters: a guest, or a host who is alone, never reaches the pad
        // handling. A handled key also keeps the overlay from opening in the same frame.
        const bool handled = m->isHost && m->table.playerCount >= 2 && HostRoomKeys(m);
        if (!handled && EscapeDown()) ModeShell.openConfirmOverlay();
        // The text cache fills with chat lines: it is emptied now and then.
        m->screenTimer += GetFrameMs();
        // After 2 seconds any held key is enough to empty the cache; without keys it waits 20
        // seconds. The timer restarts even if there is no text texture.
        if ((m->screenTimer > CACHE_KEY_MS && AnyKeyDown()) || m->screenTimer > CACHE_IDLE_MS) {
            if (CTextTexture* text = GetTextTexture()) text->ClearCache();
            m->screenTimer = 0;
        }
        return 0;
    }
    case 2:
        if (NetScreenFadeOut(m, false)) {
            LeaveRoom(m);
            SetState(m, NET_STATE_SELECT);
        }
        return 0;
    case 3:
        // Leaving the scene takes the backdrop down as well, while the way to the select keeps it.
        if (!NetScreenFadeOut(m, true)) return 0;
        LeaveRoom(m);
        return -1;
    default:
        return 0;
    }
}
