// The host's battle events replayed on a client against a recording world: which operation
// each kind calls on which fighter with what, and which events change nothing.
#include "battle/shot_list.h"
#include "fighter/chara.h"
#include "net/net_event_messages.h"
#include "net/net_mode_handlers.h"
#include "tests/support/fighter_kit.h"
#include "tests/support/net_mode_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
// The length comes from the array's type, so zero bytes inside a message do not cut the payload
// short.
template <size_t N> std::string Bytes(const uint8_t (&b)[N]) {
    return std::string(reinterpret_cast<const char*>(b), N);
}

// The place is fixed at (1,2,3), different from fighter 1's (7,8,9), so a test can tell which of
// the two a sound was played at.
std::string Sound(uint16_t sound, uint8_t fighter, uint8_t follow, uint8_t loop) {
    uint8_t b[12];
    EncodeNetSoundEvent(NetSoundEvent{fighter, sound, {1, 2, 3}, follow, loop}, b);
    return Bytes(b);
}

std::string Effect() {
    // The angles 725 and -725 lie two full turns of 360 past 5 and -5, and the replayed call is
    // expected to show 5 and -5. The last value, 1, is the fighter's slot.
    NetEffectSpawnEvent e{true, {10, 20, 30}, true, {725, -725, 0}, 1, 1, 300, 0.5f, 2, 21, 4, 1};
    uint8_t b[24];
    EncodeNetEffectSpawnEvent(e, b);
    return Bytes(b);
}

std::string Shot() {
    // The 9 is a target slot past the four there are; the replayed call must show 255, no target,
    // in its place.
    NetShotCreateEvent e{{1, 2, 3}, {0, 0, 1}, 2, 5, 1, 9, 77};
    uint8_t b[32];
    EncodeNetShotCreateEvent(e, b);
    return Bytes(b);
}

// A target of 0xFF gives a bit without a target; 0 names the fighter in slot 0.
std::string Bit(uint8_t bit, uint8_t target) {
    NetBitStateEvent e{{1, 2, 3}, {4, 5, 6}, 6, 1, target, bit};
    uint8_t b[28];
    EncodeNetBitStateEvent(e, b);
    return Bytes(b);
}

std::string Partner(uint8_t spawn) {
    NetSpawnPartnerEvent e{{1, 2, 3}, 3, 1, spawn};
    uint8_t b[16];
    EncodeNetSpawnPartnerEvent(e, b);
    return Bytes(b);
}

std::string Child(uint8_t child, uint8_t weapon) {
    NetChildStateEvent e{};
    // Only the first state byte is set, and the recorded call shows it as 42, which is enough to
    // see that the state block arrived.
    e.state[0] = 42;
    e.owner = 1;
    e.child = child;
    e.weapon = weapon;
    e.weaponAnimation = 3;
    uint8_t b[29];
    EncodeNetChildStateEvent(e, b);
    return Bytes(b);
}

// Many of the small events are two bytes, a value and then the fighter's slot, so Two(3, 1) is
// value 3 for fighter 1.
std::string Two(uint8_t a, uint8_t b) {
    return std::string{char(a), char(b)};
}

// A client in the battle whose own slot is 2; fighter 1 has two bits, no first child and a
// second child of three bits, and two weapon rows; slot 3 has no fighter.
class NetEventReceiversTest : public ::testing::Test {
  protected:
    NetModeBench bench{false, NET_STATE_BATTLE};
    FighterPtr f0 = NewFighter(), f1 = NewFighter(), f2 = NewFighter(), child = NewFighter();

    void SetUp() override {
        ClearRecordedWorldCalls();
        CNetBattleMode& m = bench.mode;
        m.ownSlot = 2;
        m.fighters[0] = f0.get();
        m.fighters[1] = f1.get();
        m.fighters[2] = f2.get();
        // Bits are numbered through the fighter and then its children: 0 and 1 are f1's own, the
        // missing first child takes no numbers, and 2 to 4 belong to the second child.
        f1->bitCount = 2;
        f1->weaponCount = 2;
        f1->position = CkldVector3::Make(7, 8, 9);
        child->bitCount = 3;
        child->weaponCount = 1;
        f1->children[1] = child.get();
    }
    // The child is owned by its own FighterPtr and, declared last, is destroyed before f1. Taking
    // it out of the array keeps f1 from holding a pointer to a freed fighter.
    void TearDown() override { f1->children[1] = nullptr; }
    // Gives "-" for a null or unknown fighter, which is how calls that belong to no fighter, such
    // as shots, appear in the expected lists.
    std::string Name(const CChara* f) {
        return f == f0.get()      ? "f0"
               : f == f1.get()    ? "f1"
               : f == f2.get()    ? "f2"
               : f == child.get() ? "child"
                                  : "-";
    }
    std::vector<std::string> Calls() {
        std::vector<std::string> out;
        for (const NetWorldCall& c : RecordedWorldCalls())
            out.push_back(Name(c.fighter) + " " + c.what);
        return out;
    }
};

