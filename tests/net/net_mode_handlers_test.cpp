// The network battle's handler fed straight from records: every kind checked for its size,
// its state and its sender before it changes anything, host-authored kinds taken by a client
// from its host only, a client's kinds taken by the host for that client's own slot only.
#include "fighter/chara.h"
#include "net/net_battle_frame.h"
#include "net/net_battle_senders.h"
#include "net/net_lobby_link.h"
#include "net/net_mode_handlers.h"
#include "tests/support/fighter_kit.h"
#include "tests/support/net_mode_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {
// Takes the length explicitly because payloads contain zero bytes, which would end a string built
// from a plain pointer.
std::string Bytes(const uint8_t* p, size_t n) {
    return std::string(reinterpret_cast<const char*>(p), n);
}

std::string TablePayload(const NetPlayerTable& t) {
    uint8_t b[NET_TABLE_SIZE];
    EncodeNetPlayerTable(t, b);
    return Bytes(b, sizeof b);
}

// Builds the smallest table a receiver accepts. Damage levels and lives must be filled in, because
// the decoder refuses 0 for both; the fields left at zero are valid as they are.
NetPlayerTable GoodTable() {
    NetPlayerTable t{};
    for (uint8_t i = 0; i < NET_SLOTS; ++i) {
        t.rows[i].team = i;
        t.rows[i].damageLevel = 5;
    }
    t.lives = 3;
    t.timeSetting = 4;
    return t;
}

// The encoder returns the size it wrote, 129 bytes or 135 with the clock, and the string is cut to
// that, so one helper serves both snapshot kinds. Without the clock flag the timer, seconds and
// alphas set here are not sent.
std::string Snapshot(uint32_t frame, bool clock = false, int16_t seconds = 0) {
    NetSnapshot s{};
    s.frame = frame;
    s.view.eye[0] = 1.5f;
    for (uint8_t i = 0; i < NET_SLOTS; ++i)
        s.states[i][0] = uint8_t(10 + i);
    s.hasClock = clock;
    s.screenTimer = 1234;
    s.seconds = seconds;
    s.backdropAlpha = 7;
    s.screenAlpha = 9;
    uint8_t b[135];
    return Bytes(b, size_t(EncodeNetSnapshot(s, b)));
}

// The direction is in tenths of a degree, so -123 stands for -12.3. The slot is whatever the test
// claims, which need not be the sender's own.
std::string Pad(uint16_t buttons, int16_t direction, uint8_t slot, uint32_t sequence) {
    uint8_t b[12];
    EncodeNetPadInput(NetPadInput{buttons, direction, slot, sequence}, b);
    return Bytes(b, sizeof b);
}

std::string Chat(uint8_t slot, const char* text, const char* name) {
    NetChatLine c{};
    c.slot = slot;
    // The copy stops one byte short of the field, and the zeroed record supplies the NUL for texts
    // that are too long.
    strncpy(c.text, text, sizeof c.text - 1);
    strncpy(c.name, name, sizeof c.name - 1);
    uint8_t b[94];
    EncodeNetChatLine(c, b);
    return Bytes(b, sizeof b);
}

// Team 1 and damage level 3 are fixed and differ from the level 5 in GoodTable, so a test can tell
// from the level whether an update was taken.
std::string Row(uint8_t slot, uint8_t colour, uint8_t state) {
    NetPlayerRowUpdate u{};
    u.slot = slot;
    u.colour = colour;
    u.team = 1;
    u.damageLevel = 3;
    u.state = state;
    uint8_t b[27];
    EncodeNetPlayerRowUpdate(u, b);
    return Bytes(b, sizeof b);
}

// Counts the recorded calls that begin with the given text: rfind from position 0 can match
// nowhere but at the start. "state" therefore counts the calls for all slots, while "delta 66"
// also pins the value.
size_t Calls(const std::string& what) {
    size_t n = 0;
    for (const NetWorldCall& c : RecordedWorldCalls())
        n += c.what.rfind(what, 0) == 0;
    return n;
}

