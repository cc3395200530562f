// The shots-against-shots pass with its broad phase against the walk over every pair, on the
// same battles: four computers on a sample stage with a stream of shots of every kind fired
// among them (beams and twin beams, rings, the walking figure, markers, areas, floor shots,
// shots that never clash). Every pair test that did anything is recorded (the pair, its
// result, both shots after it), and every shot and fighter after each frame: both passes
// record the same, frame after frame, on the host and on a network client.
#include "battle/shot_hits.h"
#include "battle/shot_list.h"
#include "battle/shot_params.h"
#include "fighter/chara.h"
#include "fighter/player_chara.h"
#include "platform/sys/sys.h"
#include "tests/support/battle_fixture.h"
#include "tests/support/shot_kit.h"

#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {
// Every category and every early answer of the pair test.
const uint8_t kTypes[] = {0,  3,  4,  7,  9,   11,  15,  20,  22,  26,  32,  37,  41,  52,  61,  63, 73,
                          74, 84, 86, 89, 102, 105, 106, 107, 110, 129, 131, 133, 144, 146, 148, 2};

std::vector<std::string>* Record = nullptr;
uint32_t Frame = 0;

std::string Describe(const CShot* s) {
    char text[200];
    snprintf(text, sizeof text, "#%u t%u p(%a %a %a) s(%a %a %a) w%d r%a l%a v%u", s->GetSerial(),
             unsigned(s->param.type), s->position.x, s->position.y, s->position.z, s->step.x, s->step.y,
             s->step.z, int(s->param.power), s->param.radius, s->param.lifetime,
             unsigned(s->param.vanishOnHit));
    return text;
}

bool SameKey(const ShotClashKey& k, const CShot* s) {
    const ShotClashKey now = GetShotClashKey(s);
    return k.owner == now.owner && k.kind == now.kind;
}

// The pair test as the game runs it, recorded when it did anything; the keys it is handed are
// the shots' own at that moment.
uint32_t RecordedClash(CShot* a, CShot* b, const ShotClashKey& ka, const ShotClashKey& kb, uint32_t destroy) {
    const std::string before = Describe(a) + " / " + Describe(b);
    const uint32_t live = GetLiveShotCount();
    EXPECT_TRUE(SameKey(ka, a) && SameKey(kb, b)) << "frame " << Frame << ": " << before;
    const uint32_t r = ClashShotsWithKeys(a, b, ka, kb, destroy);
    const std::string after = (r & CLASH_THIS_DESTROYED ? std::string("gone") : Describe(a)) + " / " +
                              (r & CLASH_OTHER_DESTROYED ? std::string("gone") : Describe(b));
    const uint32_t gone = (r & CLASH_THIS_DESTROYED ? 1 : 0) + (r & CLASH_OTHER_DESTROYED ? 1 : 0);
    const uint32_t made = GetLiveShotCount() + gone - live;
    if (r || after != before || made)
        Record->push_back("frame " + std::to_string(Frame) + " result " + std::to_string(r) + " made " +
                          std::to_string(made) + ": " + before + " -> " + after);
    return r;
}

struct Tally {
    uint32_t contacts = 0, destroyed = 0, made = 0, figure = 0, quiet = 0;
};

Tally Count(const std::vector<std::string>& record) {
    Tally t;
    for (const std::string& line : record) {
        if (line.rfind("frame ", 0) != 0) continue;
        const uint32_t r = uint32_t(std::stoul(line.substr(line.find(" result ") + 8)));
        t.contacts += (r & CLASH_CONTACT) ? 1 : 0;
        t.destroyed += (r & (CLASH_THIS_DESTROYED | CLASH_OTHER_DESTROYED)) ? 1 : 0;
        t.made += std::stoul(line.substr(line.find(" made ") + 6)) ? 1 : 0;
        t.figure += r && line.find(" t74 ") != std::string::npos ? 1 : 0;
        t.quiet += r == 0 ? 1 : 0; // a test that changed steps and answered 0 (twin beams)
    }
    return t;
}

