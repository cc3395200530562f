/*
 * Shows one player's record in a popup and lets a room's host remove that player. Opening it picks
 * the form, clears the selection and sets the active flag; Update then turns pad presses into a
 * moved selection, a close or a question put through the client. The answer comes back to
 * OnNotify, which sends the removal request and closes. In the lobby form only the user id is kept
 * and the record is looked up again on use, while the member form draws from its own copy.
 */
#include "lobby/lobby_user_information.h"

#include "engine/input/input.h"
#include "lobby/lobby_client.h"
#include "ui/font_texture.h"
#include "ui/texture.h"

#include <cstdio>
#include <cstring>

namespace {
constexpr char kPercentFormat[] = "%d\xa3\xa5"; // a full-width percent sign
constexpr uint32_t kConfirmButton = BUTTON_0, kCancelButton = BUTTON_0 << 1;
} // namespace

int32_t LobbyWinRate(const uint32_t counters[3]) {
    // Summing and multiplying in 64 bits keeps large counters from wrapping. Counters of 2, 1 and
    // 0 give 200 / 3, shown as 66.
    const uint64_t total = uint64_t(counters[0]) + counters[1] + counters[2];
    return total ? int32_t(uint64_t(counters[0]) * 100 / total) : 0;
}

CLobbyUserInformation::CLobbyUserInformation(const CLobbyUserInformation& source)
    : CLobbySceneBase(source), kickSelected(source.kickSelected), active(source.active),
      userId(source.userId), member(source.member), form(source.form), kickAllowed(source.kickAllowed) {
    // The list above leaves out base and kick, which would otherwise stay null in the copy; they
    // are looked up by name in the copy's own scene.
    BindLayers();
}

void CLobbyUserInformation::BindLayers() {
    base = BindLayer("Base");
    kick = BindLayer("taisyutu");
}

uint32_t CLobbyUserInformation::Init(uintptr_t argument) {
    if (!LoadLobbyScene(kLobbySceneFiles[7])) return 0;
    BindLayers();
    return CSceneResource::Init(argument);
}

void CLobbyUserInformation::OpenLobbyForm(uint32_t user, uint32_t allowKick) {
    userId = user;
    kickSelected = 0;
    kickAllowed = allowKick;
    form = 1;
    active = 1;
}

void CLobbyUserInformation::OpenMemberForm(const tag_KLDPEERMEMBER& shown) {
    // No user id is needed in this form: Update skips the lookup and Draw reads the stored member.
    userId = 0;
    kickSelected = 0;
    form = 0;
    kickAllowed = 1;
    active = 1;
    member = shown;
    // The name is drawn as a C string, so the copy is terminated in case the record fills the
    // whole array.
    TerminateField(member.name, sizeof member.name);
}

bool CLobbyUserInformation::ShowsSelf() const {
    return context && context->ownUser && context->ownUser->detail.summary.id == userId;
}

bool CLobbyUserInformation::InOwnRoom() const {
    return context && context->ownRoom && IsRoomMember(context->ownRoom->data.members, userId);
}

uint32_t CLobbyUserInformation::Update(uintptr_t argument) {
    // The user can drop out of the client's list while the popup is open, and then it closes.
    // Passing this test in the lobby form also proves the client non-null for ShowMessage below.
    if (form == 1 && (!client || !client->FindUser(userId))) {
        active = 0;
        return 1;
    }
    const CPlayerInput* input = GetPlayerInput(0);
    const uint32_t pressed = input ? input->pressed : 0;
    if (pressed & (BUTTON_UP | BUTTON_DOWN)) {
        // There are just two choices, so up and down both flip the selection. The sound plays even
        // when the flip is refused.
        if (kickAllowed && !ShowsSelf()) kickSelected ^= 1;
        PlayMenuSound(0);
    }
    if (pressed & kConfirmButton) {
        // Being host and sharing the room are tested at the press, since either may have changed
        // after opening. The popup stays active while the question is up, so userId still names
        // the player when the answer arrives.
        if (kickSelected && form == 1 && context->hosting && !ShowsSelf() && InOwnRoom())
            client->ShowMessage(kLobbyMsgUserKick, this);
        else
            active = 0;
        PlayMenuSound(1);
    } else if (pressed & kCancelButton) {
        active = 0;
        PlayMenuSound(2);
    }
    SetLayerLit(kick, kickSelected != 0);
    return CSceneResource::Update(argument);
}

uint32_t CLobbyUserInformation::OnNotify(uint32_t code, void* value) {
    // The value points to the answer as a 32-bit number. Zero or a null pointer sends nothing and
    // leaves the popup open.
    if (code == kLobbyMsgUserKick && value && *static_cast<int32_t*>(value) != 0) {
        if (client) client->SendFrame(kLobbyKindKickUser, &userId, 4);
        active = 0;
    }
    return 1;
}

void CLobbyUserInformation::DrawNumber(float y, const char* text) {
    DrawOutlined(652, y, 18, text, 20);
}

// The total, the three counters and the rate, from y 416 down; the rows above and below hold
// the first and last texts.
void CLobbyUserInformation::DrawCounters(const uint32_t counters[3], const char* first, const char* last) {
    char text[32];
    DrawNumber(384, first);
    snprintf(text, sizeof text, "%d", int32_t(counters[0] + counters[1] + counters[2]));
    DrawNumber(416, text);
    for (int i = 0; i < 3; i++) {
        snprintf(text, sizeof text, "%d", int32_t(counters[i]));
        // Rows are 32 apart: the counters land at 448, 480 and 512, which leaves 544 for the rate.
        DrawNumber(448.0f + 32.0f * float(i), text);
    }
    snprintf(text, sizeof text, kPercentFormat, LobbyWinRate(counters));
    DrawNumber(544, text);
    DrawNumber(576, last);
}

uint32_t CLobbyUserInformation::Draw(const CSpriteState* offset) {
    if (base) base->Draw(offset);
    if (!context || !context->font) return 1;
    const float s = DrawScale();
    const uint32_t colour = SceneColour(), outline = OutlineColour();
    auto name = [&](const char* text) {
        context->font->DrawTextOutlined(448 * s, 244 * s, colour, outline, 30, s, 1.0f, text, 17, nullptr,
                                        nullptr);
    };
    // The records are packed, their counters unaligned: read through aligned copies.
    uint32_t counters[3];
    if (form == 0) {
        name(member.name);
        memcpy(counters, member.counters, sizeof counters);
        DrawCounters(counters, "-", "-");
        return 1;
    }
    CLobbyUser* user = client ? client->FindUser(userId) : nullptr;
    // Without a matching user only the base layer appears.
    if (!user) return 1;
    if (kick && kickAllowed && !ShowsSelf() && InOwnRoom()) kick->Draw(offset);
    const tag_KLDUSERDETAIL& d = user->detail;
    if (user->texture) {
        const CRect picture = CRect::Make(296 * s, 232 * s, 424 * s, 360 * s);
        user->texture->DrawRect(&picture, nullptr, colour, 0);
    }
    name(d.summary.name);
    context->font->DrawTextWrappedOutlined(448 * s, 292 * s, 448 * s, 18, 30, colour, outline, 18, s, 1.0f,
                                           d.comment, 17, nullptr, nullptr);
    char rating[16], figure[16];
    snprintf(rating, sizeof rating, "%d", d.summary.rating);
    snprintf(figure, sizeof figure, "%d", int32_t(d.figure));
    memcpy(counters, d.counters, sizeof counters);
    DrawCounters(counters, rating, figure);
    return 1;
}