// A mode with four fighters (teams 0, 0, 1, 1), a table whose rows 1 and 2 are remote
// players: row 1 played by the bench's client record (index 7), row 2 by record index 9.
class NetHandlerTest : public ::testing::Test {
  protected:
    std::vector<FighterPtr> fighters;
    // The recorded calls are kept outside the fixture, so without this a test would count those of
    // the one before it.
    void SetUp() override { ClearRecordedWorldCalls(); }
    // Fills a bench for both roles: row 0 is the own player, rows 1 and 2 are remote and row 3 is
    // a computer. The own slot is not set here, so client tests set it themselves. The bench gets
    // raw pointers while the fixture's vector keeps the fighters, so they outlive every bench, and
    // repeated calls simply add four more.
    void Populate(NetModeBench& b) {
        b.mode.table = GoodTable();
        for (uint8_t i = 0; i < NET_SLOTS; ++i) {
            fighters.push_back(NewFighter());
            fighters.back()->fighterBit = 1u << i;
            fighters.back()->team = uint8_t(i / 2);
            b.mode.fighters[i] = fighters.back().get();
            b.mode.table.rows[i].state = i == 0 ? NET_ROW_OWN : i < 3 ? NET_ROW_REMOTE : NET_ROW_COMPUTER;
        }
        strcpy(b.mode.table.rows[1].name, "one");
        strcpy(b.mode.table.rows[2].name, "two");
        b.mode.table.playerCount = 3;
        // The host finds a sender's slot by matching its record index against these entries, which
        // is why messages from the bench's client count as slot 1.
        b.mode.slotPeerIndex[1] = 7;
        b.mode.slotPeerIndex[2] = 9;
    }
};

TEST_F(NetHandlerTest, AClientTakesHostAuthoredKindsFromItsHostOnly) {
    struct Case {
        const char* name;
        uint16_t kind;
        std::string payload;
        uint8_t state;
        // What the host's copy of the message changes.
        bool (*changed)(NetModeBench& b);
    };
    NetPlayerTable table = GoodTable();
    table.stageCount = 3;
    // Payloads that start with a zero byte give their length explicitly, as in the scene state, or
    // the literal would come out empty. In the delta, 0x42 is 66, the number the recorded call
    // carries.
    const Case cases[] = {
        {"slot", NET_MSG_SLOT, std::string(1, '\2'), NET_STATE_WAITING_ROOM,
         [](NetModeBench& b) { return b.mode.ownSlot == 2; }},
        {"version", NET_MSG_VERSION, Le16(292) + Le16(293) + Le16(293), NET_STATE_WAITING_ROOM,
         [](NetModeBench& b) {
             return b.mode.state == NET_STATE_FAILURE && b.mode.subState == NET_FAILURE_VERSION;
         }},
        {"table", NET_MSG_PLAYER_TABLE, TablePayload(table), NET_STATE_WAITING_ROOM,
         [](NetModeBench& b) { return b.mode.table.stageCount == 3; }},
        {"scene state", NET_MSG_SCENE_STATE, std::string("\0\5", 2), NET_STATE_WAITING_ROOM,
         [](NetModeBench& b) { return b.mode.state == NET_STATE_SELECT; }},
        {"snapshot", NET_MSG_SNAPSHOT, Snapshot(3), NET_STATE_BATTLE,
         [](NetModeBench& b) { return b.mode.snapshotArrived == 1u; }},
        {"delta", NET_MSG_DELTA, std::string("\1\x42") + std::string(19, '\0'), NET_STATE_BATTLE,
         [](NetModeBench&) { return Calls("delta 66") == 1; }},
        {"team lives", NET_MSG_TEAM_LIVES, std::string("\1\2\3\4", 4), NET_STATE_BATTLE,
         [](NetModeBench& b) { return b.mode.teamLives[3] == 4; }},
        {"stop loop sound", NET_MSG_STOP_LOOP_SOUND, std::string(1, '\1'), NET_STATE_BATTLE,
         [](NetModeBench&) { return Calls("stop loop") == 1; }},
    };
    for (const Case& c : cases) {
        NetModeBench b(false, c.state);
        Populate(b);
        // The own slot starts at 3 so that the slot message, which assigns 2, makes a visible
        // change.
        b.mode.ownSlot = 3;
        // Any call recorded while the bench was set up must go, since some checks expect exactly
        // one.
        ClearRecordedWorldCalls();
        // The copy from another client comes first, on the same bench: once the host's copy had
        // been applied, nothing could show that the other was ignored. The result 1 means that
        // even an ignored message leaves the connection open.
        EXPECT_EQ(b.Deliver(b.client, c.kind, c.payload), 1) << c.name;
        EXPECT_FALSE(c.changed(b)) << c.name << " taken from a client";
        EXPECT_EQ(b.Deliver(b.host, c.kind, c.payload), 1) << c.name;
        EXPECT_TRUE(c.changed(b)) << c.name << " from the host";
    }
}