class ShotPairs : public BattleFixture, public ::testing::WithParamInterface<uint32_t> {
  protected:
    // One battle of `frames` frames with the pass given; the record of its pair tests and frames.
    std::vector<std::string> Battle(bool broad, uint32_t frames) {
        std::vector<std::string> out;
        Record = &out;
        EndBattle();
        SysSrand(5);
        EXPECT_TRUE(UseStage(0));
        for (uint8_t i = 0; i < 4; ++i)
            EXPECT_NE(AddComputer(i, i, i, 5), nullptr);
        const uint32_t destroy = GetParam();
        shotPairs = [broad, destroy] {
            if (broad)
                HitShotPairs(destroy, RecordedClash);
            else
                HitEveryShotPair(destroy, RecordedClash);
        };
        for (Frame = 0; Frame < frames; ++Frame) {
            Fire();
            Step(17);
            std::string line = "after frame " + std::to_string(Frame) + ":";
            for (CShot* s : LiveShots())
                line += " " + Describe(s);
            for (uint8_t i = 0; i < count; ++i) {
                char f[120];
                snprintf(f, sizeof f, " fighter %u hp %a at (%a %a %a)", unsigned(i), fighters[i]->hp,
                         fighters[i]->position.x, fighters[i]->position.y, fighters[i]->position.z);
                line += f;
            }
            out.push_back(line);
        }
        Record = nullptr;
        return out;
    }

    // Shots of random kinds among the fighters, up to 120 live, near the fighters and crossing.
    void Fire() {
        auto random = [](float range) { return float(SysRand() % 2001) / 1000.0f * range - range; };
        while (GetLiveShotCount() < 120) {
            const uint8_t type = kTypes[uint32_t(SysRand()) % sizeof kTypes];
            const uint32_t o = uint32_t(SysRand()) % 5;
            CChara* owner = o < 4 ? fighters[o] : nullptr;
            CChara* target = fighters[uint32_t(SysRand()) % 4];
            const CkldVector3 at = target->position + V(random(40), random(15) + 10, random(40));
            const CkldVector3 dir = V(random(1), random(0.3f), random(1));
            if (!CreateShot(&at, &dir, 0, type, owner, target, 0xFFFF)) break;
        }
    }
};

TEST_P(ShotPairs, TheBroadPhaseTestsTheSamePairsInTheSameOrder) {
    const uint32_t frames = 250;
    const std::vector<std::string> every = Battle(false, frames);
    const std::vector<std::string> broad = Battle(true, frames);
    size_t i = 0;
    while (i < every.size() && i < broad.size() && every[i] == broad[i])
        ++i;
    ASSERT_EQ(i, every.size()) << "first difference:\n  every pair: "
                               << (i < every.size() ? every[i] : "(end)")
                               << "\n  broad phase: " << (i < broad.size() ? broad[i] : "(end)");
    EXPECT_EQ(broad.size(), every.size());
    // The battles met what the pass must get right: contacts, the walking figure, shots
    // destroyed and made by the tests (on the host), twin beams cutting each other back.
    const Tally t = Count(every);
    EXPECT_GT(t.contacts, 200u);
    EXPECT_GT(t.quiet, 0u);
    if (GetParam()) {
        EXPECT_GT(t.figure, 0u);
        EXPECT_GT(t.destroyed, 50u);
        EXPECT_GT(t.made, 5u);
    }
}

// A pair test that, besides the game's, makes one shot of its own at the first shot of its first
// contact (the game's follow-ups of a clash start without a radius, so they meet nothing in
// the frame they are made): the walk's rule for shots made during the pass.
bool MakeOnContact = false;
CChara* Maker = nullptr;
uint32_t MakingClash(CShot* a, CShot* b, const ShotClashKey& ka, const ShotClashKey& kb, uint32_t destroy) {
    const CkldVector3 at = a->position, dir = V(1, 0, 0);
    const uint32_t r = RecordedClash(a, b, ka, kb, destroy);
    if (MakeOnContact && (r & CLASH_CONTACT)) {
        MakeOnContact = false;
        if (CShot* s = CreateShot(&at, &dir, 0, 22, Maker, nullptr, 0xFFFF)) {
            s->step = V(0, 0, 0);
            s->param.power = 1;
        }
    }
    return r;
}

