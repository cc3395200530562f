// Wire forms of the network battle's messages.
#include "net/net_messages.h"
#include "net/net_wire.h"

#include <cmath>
#include <cstring>

namespace {
struct KindSize {
    uint16_t kind;
    int32_t size;
};
// Each size has to equal the last offset its encoder writes plus one: a chat line is 1 slot byte,
// 76 of text and 17 of name, so 94. A kind without a row here has no fixed size.
const KindSize kSizes[] = {
    {NET_MSG_JOINED, 0},
    {NET_MSG_CHAT, 94},
    {NET_MSG_SLOT, 1},
    {NET_MSG_VERSION, 6},
    {NET_MSG_PLAYER_TABLE, 260},
    {NET_MSG_LOADED, 1},
    {NET_MSG_SCENE_STATE, 2},
    {NET_MSG_PLAYER_ROW, 27},
    {NET_MSG_SNAPSHOT, 129},
    {NET_MSG_SNAPSHOT_CLOCK, 135},
    {NET_MSG_DELTA, 21},
    {NET_MSG_PAD_INPUT, 12},
    {NET_MSG_SOUND, 12},
    {NET_MSG_STOP_LOOP_SOUND, 1},
    {NET_MSG_VOICE, 2},
    {NET_MSG_STOP_VOICE, 2},
    {NET_MSG_EFFECT_SPAWN, 24},
    {NET_MSG_EFFECT_RELEASE, 2},
    {NET_MSG_SHOT_CREATE, 32},
    {NET_MSG_SHOT_SECOND_PHASE, 2},
    {NET_MSG_SHOT_DESTROY, 2},
    {NET_MSG_MODEL_CHANGE, 2},
    {NET_MSG_BIT_STATE, 28},
    {NET_MSG_WEAPON_ANIMATION, 3},
    {NET_MSG_SPAWN_PARTNER, 16},
    {NET_MSG_CHILD_STATE, 29},
    {NET_MSG_REMOVE_CHILDREN, 1},
    {NET_MSG_TEAM_LIVES, 4},
    {NET_MSG_CHAT_MACRO, 43},
    {NET_MSG_LEAVING, 1},
    {NET_MSG_ROOM_GAME_FLAG, 4},
    {NET_MSG_ROOM_RESULT, 4},
    {NET_MSG_ROOM_CHAT, 281},
    {NET_MSG_ROOM_SCENE, 4},
    {NET_MSG_ROOM_NAME, 25},
    {NET_MSG_ROOM_MEMBERS, 658},
};

// Copies a fixed text field and ends it at its last byte whatever came.
void ReadText(char* out, const uint8_t* in, size_t size) {
    // The copy takes the whole field, so the caller must have checked that size bytes are there.
    // The last byte is then overwritten, which leaves a 17-byte name at most 16 characters.
    memcpy(out, in, size);
    out[size - 1] = 0;
}

// Clearing the field first keeps stale memory off the wire behind a short text. The length is
// capped at size - 1, so a text that is too long is cut and still ends in a zero.
void WriteText(uint8_t* out, const char* text, size_t size) {
    memset(out, 0, size);
    size_t n = strnlen(text, size - 1);
    memcpy(out, text, n);
}

// Byte 0 holds the player count and bytes 1-3 stay zero. Four rows of 56 bytes then run from 4 to
// 227, which is why the fields after them start at 228.
constexpr int kRowOffset = 4;

// Fills the row before judging it, so on false r already holds the refused values;
// DecodeNetPlayerTable therefore reads into a temporary table.
bool ReadRow(const uint8_t* in, NetPlayerRow* r) {
    ReadText(r->name, in, NET_NAME_SIZE);
    memcpy(r->address, in + 17, 4);
    r->state = in[21];
    r->characterCount = in[22];
    memcpy(r->characters, in + 23, 16);
    r->listPosition = in[39];
    r->colour = in[40];
    r->team = in[41];
    r->damageLevel = in[42];
    r->ready = WireGetU32(in + 44);
    r->screenShake = WireGetU32(in + 48);
    r->cameraBits = in[52];
    r->teleportInput = in[53];
    // A list position equal to the count is allowed, as it means random; a count of at most 16
    // keeps every other position inside characters. The ready, shake, camera and teleport values
    // pass unchecked.
    return r->state <= 3 && r->characterCount <= 16 && r->listPosition <= r->characterCount &&
           r->colour <= 4 && r->team <= 3 && r->damageLevel >= 1 && r->damageLevel <= 5;
}

void WriteRow(const NetPlayerRow& r, uint8_t* out) {
    // Bytes 43, 54 and 55 belong to no field, and this is what makes them zero.
    memset(out, 0, NET_ROW_SIZE);
    WriteText(out, r.name, NET_NAME_SIZE);
    memcpy(out + 17, r.address, 4);
    out[21] = r.state;
    out[22] = r.characterCount;
    memcpy(out + 23, r.characters, 16);
    out[39] = r.listPosition;
    out[40] = r.colour;
    out[41] = r.team;
    out[42] = r.damageLevel;
    WireU32(out + 44, r.ready);
    WireU32(out + 48, r.screenShake);
    out[52] = r.cameraBits;
    out[53] = r.teleportInput;
}

// Rules bytes at 250-259 with their largest values (lives from 1).
struct RuleRange {
    // A member pointer lets the encoder and the decoder walk the same list, so the two cannot
    // disagree about which byte is which rule.
    uint8_t NetPlayerTable::*field;
    uint8_t low, high;
};
// The order is the wire order: entry i travels at byte 250 + i. Lives is entry 6, so byte 256 must
// be 1-5. Moving or inserting an entry changes the format for every peer.
const RuleRange kRules[] = {
    {&NetPlayerTable::livesRule, 0, 1},   {&NetPlayerTable::stageItems, 0, 3},
    {&NetPlayerTable::timeSetting, 0, 4}, {&NetPlayerTable::computerLevel, 0, 4},
    {&NetPlayerTable::magicLevel, 0, 4},  {&NetPlayerTable::burstLevel, 0, 4},
    {&NetPlayerTable::lives, 1, 5},       {&NetPlayerTable::ruleByte1, 0, 1},
    {&NetPlayerTable::ruleByte2, 0, 2},   {&NetPlayerTable::training, 0, 1},
};
} // namespace

