// The shot action: its start and costs, the chain that a waiting request continues below the
// limit and after the cooldown, the charged shot spread over the extra targets, form 11's
// charged volley, the alternating muzzles, shots without a target and the wind-up motion.
#include "battle/shot_list.h"
#include "fighter/chara.h"
#include "tests/support/fighter_kit.h"

#include <gtest/gtest.h>
#include <string>

namespace {
struct Shots : ::testing::Test {
    FighterKit kit;
    SendRecorder sent;
    CChara* f = nullptr;
    CChara* t = nullptr;
    CChara* extra[6] = {};
    void SetUp() override {
        ASSERT_EQ(InitShots(), 1);
        ASSERT_TRUE(kit.Load(FighterKit::Chara()));
        CCharaRecord* r = kit.record;
        r->shotLimit = 3;
        r->shotLimitBurst = 5;
        r->shotMpCost = 10;
        r->shotInterval = 0.3f;
        r->shotLead = 0.1f;
        r->shotMotionMode = 0;
        r->shotType = 0;
        r->shotWeapon = 255;
        f = kit.Fighter(1);
        t = kit.Fighter(2, 1);
        for (int i = 0; i < 6; ++i) {
            extra[i] = kit.Fighter(4u << i, 1);
            extra[i]->position.Set(float(10 * i - 25), 0, -30);
        }
        // The shot motions on sets of their own: 47 of 1.2 s, 48 of 0.4 s, 49 of 0.6 s.
        f->motionTable[47] = 7;
        f->motionTable[48] = 8;
        f->motionTable[49] = 9;
        f->attachPointPositions[0].Set(1, 4, -1);
        f->attachPointPositions[1].Set(-1, 4, -1);
    }
    void TearDown() override { ReleaseShots(); }
    void Aim() {
        f->target = t;
        t->position.Set(0, 0, -30); // straight ahead
    }
    // The fighter at the moment its shot leaves: at the end of the fire motion, cooled down.
    void ReadyToFire(float hold) {
        f->state = CHARA_SHOT;
        f->SetMotion(f->motionTable[47], 1, 1);
        f->motionTime = f->GetMotionLength();
        f->shotCooldown = 0;
        f->shotCount = 0;
        f->shotHoldTime = hold;
        sent.Clear();
    }
    std::vector<SentEvent> ShotsSent() const { return sent.Of(SENT_SHOT_CREATE); }
    // The target of each shot sent, by fighter index ("m" for the main target, "-" none).
    std::string TargetsOfShots() const {
        std::string out;
        for (const SentEvent& e : ShotsSent())
            out += e.target == t->GetFighterIndex() ? "m"
                   : e.target == 0xFF               ? "-"
                                                    : std::to_string(e.target - 2);
        return out;
    }
};
} // namespace

TEST_F(Shots, StartPaysAndAChargedShotIsAChainOfOne) {
    const struct {
        const char* row;
        float mp;
        uint32_t locks;
        float hold;
        uint32_t result;
        int16_t count;
    } rows[] = {
        {"start", 50, 0, 0, 1, 0},
        {"at its cost", 10, 0, 0, 1, 0},
        {"below its cost", 9.9f, 0, 0, 0, 0},
        {"locked", 50, LOCK_SHOT, 0, 0, 0},
        {"charged", 50, 0, 0.7f, 1, 5},
    };
    for (const auto& r : rows) {
        f->state = CHARA_FREE;
        f->mp = r.mp;
        f->actionLocks = r.locks;
        f->shotHoldTime = r.hold;
        f->shotCount = 0;
        f->stats.counters[STAT_REFLECTIONS] = 3;
        f->velocity.Set(4, 0, 0);
        EXPECT_EQ(f->StartShot(1), r.result) << r.row;
        if (!r.result) {
            EXPECT_EQ(f->state, CHARA_FREE) << r.row;
            EXPECT_EQ(f->mp, r.mp) << r.row;
            continue;
        }
        EXPECT_EQ(f->state, CHARA_SHOT) << r.row;
        EXPECT_FLOAT_EQ(f->mp, r.mp - 10) << r.row;
        EXPECT_EQ(f->shotCount, r.count) << r.row;
        EXPECT_EQ(f->stats.counters[STAT_REFLECTIONS], 0u) << r.row;
        EXPECT_EQ(f->motion, f->motionTable[47]) << r.row;
        EXPECT_EQ(f->velocity.x, 4) << "kept";
    }
}

