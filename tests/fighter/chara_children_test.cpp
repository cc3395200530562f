// Child fighters: spawned beside their owner with its bit, team and colour and an aura, shown
// in and out with their form's effects (mirrored to the peers when asked), updated with their
// owner and destroyed with it; slots a peer names past the two are refused, also when the
// host's message comes through the network handlers.
#include "battle/effect_instance.h"
#include "fighter/chara.h"
#include "fighter/chara_link.h"
#include "fighter/player_chara.h"
#include "net/net_event_messages.h"
#include "net/net_messages.h"
#include "tests/support/battle_fixture.h"
#include "tests/support/fighter_kit.h"
#include "tests/support/net_mode_fixture.h"

#include <gtest/gtest.h>
#include <string>

namespace {
const uint16_t kAura = 50;

struct Children : ::testing::Test {
    FighterKit kit;
    SendRecorder sent;
    CChara* owner = nullptr;
    void SetUp() override {
        SetFrameTime(17);
        ASSERT_TRUE(kit.Load(FighterKit::Chara()));
        for (uint16_t n : {kAura, uint16_t(163), uint16_t(437), uint16_t(441), uint16_t(444)})
            kit.DefineEffect(n, 2.0f);
        owner = kit.Fighter(1u << 2, 1, 2);
        owner->facing.Set(0, 30, 0);
        owner->position.Set(5, 0, 5);
    }
    // A child character of the form, with an aura on the body sphere (two copies) and the
    // chest.
    CCharaRecord* Form(uint8_t form) {
        TestChara c = FighterKit::Chara();
        SetCharaU16(&c, 332, kAura);
        SetCharaU8(&c, 334, 22);
        SetCharaU8(&c, 335, 22);
        SetCharaU8(&c, 336, 3);
        return kit.AddRecord(c, form);
    }
    static int LiveEffects() {
        int n = 0;
        for (CEffectInstance* e = GetFirstEffect(); e && e->GetNext(); e = e->GetNext())
            ++n;
        return n;
    }
};
} // namespace

TEST_F(Children, SpawnAndRemovalEffectsByForm) {
    const struct {
        uint8_t form;
        uint16_t spawn, removal;
        bool spawnTurns, removalTurns;
    } rows[] = {
        {15, 163, 437, true, false},  {22, 163, 441, true, false},  {23, 163, 444, true, false},
        {24, 437, 437, false, false}, {25, 441, 441, false, false}, {26, 444, 444, false, false},
        {7, 163, 163, true, true},
    };
    for (const auto& row : rows) {
        CCharaRecord* r = Form(row.form);
        ASSERT_NE(r, nullptr);
        sent.Clear();
        const CkldVector3 at = CkldVector3::Make(10, 2, -3);
        CChara* child = owner->SpawnChildChara(r, &at, 1, 1);
        ASSERT_NE(child, nullptr) << int(row.form);
        ASSERT_EQ(sent.Count(SENT_EFFECT), 1u) << int(row.form) << ": the aura is not sent";
        const SentEvent shown = sent.Of(SENT_EFFECT)[0];
        EXPECT_EQ(shown.id, row.spawn) << int(row.form);
        EXPECT_EQ(shown.hasDirection, row.spawnTurns) << int(row.form);
        if (row.spawnTurns) {
            EXPECT_EQ(shown.direction.y, 30.0f) << "the owner's facing";
        }
        EXPECT_EQ(shown.fighter, 2) << "the owner's index";
        EXPECT_EQ(shown.slot, EFFECT_SLOT_NONE);
        ASSERT_EQ(sent.Count(SENT_PARTNER), 1u);
        const SentEvent partner = sent.Of(SENT_PARTNER)[0];
        EXPECT_EQ(partner.id, row.form);
        EXPECT_EQ(partner.slot, 1);
        EXPECT_EQ(partner.fighter, 2);
        child->facing.Set(0, 75, 0);
        sent.Clear();
        owner->RemoveChildren(1, 1);
        EXPECT_EQ(owner->children[1], nullptr);
        ASSERT_EQ(sent.Count(SENT_EFFECT), 1u);
        const SentEvent gone = sent.Of(SENT_EFFECT)[0];
        EXPECT_EQ(gone.id, row.removal) << int(row.form);
        EXPECT_EQ(gone.hasDirection, row.removalTurns) << int(row.form);
        if (row.removalTurns) {
            EXPECT_EQ(gone.direction.y, 75.0f) << "the child's facing";
        }
        EXPECT_EQ(gone.position.x, 10.0f);
        EXPECT_EQ(sent.Count(SENT_REMOVE_CHILDREN), 1u);
    }
}