// The slot and version payloads are ones that would put a client into its failure state, so an
// unchanged state shows that the host did not even evaluate them.
TEST_F(NetHandlerTest, TheHostTakesNoHostAuthoredKind) {
    const struct {
        uint16_t kind;
        std::string payload;
    } cases[] = {
        {NET_MSG_SLOT, std::string(1, '\4')},
        {NET_MSG_VERSION, Le16(1) + Le16(1) + Le16(1)},
        {NET_MSG_PLAYER_TABLE, TablePayload(GoodTable())},
        {NET_MSG_SCENE_STATE, std::string("\0\x0A", 2)},
        {NET_MSG_SNAPSHOT, Snapshot(1)},
        {NET_MSG_SNAPSHOT_CLOCK, Snapshot(1, true)},
        {NET_MSG_DELTA, std::string(21, '\1')},
        {NET_MSG_TEAM_LIVES, std::string(4, '\0')},
        {NET_MSG_SHOT_CREATE, std::string(32, '\0')},
        {NET_MSG_VOICE, std::string("\3\1", 2)},
        {NET_MSG_REMOVE_CHILDREN, std::string(1, '\1')},
    };
    for (const auto& c : cases) {
        NetModeBench b(true, NET_STATE_BATTLE);
        Populate(b);
        // A copy of the whole table catches a change in any row or setting, whatever the kind
        // would have touched.
        const NetPlayerTable before = b.mode.table;
        EXPECT_EQ(b.Deliver(b.client, c.kind, c.payload), 1) << c.kind;
        EXPECT_EQ(b.mode.state, NET_STATE_BATTLE) << c.kind;
        EXPECT_EQ(b.mode.ownSlot, 0) << c.kind;
        EXPECT_EQ(memcmp(&before, &b.mode.table, sizeof before), 0) << c.kind;
        EXPECT_EQ(b.mode.snapshotArrived, 0u) << c.kind;
        EXPECT_TRUE(RecordedWorldCalls().empty()) << c.kind;
    }
}

// The sender plays slot 1. Pad input, loaded and leaving messages that name another slot are
// ignored, while a chat macro is accepted and moved to the sender's own slot. The steps build on
// one another, since leaving in the end takes the slot away.
TEST_F(NetHandlerTest, TheHostTakesAClientsMessagesForItsOwnSlotOnly) {
    NetModeBench b(true, NET_STATE_BATTLE);
    Populate(b);
    // Another player's pad, the host's slot and a computer's slot.
    for (uint8_t slot : {0, 2, 3})
        EXPECT_EQ(b.Deliver(b.client, NET_MSG_PAD_INPUT, Pad(0x10, 0, slot, 1)), 1);
    for (const NetPadWord& w : b.mode.padWords)
        EXPECT_EQ(w.arrived, 0u);
    b.Deliver(b.client, NET_MSG_PAD_INPUT, Pad(0x10, 0, 1, 1));
    EXPECT_EQ(b.mode.padWords[1].arrived, 1u);

    // Slot 2 belongs to another record, so its ready flag must not change on this sender's word.
    b.Deliver(b.client, NET_MSG_LOADED, std::string(1, '\2'));
    EXPECT_EQ(b.mode.table.rows[2].ready, 0u);
    b.Deliver(b.client, NET_MSG_LOADED, std::string(1, '\1'));
    EXPECT_EQ(b.mode.table.rows[1].ready, 1u);

    // The payload claims slot 2. Exactly one call may be on record by now, which also shows that
    // the pad and loaded messages before it reached no fighter.
    b.Deliver(b.client, NET_MSG_CHAT_MACRO, std::string("\2\0go", 4) + std::string(39, '\0'));
    ASSERT_EQ(RecordedWorldCalls().size(), 1u);
    EXPECT_EQ(RecordedWorldCalls()[0].fighter, b.mode.fighters[1]) << "shown over the sender's own fighter";

    // Leaving: never the host's slot, never another player's.
    for (uint8_t slot : {0, 2})
        b.Deliver(b.client, NET_MSG_LEAVING, std::string(1, char(slot)));
    // Had the leaving of slot 0 been believed, the battle would have ended; had that of slot 2,
    // the other player would have lost the row.
    EXPECT_EQ(b.mode.state, NET_STATE_BATTLE);
    EXPECT_EQ(b.mode.table.rows[2].state, NET_ROW_REMOTE);
    b.Deliver(b.client, NET_MSG_LEAVING, std::string(1, '\1'));
    EXPECT_EQ(b.mode.table.rows[1].state, NET_ROW_EMPTY);
    // The record no longer plays a slot: its messages are nobody's now.
    b.mode.padWords[1].arrived = 0;
    // The sequence is higher than before and no word is waiting, so neither of those rules can be
    // what keeps this input out.
    b.Deliver(b.client, NET_MSG_PAD_INPUT, Pad(0x10, 0, 1, 2));
    EXPECT_EQ(b.mode.padWords[1].arrived, 0u);
}