// A shot request kept waiting chains the next shot only once the cooldown has run out, up to
// the limit; the last shot's cooldown is four times as long, then the fighter is free.
TEST_F(Shots, ChainGoesOnAfterTheCooldownUpToTheLimit) {
    Aim();
    f->mp = 100;
    f->mpRegenFactor = 0.001f;
    ASSERT_EQ(f->StartShot(0), 1u);
    std::vector<int> shotFrames;
    int frame = 0, freeAt = 0;
    for (; frame < 600 && !freeAt; ++frame) {
        f->request = REQUEST_SHOT;
        const size_t before = ShotsSent().size();
        FighterKit::Frame(f);
        if (ShotsSent().size() > before) shotFrames.push_back(frame);
        if (f->state == CHARA_FREE) freeAt = frame;
    }
    ASSERT_EQ(shotFrames.size(), 3u);
    EXPECT_NEAR(f->mp, 100 - 3 * 10, 0.1f);
    // Each next shot waits for the cooldown (0.3 s), then its fire motion's lead.
    for (size_t i = 1; i < shotFrames.size(); ++i)
        EXPECT_GE((shotFrames[i] - shotFrames[i - 1]) * 0.017f, 0.3f) << i;
    EXPECT_NEAR((freeAt - shotFrames.back()) * 0.017f, 4 * 0.3f, 0.02f);
    EXPECT_EQ(f->request, REQUEST_NONE);
}

TEST_F(Shots, CooldownRunsFasterInTheBurst) {
    for (uint8_t burst : {0, 1}) {
        f->state = CHARA_SHOT;
        f->burst = burst;
        f->shotCooldown = 0.5f;
        f->motionTime = 0;
        int frames = 0;
        while (f->UpdateShot() == 0 && frames < 100)
            ++frames;
        EXPECT_EQ(frames + 1, burst ? 20 : 30) << int(burst); // 0.5 s at 1.5 or 1 per second
    }
}

// A fully charged shot spreads over the extra targets: the walk goes round the list until the
// extra shots come near six, and the rest of the six go to the main target.
TEST_F(Shots, ChargedShotSpreadsOverTheExtraTargets) {
    const struct {
        const char* row;
        std::vector<int> extras; // indexes into extra[]; -1 the main target itself
        const char* targets;
    } rows[] = {
        {"two", {0, 1}, "0101mm"},
        {"one", {0}, "000mmm"},
        {"three", {0, 1, 2}, "012mmm"},
        {"five", {0, 1, 2, 3, 4}, "01234m"},
        {"six", {0, 1, 2, 3, 4, 5}, "012345"},
        {"the main target among them", {0, -1, 1}, "0101mm"},
        {"only the main target", {-1}, "m"},
        {"none", {}, "m"},
    };
    Aim();
    for (const auto& r : rows) {
        for (CCharaLink& e : f->extraTargets)
            e = nullptr;
        for (size_t i = 0; i < r.extras.size(); ++i)
            f->extraTargets[i] = r.extras[i] < 0 ? t : extra[r.extras[i]];
        ReadyToFire(1.4f);
        EXPECT_EQ(f->UpdateShot(), 0u) << r.row;
        EXPECT_EQ(TargetsOfShots(), r.targets) << r.row;
        for (const SentEvent& e : ShotsSent()) {
            EXPECT_EQ(e.codes[0], 1) << r.row << ": the charged type";
            EXPECT_EQ(e.value, std::string(r.targets) == "m" ? 1.0f : 0.0f) << r.row;
        }
        EXPECT_EQ(f->shotHoldTime, 0) << r.row;
        EXPECT_EQ(f->shotCount, 1) << r.row;
        EXPECT_FLOAT_EQ(f->shotCooldown, 0.3f) << r.row;
    }
}