// The walk's rules on lists built for them, each run through both passes from the same start.
class ShotPairRules : public BattleFixture {
  protected:
    static CShot* Shot(uint8_t type, const CkldVector3& at, const CkldVector3& step, CChara* owner,
                       int16_t power) {
        const CkldVector3 dir = V(1, 0, 0);
        CShot* s = CreateShot(&at, &dir, 0, type, owner, nullptr, 0xFFFF);
        if (!s) return nullptr;
        s->step = step;
        s->param.power = power;
        return s;
    }
    std::vector<std::string> Pass(bool broad, const std::function<void()>& build, bool make) {
        ClearShots();
        build();
        std::vector<std::string> out;
        Record = &out;
        Frame = 0;
        MakeOnContact = make;
        if (broad)
            HitShotPairs(1, MakingClash);
        else
            HitEveryShotPair(1, MakingClash);
        MakeOnContact = false;
        std::string line = "after:";
        for (CShot* s : LiveShots())
            line += " " + Describe(s);
        out.push_back(line);
        Record = nullptr;
        return out;
    }
};

TEST_F(ShotPairRules, MadeShotsDestroyedShotsAndChangedSteps) {
    ASSERT_TRUE(UseStage(0));
    CChara* red = AddFighter(0, 0, 0);
    CChara* blue = AddFighter(1, 1, 1);
    CChara* green = AddFighter(2, 2, 2);
    ASSERT_TRUE(red && blue && green);
    Maker = green;
    struct Row {
        const char* name;
        std::function<void()> build;
        bool make;
        size_t tests; // pair tests that did anything, in the walk over every pair
    };
    // A strong shot breaks a weak one.
    auto breaking = [=] {
        Shot(22, V(0, 0, 0), V(1, 0, 0), red, 100);
        Shot(22, V(2, 0, 0), V(-1, 0, 0), blue, 1);
    };
    const Row rows[] = {
        // What the test with the last shot makes is met by nothing this frame: the walk had
        // read the end of the list.
        {"made by the last pair", breaking, true, 1},
        // With a shot after the broken one the walk reads on and meets what was made.
        {"made before the end",
         [=] {
             breaking();
             Shot(22, V(0, 300, 0), V(0, 0, 0), blue, 10);
         },
         true, 2},
        // A beam cut toward a winning beam's end reaches a shot its first step did not.
        {"a step that grew",
         [=] {
             Shot(4, V(0, 0, 0), V(5, 0, 0), red, 10);
             CShot* w = Shot(4, V(3, 0, 0), V(0, 60, 0), blue, 10);
             w->param.attackLevel = SHOT_LEVEL_BEAM_WINS;
             Shot(22, V(3, 50, 0), V(0, 0, 0), green, 10);
         },
         false, 2},
        // The shot after the first, destroyed by it, hands the walk on to the one after it.
        {"the next shot destroyed",
         [=] {
             breaking();
             Shot(22, V(1, 0, 0), V(0, 0, 0), green, 1);
         },
         false, 2},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const std::vector<std::string> every = Pass(false, r.build, r.make),
                                       broad = Pass(true, r.build, r.make);
        EXPECT_EQ(broad, every);
        EXPECT_EQ(every.size(), r.tests + 1);
    }
}

INSTANTIATE_TEST_SUITE_P(HostAndClient, ShotPairs, ::testing::Values(1u, 0u),
                         [](const ::testing::TestParamInfo<uint32_t>& p) {
                             return p.param ? "Host" : "Client";
                         });
} // namespace