int32_t NetMessageSize(uint32_t kind) {
    for (const KindSize& k : kSizes)
        if (k.kind == kind) return k.size;
    // No real payload length is negative, so an unlisted kind fails the size check in
    // IsNetMessageSized.
    return -1;
}

// All three coordinates are checked before the first byte is written, so a refused position leaves
// out untouched. Below 3200 the tenfold value stays under 32000 and fits an int16: 12.34 becomes
// 123.4 and travels as 123.
bool EncodeNetPosition(const float xyz[3], uint8_t* out) {
    for (int i = 0; i < 3; ++i)
        if (!(std::fabs(xyz[i]) < 3200.0f)) return false; // also refuses NaN
    for (int i = 0; i < 3; ++i)
        WireU16(out + 2 * i, uint16_t(int16_t(xyz[i] * 10.0f)));
    return true;
}

// All three coordinates are written even when the result is false, so the caller must look at the
// result before using them.
bool DecodeNetPosition(const uint8_t* in, float xyz[3]) {
    bool sendable = true;
    for (int i = 0; i < 3; ++i) {
        int16_t tenths = WireGetI16(in + 2 * i);
        sendable = sendable && tenths > -32000 && tenths < 32000;
        xyz[i] = float(tenths) * 0.1f;
    }
    return sendable;
}

void EncodeNetRotation(const float degrees[3], uint8_t* out) {
    for (int i = 0; i < 3; ++i) {
        float tenths = degrees[i] * 10.0f;
        // Out-of-range and non-finite angles travel as 0 rather than as an undefined conversion.
        int32_t whole = std::isfinite(tenths) && std::fabs(tenths) < 2.0e9f ? int32_t(tenths) : 0;
        // The remainder keeps the sign of the angle: 725 degrees is 7250 tenths and travels as 50,
        // and -725 travels as -50.
        WireU16(out + 2 * i, uint16_t(int16_t(int16_t(whole) % 7200)));
    }
}

