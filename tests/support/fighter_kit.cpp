/*
 * Sets up what a fighter test needs: a character definition read by the game's own reader, a
 * skinned model, sounds and effects in the global tables, and fighters copied from the last loaded
 * record. Load must succeed before Fighter or ComFighter, because both go through Adopt, which
 * copies from that record. Separately, SendRecorder replaces the network sender hooks, and each
 * hooked call becomes a SentEvent in one list shared by the whole program. The kit owns the
 * fighters and records it makes and ends them in its destructor.
 */
#include "tests/support/fighter_kit.h"
#include "battle/com_chara.h"
#include "battle/effect_instance.h"
#include "battle/effect_table.h"
#include "engine/frame_timer.h"
#include "engine/graphics/resource_tables.h"
#include "engine/model/skin_mesh_record.h"
#include "engine/sound/sound.h"
#include "fighter/chara.h"
#include "fighter/net_senders.h"
#include "tests/support/sound_harness.h"
#include "tools/writers/efc_writer.h"
#include "tools/writers/xfile_writer.h"

#include <cstring>

const std::vector<float> kKitMotionLengths = {2.0f, 0.5f, 1.0f, 1.5f, 0.2f, 3.0f, 0.7f, 1.2f, 0.4f, 0.6f};

namespace {
// The hooks are plain functions with no user argument, so they need a common list. Creating or
// ending any recorder empties it, so only one should live at a time.
std::vector<SentEvent> Sent;

// Everything starts zeroed, so a field that a hook does not fill reads 0 or false. The target, for
// example, is meaningful only for a created shot.
SentEvent Event(uint8_t kind, uint8_t fighter, uint16_t id) {
    SentEvent e{};
    e.kind = kind;
    e.fighter = fighter;
    e.id = id;
    return e;
}

// Copies the vector, so the event does not depend on the caller's pointer after the call. A null
// pointer is remembered through hasPosition, which tells it apart from a position at the origin.
void At(SentEvent* e, const CkldVector3* p) {
    e->hasPosition = p != nullptr;
    if (p) e->position = *p;
}

uint32_t RecordSound(uint16_t sound, uint8_t fighter, const CkldVector3* position, uint8_t mode,
                     uint8_t loop) {
    SentEvent e = Event(SENT_SOUND, fighter, sound);
    At(&e, position);
    e.slot = loop;
    e.codes[0] = mode;
    Sent.push_back(e);
    return 1;
}

void RecordStopLoop(uint8_t fighter) {
    Sent.push_back(Event(SENT_STOP_LOOP, fighter, 0));
}

// The stop flag selects the event kind, so starts and stops of the same line are counted
// separately.
void RecordVoice(uint8_t line, uint8_t fighter, uint32_t stop) {
    Sent.push_back(Event(stop ? SENT_VOICE_STOP : SENT_VOICE, fighter, line));
}

uint32_t RecordEffect(const CkldVector3* position, const CkldVector3* direction, uint8_t, uint8_t, uint16_t effect,
                      float startTime, uint8_t positionCode, uint8_t rotationCode, uint8_t slot,
                      uint8_t fighter) {
    SentEvent e = Event(SENT_EFFECT, fighter, effect);
    At(&e, position);
    e.hasDirection = direction != nullptr;
    if (direction) e.direction = *direction;
    e.slot = slot;
    e.codes[0] = positionCode;
    e.codes[1] = rotationCode;
    e.value = startTime;
    Sent.push_back(e);
    return 1;
}

void RecordRelease(uint8_t slot, uint8_t fighter) {
    SentEvent e = Event(SENT_EFFECT_RELEASE, fighter, 0);
    e.slot = slot;
    Sent.push_back(e);
}

void RecordModel(uint8_t form, uint8_t fighter) {
    Sent.push_back(Event(SENT_MODEL, fighter, form));
}

void RecordWeaponAnimation(uint8_t weapon, uint8_t animation, uint8_t fighter) {
    SentEvent e = Event(SENT_WEAPON_ANIMATION, fighter, animation);
    e.slot = weapon;
    Sent.push_back(e);
}

// A null fighter becomes 0xFF, so that it is not mistaken for fighter 0.
uint8_t IndexOf(const CChara* f) {
    return f ? f->GetFighterIndex() : 0xFF;
}

void RecordPartner(CChara* owner, uint8_t form, const CkldVector3* position, uint8_t slot) {
    SentEvent e = Event(SENT_PARTNER, IndexOf(owner), form);
    At(&e, position);
    e.slot = slot;
    Sent.push_back(e);
}

void RecordRemoveChildren(CChara* f) {
    Sent.push_back(Event(SENT_REMOVE_CHILDREN, IndexOf(f), 0));
}

uint32_t RecordBit(const CkldVector3* position, const CkldVector3*, CChara* owner, CChara*, uint8_t type,
                   uint8_t index) {
    SentEvent e = Event(SENT_BIT, IndexOf(owner), 0);
    At(&e, position);
    e.codes[0] = type;
    e.codes[1] = index;
    Sent.push_back(e);
    return 1;
}

void RecordShot(const CkldVector3* position, const CkldVector3* direction, float value, uint8_t type,
                CChara* owner, CChara* target, uint16_t serial) {
    SentEvent e = Event(SENT_SHOT_CREATE, IndexOf(owner), serial);
    At(&e, position);
    // hasDirection stays false for shots even when a direction is copied; that flag is set only
    // for spawned effects.
    if (direction) e.direction = *direction;
    e.target = IndexOf(target);
    e.codes[0] = type;
    e.value = value;
    Sent.push_back(e);
}

// The hook receives only the serial, so the fighter is recorded as 0; match a launch to its
// creation by id.
void RecordLaunch(uint16_t serial) {
    Sent.push_back(Event(SENT_SHOT_LAUNCH, 0, serial));
}

void RecordShotEnd(uint16_t serial) {
    Sent.push_back(Event(SENT_SHOT_DESTROY, 0, serial));
}

// A model of the kit: the sample model's frames and mesh with one set per length, each moving
// the arm once over its length.
XFileData KitModel(const std::vector<float>& lengths) {
    XFileData d = XSampleModel();
    d.animationSets.clear();
    for (size_t i = 0; i < lengths.size(); ++i) {
        XAnimationSet s;
        s.name = "Set" + std::to_string(i);
        XAnimation a;
        a.frameName = "Arm";
        // Adding 0.5 before the cast rounds to the nearest tick; plain truncation could lose a
        // tick when a length such as 0.7 is slightly low as a float.
        const uint32_t ticks = uint32_t(lengths[i] * d.ticksPerSecond + 0.5);
        // The arm ends at a height equal to the set number: set 3 moves it from (1, 0, 0) to (1,
        // 3, 0), while set 0 keeps it still. The pose therefore shows which set is playing.
        a.position = {{0, {1, 0, 0}}, {ticks, {1, float(i), 0}}};
        s.animations = {a};
        s.lastKeyTime = ticks;
        d.animationSets.push_back(s);
    }
    return d;
}

} // namespace

