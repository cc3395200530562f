// The sample game data, written with the same writers the tests use for the readers.
#include "tools/sample_content/sample_builder.h"
#include "battle/battle_resources.h"
#include "battle/effect_file.h"
#include "engine/data_packs.h"
#include "fighter/chara_record.h"
#include "modes/versus_pictures.h"
#include "modes/story_pictures.h"
#include "tools/sample_content/story_art.h"
#include "platform/sys/sys.h"
#include "shell/resource_catalogue_table.h"
#include "tools/sample_content/battle_art.h"
#include "tools/sample_content/dxt_encoder.h"
#include "tools/sample_content/effect_art.h"
#include "tools/sample_content/figure_mesh.h"
#include "tools/sample_content/figure_model.h"
#include "tools/sample_content/lobby_content.h"
#include "tools/sample_content/placeholder_art.h"
#include "tools/sample_content/sample_modes.h"
#include "tools/sample_content/sample_skills.h"
#include "tools/sample_content/sprite_sheets.h"
#include "tools/sample_content/stage_art.h"
#include "tools/writers/chara_file_writer.h"
#include "tools/writers/efc_writer.h"
#include "tools/writers/file_bytes.h"
#include "tools/writers/image_writer.h"
#include "tools/writers/index_writer.h"
#include "tools/writers/movie_writer.h"
#include "tools/writers/ogg_writer.h"
#include "tools/writers/pack_writer.h"
#include "tools/writers/stage_writer.h"
#include "tools/writers/triangle_mesh_writer.h"
#include "tools/writers/wave_writer.h"
#include "tools/writers/xfile_writer.h"

#include <algorithm>
#include <cmath>
#include <array>
#include <cstdio>
#include <map>
#include <set>