// Every int16 is accepted here, so a received angle is not bound to the range the encoder
// produces.
void DecodeNetRotation(const uint8_t* in, float degrees[3]) {
    for (int i = 0; i < 3; ++i)
        degrees[i] = float(WireGetI16(in + 2 * i)) * 0.1f;
}

void EncodeNetChatLine(const NetChatLine& m, uint8_t* out) {
    out[0] = m.slot;
    WriteText(out + 1, m.text, NET_CHAT_TEXT);
    WriteText(out + 77, m.name, NET_NAME_SIZE);
}

// The size check comes first because it also refuses a null payload; only after it may in[0] be
// read. On false the record is left as it was.
bool DecodeNetChatLine(const uint8_t* in, int32_t size, NetChatLine* m) {
    if (!IsNetMessageSized(NET_MSG_CHAT, size, in) || in[0] >= NET_SLOTS) return false;
    m->slot = in[0];
    ReadText(m->text, in + 1, NET_CHAT_TEXT);
    ReadText(m->name, in + 77, NET_NAME_SIZE);
    return true;
}

void EncodeNetChatMacro(const NetChatMacro& m, uint8_t* out) {
    out[0] = m.slot;
    out[1] = m.teamOnly;
    WriteText(out + 2, m.text, NET_MACRO_TEXT);
}

// Any teamOnly byte is accepted; OnChatMacro treats every nonzero value as team-only.
bool DecodeNetChatMacro(const uint8_t* in, int32_t size, NetChatMacro* m) {
    if (!IsNetMessageSized(NET_MSG_CHAT_MACRO, size, in) || in[0] >= NET_SLOTS) return false;
    m->slot = in[0];
    m->teamOnly = in[1];
    ReadText(m->text, in + 2, NET_MACRO_TEXT);
    return true;
}

bool DecodeNetSlotByte(uint32_t kind, const uint8_t* in, int32_t size, uint8_t* slot) {
    // The second test refuses a kind whose fixed size is not one byte, even when the payload fits
    // that kind.
    if (!IsNetMessageSized(kind, size, in) || size != 1) return false;
    uint8_t v = in[0];
    // For kind 2 every value from 4 up passes, and OnSlotAssigned takes all of them as a refusal.
    // The value 0xFF passes for kind 26 only as the mark for no fighter.
    bool ok = v < NET_SLOTS || (kind == NET_MSG_SLOT && v >= NET_SLOT_REFUSED) ||
              (kind == NET_MSG_REMOVE_CHILDREN && v == NET_NO_FIGHTER);
    if (ok) *slot = v;
    return ok;
}

void EncodeNetVersion(const NetVersion& m, uint8_t* out) {
    for (int i = 0; i < 3; ++i)
        WireU16(out + 2 * i, m.values[i]);
}

// Any three values are accepted; comparing them with the game's own version is left to OnVersion.
bool DecodeNetVersion(const uint8_t* in, int32_t size, NetVersion* m) {
    if (!IsNetMessageSized(NET_MSG_VERSION, size, in)) return false;
    for (int i = 0; i < 3; ++i)
        m->values[i] = WireGetU16(in + 2 * i);
    return true;
}

void EncodeNetPlayerTable(const NetPlayerTable& m, uint8_t* out) {
    // Bytes 1-3 and 233-236 are written by no line below and go out as zero.
    memset(out, 0, NET_TABLE_SIZE);
    out[0] = m.playerCount;
    for (uint32_t i = 0; i < NET_SLOTS; ++i)
        WriteRow(m.rows[i], out + kRowOffset + NET_ROW_SIZE * i);
    out[228] = m.teamsInPlay;
    memcpy(out + 229, m.playersPerTeam, 4);
    out[237] = m.stagePosition;
    memcpy(out + 238, m.stages, 10);
    out[248] = m.stageCount;
    out[249] = m.musicPosition;
    for (size_t i = 0; i < sizeof kRules / sizeof kRules[0]; ++i)
        out[250 + i] = m.*kRules[i].field;
}