SendRecorder::SendRecorder() {
    Sent.clear();
    // Zeroed first, so any hook not assigned below is null.
    CNetSenderHooks h{};
    h.fighterSound = RecordSound;
    h.stopLoopSound = RecordStopLoop;
    h.voice = RecordVoice;
    h.effectSpawn = RecordEffect;
    h.effectRelease = RecordRelease;
    h.modelChange = RecordModel;
    h.weaponAnimation = RecordWeaponAnimation;
    h.spawnPartner = RecordPartner;
    h.removeChildFighters = RecordRemoveChildren;
    h.bitState = RecordBit;
    h.shotCreate = RecordShot;
    h.shotSecondPhase = RecordLaunch;
    h.shotDestroy = RecordShotEnd;
    SetNetSenderHooks(&h);
}

SendRecorder::~SendRecorder() {
    // Uninstalls the hooks, so later sends no longer reach the list.
    SetNetSenderHooks(nullptr);
    Sent.clear();
}

const std::vector<SentEvent>& SendRecorder::Events() const {
    return Sent;
}

size_t SendRecorder::Count(uint8_t kind) const {
    size_t n = 0;
    for (const SentEvent& e : Sent)
        n += e.kind == kind;
    return n;
}

size_t SendRecorder::Count(uint8_t kind, uint16_t id) const {
    size_t n = 0;
    for (const SentEvent& e : Sent)
        n += e.kind == kind && e.id == id;
    return n;
}

std::vector<SentEvent> SendRecorder::Of(uint8_t kind) const {
    std::vector<SentEvent> out;
    for (const SentEvent& e : Sent)
        if (e.kind == kind) out.push_back(e);
    return out;
}

void SendRecorder::Clear() {
    Sent.clear();
}

void FighterEnd::operator()(CChara* f) const {
    f->Destroy();
}

FighterPtr NewFighter() {
    return FighterPtr(new CChara());
}

// Milliseconds and seconds are separate globals and must change together: 17 ms also sets 0.017 s.
void SetFrameTime(uint32_t ms) {
    FrameMs = ms;
    FrameSeconds = float(ms) * 0.001f;
}