TEST_F(NetHandlerTest, TheHostFilesAChatLineAsItsSendersSlotAndName) {
    NetModeBench b(true, NET_STATE_WAITING_ROOM);
    Populate(b);
    // The message claims slot 2 and the name HOST. The host keeps just the text and fills in slot
    // 1 and the name "one" from its own table.
    b.Deliver(b.client, NET_MSG_CHAT, Chat(2, "hi", "HOST"));
    ASSERT_EQ(b.mode.chatCount, 1);
    EXPECT_EQ(b.mode.chatHistory[0].slot, 1);
    EXPECT_STREQ(b.mode.chatHistory[0].name, "one");
    EXPECT_STREQ(b.mode.chatHistory[0].text, "hi");
    // Outside the waiting room, and from a record that plays no slot, nothing is filed.
    CNetPeer stranger;
    stranger.session = &b.session;
    stranger.ready = 1;
    // Index 30 matches neither 7 nor 9, so this record has no slot to file a line under.
    stranger.index = 30;
    b.Deliver(stranger, NET_MSG_CHAT, Chat(1, "x", "y"));
    b.mode.state = NET_STATE_SELECT;
    b.Deliver(b.client, NET_MSG_CHAT, Chat(1, "late", "one"));
    EXPECT_EQ(b.mode.chatCount, 1);
}

// The history holds the newest line at index 0. After the texts 0 to 16 have arrived, 16 is first,
// 1 is in the last of the sixteen places and 0 is gone.
TEST_F(NetHandlerTest, TheSeventeenthChatLineDropsTheOldest) {
    NetModeBench b(false, NET_STATE_WAITING_ROOM);
    for (int i = 0; i < 17; ++i)
        b.Deliver(b.host, NET_MSG_CHAT, Chat(0, std::to_string(i).c_str(), "h"));
    EXPECT_EQ(b.mode.chatCount, NET_CHAT_LINES);
    EXPECT_STREQ(b.mode.chatHistory[0].text, "16");
    EXPECT_STREQ(b.mode.chatHistory[15].text, "1");
}

