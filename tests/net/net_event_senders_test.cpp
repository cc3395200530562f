// The mirrored battle events as the host's senders write them, nothing sent anywhere else,
// and the round trip from real fighters on a host to a client's recording world.
#include "fighter/chara.h"
#include "fighter/net_senders.h"
#include "net/net_event_senders.h"
#include "net/net_frame.h"
#include "net/net_lock.h"
#include "tests/support/fighter_kit.h"
#include "tests/support/net_fixture.h"
#include "tests/support/net_mode_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {
// One event copied out of the batch. The payload is a byte string with its own length, so zero
// bytes survive and it stays valid after the lock is released and the batch emptied.
struct Frame {
    uint16_t kind;
    std::string payload;
};

// Callback for ScanNetFrames; context is the vector to fill. It copies by size, not up to a zero
// byte, and returns true because false would end the scan.
bool Collect(void* context, uint16_t kind, const uint8_t* payload, int32_t size) {
    static_cast<std::vector<Frame>*>(context)->push_back(
        Frame{kind, std::string(reinterpret_cast<const char*>(payload), size_t(size))});
    return true;
}

// Two digits per byte, high half first, in wire order. The loop variable is unsigned so that bytes
// above 0x7f cannot index the digits with a negative number.
std::string Hex(const std::string& s) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : s) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// The game's mode made the host of a started session with no peers, so every sent event waits
// in the batch; the senders installed.
class NetEventSendersTest : public ::testing::Test {
  protected:
    CNetSession session;
    FighterPtr owner = NewFighter();
    void SetUp() override {
        ASSERT_TRUE(session.Startup("QZV"));
        GameNetMode.session = &session;
        GameNetMode.isHost = 1;
        InstallNetSenders();
        // Bit 1 makes this the fighter of slot 1, which the shot, bit and child payloads below
        // carry as 01.
        owner->fighterBit = 1u << 1;
    }
    // GameNetMode and the hooks outlive the fixture, so both are reset here; otherwise the next
    // test would start with a pointer to a destroyed session.
    void TearDown() override {
        SetNetSenderHooks(nullptr);
        GameNetMode.isHost = 0;
        GameNetMode.session = nullptr;
        session.Shutdown();
    }
    // Decodes the waiting batch under the peer lock without consuming it, so a second call sees
    // the same frames again.
    std::vector<Frame> Batch() {
        std::vector<Frame> frames;
        NetLockHeld held(session.peerLock);
        ScanNetFrames(session.broadcast, session.broadcastLength, nullptr, Collect, &frames);
        return frames;
    }
    // Resetting the length is enough to empty the batch. Without it a case would also find the
    // frames of the cases before it and fail the check for exactly one.
    void ClearBatch() {
        NetLockHeld held(session.peerLock);
        session.broadcastLength = 0;
    }
};