TEST_F(Children, ChildFightsAsItsOwner) {
    const CkldVector3 at = CkldVector3::Make(1, 2, 3);
    CChara* child = owner->SpawnChildChara(Form(24), &at, 0, 0);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(owner->children[0], child);
    EXPECT_EQ(child->fighterBit, owner->fighterBit);
    EXPECT_EQ(child->GetFighterIndex(), 2) << "network records name its owner";
    EXPECT_EQ(child->team, 1);
    EXPECT_EQ(child->colourIndex, 2);
    EXPECT_EQ(child->target.Get(), owner);
    EXPECT_EQ(child->state, CHARA_PROTECTED_SKILL);
    EXPECT_EQ(child->weapon, child->introWeapon);
    EXPECT_EQ(child->position.x, 1.0f);
    EXPECT_EQ(child->facing.y, 30.0f);
    EXPECT_EQ(sent.Count(SENT_EFFECT) + sent.Count(SENT_PARTNER), 0u) << "a peer's spawn sends nothing";
    // Its aura: two copies on the body sphere, the second started 0.17 s before, one on code 3.
    for (uint8_t slot : {2, 3, 4})
        ASSERT_NE(child->GetEffectSlot(slot), nullptr) << int(slot);
    EXPECT_NEAR(child->GetEffectSlot(3)->time - child->GetEffectSlot(2)->time, -0.17f, 1e-4);
    EXPECT_EQ(child->GetEffectSlot(4)->time, child->GetEffectSlot(2)->time);
    // Its blows count as its owner's team's: a team-mate takes half.
    CChara* mate = kit.Fighter(1u << 3, 1, 0);
    CChara* enemy = kit.Fighter(1u << 0, 0, 0);
    const float mateHp = mate->hp, enemyHp = enemy->hp;
    mate->ApplyDamage(100, 0, child, 1);
    enemy->ApplyDamage(100, 0, child, 1);
    EXPECT_EQ(mateHp - mate->hp, 50.0f);
    EXPECT_EQ(enemyHp - enemy->hp, 100.0f);
    // It runs with its owner's update: its timers count, its pose follows its place.
    child->invincibleTime = 1.0f;
    child->position.Set(40, 0, 0);
    UpdateChildFighters(owner);
    EXPECT_NEAR(child->invincibleTime, 1.0f - 0.017f, 1e-5);
    EXPECT_NEAR(child->hitSphereCentres[1].x, 40.0f, 5.0f);
}

TEST_F(Children, RemovalWithoutEffectsOrMessages) {
    CChara* a = owner->SpawnChildChara(Form(24), nullptr, 0, 0);
    CChara* b = owner->SpawnChildChara(Form(25), nullptr, 1, 0);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->position.x, owner->position.x) << "no place given: the owner's";
    const int withAuras = LiveEffects();
    sent.Clear();
    owner->RemoveChildren(1, 0);
    EXPECT_EQ(owner->children[0], nullptr);
    EXPECT_EQ(owner->children[1], nullptr);
    EXPECT_EQ(LiveEffects(), withAuras - 6) << "the auras go";
    EXPECT_TRUE(sent.Events().empty()) << "nothing shown, nothing sent";
    owner->SpawnChildChara(Form(24), nullptr, 0, 0);
    owner->RemoveChildren(0, 0);
    EXPECT_EQ(owner->children[0], nullptr);
    EXPECT_TRUE(sent.Events().empty());
}

TEST_F(Children, TheEndOfASkillTakesTheChildrenAwayAndTellsThePeers) {
    ASSERT_TRUE(owner->SpawnChildChara(Form(24), nullptr, 0, 0));
    ASSERT_TRUE(owner->SpawnChildChara(Form(25), nullptr, 1, 0));
    const int withAuras = LiveEffects();
    sent.Clear();
    owner->state = CHARA_SKILL;
    EndSkill(owner);
    EXPECT_EQ(owner->children[0], nullptr);
    EXPECT_EQ(owner->children[1], nullptr);
    EXPECT_EQ(LiveEffects(), withAuras - 6 + 2) << "the auras go; each child shows its removal";
    EXPECT_GE(sent.Count(SENT_REMOVE_CHILDREN), 1u) << "the peers are told";
}