TEST_F(NetHandlerTest, WrongSizesValuesAndStatesAreIgnoredWithTheConnectionKept) {
    struct Case {
        const char* name;
        bool hosting;
        uint8_t state;
        uint16_t kind;
        std::string payload;
    };
    // Each case breaks one rule and is otherwise acceptable in kind, state and sender, so a
    // refusal can be traced to the named cause. The patched payloads start from good ones and
    // change just the bytes in question.
    const Case cases[] = {
        {"a short table", false, NET_STATE_WAITING_ROOM, NET_MSG_PLAYER_TABLE,
         TablePayload(GoodTable()).substr(1)},
        {"a table row of state 4", false, NET_STATE_WAITING_ROOM, NET_MSG_PLAYER_TABLE,
         [] {
             std::string t = TablePayload(GoodTable());
             // Byte 4 + 21 is the state of row 0, where 3 is the highest value taken.
             t[4 + 21] = 4;
             return t;
         }()},
        {"a table with 11 stages", false, NET_STATE_WAITING_ROOM, NET_MSG_PLAYER_TABLE,
         [] {
             std::string t = TablePayload(GoodTable());
             t[248] = 11;
             return t;
         }()},
        {"scene state 11", false, NET_STATE_WAITING_ROOM, NET_MSG_SCENE_STATE, std::string("\0\x0B", 2)},
        {"scene state which 2", false, NET_STATE_WAITING_ROOM, NET_MSG_SCENE_STATE, std::string("\2\1", 2)},
        {"a long scene state", false, NET_STATE_WAITING_ROOM, NET_MSG_SCENE_STATE, std::string("\0\1\0", 3)},
        {"a snapshot in the waiting room", false, NET_STATE_WAITING_ROOM, NET_MSG_SNAPSHOT, Snapshot(9)},
        {"a snapshot while loading", false, NET_STATE_LOADING, NET_MSG_SNAPSHOT, Snapshot(9)},
        {"a snapshot with a NaN eye", false, NET_STATE_BATTLE, NET_MSG_SNAPSHOT,
         [] {
             std::string s = Snapshot(9);
             // The eye's first coordinate follows the four bytes of the frame number.
             s.replace(4, 4, LeF32(std::numeric_limits<float>::quiet_NaN()));
             return s;
         }()},
        {"a delta for slot 4", false, NET_STATE_BATTLE, NET_MSG_DELTA,
         std::string(1, '\4') + std::string(20, '\0')},
        {"a row update outside select", true, NET_STATE_WAITING_ROOM, NET_MSG_PLAYER_ROW, Row(1, 2, 0)},
        {"a row update with colour 5", true, NET_STATE_SELECT, NET_MSG_PLAYER_ROW, Row(1, 5, 0)},
        {"pad input before the battle", true, NET_STATE_LOADING, NET_MSG_PAD_INPUT, Pad(1, 0, 1, 1)},
        {"pad input for slot 9", true, NET_STATE_BATTLE, NET_MSG_PAD_INPUT, Pad(1, 0, 9, 1)},
        {"a macro in the waiting room", true, NET_STATE_WAITING_ROOM, NET_MSG_CHAT_MACRO,
         std::string("\1\0go", 4) + std::string(39, '\0')},
        {"leaving slot 4", true, NET_STATE_BATTLE, NET_MSG_LEAVING, std::string(1, '\4')},
        {"a join event with a payload", true, NET_STATE_WAITING_ROOM, NET_MSG_JOINED, std::string(1, '\0')},
        {"a kind nobody speaks", true, NET_STATE_BATTLE, 30, std::string(4, '\0')},
        {"a room kind without a lobby", true, NET_STATE_LOBBY, NET_MSG_ROOM_GAME_FLAG, Le32(1)},
    };
    for (const Case& c : cases) {
        NetModeBench b(c.hosting, c.state);
        Populate(b);
        // A client must not share the host's slot 0; hosting benches keep the slot they have.
        if (!c.hosting) b.mode.ownSlot = 3;
        const NetPlayerTable before = b.mode.table;
        ClearRecordedWorldCalls();
        // The sender is the one whose word would count in that role, a client towards the host and
        // the host towards a client, so the origin of the message is not what gets it ignored.
        EXPECT_EQ(b.Deliver(c.hosting ? b.client : b.host, c.kind, c.payload), 1) << c.name;
        EXPECT_EQ(b.mode.state, c.state) << c.name;
        EXPECT_EQ(memcmp(&before, &b.mode.table, sizeof before), 0) << c.name;
        EXPECT_EQ(b.mode.snapshotArrived, 0u) << c.name;
        // No input row may be marked fresh either, or a later step would use input that was
        // refused.
        for (uint32_t f : b.mode.inputFresh)
            EXPECT_EQ(f, 0u) << c.name;
        EXPECT_TRUE(RecordedWorldCalls().empty()) << c.name;
    }
}

// The result tells the session whether to keep the connection: 0 drops it. A slot past 3, be it 4
// or 200, means the game is full and gives 0. Slot 0 is the host's own and is ignored without a
// failure. A version mismatch in any of the values tried puts the client into the failure state
// but still returns 1.
TEST_F(NetHandlerTest, ARefusedSlotDropsTheConnectionAndAVersionMismatchKeepsIt) {
    struct Case {
        uint16_t kind;
        std::string payload;
        int32_t result;
        uint8_t state, subState;
    };
    const Case cases[] = {
        {NET_MSG_SLOT, std::string(1, '\4'), 0, NET_STATE_FAILURE, NET_FAILURE_FULL},
        {NET_MSG_SLOT, std::string(1, '\xC8'), 0, NET_STATE_FAILURE, NET_FAILURE_FULL},
        {NET_MSG_SLOT, std::string(1, '\0'), 1, NET_STATE_WAITING_ROOM, 0}, // the host's own slot
        {NET_MSG_SLOT, std::string(1, '\3'), 1, NET_STATE_WAITING_ROOM, 0},
        {NET_MSG_VERSION, Le16(293) + Le16(293) + Le16(292), 1, NET_STATE_FAILURE, NET_FAILURE_VERSION},
        {NET_MSG_VERSION, Le16(293) + Le16(293) + Le16(293), 1, NET_STATE_WAITING_ROOM, 0},
    };
    for (const Case& c : cases) {
        NetModeBench b(false, NET_STATE_WAITING_ROOM);
        EXPECT_EQ(b.Deliver(b.host, c.kind, c.payload), c.result) << c.kind << " " << int(c.payload[0]);
        EXPECT_EQ(b.mode.state, c.state) << c.kind << " " << int(c.payload[0]);
        EXPECT_EQ(b.mode.subState, c.subState) << c.kind << " " << int(c.payload[0]);
    }
}