TEST_F(NetEventSendersTest, EachSenderWritesItsKindAndPayload) {
    // Places travel as signed 16-bit tenths: 3199.5 becomes 31995 (fb7c), -0.05 becomes 0 and 1.0
    // becomes 10 (0a00).
    const CkldVector3 edge = CkldVector3::Make(3199.5f, -0.05f, 1.0f);
    // Angles lose their whole turns before they become tenths: 725 is 5 degrees, so 50 (3200), and
    // -725 gives -50 (ceff).
    const CkldVector3 turn = CkldVector3::Make(725.0f, -725.0f, 0.0f);
    // As a shot's direction this is brought to length one (0000803f is 1.0f), while the bit and
    // child events carry the 5 unchanged (0000a040).
    const CkldVector3 ahead = CkldVector3::Make(0, 0, 5);
    struct Case {
        const char* name;
        std::function<void()> send;
        uint16_t kind;
        std::string payload; // hex
    };
    // Numbers go low byte first, so 300 reads 2c01. A null fighter is written as ff and an
    // effect's missing place as six zero bytes. Argument order is not always wire order: the
    // weapon animation (1, 3, 2) is written 020103.
    const Case cases[] = {
        {"sound", [&] { EXPECT_EQ(SendFighterSound(5, 1, &edge, 1, 0), 1u); }, 12,
         "01000500fb7c00000a000100"},
        {"stop loop", [] { SendStopLoopSound(2); }, 13, "02"},
        {"voice", [] { SendVoice(3, 1, 0); }, 14, "0301"},
        {"voice stopped", [] { SendVoice(0xFF, 1, 1); }, 15, "ff01"},
        {"effect without a place",
         [&] { EXPECT_EQ(SendEffectSpawn(nullptr, &turn, 1, 0, 300, 0.5f, 2, 21, 4, 1), 1u); }, 16,
         "0000000000003200ceff00000100"
         "2c01"
         "0000003f"
         "02150401"},
        {"effect slot released", [] { SendEffectRelease(4, 1); }, 17, "0401"},
        {"shot", [&] { SendShotCreate(&edge, &ahead, 2.5f, 7, owner.get(), nullptr, 300); }, 18,
         "fb7c00000a000000"
         "00000000"
         "00000000"
         "0000803f"
         "00002040"
         "0701ff00"
         "2c010000"},
        {"shot launched", [] { SendShotSecondPhase(300); }, 19, "2c01"},
        {"shot destroyed", [] { SendShotDestroy(0xFFFE); }, 20, "feff"},
        {"form", [] { SendModelChange(9, 1); }, 21, "0901"},
        {"bit", [&] { EXPECT_EQ(SendBitState(&ahead, &ahead, owner.get(), nullptr, 6, 2), 1u); }, 22,
         "0000000000000000"
         "0000a040"
         "0000000000000000"
         "0000a040"
         "0601ff02"},
        {"weapon animation", [] { SendWeaponAnimation(1, 3, 2); }, 23, "020103"},
        {"child spawned", [&] { SendSpawnPartner(owner.get(), 4, &ahead, 1); }, 24,
         "0000000000000000"
         "0000a040"
         "04010100"},
        {"children removed", [] { SendRemoveChildFighters(nullptr); }, 26, "ff"},
    };
    for (const Case& c : cases) {
        ClearBatch();
        c.send();
        const std::vector<Frame> frames = Batch();
        // An assertion that ends the test, because the next lines read frames[0].
        ASSERT_EQ(frames.size(), 1u) << c.name;
        EXPECT_EQ(frames[0].kind, c.kind) << c.name;
        EXPECT_EQ(Hex(frames[0].payload), c.payload) << c.name;
    }
}

TEST_F(NetEventSendersTest, WhatCannotTravelIsNotSent) {
    // Exactly 3200 is already refused, although 32000 tenths would still fit 16 bits; the 3199.5
    // of the table above passes.
    const CkldVector3 far = CkldVector3::Make(0, 3200.0f, 0);
    const CkldVector3 near = CkldVector3::Make(0, 0, 1);
    EXPECT_EQ(SendFighterSound(5, 0, &far, 0, 0), 0u);
    EXPECT_EQ(SendEffectSpawn(&far, nullptr, 0, 0, 1, 0, 0, 0, 0, 0), 0u);
    SendShotCreate(&far, &near, 1, 1, nullptr, nullptr, 1);
    // A shot needs a place, unlike an effect, whose null place is sent as zeros.
    SendShotCreate(nullptr, &near, 1, 1, nullptr, nullptr, 1);
    EXPECT_TRUE(Batch().empty());
}