TEST_F(Children, SlotsPastTheTwoAndOccupiedSlots) {
    const uint32_t live = CountLiveFighters();
    for (uint8_t slot : {2, 3, 255})
        EXPECT_EQ(owner->SpawnChildChara(Form(24), nullptr, slot, 1), nullptr) << int(slot);
    EXPECT_EQ(CountLiveFighters(), live);
    EXPECT_EQ(sent.Count(SENT_PARTNER), 0u);
    EXPECT_EQ(owner->SpawnChildChara(nullptr, nullptr, 0, 1), nullptr) << "no record";
    // A second spawn into a slot replaces the child there instead of losing it.
    CChara* first = owner->SpawnChildChara(Form(24), nullptr, 0, 0);
    const CCharaLink firstLink(first);
    CChara* second = owner->SpawnChildChara(Form(25), nullptr, 0, 0);
    EXPECT_EQ(firstLink.Get(), nullptr) << "the earlier child ended";
    EXPECT_EQ(owner->children[0], second);
    EXPECT_EQ(CountLiveFighters(), live + 1);
}

TEST_F(Children, DestroyingTheOwnerEndsItsChildrenAndTheirs) {
    CChara* o = new CChara();
    static_cast<CCharaRecord&>(*o) = *kit.record;
    o->ResetForBattle(1, 0, 0);
    o->CreateAnimControllers();
    CChara* a = o->SpawnChildChara(Form(24), nullptr, 0, 0);
    o->SpawnChildChara(Form(25), nullptr, 1, 0);
    a->SpawnChildChara(Form(26), nullptr, 0, 0);
    const uint32_t live = CountLiveFighters();
    o->Destroy();
    EXPECT_EQ(CountLiveFighters(), live - 4);
}

namespace {
// A client's battle with the sample fighters: the host's child messages go through the
// network handlers into the game's own world.
class ChildrenFromPeers : public BattleFixture {
  protected:
    void SetUp() override {
        BattleFixture::SetUp();
        ASSERT_TRUE(UseStage(0));
        owner = AddFighter(0, 1, 1);
        ASSERT_NE(owner, nullptr);
        bench.mode.world = GetGameEventWorld();
        bench.mode.ownSlot = 0;
        bench.mode.fighters[1] = owner;
    }
    void TearDown() override {
        bench.mode.fighters[1] = nullptr;
        BattleFixture::TearDown();
    }
    // The host's message: a child of character 0 for fighter 1 in `slot`.
    int32_t Partner(uint8_t slot) {
        NetSpawnPartnerEvent e{{3, 4, 5}, 0, 1, slot};
        uint8_t b[16];
        EncodeNetSpawnPartnerEvent(e, b);
        return bench.Deliver(bench.host, NET_MSG_SPAWN_PARTNER, std::string(reinterpret_cast<char*>(b), sizeof b));
    }
    static int LiveEffects() {
        int n = 0;
        for (CEffectInstance* e = GetFirstEffect(); e; e = e->GetNext())
            ++n;
        return n;
    }
    NetModeBench bench{false, NET_STATE_BATTLE};
    CChara* owner = nullptr;
};
} // namespace

TEST_F(ChildrenFromPeers, ASlotPastTheTwoIsRefusedAndTheChildrenStay) {
    ASSERT_EQ(Partner(0), 1);
    CChara* first = owner->children[0];
    ASSERT_NE(first, nullptr) << "a slot in range is taken";
    EXPECT_LT((first->position - CkldVector3::Make(3, 4, 5)).Length(), 1e-4f) << "at the host's place";
    const int effects = LiveEffects();
    const CkldVector3 firstAt = first->position;
    for (uint8_t slot : {2, 3, 127, 255}) {
        EXPECT_EQ(Partner(slot), 1) << int(slot) << ": handled";
        EXPECT_EQ(owner->children[0], first) << int(slot);
        EXPECT_EQ(owner->children[1], nullptr) << int(slot);
        EXPECT_EQ(LiveEffects(), effects) << int(slot) << ": nothing shown";
        EXPECT_EQ((first->position - firstAt).Length(), 0.0f) << int(slot);
        // The game's world refuses the slot by itself too, should a caller skip the handler.
        bench.mode.world->spawnChild(owner, 0, &firstAt, slot);
        EXPECT_EQ(owner->children[0], first) << int(slot);
        EXPECT_EQ(owner->children[1], nullptr) << int(slot);
    }
    EXPECT_EQ(Violations(owner), "");
    EXPECT_EQ(Violations(first), "");
    // The battle goes on with the child, and the next slot in range still takes one.
    StepFrames(10, 17);
    ASSERT_EQ(Partner(1), 1);
    EXPECT_NE(owner->children[1], nullptr);
    EXPECT_EQ(owner->children[0], first);
}
