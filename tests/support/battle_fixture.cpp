/*
 * Builds the sample content and loads its packs, sounds, effects and skins once per suite, then
 * plays battles on them frame by frame. The suite set-up leaves its result in Ready, which each
 * test's SetUp asserts. A test picks a stage first and then adds fighters, because Place reads the
 * start points from the current stage; Step then drives whatever occupies the slots. EndBattle
 * empties the slots again, so several battles can follow one another within a test.
 */
#include "tests/support/battle_fixture.h"
#include "battle/com_chara.h"
#include "battle/effect_instance.h"
#include "battle/effect_table.h"
#include "battle/shot_hits.h"
#include "battle/shot_list.h"
#include "battle/stage_file.h"
#include "battle/stage_load.h"
#include "engine/data_packs.h"
#include "engine/game_profile.h"
#include "engine/graphics/resource_tables.h"
#include "engine/sound/sound.h"
#include "fighter/chara_record.h"
#include "fighter/player_chara.h"
#include "modes/battle_reset.h"
#include "platform/sys/sys.h"
#include "shell/game.h"
#include "shell/index_files.h"
#include "shell/resource_catalogue.h"
#include "shell/resource_catalogue_table.h"
#include "tests/support/catalogue_loads.h"
#include "tests/support/sound_harness.h"
#include "tests/support/temp_folder.h"
#include "tools/sample_content/sample_builder.h"

#include <cmath>
#include <vector>