TEST_F(NetEventSendersTest, OnAClientOrOfflineEverySenderAnswersZeroAndSendsNothing) {
    const CkldVector3 p = CkldVector3::Make(1, 2, 3);
    // Calls the senders in one go and adds up the three answers, so a sum of zero means that none
    // of them claimed to have sent.
    auto sendAll = [&] {
        uint32_t answers = SendFighterSound(5, 0, &p, 0, 0) +
                           SendEffectSpawn(&p, &p, 0, 0, 1, 0, 0, 0, 0, 0) +
                           SendBitState(&p, &p, owner.get(), nullptr, 1, 0);
        SendStopLoopSound(0);
        SendVoice(1, 0, 0);
        SendEffectRelease(1, 0);
        SendModelChange(1, 0);
        SendWeaponAnimation(0, 1, 0);
        SendSpawnPartner(owner.get(), 1, &p, 0);
        SendRemoveChildFighters(owner.get());
        SendShotCreate(&p, &p, 1, 1, nullptr, nullptr, 1);
        SendShotSecondPhase(1);
        SendShotDestroy(1);
        FlushNetMessages();
        EXPECT_EQ(SendChildState(&GameNetMode, owner.get(), 0, 0), 0u);
        return answers;
    };
    GameNetMode.isHost = 0;
    EXPECT_EQ(sendAll(), 0u) << "a client";
    EXPECT_TRUE(Batch().empty());
    GameNetMode.isHost = 1;
    // GameNetMode still points at the session and still says host, so the senders have to notice
    // by themselves that the session is no longer started.
    session.Shutdown();
    EXPECT_EQ(sendAll(), 0u) << "no session";
}

// A host and a client in the battle; the host's fighter of slot 1 acts through its own
// operations and the client's recording world replays what arrives.
TEST(NetEventRoundTrip, AHostFightersOperationsReplayOnTheClient) {
    FighterKit kit;
    ASSERT_TRUE(kit.Load(FighterKit::Chara()));
    kit.DefineEffect(40);
    const uint16_t port = PickNetPort();
    NetModePeer host, client;
    ASSERT_TRUE(host.Host("127.0.0.1", port, "alice"));
    ASSERT_TRUE(client.Join("127.0.0.2", "127.0.0.1", port, "bob"));
    // The host's table waits in its batch until flushed, so the flush belongs inside the wait.
    ASSERT_TRUE(WaitFor([&] {
        host.session.FlushBroadcast();
        return client.OwnSlot() == 1 && client.Table().playerCount == 2;
    }));
    SetNetModeState(&host.mode, NET_STATE_BATTLE, 0);
    SetNetModeState(&client.mode, NET_STATE_BATTLE, 0);
    // The event of fighter bit 1 must reach copies[1]. The other copy is there so that a wrong
    // slot shows up as "? " in the list below.
    FighterPtr copies[2] = {NewFighter(), NewFighter()};
    {
        NetLockHeld held(client.mode.tableLock);
        client.mode.fighters[0] = copies[0].get();
        client.mode.fighters[1] = copies[1].get();
    }
    ClearRecordedWorldCalls();

    CChara* f = kit.Fighter(1u << 1);
    // Both ends live in one process, but the game's mode stands for the host alone; the client
    // works through its own mode object.
    GameNetMode.session = &host.session;
    GameNetMode.isHost = 1;
    InstallNetSenders();
    f->PlayVoice(3);
    f->PlaySound(FighterKit::kFirstSound, nullptr, 0, 0);
    f->SpawnEffect(nullptr, nullptr, 1, 40, 0, 0.0f, 0, 0, 2, 1);
    f->ReleaseEffectSlot(2);
    FlushNetMessages();
    SetNetSenderHooks(nullptr);
    GameNetMode.isHost = 0;
    GameNetMode.session = nullptr;

    // Rebuilt on each try of the wait. Only the first word of a recorded call is kept, so the
    // comparison covers fighter, operation and order, not the arguments.
    std::vector<std::string> seen;
    EXPECT_TRUE(WaitFor([&] {
        seen.clear();
        for (const NetWorldCall& c : RecordedWorldCalls())
            seen.push_back((c.fighter == copies[1].get() ? "f1 " : "? ") +
                           c.what.substr(0, c.what.find(' ')));
        // At least four, not exactly four, so that a surplus call fails the comparison below with
        // a readable list instead of a time-out.
        return seen.size() >= 4;
    }));
    EXPECT_EQ(seen, (std::vector<std::string>{"f1 voice", "f1 sound", "f1 effect", "f1 release"}));
    client.Stop();
    host.Stop();
}
} // namespace