namespace {
enum { CHARACTER_COUNT = 27, STAGE_COUNT = 12 };
// The mesh slot of the stage wall the barrier glows on.
const uint16_t kStageWallMesh = 0;

using Packs = std::map<std::string, std::vector<uint8_t>>[DATA_PACK_COUNT];

bool EndsWith(const std::string& s, const char* tail) {
    const std::string t = tail;
    if (s.size() < t.size()) return false;
    for (size_t i = 0; i < t.size(); ++i)
        if (tolower((unsigned char)s[s.size() - t.size() + i]) != tolower((unsigned char)t[i])) return false;
    return true;
}

bool StartsWith(const std::string& s, const char* head) {
    return s.rfind(head, 0) == 0;
}

std::string ToLinuxPath(const std::string& folder, const std::string& gamePath) {
    std::string path = folder + gamePath;
    for (char& c : path)
        if (c == '\\') c = '/';
    return path;
}

std::vector<uint8_t> Bytes(const std::string& s) {
    return std::vector<uint8_t>(s.begin(), s.end());
}

// Pictures the shell cuts atlas areas from are full 1024 squares; effect sprites are small.
uint32_t TextureSize(const std::string& name) {
    if (StartsWith(name, "Texture\\Title\\") || StartsWith(name, "Texture\\Battle\\") ||
        StartsWith(name, "Texture\\Story\\") || StartsWith(name, "Texture\\Loading\\") ||
        StartsWith(name, "Illust\\Loading_"))
        return 1024;
    if (StartsWith(name, "Effect\\")) return 64;
    return 256;
}

uint64_t HashOf(const std::vector<uint8_t>& bytes) {
    uint64_t h = 1469598103934665603ull;
    for (uint8_t b : bytes)
        h = (h ^ b) * 1099511628211ull;
    return h;
}

// The pictures of this build made to show their own name, by the hash of their bytes (a later
// step may put another picture in their place).
std::map<std::string, uint64_t>& Labelled() {
    static std::map<std::string, uint64_t> names;
    return names;
}
std::vector<std::string>& LastLabelled() {
    static std::vector<std::string> names;
    return names;
}

// A sprite sheet shows in each area what it stands for, an effect its light; other pictures
// show their name.
std::vector<uint8_t> Picture(const std::string& name) {
    const uint32_t size = TextureSize(name);
    if (EndsWith(name, ".bmp")) return LabelBmp(size, size, name);
    const std::vector<SheetArea> areas = SheetAreas(name);
    if (!areas.empty()) return EncodeDxtDds(size, size, PaintSheet(size, size, name, areas));
    if (IsEffectPicture(name)) return EffectPicture(name, size);
    std::vector<uint8_t> label = LabelDds(size, size, name);
    Labelled()[name] = HashOf(label);
    return label;
}

// A model's material textures into its pack, each showing its own name.
void AddModelTextures(std::map<std::string, std::vector<uint8_t>>& pack, const std::string& model,
                      uint32_t materials) {
    for (uint32_t k = 0; k < materials; ++k) {
        const std::string name = TextureName(model, k);
        if (!pack.count(name)) pack[name] = Picture(name);
    }
}

// A static model: one textured box in a single frame.
std::vector<uint8_t> BoxModel(const std::string& name) {
    FigureMesh m({"Root"});
    m.SetEmissive(0);
    m.Box(0, 0, {0, 1, 0}, {1, 1, 1});
    return XWriteBinary(StaticModelData(m.Finish("Box", {TextureName(name, 0)}, {})));
}

// A tone of the given length; the pitch comes from the name so sounds tell apart.
std::vector<int16_t> Tone(const std::string& name, float seconds, uint16_t channels, uint32_t rate) {
    uint32_t h = 0;
    for (unsigned char c : name)
        h = h * 31 + c;
    const float pitch = 220.0f + float(h % 660);
    const uint32_t frames = uint32_t(seconds * float(rate));
    std::vector<int16_t> out(size_t(frames) * channels);
    for (uint32_t i = 0; i < frames; ++i) {
        const float t = float(i) / float(rate);
        const float fade = std::min(1.0f, std::min(t, seconds - t) * 50.0f);
        const int16_t v = int16_t(6000.0f * fade * std::sin(6.2831853f * pitch * t));
        for (uint16_t ch = 0; ch < channels; ++ch)
            out[size_t(i) * channels + ch] = v;
    }
    return out;
}

std::vector<uint8_t> Sound(const std::string& name, bool music) {
    const float seconds = music ? 3.0f : 0.25f;
    if (EndsWith(name, ".ogg")) return EncodeOgg(Tone(name, seconds, 2, 44100), 2, 44100);
    WaveSpec spec;
    spec.channels = 1;
    spec.sampleRate = 22050;
    spec.data = Pcm16Bytes(Tone(name, seconds, 1, 22050));
    return WriteWave(spec);
}

// The sizes of a glow-and-burst definition: the glow grows from `glowFrom` to `glowTo` across
// its 0.6 s, raised `lift` off the effect's place; its particles start at `burstFrom` (ending at
// `burstTo`, or at the glow's end size when 0), spawn up to `spawnMax` out and fly at `speed`.
struct GlowBurstSizes {
    float glowFrom, glowTo, lift, burstFrom, burstTo, spawnMax, speed;
};

// An effect definition of two emitters on the texture: a fading glow, and a burst of
// particles that fly out, grow and fade, both facing the camera with additive blending.
std::vector<uint8_t> GlowBurstEffect(const std::string& texture, const GlowBurstSizes& z) {
    TestEfcKey bright, faded;
    bright.position[1] = faded.position[1] = z.lift;
    bright.scale[0] = bright.scale[1] = bright.scale[2] = z.glowFrom;
    faded.time = 0.6f;
    faded.scale[0] = faded.scale[1] = faded.scale[2] = z.glowTo;
    faded.alpha = 0;
    TestEfcEmitter glow;
    glow.file = texture;
    glow.kind = EFC_KIND_TEXTURE;
    glow.flags = EFC_LERP_SCALE | EFC_LERP_ALPHA;
    glow.queue = 1;
    glow.billboard = 1;
    glow.blendMode = 2;
    glow.start = 0;
    glow.end = 0.6f;
    glow.keys = {bright, faded};
    TestEfcEmitter burst = glow;
    burst.particleFlag = 1;
    burst.particleCount = 6;
    burst.spawnMin = 0;
    burst.spawnMax = z.spawnMax;
    burst.motion = EFC_MOVE_X | EFC_MOVE_Y | EFC_MOVE_Z;
    burst.speed = z.speed;
    burst.keys[0].scale[0] = burst.keys[0].scale[1] = burst.keys[0].scale[2] = z.burstFrom;
    if (z.burstTo > 0) burst.keys[1].scale[0] = burst.keys[1].scale[1] = burst.keys[1].scale[2] = z.burstTo;
    TestEfc f;
    f.emitters = {glow, burst};
    return Bytes(MakeEfc(f));
}

// The definition every other effect slot uses: a glow of 3 growing to 6 units (a fighter is 8
// tall), a burst of particles 1.5 units across flying out fast.
std::vector<uint8_t> EffectDefinition(const std::string& texture) {
    return GlowBurstEffect(texture, {3, 6, 0, 1.5f, 0, 4, 40});
}

// The running dust (effect 3, spawned every 0.2 s under a running fighter): a small puff at the
// feet, 1.2 units across growing to 2.4 (a fighter is 8 tall), with a few motes drifting a
// little way out.
// It has the emitters and particles of the other definitions, so each puff takes as many of
// the shared random numbers as before and the battles the computer fights stay the same.
const uint16_t kRunDustEffect = 3;

std::vector<uint8_t> RunDustEffect(const std::string& texture) {
    return GlowBurstEffect(texture, {0.6f, 1.2f, 0.6f, 0.3f, 0.6f, 0.5f, 2});
}

// The definitions of the shots that strike with their particles: particles flying along
// jagged paths out from the effect, the path growing over the effect's window.
const uint16_t ParticleShotEffects[] = {252, 439, 440};

std::vector<uint8_t> ParticlePathEffect(const std::string& texture) {
    TestEfcKey key;
    key.scale[0] = key.scale[1] = key.scale[2] = 6;
    TestEfcEmitter path;
    path.file = texture;
    path.kind = EFC_KIND_TEXTURE;
    path.flags = EFC_PATH;
    path.queue = 1;
    path.billboard = 1;
    path.blendMode = 2;
    path.start = 0;
    path.end = 1.0f;
    path.particleFlag = 1;
    path.particleCount = 4;
    path.spawnMin = 0;
    path.spawnMax = 2;
    path.segments = 6;
    path.pathMode = EFC_PATH_JAGGED;
    path.pathEnd[2] = -120;
    path.jitter[0] = path.jitter[1] = 4;
    path.keys = {key};
    TestEfc f;
    f.emitters = {path};
    return Bytes(MakeEfc(f));
}

bool IsParticleShotEffect(uint16_t slot) {
    for (uint16_t n : ParticleShotEffects)
        if (n == slot) return true;
    return false;
}

// The sprite an effect definition draws: the card effects of the sealing spell (effects 119 to
// 136, one per roster entry) show that entry's card texture where it has been loaded; the
// others take one of the sprites in turn.
std::string EffectSprite(const CatalogueEntry& e, const std::vector<std::string>& sprites) {
    const std::string card = "Data\\Efc_torven_sp5_";
    if (e.slot >= 119 && e.slot <= 136 && StartsWith(e.name, card.c_str()) && EndsWith(e.name, ".efc")) {
        const std::string entry(e.name + card.size());
        const std::string name = "Effect\\Efc_torven_card_" + entry.substr(0, entry.size() - 4) + ".dds";
        if (std::find(sprites.begin(), sprites.end(), name) != sprites.end()) return name;
    }
    return sprites[e.slot % sprites.size()];
}

void AddCatalogue(Packs& packs) {
    const CatalogueEntry* entries = GetCatalogueEntries();
    // Effect sprites that start-up has loaded before each effect definition: the catalogue's
    // groups load in table order, the initialisation's own lists after them.
    std::vector<std::string> sprites;
    for (size_t i = 0; i < GetCatalogueEntryCount(); ++i) {
        const CatalogueEntry& e = entries[i];
        const bool catalogueGroup = e.phase >= PHASE_C1 && e.phase <= PHASE_C4;
        if (e.kind == CAT_TEXTURE && catalogueGroup && StartsWith(e.name, "Effect\\"))
            sprites.push_back(e.name);
        auto& pack = packs[e.pack];
        if (pack.count(e.name)) continue;
        switch (e.kind) {
        case CAT_TEXTURE:
            pack[e.name] = Picture(e.name);
            break;
        case CAT_MESH:
            if (e.slot == kStageWallMesh) {
                pack[e.name] = StageWallModel(e.name);
                pack[TextureName(e.name, 0)] = StageWallPicture();
                break;
            }
            pack[e.name] = BoxModel(e.name);
            AddModelTextures(pack, e.name, 1);
            break;
        case CAT_SKIN:
            pack[e.name] = SummonModel(e.slot, e.name);
            for (uint32_t k = 0; k < SummonMaterials(e.slot); ++k)
                pack[TextureName(e.name, k)] = SummonPicture(e.slot, k);
            break;
        case CAT_SOUND:
            pack[e.name] = Sound(e.name, e.stream != 0);
            break;
        case CAT_EFFECT:
            if (sprites.empty() || !catalogueGroup)
                pack[e.name] = Bytes(MakeEfc(TestEfc{}));
            else if (e.slot == kRunDustEffect)
                pack[e.name] = RunDustEffect(EffectSprite(e, sprites));
            else if (IsParticleShotEffect(e.slot))
                pack[e.name] = ParticlePathEffect(sprites[e.slot % sprites.size()]);
            else
                pack[e.name] = EffectDefinition(EffectSprite(e, sprites));
            break;
        default:
            break;
        }
    }
}

// Resources the scenes and battles load by name after start-up.
void AddSceneResources(Packs& packs) {
    const char* gameTextures[] = {"Texture\\Title\\Title_01.dds", "Texture\\Battle\\Select_07.dds"};
    for (const char* name : gameTextures)
        packs[PACK_GAMEDATA][name] = Picture(name);
    // The versus select screens' textures, each picture painted where the screens cut it.
    for (const VersusTexture& t : VersusTextures)
        packs[PACK_GAMEDATA][t.entry] = Picture(t.entry);
    packs[PACK_SOUNDDATA]["Sound\\Title\\Bgm_Title.ogg"] = Sound("Sound\\Title\\Bgm_Title.ogg", true);
    for (int i = 0; i < BATTLE_TRACK_COUNT; ++i)
        packs[PACK_SOUNDDATA][BattleTracks[i].entry] = Sound(BattleTracks[i].entry, true);
    for (uint8_t i = 0; i < LOADING_PICTURE_COUNT; ++i) {
        const LoadingPicture p = GetLoadingPicture(i);
        packs[p.pack][p.entry] = Picture(p.entry);
    }
    for (int i = 1; i <= 18; ++i) {
        char name[32];
        snprintf(name, sizeof name, "Illust\\Illust%02d.bmp", i);
        // The missions' reward illustrations: two characters before a stage.
        packs[PACK_LOADING][name] =
            WriteBmp24(256, 256, PaintSheet(256, 256, name, {{{0, 0, 256, 256}, SHEET_SCENE, "", 40 + i}}));
    }
    // The shader entry only names the effects built into the program.
    packs[PACK_GAMEDATA]["Shader\\QZVEffects.fx"] = Bytes("// QZV custom effects: built into the program.\n");
}

// The story scripts with their event files, pictures and music.
void AddStoryContent(Packs& packs) {
    const SampleStory story = MakeSampleStory();
    for (const auto& [name, text] : story.texts)
        packs[PACK_STORYDATA][name] = Bytes(text);
    for (const std::string& name : story.pictures)
        packs[PACK_STORYDATA][name] = Picture(name);
    for (const std::string& name : StoryScenePictures())
        packs[PACK_STORYDATA][name] = Picture(name);
    for (int r = 0; r < STORY_LOADING_PICTURES; ++r)
        packs[r < STORY_LOADING_MAIN_PACK ? PACK_GAMEDATA : PACK_EXDATA01][StoryLoadingTable[r]] =
            Picture(StoryLoadingTable[r]);
    for (const std::string& name : story.music)
        packs[PACK_SOUNDDATA][name] = Sound(name, true);
}

std::string Numbered(const char* format, int n) {
    char name[64];
    snprintf(name, sizeof name, format, n);
    return name;
}

bool WriteLoose(const std::string& folder, const std::string& gamePath, const std::vector<uint8_t>& bytes,
                std::string* reason) {
    const std::string path = ToLinuxPath(folder, gamePath);
    const size_t slash = path.rfind('/');
    if (slash != std::string::npos && !SysMakeFolders(path.substr(0, slash))) {
        *reason = "cannot make the folder of " + path;
        return false;
    }
    if (!WriteFileBytes(path, bytes)) {
        *reason = "cannot write " + path;
        return false;
    }
    return true;
}

// The set each motion role plays: runs of roles from `first` share a set. Roles that loop when
// set (the charge loop and some skill poses) stay 0, which marks them absent. The reactions
// that hand over to a recovery by motion (tumbles, blow-aways) play sets of their own, and so
// do the motions that the actions tell from the one before them (the run's stop, the dash's
// end, the shot's follow-up, the shot on the move, the dash attack's wind-up and blow).
void FillMotionTable(uint8_t* table) {
    static const struct {
        uint8_t first, set;
    } runs[] = {{0, 0},   {1, 1},   {5, 3},   {7, 2},   {8, 21},  {9, 4},   {10, 22}, {11, 3},  {15, 5},
                {16, 6},  {17, 0},  {18, 16}, {19, 3},  {20, 7},  {25, 8},  {26, 19}, {27, 20}, {28, 17},
                {30, 18}, {32, 17}, {34, 9},  {38, 3},  {40, 7},  {41, 0},  {47, 10}, {48, 23}, {49, 10},
                {50, 24}, {51, 11}, {61, 12}, {62, 27}, {63, 28}, {64, 25}, {65, 26}, {66, 13}, {78, 0},
                {84, 13}, {94, 0},  {96, 13}, {98, 15}, {99, 14}};
    const size_t n = sizeof runs / sizeof runs[0];
    for (size_t i = 0; i < n; ++i) {
        const int last = i + 1 < n ? runs[i + 1].first : 100;
        for (int r = runs[i].first; r < last; ++r)
            table[r] = runs[i].set;
    }
}

// Placeholder numbers for the fixed block: a fighter of middling speed and strength.
void SetSampleFixedBlock(TestChara* c, int i, const std::string& model) {
    SetCharaHead(c, Numbered("Sample %02d", i + 1), model, uint8_t(i % 18));
    SetCharaU8(c, 294, uint8_t(i % 4));
    SetCharaParts(c, 1, 4);
    SetCharaU16(c, 298, 1000);
    for (int g = 0; g < 3; ++g)
        SetCharaF32(c, 300 + 4 * size_t(g), 0.1f);
    SetCharaF32(c, 312, 30); // walking speed, units per second
    SetCharaF32(c, 316, 45); // running speed
    SetCharaF32(c, 320, 10);
    SetCharaU16(c, 328, 0xFFFF); // no burst effect
    SetCharaU8(c, 330, 255);     // no forms
    SetCharaU8(c, 331, 255);
    SetCharaU16(c, 332, 0xFFFF); // no aura
    for (int k = 0; k < 3; ++k)
        SetCharaU8(c, 334 + size_t(k), 255);
    SetCharaF32(c, 340, 0.5f);
    SetCharaU8(c, 344, 3);
    SetCharaU8(c, 345, 4);
    SetCharaU16(c, 346, 0xFFFF);
    for (size_t m = 0; m < 14; ++m) {
        SetCharaU16(c, 348 + 2 * m, 60);
        SetCharaF32(c, 376 + 4 * m, 100);
        SetCharaF32(c, 432 + 4 * m, 0.1f);
        SetCharaF32(c, 488 + 4 * m, 0.2f);
        SetCharaF32(c, 544 + 4 * m, 5);
        SetCharaU8(c, 600 + m, m < 10 ? 0x08 : 0x18); // the right arm; specials both arms
        SetCharaU8(c, 614 + m, 1);
        SetCharaF32(c, 628 + 4 * m, 0.2f);
        SetCharaU8(c, 698 + m, 255);
        SetCharaU16(c, 712 + 2 * m, 24);
        SetCharaU16(c, 740 + 2 * m, 0xFFFF);
        SetCharaU16(c, 768 + 2 * m, 0xFFFF);
        SetCharaU16(c, 796 + 2 * m, 0xFFFF);
    }
    SetCharaU16(c, 840, 3);
    SetCharaU16(c, 842, 5);
    SetCharaF32(c, 844, 8);
    SetCharaF32(c, 848, 0.5f);
    SetCharaF32(c, 852, 0.1f);
    SetCharaU32(c, 856, 1); // shots on the move
    SetCharaName(c, 863, 64, "Head");
    // The guard: a disc of radius 4 held 2 units ahead at chest height, 60 degrees each way,
    // 15 MP per second.
    SetCharaF32(c, 932, 15);
    SetCharaF32(c, 936, 60);
    SetCharaF32(c, 940, 4);
    SetCharaF32(c, 948, 4);
    SetCharaF32(c, 952, -2);
    SetCharaF32(c, 956, 0.2f);
    for (size_t g = 0; g < 3; ++g)
        SetCharaU16(c, 960 + 2 * g, 0xFFFF);
    // Empty skill slots.
    for (size_t k = 0; k < 5; ++k)
        SetCharaU8(c, 1128 + 16 * k, 255);
    // The weapon's trail: eight points from the middle of the blade to its tip.
    float first[3], second[3];
    WeaponTrail(i, first, second);
    SetCharaU8(c, 1208, 8);
    SetCharaU8(c, 1209, kHandBoneR);
    SetCharaU8(c, 1224, kHandBoneR);
    for (size_t k = 0; k < 3; ++k) {
        SetCharaF32(c, 1212 + 4 * k, first[k]);
        SetCharaF32(c, 1228 + 4 * k, second[k]);
    }
    SetCharaU8(c, 1277, 30); // the weapon trails' trace texture
    SetCharaF32(c, 1280, 8); // height
    SetCharaF32(c, 1284, 2); // radius
    SetCharaF32(c, 1288, 2); // body box half extents
    SetCharaF32(c, 1292, 4);
    SetCharaF32(c, 1296, 2);
}

// A weapon row held in a hand of the figure, turned as its kind is held.
TestCharaWeapon HeldWeapon(int record, int row, const std::string& model, uint8_t hand, uint32_t animated) {
    TestCharaWeapon w{model};
    w.handBone = hand;
    w.animated = animated;
    if (row != 1) WeaponGrip(record, row, w.gripAngles, w.grip);
    return w;
}

// Voice lines 0 to 25: the core plays lines 2 to 25. Hurt lines outrank the calls, the burst
// and the end of the battle outrank both.
float VoicePriority(int line) {
    if (line >= 15 && line <= 16) return 4;
    if (line == 13) return 3;
    if (line >= 3 && line <= 8) return 2;
    return 1;
}

// Character i: its definition file, with the models, textures and voices it names put in its
// pack so that it loads. Every pack also holds one staff model and one set of voice lines that
// the characters share by name.
std::string SampleChara(int i, std::map<std::string, std::vector<uint8_t>>& pack) {
    const std::string dir = Numbered("Model\\Sample%02d\\", i + 1);
    const std::string model = dir + "Sample.x", weapon = dir + "Weapon.x", shield = dir + "Shield.x";
    const std::string staff = "Model\\Common\\Staff.x";
    pack[model] = CharacterModel(i, model);
    for (uint32_t k = 0; k < 6; ++k)
        pack[TextureName(model, k)] = CharacterPicture(i, k, 0);
    pack[weapon] = WeaponModel(i, 0, weapon);
    pack[TextureName(weapon, 0)] = WeaponPicture(i, 0, 0);
    pack[shield] = ShieldModel(i, shield);
    pack[TextureName(shield, 0)] = ShieldPicture(i);
    if (!pack.count(staff)) {
        pack[staff] = StaffModel(staff);
        pack[TextureName(staff, 0)] = StaffPicture();
    }

    TestChara c;
    SetSampleFixedBlock(&c, i, model);
    // Variant lists: entry 0 names the material's own texture; the others are in the pack.
    const int variantCounts[7] = {4, 3, 2, 1, 1, 2, 2};
    for (int k = 0; k < 7; ++k) {
        const std::string own = k < 6 ? TextureName(model, uint32_t(k)) : TextureName(weapon, 0);
        c.variants[k].push_back(own.substr(0, 63));
        for (int v = 1; v < variantCounts[k]; ++v) {
            std::string name = own.substr(0, own.size() - 4) + "_" + std::to_string(v) + ".dds";
            pack[name] =
                k < 6 ? CharacterPicture(i, uint32_t(k), uint32_t(v)) : WeaponPicture(i, 0, uint32_t(v));
            c.variants[k].push_back(name);
        }
    }
    // Hurt spheres (mask 0) on the body, sphere 1 the body sphere; attack spheres at the fists
    // ahead of the arms and at the foot, so that a blow reaches a fighter standing at arm's length.
    c.hitSpheres = {TestCharaHitSphere{"Hips", 2, 0, {0, 0, 0}},
                    TestCharaHitSphere{"Chest", 2, 0, {0, 0, 0}},
                    TestCharaHitSphere{"Head", 1.2f, 0, {0, 0.4f, 0}},
                    TestCharaHitSphere{"ArmR", 1.2f, 8, {0, 0, -2.5f}},
                    TestCharaHitSphere{"ArmL", 1.2f, 16, {0, 0, -2.5f}},
                    TestCharaHitSphere{"Legs", 1.5f, 0, {0, 0, 0}},
                    TestCharaHitSphere{"Legs", 1, 32, {0, -1, -2}}};
    // The muzzles at the hands.
    c.attachPoints = {TestCharaAttachPoint{4, {0, 0, -1}}, TestCharaAttachPoint{3, {0, 0, -1}}};
    // The weapon in the figure's right hand, the shield on its left, the staff in its right.
    c.weapons = {HeldWeapon(i, 0, weapon, kHandBoneR, 1), HeldWeapon(i, 1, shield, kHandBoneL, 0),
                 HeldWeapon(i, 2, staff, kHandBoneR, 0)};
    c.bits = {TestCharaBit{"BitA"}, TestCharaBit{"BitB"}};
    for (int v = 0; v < SampleVoiceLines(i); ++v) {
        TestCharaVoice voice;
        voice.file = Numbered("Sound\\Sample\\Vo_%02d.wav", v);
        voice.priority = VoicePriority(v);
        voice.expression[0] = uint8_t(v % 2);
        voice.expression[2] = uint8_t(v % 2);
        if (!pack.count(voice.file)) pack[voice.file] = Sound(voice.file, false);
        c.voices.push_back(voice);
    }
    FillMotionTable(c.motionTable);
    AddSampleSkills(i, &c);
    // The forms a skill switches to: each its own weapon.
    for (size_t row = 3; row < c.weapons.size(); ++row) {
        const std::string form = dir + "Weapon" + std::to_string(row) + ".x";
        pack[form] = WeaponModel(i, int(row), form);
        pack[TextureName(form, 0)] = WeaponPicture(i, int(row), 0);
        c.weapons[row] = HeldWeapon(i, int(row), form, kHandBoneR, 1);
    }
    c.partMotions = {{kPartSet, kPartSet, kPartSet, kPartSet}};
    c.expressions[0] = {{{0, 0}}, {{1, 0}, {2, 0.1f}, {0, 0.2f}}};
    c.expressions[1] = {{{1, 0}}};
    c.expressions[2] = {{{0, 0}}, {{1, 0}}};
    return MakeCharaFile(c);
}

// A face of the collision mesh as two triangles whose normal (by the stage's rule, (c1 - c0) x
// (c2 - c1)) points along `facing`.
void AddCollisionQuad(std::vector<float>& positions, std::vector<uint32_t>& triangles, const float q[4][3],
                      const float facing[3]) {
    const uint32_t base = uint32_t(positions.size() / 3);
    for (int k = 0; k < 4; ++k)
        positions.insert(positions.end(), q[k], q[k] + 3);
    float a[3], b[3];
    for (int k = 0; k < 3; ++k) {
        a[k] = q[1][k] - q[0][k];
        b[k] = q[2][k] - q[1][k];
    }
    const float n[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    const bool along = n[0] * facing[0] + n[1] * facing[1] + n[2] * facing[2] > 0;
    const uint32_t order[2][6] = {{0, 1, 2, 0, 2, 3}, {0, 2, 1, 0, 3, 2}};
    for (uint32_t k : order[along ? 0 : 1])
        triangles.push_back(base + k);
}

// The stage's collision model: the floor of the box and the eight pillars of its arena model
// (their four sides and tops).
std::string CollisionModel(const float h[3]) {
    std::vector<float> positions;
    std::vector<uint32_t> triangles;
    const float up[3] = {0, 1, 0};
    const float floor[4][3] = {
        {-h[0], -h[1], -h[2]}, {h[0], -h[1], -h[2]}, {h[0], -h[1], h[2]}, {-h[0], -h[1], h[2]}};
    AddCollisionQuad(positions, triangles, floor, up);
    const float px = h[0] * 0.05f, pz = h[2] * 0.05f, top = 0.2f * h[1];
    for (int i = 0; i < 8; ++i) {
        const float angle = float(i) * 0.785398f;
        const float cx = 0.6f * h[0] * std::cos(angle), cz = 0.6f * h[2] * std::sin(angle);
        const float x0 = cx - px, x1 = cx + px, z0 = cz - pz, z1 = cz + pz, y0 = -h[1];
        const float sides[4][4][3] = {{{x0, y0, z0}, {x1, y0, z0}, {x1, top, z0}, {x0, top, z0}},
                                      {{x1, y0, z1}, {x0, y0, z1}, {x0, top, z1}, {x1, top, z1}},
                                      {{x0, y0, z1}, {x0, y0, z0}, {x0, top, z0}, {x0, top, z1}},
                                      {{x1, y0, z0}, {x1, y0, z1}, {x1, top, z1}, {x1, top, z0}}};
        const float out[4][3] = {{0, 0, -1}, {0, 0, 1}, {-1, 0, 0}, {1, 0, 0}};
        for (int f = 0; f < 4; ++f)
            AddCollisionQuad(positions, triangles, sides[f], out[f]);
        const float cap[4][3] = {{x0, top, z0}, {x1, top, z0}, {x1, top, z1}, {x0, top, z1}};
        AddCollisionQuad(positions, triangles, cap, up);
    }
    return MakeTriangleMeshX(positions, triangles);
}

// A sample stage: the walled arena, its collision model, and 32 start points in four rings at
// mid height, each facing the centre.
TestStage SampleStage(int i, std::map<std::string, std::vector<uint8_t>>& pack) {
    TestStage stage;
    stage.halfExtents[0] = stage.halfExtents[2] = 250;
    stage.halfExtents[1] = 100;
    stage.model = Numbered("Stage\\Sample%02d\\Ground.x", i + 1);
    stage.collision = Numbered("Stage\\Sample%02d\\Hit.x", i + 1);
    stage.collisionFlag = 1;
    pack[stage.model] = StageModel(i, stage.model, stage.halfExtents);
    for (uint32_t k = 0; k < kStageMaterials; ++k)
        pack[TextureName(stage.model, k)] = StagePicture(i, k);
    // Its light and a fog of its horizon's colour.
    const StageWeather w = StageLight(i);
    for (int k = 0; k < 3; ++k)
        stage.lightDirection[k] = w.lightDirection[k];
    stage.light[0] = w.diffuse;
    stage.light[2] = w.ambient;
    stage.fogColour = w.fog;
    stage.fog[0] = 150;
    stage.fog[1] = 1200;
    pack[stage.collision] = Bytes(CollisionModel(stage.halfExtents));
    for (int s = 0; s < 32; ++s) {
        const float radius = 40.0f * float(1 + (s / 8 + 1) % 4), angle = float(s % 8) * 0.785398f;
        stage.starts[s][0] = radius * std::cos(angle);
        stage.starts[s][2] = radius * std::sin(angle);
        // The facing angles (pitch, yaw, roll in degrees) a fighter there takes: toward the
        // centre, the fighter's forward being -z turned by its yaw.
        stage.startDirections[s][1] = 90.0f - 45.0f * float(s % 8);
    }
    return stage;
}

// Characters, stages and missions: loose definition files and index files, with the models
// they name in their packs.
bool AddIndexedContent(const std::string& folder, Packs& packs, std::string* reason) {
    std::vector<std::string> charaFiles, stageFiles, missions;
    for (int i = 0; i < CHARACTER_COUNT; ++i) {
        const std::string file = Numbered("Data\\Chara\\Chara%02d.dat", i + 1);
        if (!WriteLoose(folder, file, Bytes(SampleChara(i, packs[GetCharaPack(uint32_t(i))])), reason))
            return false;
        charaFiles.push_back(file);
    }
    for (int i = 0; i < STAGE_COUNT; ++i) {
        const std::string file = Numbered("Data\\Stage\\Stage%02d.dat", i + 1);
        const TestStage stage = SampleStage(i, packs[GetStagePack(uint32_t(i))]);
        if (!WriteLoose(folder, file, Bytes(MakeStage(stage)), reason)) return false;
        stageFiles.push_back(file);
    }
    for (const auto& [entry, text] : MakeSampleMissions()) {
        packs[PACK_MISSIONDATA][entry] = Bytes(text);
        missions.push_back(entry);
    }
    return WriteLoose(folder, "Data\\CharaUnity.dat", Bytes(MakeCharaUnity(charaFiles, 16, 8)), reason) &&
           WriteLoose(folder, "Data\\StageUnity.dat", Bytes(MakeStageUnity(stageFiles, 10)), reason) &&
           WriteLoose(folder, "Data\\MissionUnity.dat", Bytes(MakeMissionUnity(missions)), reason);
}
} // namespace

std::vector<std::string> LastBuildLabelledPictures() {
    return LastLabelled();
}

int BuildSampleContent(const std::string& gameFolder, std::string* reason) {
    std::string folder = gameFolder;
    if (folder.empty() || folder.back() != '/') folder.push_back('/');
    if (!SysMakeFolders(folder + "Data") || !SysMakeFolders(folder + "Movie")) {
        *reason = "cannot make " + folder + "Data";
        return 0;
    }
    static Packs packs;
    for (auto& p : packs)
        p.clear();
    Labelled().clear();
    LastLabelled().clear();
    AddCatalogue(packs);
    AddBattleArt(packs);
    AddSceneResources(packs);
    AddStoryContent(packs);
    if (!AddIndexedContent(folder, packs, reason)) return 0;
    // The lobby's screens and their picture atlas.
    if (!BuildLobbyContent(folder, &packs[PACK_EXDATA01][kLobbyAtlasEntry], reason)) return 0;
    for (const auto& [name, hash] : Labelled())
        for (const auto& pack : packs)
            if (const auto at = pack.find(name); at != pack.end() && HashOf(at->second) == hash)
                LastLabelled().push_back(name);
    for (int i = 0; i < DATA_PACK_COUNT; ++i) {
        std::vector<PackWriterEntry> entries;
        for (auto& [name, bytes] : packs[i])
            entries.push_back({name, std::move(bytes)});
        const std::string path = ToLinuxPath(folder, DataPackPaths[i]);
        if (!WritePackFile(path, entries, reason)) {
            *reason = path + ": " + *reason;
            return 0;
        }
    }
    if (!WriteTestMovie(ToLinuxPath(folder, "Movie\\Op.mpg"), 320, 240, 50, true)) {
        *reason = "cannot write the opening movie";
        return 0;
    }
    return 1;
}
