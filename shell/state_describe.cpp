// The words of the state report: each scene's state read from its record. Only what decides
// where the next press goes is described (states, sub-states, cursors, menus and whether they
// take keys yet), never a timer or a fade's alpha, so that a line stands for a state the
// game stays in.
#include "engine/helpers/yes_no_box.h"
#include "lobby/lobby_client.h"
#include "lobby/lobby_login_scene.h"
#include "lobby/lobby_main_scene.h"
#include "lobby/lobby_room_create.h"
#include "lobby/lobby_room_information.h"
#include "lobby/lobby_room_scene.h"
#include "lobby/lobby_scene_message.h"
#include "lobby/lobby_user_information.h"
#include "modes/mission_state.h"
#include "modes/story_state.h"
#include "modes/survival_state.h"
#include "modes/versus_state.h"
#include "net/net_after_battle.h"
#include "net/net_battle_mode.h"
#include "net/net_lobby_link.h"
#include "net/net_lock.h"
#include "net/text_entry_line.h"
#include "shell/confirm_overlay.h"
#include "shell/scene_switch.h"
#include "shell/state_report.h"
#include "shell/title_scene.h"
#include "ui/ime_input.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {
void Add(std::string* out, const char* format, ...) {
    char word[96];
    va_list args;
    va_start(args, format);
    std::vsnprintf(word, sizeof word, format, args);
    va_end(args);
    if (!out->empty()) *out += ' ';
    *out += word;
}

const char* Named(const char* const* names, size_t count, uint32_t value) {
    return value < count ? names[value] : "other";
}

// The phase of a yes/no box on the shared clock: it takes keys only while asking.
const char* YesNoPhase(uint32_t timer, uint32_t answered) {
    if (answered) return "closing";
    return timer <= YES_NO_OPEN ? "opening" : "asking";
}

void AddConfirmOverlay(std::string* out) {
    const ConfirmOverlayState& o = ConfirmOverlay;
    if (!o.open) return;
    Add(out, "confirm=%s", YesNoPhase(o.counter, o.decided));
    Add(out, "confirm-choice=%u", o.cursor);
}

// The words every mode keeps in its flow record.
void AddFlow(std::string* out, const CModeFlow& f) {
    Add(out, "sub=%u", f.SubState);
    Add(out, "cursor=%u", f.Cursor);
    Add(out, "column=%u", f.Column);
    Add(out, "editing=%u", f.Editing);
    Add(out, "anim=%u", f.AnimState);
    Add(out, "menu=%u", f.MenuOpen);
    Add(out, "decided=%u", f.SubMenuDecided);
}

void DescribeTitle(std::string* out) {
    static const char* const kSubs[] = {"logo", "menu", "options"};
    const TitleSceneState& t = TitleScene;
    Add(out, "scene=title");
    Add(out, "sub=%s", Named(kSubs, 3, t.subState));
    Add(out, "step=%u", t.step);
    Add(out, "cursor=%u", t.cursor);
    Add(out, "ring=%u", t.ringDirection);
}

void DescribeVersus(std::string* out, uint8_t scene) {
    static const char* const kStates[] = {"select", "load", "intro", "battle", "after"};
    const VersusStateRecord& v = VersusState;
    Add(out, scene == 2 ? "scene=training" : "scene=versus");
    Add(out, "state=%s", Named(kStates, 5, v.State));
    AddFlow(out, v.Flow);
    char slots[VERSUS_SLOTS + 1] = {};
    for (int i = 0; i < VERSUS_SLOTS; ++i)
        slots[i] = char('0' + v.Setup.Slots[i].kind % 10);
    Add(out, "slots=%s", slots);
}

void DescribeStory(std::string* out) {
    static const char* const kStates[] = {"select", "prologue", "load",  "card",         "events-before",
                                          "intro",  "battle",   "after", "events-after", "ending"};
    const StoryStateRecord& s = StoryState;
    Add(out, "scene=story");
    Add(out, "state=%s", Named(kStates, 10, s.State));
    AddFlow(out, s.Flow);
    Add(out, "event=%u", s.Script.eventCursor);
    // The battle card takes its key once it has faded in this far.
    Add(out, "card=%u", s.CardAlpha > 130 ? 1u : 0u);
    // The select's notice of a story that could not be read, until a button answers it.
    Add(out, "message=%u", s.Message ? 1u : 0u);
}