FighterKit::FighterKit() : record(nullptr) {
    const std::string model = WriteTempFile("kit_model.x", XWriteText(KitModel(kKitMotionLengths)));
    InitEffectList();
    StartTestSound(128);
    // The same model file fills both skin slots, so an animated weapon has the same sets and
    // lengths as the body.
    LoadSkinFile(model.c_str(), kSkin);
    LoadSkinFile(model.c_str(), kWeaponSkin);
    SetFrameTime(17);
}

// The order matters: effect instances point into their definitions, and fighters share arrays with
// their records, so the users go before what they use. Tests must not destroy the kit's fighters
// themselves, since each is destroyed here.
FighterKit::~FighterKit() {
    KillAllEffects();
    for (CChara* f : fighters_)
        f->Destroy();
    for (CCharaRecord* r : records_) {
        FreeCharaRecord(r);
        delete r;
    }
    ReleaseEffectList();
    FreeAllEffectDefinitions();
    FreeAllSkins();
    FreeAllSounds();
    StopTestSound();
}

// Returned by value, so a test can alter its copy before passing it to Load.
TestChara FighterKit::Chara() {
    TestChara c;
    SetCharaHead(&c, "Kit", "Kit\\kit.x", 3);
    SetCharaParts(&c, 1, 4);
    SetCharaU8(&c, 294, 1);       // type 1
    SetCharaU16(&c, 298, 600);    // max HP
    SetCharaF32(&c, 312, 30);     // move speed
    SetCharaF32(&c, 316, 60);     // dash speed
    SetCharaU8(&c, 324, 0);       // start weapon
    SetCharaU8(&c, 326, 1);       // intro weapon
    SetCharaU8(&c, 330, 255);     // no form to return to
    SetCharaU8(&c, 331, 255);     // no burst form
    SetCharaU16(&c, 332, 0xFFFF); // no aura
    for (size_t k = 0; k < 3; ++k)
        SetCharaU8(&c, 334 + k, 255);
    SetCharaF32(&c, 340, 0.5f);
    SetCharaU8(&c, 1208, 6); // trail 0: 6 points
    SetCharaU8(&c, 1240, 4); // trail 1: 4 points
    SetCharaF32(&c, 1280, 8);
    SetCharaF32(&c, 1284, 2);
    SetCharaF32(&c, 1288, 2);
    SetCharaF32(&c, 1292, 4);
    SetCharaF32(&c, 1296, 2);
    for (int k = 0; k < 7; ++k)
        c.variants[k] = {"own.png", "v1.png", "v2.png"};
    // Replaces one of the rows just filled, so the character has both rows with variants and a row
    // with a single texture.
    c.variants[3] = {"own.png"};
    for (int i = 0; i < 8; ++i)
        c.hitSpheres.push_back(
            TestCharaHitSphere{i == 1 ? "Arm" : "Body", 1.0f, uint8_t(i == 3 ? 2 : 0), {}});
    c.attachPoints = {TestCharaAttachPoint{0, {0, 0, -1}}, TestCharaAttachPoint{1, {0, 0, -1}},
                      TestCharaAttachPoint{1, {0, 1, 0}}};
    TestCharaWeapon sword{"Kit\\sword.x"};
    sword.animated = 1;
    c.weapons = {sword, TestCharaWeapon{"Kit\\shield.x"}};
    c.bits = {TestCharaBit{"Arm"}, TestCharaBit{"Body"}};
    for (int v = 0; v < 26; ++v) {
        TestCharaVoice voice;
        voice.file = "Kit\\vo" + std::to_string(v) + ".wav";
        voice.priority = float(v % 4);
        voice.expression[0] = uint8_t(v);
        voice.expression[1] = uint8_t(v + 1);
        voice.expression[2] = uint8_t(v + 2);
        c.voices.push_back(voice);
    }
    // Role r plays set r mod 10, so every role of the core has a motion of known length; the
    // roles that loop play the neutral set 0.
    for (int r = 0; r < 100; ++r)
        c.motionTable[r] = uint8_t(r % 10);
    // Must follow the general fill: role 17 would otherwise keep set 7 (1.2 s) instead of set 0 (2
    // s).
    for (int r : {17, 42, 43, 78, 79, 80, 81, 82, 83, 94, 95})
        c.motionTable[r] = 0;
    c.partMotions = {{1, 2, 3, 4}};
    c.expressions[0] = {{{0, 0}}};
    return c;
}