// The table arrives as the host sees it, with row 0 as its own. The receiver has to turn this
// round: the host's row becomes remote and the row of the receiver's slot, 2, becomes its own. The
// music position stays at the local 5 instead of the 1 that was sent.
TEST_F(NetHandlerTest, TheTableKeepsTheReceiversMusicAndMarksItsOwnRow) {
    NetModeBench b(false, NET_STATE_WAITING_ROOM);
    b.mode.ownSlot = 2;
    b.mode.table.musicPosition = 5;
    NetPlayerTable t = GoodTable();
    t.musicPosition = 1;
    t.playerCount = 3;
    t.rows[0].state = NET_ROW_OWN;
    t.rows[1].state = NET_ROW_REMOTE;
    t.rows[2].state = NET_ROW_REMOTE;
    b.Deliver(b.host, NET_MSG_PLAYER_TABLE, TablePayload(t));
    EXPECT_EQ(b.mode.table.musicPosition, 5);
    EXPECT_EQ(b.mode.table.playerCount, 3);
    EXPECT_EQ(b.mode.table.rows[0].state, NET_ROW_REMOTE);
    EXPECT_EQ(b.mode.table.rows[1].state, NET_ROW_REMOTE);
    EXPECT_EQ(b.mode.table.rows[2].state, NET_ROW_OWN);

    // During the battle no empty row becomes a player: nothing was loaded for it.
    b.mode.state = NET_STATE_BATTLE;
    t.rows[3].state = NET_ROW_REMOTE;
    t.rows[1].state = NET_ROW_EMPTY;
    // The same table brings both changes: a player appearing in row 3, which is not taken over,
    // and row 1 becoming empty, which is.
    b.Deliver(b.host, NET_MSG_PLAYER_TABLE, TablePayload(t));
    EXPECT_EQ(b.mode.table.rows[3].state, NET_ROW_EMPTY);
    EXPECT_EQ(b.mode.table.rows[1].state, NET_ROW_EMPTY);
}

TEST_F(NetHandlerTest, RowUpdatesTakeAnotherRowsFieldsAndItsStateOnlyFromEmptyOrComputer) {
    NetModeBench b(false, NET_STATE_SELECT);
    Populate(b);
    // The own row is recognised by this slot number, not by the row's state: Populate marks rows 1
    // and 2 alike as remote, yet the update for row 1 is ignored and the one for row 2 is taken.
    b.mode.ownSlot = 1;
    b.Deliver(b.host, NET_MSG_PLAYER_ROW, Row(1, 2, NET_ROW_COMPUTER)); // the own row
    EXPECT_EQ(b.mode.table.rows[1].colour, 0);
    b.Deliver(b.host, NET_MSG_PLAYER_ROW, Row(2, 2, NET_ROW_COMPUTER)); // a player's row
    EXPECT_EQ(b.mode.table.rows[2].colour, 2);
    // The update says computer, but a remote player's row keeps its state while colour and damage
    // level are taken over.
    EXPECT_EQ(b.mode.table.rows[2].state, NET_ROW_REMOTE);
    EXPECT_EQ(b.mode.table.rows[2].damageLevel, 3);
    b.Deliver(b.host, NET_MSG_PLAYER_ROW, Row(3, 1, NET_ROW_EMPTY)); // the host removes a computer
    EXPECT_EQ(b.mode.table.rows[3].state, NET_ROW_EMPTY);
}