void DescribeSurvival(std::string* out) {
    static const char* const kStates[] = {"select", "load", "intro", "battle", "after", "records"};
    const SurvivalStateRecord& s = SurvivalState;
    Add(out, "scene=survival");
    Add(out, "state=%s", Named(kStates, 6, s.State));
    AddFlow(out, s.Flow);
    Add(out, "slide=%u", s.Slide);
    Add(out, "wins=%u", s.Wins);
}

void DescribeMission(std::string* out) {
    static const char* const kStates[] = {"select", "load", "intro", "battle", "after"};
    const MissionStateRecord& m = MissionState;
    Add(out, "scene=mission");
    Add(out, "state=%s", Named(kStates, 5, m.State));
    AddFlow(out, m.Flow);
    Add(out, "fault=%u", m.FileFault);
}

// The host's after-battle menu on its clock (tableLock held): the result, the menu opening, its
// rows, closing, and the same for its yes/no box.
const char* AfterBattlePhase(const CNetBattleMode& m) {
    const uint32_t t = m.screenTimer;
    if (t <= NET_AFTER_MENU_MS) return "result";
    if (t <= NET_AFTER_MENU_OPEN_MS) return "opening";
    if (t < NET_AFTER_BOX_MS) return m.keyLatch ? "closing" : "rows";
    if (t <= NET_AFTER_BOX_OPEN_MS) return "box-opening";
    return m.keyLatch ? "box-closing" : "box";
}