namespace {
// Reads the definition into r and binds the kit's model, weapon and voice sounds.
bool ReadKitRecord(CCharaRecord* r, const TestChara& c, uint8_t formId, FighterKit* kit) {
    const std::string bytes = MakeCharaFile(c);
    if (!ReadCharaRecordBytes(r, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), formId))
        return false;
    r->skinId = FighterKit::kSkin;
    // Only animated weapon rows get a skin; static ones get model id 0.
    for (uint8_t i = 0; i < r->weaponCount; ++i)
        r->weapons[i].modelId = r->weapons[i].animated ? FighterKit::kWeaponSkin : 0;
    for (uint16_t v = 0; v < r->voiceCount; ++v) {
        r->voices[v].soundId = uint16_t(FighterKit::kVoiceSound + v % 8);
        kit->DefineSound(r->voices[v].soundId);
    }
    return true;
}
} // namespace

bool FighterKit::Load(const TestChara& c, uint8_t formId) {
    // The fighters made from the last record share its arrays: it stays until the kit ends.
    CCharaRecord* r = AddRecord(c, formId);
    if (!r) return false;
    // Assigned only after a successful read, so a refused definition leaves the previous record
    // current.
    record = r;
    // The model's hit spheres on the record's bones, as the character loader gives them.
    if (CSkinMeshRecord* skin = GetSkin(kSkin)) {
        // The skin slot is shared, so these spheres replace those of an earlier Load, also for
        // fighters already made. AddRecord alone leaves them as they are.
        skin->SetHitSphereCount(r->hitSphereCount);
        for (uint8_t i = 0; i < r->hitSphereCount; ++i)
            skin->SetHitSphere(r->hitSpheres[i].boneName, r->hitSpheres[i].radius, r->hitSpheres[i].mask, i);
    }
    return true;
}

CCharaRecord* FighterKit::AddRecord(const TestChara& c, uint8_t formId) {
    CCharaRecord* r = new CCharaRecord();
    // Stored before reading, so a refused record is still released with the kit.
    records_.push_back(r);
    return ReadKitRecord(r, c, formId, this) ? r : nullptr;
}

CChara* FighterKit::Fighter(uint32_t bit, uint8_t team, uint8_t colour) {
    return Adopt(new CChara(), bit, team, colour);
}

CComChara* FighterKit::ComFighter(uint32_t bit, uint8_t team, uint8_t colour) {
    CComChara* f = new CComChara();
    // Adopt returns the base type, so the derived pointer is kept here for the caller.
    Adopt(f, bit, team, colour);
    return f;
}

CChara* FighterKit::Adopt(CChara* f, uint32_t bit, uint8_t team, uint8_t colour) {
    // Copies only the record part of the fighter, and does it first because the motion set below
    // is looked up in the copied table.
    static_cast<CCharaRecord&>(*f) = *record;
    f->ResetForBattle(bit, team, colour);
    f->CreateAnimControllers();
    f->SetMotion(f->motionTable[0], 1, 1);
    fighters_.push_back(f);
    return f;
}

void FighterKit::Frame(CChara* f, CBattleCamera* camera) {
    // Cleared before the state runs, so afterwards it holds this frame's movement and not a sum
    // over frames.
    f->displacement = CkldVector3();
    f->RunState(camera, nullptr, 0);
    f->UpdateStatus();
    f->UpdateAnimRate();
}

// Writes an effect with one emitter whose two keys span the length, then loads it into slot n.
void FighterKit::DefineEffect(uint16_t n, float length) {
    TestEfc efc;
    TestEfcEmitter e;
    e.start = 0;
    e.end = length;
    TestEfcKey k0, k1;
    k1.time = length;
    e.keys = {k0, k1};
    efc.emitters = {e};
    const std::string name = "kit" + std::to_string(n) + ".efc";
    WriteFileBytes(folder_.File(name), MakeEfc(efc));
    // The bare name resolves because the kit's temporary folder, where the file was just written,
    // is the current folder.
    LoadEffectDefinitionFile(name.c_str(), n, 0, nullptr);
}

size_t FighterKit::CountLiveEffects(uint16_t n) {
    const CEffectDefinition* d = GetEffectDefinition(n);
    size_t count = 0;
    // A node is counted only if another follows it, so the last node of the list is left out. An
    // undefined effect counts 0.
    for (CEffectInstance* e = GetFirstEffect(); d && e && e->GetNext(); e = e->GetNext())
        count += e->definition == &d->data;
    return count;
}

void FighterKit::DefineSound(uint16_t n) {
    // The first sound in a slot stays; defining it again changes nothing.
    if (GetSoundRecord(n)) return;
    const std::vector<uint8_t> wave = RampWave(441);
    LoadSoundMemory("kit.wav", wave.data(), uint32_t(wave.size()), 0, n, 4);
}