TEST_F(NetEventReceiversTest, EachKindReplaysItsOperationOnItsFighter) {
    struct Case {
        const char* name;
        uint16_t kind;
        std::string payload;
        std::vector<std::string> calls;
    };
    // Each row delivers one message and lists every call it may cause; an empty list means the
    // event is dropped. Bit 3 becomes the child's bit 1, since 3 less f1's own 2 is 1, while bit 5
    // is past the total of 2 + 3. Sound 112 is played without a fighter although the message names
    // one.
    const Case cases[] = {
        {"a sound at its place", 12, Sound(5, 1, 0, 1), {"f1 sound 5 (1,2,3) mode 0 loop 1"}},
        {"a sound following its fighter", 12, Sound(5, 1, 1, 0), {"f1 sound 5 (7,8,9) mode 1 loop 0"}},
        {"a sound of the battle's own", 12, Sound(112, 1, 0, 0), {"- plain sound 112"}},
        {"the looped sound stopped", 13, std::string(1, '\1'), {"f1 stop loop"}},
        {"a voice line", 14, Two(3, 1), {"f1 voice 3"}},
        {"voice line 0 is the receiver's own fighter's", 14, Two(0, 1), {"f2 voice 0"}},
        {"the voice playing stopped", 15, Two(0xFF, 1), {"f1 stop voice"}},
        {"a voice line stopped", 15, Two(4, 1), {"f1 stop line 4"}},
        {"voice line 0 stopped on the own fighter", 15, Two(0, 1), {"f2 stop line 0"}},
        {"an effect",
         16,
         Effect(),
         {"f1 effect (10,20,30) (5,-5,0) release 1 effect 300 loop 1 start 0.5 codes 2 21 slot 4"}},
        {"an effect slot released", 17, Two(3, 1), {"f1 release 3"}},
        {"a shot", 18, Shot(), {"- shot (1,2,3) (0,0,1) strength 2 type 5 owner 1 target 255 serial 77"}},
        {"a shot launched", 19, Le16(77), {"- launch 77"}},
        {"a shot destroyed", 20, Le16(77), {"- destroy 77"}},
        {"a form", 21, Two(4, 1), {"f1 form 4"}},
        {"an own bit", 22, Bit(1, 0), {"f1 bit 1 value 6 (1,2,3) (4,5,6) target"}},
        {"the second child's bit past a missing first child",
         22,
         Bit(3, 0xFF),
         {"child bit 1 value 6 (1,2,3) (4,5,6) no target"}},
        {"a bit past every child", 22, Bit(5, 0), {}},
        {"a weapon animation", 23, std::string("\1\1\2", 3), {"f1 weapon 1 animation 2 reset 1"}},
        {"a weapon row the fighter lacks", 23, std::string("\1\2\2", 3), {}},
        {"a child spawned", 24, Partner(1), {"f1 child 3 (1,2,3) slot 1"}},
        {"a child slot past the two", 24, Partner(2), {}},
        {"a child's state", 25, Child(1, 0), {"child state 42", "child weapon 0 animation 3 reset 0"}},
        {"the state of a child that is missing", 25, Child(0, 0), {}},
        {"a child's weapon row it lacks", 25, Child(1, 1), {}},
        {"children removed", 26, std::string(1, '\1'), {"f1 remove children"}},
        {"children of no fighter", 26, std::string(1, '\xFF'), {}},
        {"a slot without a fighter", 14, Two(3, 3), {}},
        {"an effect of a slot without a fighter", 17, Two(3, 3), {}},
    };
    for (const Case& c : cases) {
        // The recording is shared by all the cases, so it is emptied before each delivery.
        ClearRecordedWorldCalls();
        // The result is 1 also for the rows that expect no call: an event naming a missing
        // fighter, child or weapon row is ignored without being reported as a failure.
        EXPECT_EQ(bench.Deliver(bench.host, c.kind, c.payload), 1) << c.name;
        EXPECT_EQ(Calls(), c.calls) << c.name;
    }
}

TEST_F(NetEventReceiversTest, AChildStateRefusedLeavesItsWeaponAlone) {
    // The first answer, 0, makes the recording world refuse the child's state. The same message in
    // the table above causes two calls; here the weapon call must not follow.
    SetRecordingWorldAnswers(0, 1);
    bench.Deliver(bench.host, 25, Child(1, 0));
    EXPECT_EQ(Calls(), (std::vector<std::string>{"child state 42"}));
}