namespace {
TempFolder* Folder = nullptr;
bool Ready = false;

// What a controller does with a fighter that has no commands: its state, its gauges and
// timers, its animation.
void DefaultControl(CChara* f, CChara** fighters, uint8_t count, CBattleCamera* camera) {
    f->RunState(camera, fighters, count);
    f->UpdateStatus();
    f->UpdateAnimRate();
}

bool Finite(const CkldVector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Only the address is compared, so e may name an instance that is already gone. The walk stops at
// the node without a successor, so the list's last node never counts as live.
bool LiveEffect(const CEffectInstance* e) {
    for (CEffectInstance* x = GetFirstEffect(); x && x->GetNext(); x = x->GetNext())
        if (x == e) return true;
    return false;
}
} // namespace

void BattleFixture::SetUpTestSuite() {
    GraphicsTest::SetUpTestSuite();
    Folder = new TempFolder(true);
    std::string reason;
    Ready = BuildSampleContent(Folder->Path(), &reason) == 1;
    EXPECT_TRUE(Ready) << reason;
    // Each step runs only if the ones before it succeeded, so the loaders never work on packs that
    // failed to open.
    Ready = Ready && OpenDataPacks() == 1 && LoadCharaUnity() == 1 && LoadStageUnity() == 1;
    Ready = Ready && StartTestSound(FIRST_FREE_SOUND);
    InitEffectList();
    Ready = Ready && InitShots() == 1;
    LoadStageResources = [](CStage* s, CPackFile* pack, uint16_t* nextTexture, uint16_t* nextMesh,
                            uint16_t* nextEffect, uint32_t shake) {
        return s->LoadResources(pack, nextTexture, nextMesh, nextEffect, shake);
    };
    if (Ready) LoadCatalogueSoundsAndEffects();
}

// The packs close before the folder that holds them is deleted, and skins, meshes and textures are
// freed before the graphics fixture shuts down.
void BattleFixture::TearDownTestSuite() {
    LoadStageResources = nullptr;
    ReleaseShots();
    ReleaseEffectList();
    FreeAllEffectDefinitions();
    FreeAllSounds();
    StopTestSound();
    ReleaseIndexFiles();
    CloseDataPacks();
    FreeAllSkins();
    FreeAllMeshes();
    FreeAllTextures();
    delete Folder;
    Folder = nullptr;
    GraphicsTest::TearDownTestSuite();
}

void BattleFixture::SetUp() {
    GraphicsTest::SetUp();
    // A failure here skips the test body, but TearDown still runs, so EndBattle has to cope with a
    // fixture that has no fighters and no stage.
    ASSERT_TRUE(Ready);
    SysSrand(1);
    SetFrameTime(17);
    ResetBattleResources(); // the slot counters at the first free slots
    control = [this](CChara* f, uint8_t slot) {
        CChara* opponents[kMaxFighters];
        const uint8_t n = Opponents(slot, opponents);
        // The cast relies on the flag being set only for a slot that holds a CComChara, as
        // AddComputer does.
        if (computer[slot])
            static_cast<CComChara*>(f)->Update(opponents, n, stage);
        else
            DefaultControl(f, opponents, n, &cameras[slot]);
    };
}

void BattleFixture::TearDown() {
    EndBattle();
    GraphicsTest::TearDown();
}

// Effects and shots go while their fighters still exist. The control and shotPairs hooks are not
// reset, so a test's replacements carry over into its next battle.
void BattleFixture::EndBattle() {
    KillAllEffects();
    ClearShots();
    for (CChara*& f : fighters) {
        if (f) f->Destroy();
        f = nullptr;
    }
    for (bool& c : computer)
        c = false;
    count = 0;
    SetBattleStage(nullptr);
    stage = nullptr;
    ResetBattleResources();
    frame = 0;
}

// The first matching row of each slot is taken and later duplicates are ignored. A slot without a
// row answers false before anything is loaded, so a bad list loads nothing.
bool BattleFixture::LoadCatalogueSlots(uint8_t kind, std::initializer_list<uint16_t> slots) {
    const CatalogueEntry* entries = GetCatalogueEntries();
    std::vector<CatalogueEntry> rows;
    for (uint16_t slot : slots) {
        const size_t before = rows.size();
        for (size_t i = 0; i < GetCatalogueEntryCount() && rows.size() == before; ++i)
            if (entries[i].kind == kind && entries[i].slot == slot) rows.push_back(entries[i]);
        if (rows.size() == before) return false;
    }
    return LoadCatalogueRows(rows.data(), rows.size(), ~0u, GetPackFiles()) == 1;
}

uint8_t BattleFixture::UseShaderState() {
    return RestoreShaderState() ? GetShaderLevel() : 0xFF;
}

bool BattleFixture::UseStage(uint32_t n) {
    // On failure the previous stage stays in force.
    if (!LoadStage(n)) return false;
    stage = GetStage(n);
    SetBattleStage(stage);
    return stage != nullptr;
}

// Takes over f: on failure it is destroyed here and the caller must not touch it again. An
// occupied slot fails too. The range test comes first because the next one indexes the array with
// slot.
bool BattleFixture::Place(CChara* f, uint32_t character, uint8_t slot, uint8_t team) {
    if (slot >= kMaxFighters || fighters[slot] || !LoadCharaResources(character)) {
        f->Destroy();
        return false;
    }
    // Assigning through the base reference copies just the record part and leaves the rest of the
    // fighter as constructed.
    static_cast<CCharaRecord&>(*f) = *GetCharaRecord(character);
    // Each slot gets its own bit: slots 0 to 3 give 1, 2, 4 and 8.
    f->ResetForBattle(1u << slot, team, slot);
    f->SetName(("Player " + std::to_string(slot + 1)).c_str());
    f->ApplyBattleRules(0, 5, 1, 1, 0, 0, 0, 0);
    f->CreateAnimControllers();
    if (stage) {
        f->SetPosition(stage->GetStartPosition(slot));
        f->SetFacing(stage->GetStartDirection(slot));
    }
    f->SetMotion(f->motionTable[0], 1, 1);
    f->SetActive(1);
    fighters[slot] = f;
    // The highest used slot plus one, not the number of fighters: a lone fighter in slot 2 gives 3
    // with slots 0 and 1 null, which is why the loops over count test each pointer.
    count = uint8_t(count > slot + 1 ? count : slot + 1);
    return true;
}

CPlayerChara* BattleFixture::AddFighter(uint32_t character, uint8_t slot, uint8_t team) {
    CPlayerChara* f = new CPlayerChara();
    if (!Place(f, character, slot, team)) return nullptr;
    f->SetPad(slot);
    return f;
}

CComChara* BattleFixture::AddComputer(uint32_t character, uint8_t slot, uint8_t team, uint32_t level) {
    CComChara* f = new CComChara();
    if (!Place(f, character, slot, team)) return nullptr;
    f->InitLevel(level, 0, 5, 1, 1, 0, 0, 0);
    f->ChoosePersonality();
    computer[slot] = true;
    return f;
}

// The slot itself must be occupied, since its team is read for the comparison. With every slot
// filled, out receives at most three entries.
uint8_t BattleFixture::Opponents(uint8_t slot, CChara** out) const {
    uint8_t n = 0;
    for (uint8_t j = 0; j < count; ++j)
        if (fighters[j] && j != slot && fighters[j]->team != fighters[slot]->team) out[n++] = fighters[j];
    return n;
}

void BattleFixture::Step(uint32_t ms) {
    SetFrameTime(ms);
    UpdateSound();
    // Whole samples only: 17 ms gives 749, the fraction of 749.7 being dropped.
    MixFrames(44100 * ms / 1000);
    UpdateEffects();
    UpdateShots();
    // All controls run before any fighter moves, so they act on the positions the previous frame
    // left, whatever their slot order.
    for (uint8_t i = 0; i < count; ++i)
        if (fighters[i]) control(fighters[i], i);
    for (uint8_t i = 0; i < count; ++i) {
        if (!fighters[i]) continue;
        CChara* others[kMaxFighters];
        uint8_t n = 0;
        // Unlike Opponents, this list includes team mates, so movement takes account of them too.
        for (uint8_t j = 0; j < count; ++j)
            if (j != i && fighters[j]) others[n++] = fighters[j];
        fighters[i]->ApplyMovement(others, n, stage);
    }
    if (shotPairs)
        shotPairs();
    else
        HitShotsOnShots(1);
    for (uint8_t i = 0; i < count; ++i) {
        if (!fighters[i]) continue;
        HitShotsOnChara(fighters[i]);
        // Starting at i + 1 resolves each pair once: three fighters give 0-1, 0-2 and 1-2. By the
        // time fighter i is pushed out of the stage, all its pairs are done, so no later contact
        // in this frame can involve it.
        for (uint8_t j = uint8_t(i + 1); j < count; ++j)
            if (fighters[j]) fighters[i]->ResolveContact(fighters[j]);
        if (stage) fighters[i]->PushOutOfStage(stage);
    }
    for (uint8_t i = 0; i < count; ++i)
        if (fighters[i]) fighters[i]->UpdateBattleCamera(&cameras[i], stage);
    HitShotsOnStage(stage);
    ++frame;
}

void BattleFixture::StepFrames(uint32_t frames, uint32_t ms) {
    for (uint32_t k = 0; k < frames; ++k)
        Step(ms);
}

std::string BattleFixture::Violations(const CChara* f) {
    std::string out;
    auto add = [&out](const char* what) { out += out.empty() ? what : std::string(", ") + what; };
    if (!Finite(f->position)) add("position");
    if (!Finite(f->facing)) add("facing");
    if (!Finite(f->velocity)) add("velocity");
    // The ranges are written as negated tests so that a NaN, which fails every comparison, is
    // reported as well.
    if (!(f->hp >= 0 && f->hp <= f->maxHp)) add("hp");
    if (!(f->mp >= 0 && f->mp <= 100)) add("mp");
    if (!(f->burstGauge >= 0 && f->burstGauge <= 100)) add("burst gauge");
    for (float g : f->skillGauges)
        if (!(g >= 0 && g <= 1)) add("skill gauge");
    if (!(f->escapeGauge >= 0 && f->escapeGauge <= 1)) add("escape gauge");
    const uint8_t s = f->state;
    // Rejects 7, 8, 9, 20 and everything above 26.
    if (!(s <= 6 || (s >= 10 && s <= 19) || (s >= 21 && s <= 26))) add("state");
    CChara* self = const_cast<CChara*>(f);
    // The slot number is narrowed to a byte below, so 26 plus bitCount must not exceed 256.
    for (uint32_t slot = 0; slot < 26 + uint32_t(f->bitCount); ++slot) {
        CEffectInstance* e = self->GetEffectSlot(uint8_t(slot));
        if (e && !LiveEffect(e)) add("effect slot");
    }
    return out;
}

uint32_t BattleFixture::CountLiveShots() {
    uint32_t n = 0;
    CShot* tail = GetShotListTail();
    // The head and tail nodes are list ends and are not counted; without a head the answer is 0.
    for (CShot* s = GetShotListHead() ? GetShotListHead()->next : nullptr; s && s != tail; s = s->next)
        ++n;
    return n;
}

void TwoFighterBattle::SetUp() {
    BattleFixture::SetUp();
    // The stage comes before the fighters, or they would not be placed at its start points.
    ASSERT_TRUE(UseStage(0));
    a = AddFighter(0, 0, 0);
    b = AddFighter(1, 1, 1);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    a->SetTarget(b);
    b->SetTarget(a);
}