// The type and strength of a shot by the hold and the form: charged from 0.7 s, fully charged
// from 1.4 s; form 11 fires a charged volley of four.
TEST_F(Shots, HoldAndFormChooseTypeAndStrength) {
    const struct {
        const char* row;
        uint8_t form;
        float hold;
        bool withExtra;
        const char* types; // one digit per shot
        const char* targets;
        float strength;
    } rows[] = {
        {"normal", 0, 0, false, "0", "m", 0},
        {"charged", 0, 0.7f, false, "1", "m", 0},
        {"fully charged", 0, 1.4f, false, "1", "m", 1},
        {"charged spread keeps the plain type", 0, 0.7f, true, "000000", "000mmm", 0},
        {"form 11 charged", 11, 0.7f, false, "1111", "mmmm", 0},
        {"form 11 fully charged", 11, 1.4f, false, "1111", "mmmm", 1},
        {"form 11 spread", 11, 1.4f, true, "111111", "000mmm", 1},
        {"form 11 uncharged", 11, 0, false, "0", "m", 0},
    };
    Aim();
    for (const auto& r : rows) {
        f->formId = r.form;
        for (CCharaLink& e : f->extraTargets)
            e = nullptr;
        if (r.withExtra) f->extraTargets[0] = extra[0];
        ReadyToFire(r.hold);
        f->UpdateShot();
        std::string types;
        for (const SentEvent& e : ShotsSent()) {
            types += std::to_string(e.codes[0]);
            EXPECT_EQ(e.value, r.strength) << r.row;
        }
        EXPECT_EQ(types, r.types) << r.row;
        EXPECT_EQ(TargetsOfShots(), r.targets) << r.row;
    }
}

// In the alternating modes the muzzles take turns, the first shot of a chain leaving from
// point 1; the chain alternates the fire motions.
TEST_F(Shots, AlternatingModeTakesTurnsAtTheMuzzles) {
    f->shotMotionMode = 1;
    Aim();
    ReadyToFire(0);
    std::vector<CkldVector3> from;
    for (int shot = 0; shot < 3; ++shot) {
        f->motionTime = f->GetMotionLength();
        f->shotCooldown = 0;
        f->UpdateShot();
        ASSERT_EQ(ShotsSent().size(), size_t(shot + 1));
        from.push_back(ShotsSent().back().position);
    }
    EXPECT_EQ(from[0].x, -1);
    EXPECT_EQ(from[1].x, 1);
    EXPECT_EQ(from[2].x, -1);
    EXPECT_EQ(f->motion, f->motionTable[47]) << "the fire motion does not restart by itself";
    EXPECT_FLOAT_EQ(f->shotCooldown, 0.3f * 4) << "the third is the last of the chain";
}

// Without a target a shot leaves along the facing, turned by at most 4 degrees on each axis.
TEST_F(Shots, WithoutATargetShotsLeaveAheadWithAScatter) {
    for (int i = 0; i < 20; ++i) {
        ReadyToFire(0);
        f->UpdateShot();
        ASSERT_EQ(ShotsSent().size(), 1u);
        const SentEvent e = ShotsSent()[0];
        EXPECT_EQ(e.target, 0xFF);
        const CkldVector3 ahead = CkldVector3::Make(0, 0, -1);
        EXPECT_LT(e.direction.AngleTo(&ahead), 7.0f);
        EXPECT_NEAR(e.direction.Length(), 1, 1e-4);
    }
}

// The wind-up of mode 2 fires nothing; at its end the fire motion starts at once.
TEST_F(Shots, WindUpFiresNothingThenTheFireMotion) {
    f->shotMotionMode = 2;
    Aim();
    ReadyToFire(0);
    f->motionTime = f->GetMotionLength() - 0.05f; // within the lead, but winding up
    EXPECT_EQ(f->UpdateShot(), 0u);
    EXPECT_TRUE(ShotsSent().empty());
    EXPECT_EQ(f->motion, f->motionTable[47]);
    f->motionTime = f->GetMotionLength();
    f->UpdateShot();
    EXPECT_TRUE(ShotsSent().empty());
    EXPECT_EQ(f->motion, f->motionTable[48]);
    f->motionTime = f->GetMotionLength();
    f->UpdateShot();
    EXPECT_EQ(ShotsSent().size(), 1u);
}

// The shot turns the fighter toward its target first, for at most 0.4 s.
TEST_F(Shots, ShotWaitsForTheAim) {
    f->target = t;
    t->position.Set(30, 0, 0); // to the right
    ReadyToFire(0);
    int frames = 0;
    while (ShotsSent().empty() && frames < 100) {
        f->UpdateShot();
        ++frames;
    }
    EXPECT_EQ(frames, 12); // 90 degrees at 500 per second, and the frame that finds it facing
    const SentEvent e = ShotsSent()[0];
    EXPECT_EQ(e.target, t->GetFighterIndex());
}