TEST_F(NetHandlerTest, SnapshotsOlderThanTheLastAreDroppedAndTheSameFrameIsTakenAgain) {
    NetModeBench b(false, NET_STATE_BATTLE);
    Populate(b);
    b.mode.ownSlot = 2;
    // With row 3 empty, three of the four states in a snapshot are applied, so each accepted
    // snapshot adds three calls.
    b.mode.table.rows[3].state = NET_ROW_EMPTY;
    b.Deliver(b.host, NET_MSG_SNAPSHOT, Snapshot(5));
    EXPECT_EQ(Calls("state"), 3u) << "slots whose row is empty get no state";
    // The host's view is stored in the record of the receiver's own slot.
    EXPECT_FLOAT_EQ(b.mode.viewRecords[2].eye[0], 1.5f);
    b.Deliver(b.host, NET_MSG_SNAPSHOT, Snapshot(4));
    EXPECT_EQ(Calls("state"), 3u);
    // Frame 5 equals the last one taken and still passes, because just smaller numbers are
    // dropped. That brings the count from 3 to 6 and delivers the clock.
    b.Deliver(b.host, NET_MSG_SNAPSHOT_CLOCK, Snapshot(5, true, -42));
    EXPECT_EQ(Calls("state"), 6u);
    EXPECT_EQ(b.mode.screenTimer, 1234u);
    // The signed seconds go into both times, as a float here and as an integer in the sent time.
    EXPECT_FLOAT_EQ(b.mode.battleTime, -42.0f);
    EXPECT_EQ(b.mode.sentTime, -42);
    EXPECT_EQ(b.mode.backdropAlpha, 7);
    EXPECT_EQ(b.mode.screenAlpha, 9);
    // An older one brings no clock either.
    b.Deliver(b.host, NET_MSG_SNAPSHOT_CLOCK, Snapshot(2, true, 99));
    EXPECT_EQ(b.mode.sentTime, -42);
}

// A word is taken if the row's last one was used, none is waiting and its sequence is not below
// the stored one. The comparison is a plain unsigned one: 0xFFFFFFFF after 0 is taken, where a
// signed difference would call it older.
TEST_F(NetHandlerTest, PadInputIsTakenOnceUsedAndNeverWithASmallerSequence) {
    struct Case {
        uint32_t fresh;  // the row's last word is not used yet
        uint8_t arrived; // a word came that no step took yet
        uint32_t stored;
        uint32_t received;
        bool taken;
    };
    const Case cases[] = {
        {0, 0, 5, 6, true},  {0, 0, 5, 5, true},  {0, 0, 5, 4, false},
        {1, 0, 5, 6, false}, {0, 1, 5, 6, false}, {0, 0, 0, 0xFFFFFFFF, true},
    };
    for (const Case& c : cases) {
        NetModeBench b(true, NET_STATE_BATTLE);
        Populate(b);
        b.mode.inputFresh[1] = c.fresh;
        b.mode.padWords[1].arrived = c.arrived;
        b.mode.inputSequence[1] = c.stored;
        // The last step took 0x0011.
        b.mode.padWords[1].held = b.mode.padWords[1].stepped = b.mode.inputRows[1].held = 0x0011;
        // The new word adds 0x0002 to the 0x0011 that was held, so whether it was taken can be
        // read from the held buttons.
        b.Deliver(b.client, NET_MSG_PAD_INPUT, Pad(0x0013, -123, 1, c.received));
        EXPECT_EQ(b.mode.padWords[1].held == 0x0013, c.taken) << c.stored << " " << c.received;
        if (!c.taken) continue;
        EXPECT_EQ(b.mode.inputSequence[1], c.received);
        // The frame's step makes the edges against the word before and the row fresh.
        NetTakeInputRows(&b.mode, 0);
        const CPlayerInput& row = b.mode.inputRows[1];
        EXPECT_EQ(row.held, 0x0013);
        // Pressed is what is held now and was not before, 0x0013 without 0x0011, which leaves
        // 0x0002. Nothing was let go, so released is 0.
        EXPECT_EQ(row.pressed, 0x0002);
        EXPECT_EQ(row.released, 0);
        // The operator ~ works on an int, so the cast is needed to compare the low 16 bits.
        EXPECT_EQ(row.notHeld, uint16_t(~0x0013));
        EXPECT_FLOAT_EQ(row.direction, -12.3f);
        EXPECT_EQ(b.mode.inputFresh[1], 1u);
    }
}