// A text as a single word: letters and digits kept, anything else as '?'.
std::string Word(const char* text) {
    std::string word;
    for (const char* c = text; *c && word.size() < 40; ++c)
        word += (*c >= '0' && *c <= '9') || (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') ? *c : '?';
    return word;
}

// The text field: whether it takes typing, how many bytes it holds, and (unless it holds a
// password) its text.
void DescribeTextField(std::string* out, CImeInput* field, bool password) {
    if (!field) return;
    char text[64] = {};
    field->GetText(text, sizeof text);
    Add(out, "field=%u", field->active ? 1u : 0u);
    Add(out, "typed=%zu", strlen(text));
    if (!password) Add(out, "text=%s", Word(text).c_str());
}

template <class T> uint32_t Count(const CList<T>* list) {
    return list ? list->count : 0;
}

// The lobby's screen, its open popup or message and their cursors, and what the player typed
// and the screen took (a password by its length only); the lobby lock held.
void DescribeLobby(std::string* out, CLobbyClient* c) {
    static const char* const kScenes[] = {"entrance", "options", "login", "main", "room"};
    tag_KLDLOBBYCONTEXT& x = c->context;
    Add(out, "lobby=%s", Named(kScenes, LOBBY_SCENE_COUNT, c->sceneIndex));
    CScene* screen = c->sceneIndex < LOBBY_SCENE_COUNT ? c->scenes[c->sceneIndex] : nullptr;
    bool password = false;
    if (auto* login = dynamic_cast<CLobbyLoginScene*>(screen)) {
        Add(out, "row=%d", login->row);
        password = login->row == LOGIN_ROW_PASSWORD;
        if (x.ownUser) {
            Add(out, "login-name=%s", Word(x.ownUser->login.name).c_str());
            Add(out, "login-password=%zu",
                strnlen(x.ownUser->login.password, sizeof x.ownUser->login.password));
        }
    }
    if (auto* main = dynamic_cast<CLobbyMainScene*>(screen)) {
        Add(out, "tab=%d", main->tab);
        Add(out, "room-cursor=%d", main->roomCursor);
        Add(out, "user-cursor=%d", main->userCursor);
        Add(out, "rooms=%u", Count(x.rooms));
        Add(out, "users=%u", Count(x.users));
    }
    if (auto* room = dynamic_cast<CLobbyRoomScene*>(screen)) {
        Add(out, "focus=%d", room->focus);
        Add(out, "member=%d", room->selectedRow);
        Add(out, "members=%u", room->ListedMembers());
        Add(out, "chat=%u", c->roomChat.count);
        Add(out, "slide=%u", room->slide > 0.0f ? 1u : 0u);
        Add(out, "overlay=%u", room->overlayOpen);
    }
    if (auto* p = dynamic_cast<CLobbyUserInformation*>(x.popups[LOBBY_POPUP_USER_INFORMATION]);
        p && p->IsOpen())
        Add(out, "popup=user kick=%u", p->kickSelected);
    if (auto* p = dynamic_cast<CLobbyRoomInformation*>(x.popups[LOBBY_POPUP_ROOM_INFORMATION]);
        p && p->IsOpen())
        Add(out, "popup=room-information popup-row=%d", p->row);
    if (auto* p = dynamic_cast<CLobbyRoomCreate*>(x.popups[LOBBY_POPUP_ROOM_CREATE]); p && p->IsOpen()) {
        Add(out, "popup=room-create popup-row=%d", p->row);
        password = p->row == CREATE_ROW_PASSWORD;
        Add(out, "room-name=%s", Word(p->name).c_str());
        Add(out, "room-password=%zu", strnlen(p->password, sizeof p->password));
    }
    const CLobbyMessageBox& box = x.messageBox;
    if (box.number < LOBBY_MSG_COUNT && !box.records[box.number].done) {
        const tag_KLDMESSAGERECORD& r = box.records[box.number];
        Add(out, "msg=%u", box.number);
        password = kLobbyMessageTypes[box.number] == LOBBY_MSG_PASSWORD;
        if (kLobbyMessageTypes[box.number] == LOBBY_MSG_ALERT)
            Add(out, "msg-ready=%u", r.timer >= kLobbyAlertGuardSeconds ? 1u : 0u);
        else
            Add(out, "msg-choice=%d", r.choice);
    }
    DescribeTextField(out, x.textField, password);
}

void DescribeNet(std::string* out) {
    static const char* const kStates[] = {"road",    "lobby", "back-to-lobby", "connect", "room",   "select",
                                          "loading", "intro", "battle",        "after",   "failure"};
    CNetBattleMode& m = GameNetMode;
    Add(out, "scene=net");
    if (!m.modeLock) return;
    const uint8_t state = GetNetModeState(&m);
    Add(out, "state=%s", Named(kStates, 11, state));
    Add(out, "sub=%u", GetNetModeSubState(&m));
    Add(out, "host=%u", m.isHost.load());
    Add(out, "cursor=%u", m.menuCursor);
    Add(out, "row=%u", m.rowCursor);
    Add(out, "spin=%u", m.selectSpin);
    Add(out, "addr=%u.%u.%u.%u", m.joinAddress[0], m.joinAddress[1], m.joinAddress[2], m.joinAddress[3]);
    Add(out, "entry=%u", TextEntryLine.GetLength());
    if (m.tableLock) {
        // Each slot's row: empty, own, remote or computer, and + once ready.
        char rows[2 * NET_SLOTS + 1] = {};
        uint8_t own, players;
        const char* after = nullptr;
        {
            NetLockHeld held(m.tableLock);
            own = m.ownSlot;
            players = m.table.playerCount;
            for (uint32_t i = 0; i < NET_SLOTS; ++i) {
                rows[2 * i] = char('0' + m.table.rows[i].state % 10);
                rows[2 * i + 1] = m.table.rows[i].ready ? '+' : '-';
            }
            if (state == NET_STATE_AFTER_BATTLE && m.isHost) after = AfterBattlePhase(m);
        }
        Add(out, "slot=%u", own);
        Add(out, "players=%u", players);
        Add(out, "rows=%s", rows);
        if (m.questionBox.open)
            Add(out, "question=%s", YesNoPhase(m.questionBox.timer, m.questionBox.answered));
        if (after) Add(out, "after=%s", after);
    }
    CNetLobbyLink* link = m.lobbyClient.load();
    if (state == NET_STATE_LOBBY && link && link->client) {
        link->lock(link->client);
        DescribeLobby(out, static_cast<CLobbyClient*>(link->client));
        link->unlock(link->client);
    }
}
} // namespace

std::string DescribeGameState() {
    std::string out;
    switch (SceneMode) {
    case SCENE_TITLE:
        DescribeTitle(&out);
        break;
    case 1:
    case 2:
        DescribeVersus(&out, SceneMode);
        break;
    case 3:
        DescribeStory(&out);
        break;
    case SCENE_NETWORK:
        DescribeNet(&out);
        break;
    case 5:
        DescribeSurvival(&out);
        break;
    case 6:
        DescribeMission(&out);
        break;
    default:
        Add(&out, "scene=%u", SceneMode);
        break;
    }
    AddConfirmOverlay(&out);
    return out;
}