TEST_F(NetEventReceiversTest, EventsOutsideTheBattleFromAnotherPeerOrOnTheHostChangeNothing) {
    const std::vector<std::pair<uint16_t, std::string>> events = {
        {12, Sound(5, 1, 0, 0)}, {14, Two(3, 1)}, {16, Effect()},  {18, Shot()},
        {20, Le16(1)},           {21, Two(1, 1)}, {22, Bit(0, 0)}, {26, std::string(1, '\1')},
    };
    // The recording is not cleared inside the loop, so one wrongly replayed event fails the check
    // for its own kind and for those after it.
    for (const auto& [kind, payload] : events) {
        for (uint8_t state : {NET_STATE_WAITING_ROOM, NET_STATE_SELECT, NET_STATE_LOADING}) {
            bench.mode.state = state;
            bench.Deliver(bench.host, kind, payload);
        }
        bench.mode.state = NET_STATE_BATTLE;
        // The state is right again here, so only the sender is wrong: events count from the host's
        // connection alone.
        bench.Deliver(bench.client, kind, payload);
        // Now the sender and the state are right but the receiver is itself the host, which must
        // not replay events.
        bench.mode.isHost = 1;
        bench.Deliver(bench.host, kind, payload);
        bench.mode.isHost = 0;
        // One byte short or long.
        bench.Deliver(bench.host, kind, payload.substr(1));
        // Together with the shortened payload before it, this shows that a message's size must
        // match exactly; extra bytes are not ignored.
        bench.Deliver(bench.host, kind, payload + "x");
        EXPECT_TRUE(Calls().empty()) << kind;
    }
    // In the after-battle state events still play.
    bench.mode.state = NET_STATE_AFTER_BATTLE;
    // A valid event must still get through, which shows that the silence above came from the
    // conditions and not from a bench that delivers nothing.
    bench.Deliver(bench.host, 14, Two(3, 1));
    EXPECT_EQ(Calls(), (std::vector<std::string>{"f1 voice 3"}));
}

// The game's own world given the host's events with every index past its table: the operations
// refuse them and the fighters keep what they had (and nothing reads outside a table).
TEST_F(NetEventReceiversTest, TheGamesWorldRefusesIndexesPastItsTables) {
    // The recording world is replaced by the real one, so the results are read from the fighters
    // and the shot list instead of from Calls.
    bench.mode.world = GetGameEventWorld();
    // The effect number, both codes and the effect slot, 254, are all out of range at once, while
    // the fighter's slot 1 is valid, so the event gets past the fighter check and reaches the
    // world.
    NetEffectSpawnEvent effect{true, {1, 2, 3}, true, {0, 0, 1}, 1, 1, 0xFFFF, 0, 255, 255, 254, 1};
    uint8_t effectBytes[24];
    EncodeNetEffectSpawnEvent(effect, effectBytes);
    NetShotCreateEvent shot{{1, 2, 3}, {0, 0, 1}, 2, 148, 255, 255, 0xFFFF};
    uint8_t shotBytes[32];
    EncodeNetShotCreateEvent(shot, shotBytes);
    // Child slot 0 is valid and empty, so only the character number 255 can cause the refusal, and
    // children[0] must stay null.
    NetSpawnPartnerEvent partner{{1, 2, 3}, 255, 1, 0};
    uint8_t partnerBytes[16];
    EncodeNetSpawnPartnerEvent(partner, partnerBytes);
    const struct {
        const char* name;
        uint16_t kind;
        std::string payload;
    } cases[] = {
        {"a sound no fighter has", 12, Sound(111, 1, 0, 1)},
        {"a sound past every table", 12, Sound(0xFFFF, 1, 1, 0)},
        {"a voice line past the voice table", 14, Two(254, 1)},
        {"a voice line stopped past the table", 15, Two(254, 1)},
        {"an effect past the effects in an effect slot past the slots", 16, Bytes(effectBytes)},
        {"an effect slot past the slots released", 17, Two(254, 1)},
        {"a shot with the automatic serial and no owner", 18, Bytes(shotBytes)},
        {"a shot launched that does not exist", 19, Le16(0xFFFE)},
        {"a shot destroyed that does not exist", 20, Le16(0xFFFE)},
        {"a form past the character index", 21, Two(255, 1)},
        {"a bit of a fighter with no bit rows", 22, Bit(1, 0)},
        {"a weapon animation past the weapon's sets", 23, std::string("\1\1\xFF", 3)},
        {"a child of a character past the index", 24, Bytes(partnerBytes)},
    };
    // Weapon row 1 is current so that a refused event that still changed it would be noticed, and
    // so that the valid event at the end has something to change to 0.
    f1->weapon = 1;
    const uint16_t voice = f1->voiceSoundId;
    for (const auto& c : cases) {
        EXPECT_EQ(bench.Deliver(bench.host, c.kind, c.payload), 1) << c.name;
        // Checked after each message and not once at the end, so that a failure names the event
        // that changed the fighter.
        EXPECT_EQ(f1->weapon, 1) << c.name;
        EXPECT_EQ(f1->voiceSoundId, voice) << c.name;
        EXPECT_EQ(f1->children[0], nullptr) << c.name;
        EXPECT_EQ(f1->GetEffectSlotHandle(254), nullptr) << c.name;
    }
    // 0xFFFF asks for an automatic serial, so no shot may be found under that number itself.
    EXPECT_EQ(FindShotBySerial(0xFFFF), nullptr);
    // The events reach the game's world: a weapon row the fighter has becomes current.
    bench.Deliver(bench.host, 23, std::string("\1\0\0", 3));
    EXPECT_EQ(f1->weapon, 0);
    // The shot list is not part of the fixture, so a shot created by the events above would
    // otherwise remain for later tests.
    ClearShots();
}
} // namespace