// The same steps run with and without a lobby, because that decides where a client goes when the
// host leaves: back to the lobby or into the failure state.
TEST_F(NetHandlerTest, LeavingCountsThePlayerOffAndTheHostsLeavingEndsTheClientsSession) {
    CNetLobbyLink lobby{};
    for (bool inLobby : {false, true}) {
        NetModeBench b(false, NET_STATE_BATTLE);
        Populate(b);
        b.mode.ownSlot = 3;
        if (inLobby) b.mode.lobbyClient = &lobby;
        // The counts are set by hand with slot 2 as the one player counted for team 1. Its leaving
        // brings that team to 0, and so the teams in play from 2 to 1.
        b.mode.table.playersPerTeam[0] = 2;
        b.mode.table.playersPerTeam[1] = 1;
        b.mode.table.teamsInPlay = 2;
        b.mode.table.rows[2].team = 1;
        b.Deliver(b.host, NET_MSG_LEAVING, std::string(1, '\2'));
        EXPECT_EQ(b.mode.table.playerCount, 2);
        EXPECT_EQ(b.mode.table.playersPerTeam[1], 0);
        EXPECT_EQ(b.mode.table.teamsInPlay, 1);
        EXPECT_EQ(b.mode.state, NET_STATE_BATTLE);
        // The same leaving again counts nobody off.
        b.Deliver(b.host, NET_MSG_LEAVING, std::string(1, '\2'));
        // The first message emptied the row, so the repeat finds no player there; otherwise the
        // count would drop to 1.
        EXPECT_EQ(b.mode.table.playerCount, 2);
        EXPECT_EQ(b.mode.table.teamsInPlay, 1);
        b.Deliver(b.host, NET_MSG_LEAVING, std::string(1, '\0'));
        // The host's slot is counted off its team as well, from 2 to 1, before the session ends.
        EXPECT_EQ(b.mode.table.playersPerTeam[0], 1);
        EXPECT_EQ(b.mode.state, inLobby ? NET_STATE_BACK_TO_LOBBY : NET_STATE_FAILURE);
        EXPECT_EQ(b.mode.subState, 0);
    }
}

TEST_F(NetHandlerTest, ATeamOnlyMacroShowsOnlyToTheSendersTeam) {
    struct Case {
        uint8_t ownSlot, from, teamOnly;
        bool shown;
    };
    // Teams: slots 0 and 1 are team 0, 2 and 3 team 1.
    const Case cases[] = {{3, 2, 1, true}, {3, 0, 1, false}, {3, 0, 0, true}, {9, 2, 1, false}};
    // Slot 9 stands for a receiver without a valid slot: it has no team, so a team-only macro
    // stays hidden from it.
    for (const Case& c : cases) {
        NetModeBench b(false, NET_STATE_BATTLE);
        Populate(b);
        // The team is the fighter's, not the table row's. GoodTable gives each row a different
        // team, so slots 2 and 3 share one just through the fighters that Populate sets up.
        b.mode.ownSlot = c.ownSlot;
        ClearRecordedWorldCalls();
        b.Deliver(b.host, NET_MSG_CHAT_MACRO,
                  std::string(1, char(c.from)) + std::string(1, char(c.teamOnly)) + "gg" +
                      std::string(39, '\0'));
        EXPECT_EQ(Calls("chat gg"), c.shown ? 1u : 0u) << int(c.ownSlot) << " " << int(c.from);
    }
}

TEST_F(NetHandlerTest, RoomKindsGoToTheLobbyAndItsStartFlagOnlyFromTheHost) {
    // Being static, the list can be used in the lambda without a capture; it also outlives the
    // test, so it is cleared first.
    static std::vector<uint32_t> seen;
    seen.clear();
    CNetLobbyLink lobby{};
    lobby.roomMessage = [](CLobbyClient*, uint32_t kind, const uint8_t*, int32_t, bool) {
        seen.push_back(kind);
    };
    NetModeBench b(false, NET_STATE_LOBBY);
    b.mode.lobbyClient = &lobby;
    // If this flag from a client got through, the kind would stand twice in the list at the end.
    b.Deliver(b.client, NET_MSG_ROOM_GAME_FLAG, Le32(1));
    // This kind is not handed to the lobby even when it comes from the host.
    b.Deliver(b.host, NET_MSG_ROOM_SCENE, Le32(9));
    b.Deliver(b.host, NET_MSG_ROOM_NAME, std::string(24, 'x')); // one byte short
    b.Deliver(b.host, NET_MSG_ROOM_GAME_FLAG, Le32(1));
    // Room chat and the join reply are accepted from another client, unlike the game flag.
    b.Deliver(b.client, NET_MSG_ROOM_CHAT, std::string(281, 'c'));
    b.Deliver(b.client, NET_MSG_ROOM_JOIN_REPLY, std::string(3, 'r'));
    // The list also fixes the order: the host's flag, then the chat, then the reply, with the
    // three ignored messages leaving no trace.
    EXPECT_EQ(seen,
              (std::vector<uint32_t>{NET_MSG_ROOM_GAME_FLAG, NET_MSG_ROOM_CHAT, NET_MSG_ROOM_JOIN_REPLY}));
}
} // namespace