bool DecodeNetPlayerTable(const uint8_t* in, int32_t size, NetPlayerTable* m) {
    if (!IsNetMessageSized(NET_MSG_PLAYER_TABLE, size, in)) return false;
    // Decoding goes into a temporary, so one bad value anywhere leaves the caller's table whole.
    NetPlayerTable t{};
    t.playerCount = in[0];
    bool ok = t.playerCount <= NET_SLOTS;
    // ReadRow stands before ok so that it runs for every row, even after an earlier one was
    // refused.
    for (uint32_t i = 0; i < NET_SLOTS; ++i)
        ok = ReadRow(in + kRowOffset + NET_ROW_SIZE * i, &t.rows[i]) && ok;
    t.teamsInPlay = in[228];
    memcpy(t.playersPerTeam, in + 229, 4);
    t.stagePosition = in[237];
    memcpy(t.stages, in + 238, 10);
    t.stageCount = in[248];
    t.musicPosition = in[249];
    // A stage position equal to the count passes as the random choice. The music position is not
    // checked; OnPlayerTable replaces it with the peer's own.
    ok = ok && t.teamsInPlay <= 4 && t.stageCount <= 10 && t.stagePosition <= t.stageCount;
    for (int i = 0; i < 4; ++i)
        ok = ok && t.playersPerTeam[i] <= NET_SLOTS;
    for (size_t i = 0; i < sizeof kRules / sizeof kRules[0]; ++i) {
        uint8_t v = in[250 + i];
        t.*kRules[i].field = v;
        ok = ok && v >= kRules[i].low && v <= kRules[i].high;
    }
    if (ok) *m = t;
    return ok;
}

void EncodeNetSceneState(const NetSceneState& m, uint8_t* out) {
    out[0] = m.which;
    out[1] = m.value;
}

bool DecodeNetSceneState(const uint8_t* in, int32_t size, NetSceneState* m) {
    // The scene has states 0-10; sub-states are any byte.
    if (!IsNetMessageSized(NET_MSG_SCENE_STATE, size, in) || in[0] > 1 || (in[0] == 0 && in[1] > 10))
        return false;
    m->which = in[0];
    m->value = in[1];
    return true;
}

void EncodeNetPlayerRowUpdate(const NetPlayerRowUpdate& m, uint8_t* out) {
    // This order is the wire order and must match the pointer list in DecodeNetPlayerRowUpdate.
    // Ready and screen shake take one byte here but four in the player table.
    const uint8_t bytes[11] = {m.slot,        m.listPosition, m.colour,       m.team,
                               m.damageLevel, m.ready,        m.state,        m.characterCount,
                               m.screenShake, m.cameraBits,   m.teleportInput};
    memcpy(out, bytes, sizeof bytes);
    memcpy(out + 11, m.characters, 16);
}

bool DecodeNetPlayerRowUpdate(const uint8_t* in, int32_t size, NetPlayerRowUpdate* m) {
    if (!IsNetMessageSized(NET_MSG_PLAYER_ROW, size, in)) return false;
    NetPlayerRowUpdate r;
    uint8_t* fields[11] = {&r.slot,        &r.listPosition, &r.colour,       &r.team,
                           &r.damageLevel, &r.ready,        &r.state,        &r.characterCount,
                           &r.screenShake, &r.cameraBits,   &r.teleportInput};
    for (int i = 0; i < 11; ++i)
        *fields[i] = in[i];
    memcpy(r.characters, in + 11, 16);
    // The ranges are those of ReadRow, with the slot and a ready flag of 0 or 1 added. The slot
    // check matters because OnPlayerRow indexes the table with it.
    if (r.slot >= NET_SLOTS || r.characterCount > 16 || r.listPosition > r.characterCount || r.colour > 4 ||
        r.team > 3 || r.damageLevel < 1 || r.damageLevel > 5 || r.state > 3 || r.ready > 1)
        return false;
    *m = r;
    return true;
}

void EncodeNetSlotRecord(const NetSlotRecord& m, uint8_t* out) {
    for (int i = 0; i < 3; ++i) {
        WireF32(out + 4 * i, m.eye[i]);
        WireU16(out + 12 + 2 * i, uint16_t(m.look[i]));
        WireU16(out + 18 + 2 * i, uint16_t(m.up[i]));
    }
    out[24] = m.stageValue;
}

// There is no size parameter: the caller must have 25 readable bytes. A false result can leave m
// partly filled, which is why DecodeNetSnapshot passes a temporary.
bool DecodeNetSlotRecord(const uint8_t* in, NetSlotRecord* m) {
    for (int i = 0; i < 3; ++i) {
        m->eye[i] = WireGetF32(in + 4 * i);
        m->look[i] = WireGetI16(in + 12 + 2 * i);
        m->up[i] = WireGetI16(in + 18 + 2 * i);
        if (!std::isfinite(m->eye[i])) return false;
    }
    m->stageValue = in[24];
    return true;
}

// The frame takes 4 bytes and the view 25, so the states start at 29; four of 25 bytes end at 129,
// where the clock begins. With a clock, out needs room for 135 bytes.
int32_t EncodeNetSnapshot(const NetSnapshot& m, uint8_t* out) {
    WireU32(out, m.frame);
    EncodeNetSlotRecord(m.view, out + 4);
    for (uint32_t i = 0; i < NET_SLOTS; ++i)
        memcpy(out + 29 + NET_STATE_SIZE * i, m.states[i], NET_STATE_SIZE);
    if (!m.hasClock) return 129;
    WireU16(out + 129, m.screenTimer);
    WireU16(out + 131, uint16_t(m.seconds));
    out[133] = m.backdropAlpha;
    out[134] = m.screenAlpha;
    return 135;
}

bool DecodeNetSnapshot(uint32_t kind, const uint8_t* in, int32_t size, NetSnapshot* m) {
    if ((kind != NET_MSG_SNAPSHOT && kind != NET_MSG_SNAPSHOT_CLOCK) || !IsNetMessageSized(kind, size, in))
        return false;
    // Zeroed so that the clock fields read 0 when the kind carries none.
    NetSnapshot s{};
    s.frame = WireGetU32(in);
    if (!DecodeNetSlotRecord(in + 4, &s.view)) return false;
    for (uint32_t i = 0; i < NET_SLOTS; ++i)
        memcpy(s.states[i], in + 29 + NET_STATE_SIZE * i, NET_STATE_SIZE);
    // The kind alone tells whether a clock follows, so a sender must pair the 135-byte form with
    // kind 9.
    s.hasClock = kind == NET_MSG_SNAPSHOT_CLOCK;
    if (s.hasClock) {
        s.screenTimer = WireGetU16(in + 129);
        s.seconds = WireGetI16(in + 131);
        s.backdropAlpha = in[133];
        s.screenAlpha = in[134];
    }
    *m = s;
    return true;
}

void EncodeNetPadInput(const NetPadInput& m, uint8_t* out) {
    // Clears bytes 5-7, the gap between the slot and the sequence number at 8.
    memset(out, 0, 12);
    WireU16(out, m.buttons);
    WireU16(out + 2, uint16_t(m.direction));
    out[4] = m.slot;
    WireU32(out + 8, m.sequence);
}

// Only size and slot are judged here; OnPadInput compares the sequence number with the last one
// taken.
bool DecodeNetPadInput(const uint8_t* in, int32_t size, NetPadInput* m) {
    if (!IsNetMessageSized(NET_MSG_PAD_INPUT, size, in) || in[4] >= NET_SLOTS) return false;
    m->buttons = WireGetU16(in);
    m->direction = WireGetI16(in + 2);
    m->slot = in[4];
    m->sequence = WireGetU32(in + 8);
    return true;
}

bool DecodeNetTeamLives(const uint8_t* in, int32_t size, NetTeamLives* m) {
    if (!IsNetMessageSized(NET_MSG_TEAM_LIVES, size, in)) return false;
    memcpy(m->lives, in, 4);
    return true;
}

// Only the first byte is checked, since OnDelta picks the fighter with it; the other 20 are copied
// as they came.
bool DecodeNetDelta(const uint8_t* in, int32_t size, uint8_t record[NET_DELTA_SIZE]) {
    if (!IsNetMessageSized(NET_MSG_DELTA, size, in) || in[0] >= NET_SLOTS) return false;
    memcpy(record, in, NET_DELTA_SIZE);
    return true;
}
