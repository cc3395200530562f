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
#include "tools/sample_content/lobby_content.h"
#include "tools/sample_content/placeholder_art.h"
#include "tools/sample_content/sample_modes.h"
#include "tools/sample_content/sample_skills.h"
#include "tools/sample_content/sprite_sheets.h"
#include "tools/writers/chara_file_writer.h"
#include "tools/writers/efc_writer.h"
#include "tools/writers/file_bytes.h"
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
        StartsWith(name, "Texture\\Story\\") ||
        StartsWith(name, "Texture\\Loading\\") || StartsWith(name, "Illust\\Loading_"))
        return 1024;
    if (StartsWith(name, "Effect\\")) return 64;
    return 256;
}

// A sprite sheet shows in each area what it stands for; other pictures show their name.
std::vector<uint8_t> Picture(const std::string& name) {
    const uint32_t size = TextureSize(name);
    if (EndsWith(name, ".bmp")) return LabelBmp(size, size, name);
    const std::vector<SheetArea> areas = SheetAreas(name);
    if (!areas.empty()) return EncodeDxtDds(size, size, PaintSheet(size, size, name, areas));
    return LabelDds(size, size, name);
}

XMatrix Translation(const float t[3]) {
    XMatrix m = XMatrixIdentity();
    m.m[12] = t[0], m.m[13] = t[1], m.m[14] = t[2];
    return m;
}

XMaterial PlainMaterial(uint32_t argb) {
    XMaterial m{};
    m.diffuse[0] = float((argb >> 16) & 0xFF) / 255.0f;
    m.diffuse[1] = float((argb >> 8) & 0xFF) / 255.0f;
    m.diffuse[2] = float(argb & 0xFF) / 255.0f;
    m.diffuse[3] = 1.0f;
    m.power = 8.0f;
    return m;
}

// Adds a box of half sizes h[3] centred on c to the mesh, its faces in material `material`,
// facing out (or in, for a room seen from inside); returns its first position index.
uint32_t AddCuboid(XMeshData& m, const float c[3], const float h[3], uint32_t material = 0,
                   bool inward = false) {
    const uint32_t base = uint32_t(m.positions.size() / 3);
    for (int i = 0; i < 8; ++i) {
        m.positions.push_back(c[0] + ((i & 1) ? h[0] : -h[0]));
        m.positions.push_back(c[1] + ((i & 2) ? h[1] : -h[1]));
        m.positions.push_back(c[2] + ((i & 4) ? h[2] : -h[2]));
        m.texcoords.push_back((i & 1) ? 1.0f : 0.0f);
        m.texcoords.push_back((i & 2) ? 0.0f : 1.0f);
    }
    // Six faces, each with its outward normal.
    static const uint32_t quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                         {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    static const float normals[6][3] = {{0, 0, -1}, {0, 0, 1}, {0, -1, 0}, {0, 1, 0}, {-1, 0, 0}, {1, 0, 0}};
    const float sign = inward ? -1.0f : 1.0f;
    for (int f = 0; f < 6; ++f) {
        const uint32_t normal = uint32_t(m.normals.size() / 3);
        for (int k = 0; k < 3; ++k)
            m.normals.push_back(sign * normals[f][k]);
        m.faceSizes.push_back(4);
        for (int k = 0; k < 4; ++k) {
            m.faceIndices.push_back(base + quads[f][inward ? 3 - k : k]);
            m.normalIndices.push_back(normal);
        }
        m.faceMaterials.push_back(material);
    }
    return base;
}

uint32_t AddBox(XMeshData& m, const float c[3], float h, uint32_t material = 0) {
    const float half[3] = {h, h, h};
    return AddCuboid(m, c, half, material);
}

// A model whose one top-level frame holds mesh 0.
XFileData OneFrameModel(const char* frameName) {
    XFileData d;
    XFrame f;
    f.name = frameName;
    f.transform = XMatrixIdentity();
    f.meshes.push_back(0);
    d.frames.push_back(f);
    d.rootFrame = 0;
    return d;
}

// The texture of material k of a model: an entry beside the model in its pack.
std::string ModelTexture(const std::string& model, uint32_t k) {
    std::string base = model;
    if (EndsWith(base, ".x")) base.resize(base.size() - 2);
    return base + "_" + std::to_string(k) + ".dds";
}

XMaterial TexturedMaterial(const std::string& model, uint32_t k) {
    XMaterial m = PlainMaterial(0xFFFFFFFF);
    m.textureFile = ModelTexture(model, k);
    return m;
}

// A model's material textures into its pack, each showing its own name.
void AddModelTextures(std::map<std::string, std::vector<uint8_t>>& pack, const std::string& model,
                      uint32_t materials) {
    for (uint32_t k = 0; k < materials; ++k) {
        const std::string name = ModelTexture(model, k);
        if (!pack.count(name)) pack[name] = Picture(name);
    }
}

// A static model: one textured box in a single frame.
std::vector<uint8_t> BoxModel(const std::string& name) {
    XFileData d = OneFrameModel("Root");
    XMeshData m;
    m.name = "Box";
    const float centre[3] = {0, 1, 0};
    AddBox(m, centre, 1.0f);
    m.materials.push_back(TexturedMaterial(name, 0));
    d.meshes.push_back(m);
    return XWriteText(d);
}

// A stage model: the walled room of the stage box seen from inside (material 0) with a ring
// of eight pillars standing on its floor (material 1).
std::vector<uint8_t> ArenaModel(const std::string& name, const float halfExtents[3]) {
    XFileData d = OneFrameModel("Root");
    XMeshData m;
    m.name = "Arena";
    const float centre[3] = {0, 0, 0};
    AddCuboid(m, centre, halfExtents, 0, true);
    const float pillar[3] = {halfExtents[0] * 0.05f, halfExtents[1] * 0.6f, halfExtents[2] * 0.05f};
    for (int i = 0; i < 8; ++i) {
        const float angle = float(i) * 0.785398f;
        const float at[3] = {0.6f * halfExtents[0] * std::cos(angle), pillar[1] - halfExtents[1],
                             0.6f * halfExtents[2] * std::sin(angle)};
        AddCuboid(m, at, pillar, 1);
    }
    m.materials.push_back(TexturedMaterial(name, 0));
    m.materials.push_back(TexturedMaterial(name, 1));
    d.meshes.push_back(m);
    return XWriteText(d);
}

struct Bone {
    const char* name;
    int parent;
    float offset[3];
};

// One animation set of a sample model: over `seconds` it turns one bone about one axis by
// `degrees` and back.
struct MotionSet {
    const char* name;
    float seconds;
    uint32_t bone;
    uint32_t axis; // 0 x, 1 y, 2 z
    float degrees;
};

// A skinned model: a box of half size `half` on every bone, each weighted wholly to its bone
// and textured with material min(bone, materials - 1), and its animation sets (by default one
// looping set that sways the first bone).
std::vector<uint8_t> SkinnedModel(const std::string& name, const std::vector<Bone>& bones,
                                  uint32_t materials = 1, float half = 2.0f,
                                  const std::vector<MotionSet>& sets = {{"Stand", 1.0f, 0, 1, 11.459156f}}) {
    XFileData d = OneFrameModel("Scene");
    d.ticksPerSecond = 30.0;
    std::vector<std::array<float, 3>> world(bones.size());
    XMeshData m;
    m.name = "Body";
    for (uint32_t k = 0; k < materials; ++k)
        m.materials.push_back(TexturedMaterial(name, k));
    for (size_t i = 0; i < bones.size(); ++i) {
        const Bone& b = bones[i];
        const int parent = b.parent < 0 ? 0 : b.parent + 1;
        XFrame f;
        f.name = b.name;
        f.transform = Translation(b.offset);
        f.parent = parent;
        // Link as the last child of the parent.
        const int self = int(d.frames.size());
        if (d.frames[size_t(parent)].firstChild < 0) {
            d.frames[size_t(parent)].firstChild = self;
        } else {
            int c = d.frames[size_t(parent)].firstChild;
            while (d.frames[size_t(c)].sibling >= 0)
                c = d.frames[size_t(c)].sibling;
            d.frames[size_t(c)].sibling = self;
        }
        d.frames.push_back(f);
        for (int k = 0; k < 3; ++k)
            world[i][size_t(k)] = b.offset[k] + (b.parent < 0 ? 0.0f : world[size_t(b.parent)][size_t(k)]);
        const uint32_t first = AddBox(m, world[i].data(), half, std::min(uint32_t(i), materials - 1));
        XSkinWeights w;
        w.boneName = b.name;
        for (uint32_t v = 0; v < 8; ++v) {
            w.vertices.push_back(first + v);
            w.weights.push_back(1.0f);
        }
        const float back[3] = {-world[i][0], -world[i][1], -world[i][2]};
        w.offset = Translation(back);
        m.skinWeights.push_back(w);
    }
    m.maxWeightsPerVertex = 1;
    m.maxWeightsPerFace = 1;
    d.meshes.push_back(m);
    for (const MotionSet& ms : sets) {
        XAnimationSet set;
        set.name = ms.name;
        const Bone& b = bones[ms.bone < bones.size() ? ms.bone : 0];
        XAnimation a;
        a.frameName = b.name;
        const uint32_t ticks = uint32_t(std::lround(ms.seconds * 30.0f));
        const float c = std::cos(ms.degrees * 0.5f * kDegToRad), n = std::sin(ms.degrees * 0.5f * kDegToRad);
        XRotationKey turned{ticks / 2, {c, 0, 0, 0}};
        turned.q[1 + ms.axis] = n;
        a.rotation = {{0, {1, 0, 0, 0}}, turned, {ticks, {1, 0, 0, 0}}};
        a.position = {{0, {b.offset[0], b.offset[1], b.offset[2]}},
                      {ticks, {b.offset[0], b.offset[1], b.offset[2]}}};
        set.animations.push_back(a);
        set.lastKeyTime = ticks;
        d.animationSets.push_back(set);
    }
    return XWriteText(d);
}

// The golem's skeleton carries the nine bones its hit spheres hang on.
std::vector<Bone> GolemBones() {
    return {{"kosi", -1, {0, 40, 0}},    {"mune", 0, {0, 20, 0}},       {"atama", 1, {0, 20, 0}},
            {"l_ude02", 1, {20, 0, 0}},  {"r_ude02", 1, {-20, 0, 0}},   {"l_asi02", 0, {10, -20, 0}},
            {"l_asi03", 5, {0, -20, 0}}, {"r_asi02", 0, {-10, -20, 0}}, {"r_asi03", 7, {0, -20, 0}}};
}

std::vector<Bone> FigureBones() {
    return {{"Hips", -1, {0, 40, 0}}, {"Chest", 0, {0, 20, 0}}, {"Head", 1, {0, 20, 0}}};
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

// An effect definition of two emitters on the texture: a fading glow, and a burst of
// particles that fly out, grow and fade, both facing the camera with additive blending.
std::vector<uint8_t> EffectDefinition(const std::string& texture) {
    TestEfcKey bright, faded;
    bright.scale[0] = bright.scale[1] = bright.scale[2] = 8;
    faded.time = 0.6f;
    faded.scale[0] = faded.scale[1] = faded.scale[2] = 16;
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
    burst.spawnMax = 4;
    burst.motion = EFC_MOVE_X | EFC_MOVE_Y | EFC_MOVE_Z;
    burst.speed = 40;
    burst.keys[0].scale[0] = burst.keys[0].scale[1] = burst.keys[0].scale[2] = 4;
    TestEfc f;
    f.emitters = {glow, burst};
    return Bytes(MakeEfc(f));
}

// The summoned figures' animation sets, by skin slot: each plays its part of a summon (an
// entrance, its loops, an attack), a second or so long.
std::vector<MotionSet> FigureMotionSets(uint16_t slot) {
    if (slot == 0) return {{"Dance", 1.0f, 1, 1, 30}, {"Appear", 1.0f, 0, 0, 20}};
    if (slot == 1)
        return {{"Fall", 1.2f, 0, 0, 80},
                {"Walk", 1.0f, 5, 0, 30},
                {"Rise", 1.5f, 0, 0, -30},
                {"Appear", 2.0f, 1, 1, 45}};
    return {{"Appear", 1.0f, 0, 1, 20}, {"Rise", 0.8f, 1, 0, 20},       {"Idle", 1.0f, 1, 1, 15},
            {"Attack", 0.8f, 2, 0, 40}, {"AttackLoop", 1.0f, 2, 1, 15}, {"Turn", 0.6f, 0, 1, 90},
            {"Ready", 1.0f, 1, 0, 10},  {"Run", 0.5f, 0, 0, 20},        {"RunLoop", 0.5f, 0, 0, 20},
            {"Strike", 0.8f, 2, 0, 60}, {"StrikeLoop", 1.0f, 2, 1, 15}};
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
            pack[e.name] = BoxModel(e.name);
            AddModelTextures(pack, e.name, 1);
            break;
        case CAT_SKIN:
            pack[e.name] = SkinnedModel(e.name, e.slot == 1 ? GolemBones() : FigureBones(), 1, 2.0f,
                                        FigureMotionSets(e.slot));
            AddModelTextures(pack, e.name, 1);
            break;
        case CAT_SOUND:
            pack[e.name] = Sound(e.name, e.stream != 0);
            break;
        case CAT_EFFECT:
            if (sprites.empty() || !catalogueGroup)
                pack[e.name] = Bytes(MakeEfc(TestEfc{}));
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
        packs[PACK_LOADING][name] = LabelBmp(256, 256, name);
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

// The character's figure, 8 units tall: six boxes, one per material, and the bone that
// carries its first bit.
std::vector<Bone> CharaBones() {
    return {{"Hips", -1, {0, 4, 0}},      {"Chest", 0, {0, 2, 0}},    {"Head", 1, {0, 2, 0}},
            {"ArmL", 1, {1.6f, 0, 0}},    {"ArmR", 1, {-1.6f, 0, 0}}, {"Legs", 0, {0, -2.4f, 0}},
            {"BitA", 2, {0, 1.6f, -0.8f}}};
}

std::vector<Bone> WeaponBones() {
    return {{"Grip", -1, {0, 0, 0}}, {"Blade", 0, {0, 0, -1.2f}}, {"BitB", 1, {0, 0, -1.2f}}};
}

// The figure's animation sets. Every motion role of the character plays one of them, so every
// state that waits for its motion ends; only the standing set loops. A combo hit swings the
// right arm level, so the blade's trail sweeps out a fan; the three finisher holds raise the
// arm each its own way; the slash run is a long swing that skills with many timed cuts play.
const std::vector<MotionSet>& CharaMotionSets() {
    static const std::vector<MotionSet> sets = {
        {"Stand", 1.0f, 0, 1, 11.459156f}, {"Walk", 0.8f, 5, 0, 30},   {"Run", 0.6f, 5, 0, 50},
        {"Step", 0.5f, 0, 0, 20},          {"Dash", 0.7f, 1, 0, 40},   {"Guard", 0.5f, 3, 1, 60},
        {"Charge", 0.8f, 1, 1, 30},        {"Hit", 0.5f, 1, 0, -30},   {"Tumble", 1.0f, 0, 0, 180},
        {"Down", 1.2f, 0, 0, 90},          {"Shot", 0.5f, 4, 0, 80},   {"Melee", 0.4f, 4, 1, 90},
        {"Finisher", 0.8f, 4, 2, 180},     {"Skill", 1.2f, 1, 1, 180}, {"Win", 1.5f, 2, 0, 30},
        {"Lose", 1.5f, 2, 0, -40},         {"Burst", 1.0f, 1, 2, 30},  {"Recover", 0.6f, 1, 0, 20},
        {"Blown", 0.8f, 0, 0, -60},        {"TumbleBack", 1.0f, 0, 0, -150}, {"Recoil", 0.5f, 1, 0, -20},
        {"RunStop", 0.4f, 5, 0, -20},      {"DashEnd", 0.4f, 1, 0, -30}, {"ShotFollow", 0.4f, 4, 0, 40},
        {"MoveShot", 0.4f, 4, 0, 60},      {"DashWindUp", 0.5f, 4, 2, -60}, {"DashAttack", 0.6f, 4, 2, 120},
        {"FinisherHigh", 0.8f, 4, 0, -120}, {"FinisherLow", 0.8f, 4, 0, 120}, {"Rush", 3.2f, 4, 0, 90},
        {"Raised", 1.0f, 4, 2, -150},      {"SlashRun", 2.4f, 4, 1, 150}};
    return sets;
}

// The set each motion role plays: runs of roles from `first` share a set. Roles that loop when
// set (the charge loop and some skill poses) stay 0, which marks them absent. The reactions
// that hand over to a recovery by motion (tumbles, blow-aways) play sets of their own, and so
// do the motions that the actions tell from the one before them (the run's stop, the dash's
// end, the shot's follow-up, the shot on the move, the dash attack's wind-up and blow).
void FillMotionTable(uint8_t* table) {
    static const struct {
        uint8_t first, set;
    } runs[] = {{0, 0},   {1, 1},   {5, 3},   {7, 2},   {8, 21},  {9, 4},   {10, 22}, {11, 3},
                {15, 5},  {16, 6},  {17, 0},  {18, 16}, {19, 3},  {20, 7},  {25, 8},  {26, 19},
                {27, 20}, {28, 17}, {30, 18}, {32, 17}, {34, 9},  {38, 3},  {40, 7},  {41, 0},
                {47, 10}, {48, 23}, {49, 10}, {50, 24}, {51, 11}, {61, 12}, {62, 27}, {63, 28},
                {64, 25}, {65, 26}, {66, 13}, {78, 0},  {84, 13}, {94, 0},  {96, 13}, {98, 15},
                {99, 14}};
    const size_t n = sizeof runs / sizeof runs[0];
    for (size_t i = 0; i < n; ++i) {
        const int last = i + 1 < n ? runs[i + 1].first : 100;
        for (int r = runs[i].first; r < last; ++r)
            table[r] = runs[i].set;
    }
}

// The weapon's own animations: at rest, then four swings.
const std::vector<MotionSet>& WeaponMotionSets() {
    static const std::vector<MotionSet> sets = {{"Rest", 1.0f, 0, 1, 0},
                                                {"Swing", 0.5f, 1, 0, 60},
                                                {"Raise", 0.6f, 1, 0, -45},
                                                {"Spin", 0.8f, 0, 2, 180},
                                                {"Hold", 1.0f, 1, 0, 10}};
    return sets;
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
    SetCharaU8(c, 1208, 8);
    SetCharaU8(c, 1209, 4);
    SetCharaU8(c, 1224, 4);
    SetCharaF32(c, 1236, -1.2f); // the second edge at the blade tip
    SetCharaU8(c, 1277, 30); // the weapon trails' trace texture
    SetCharaF32(c, 1280, 8); // height
    SetCharaF32(c, 1284, 2); // radius
    SetCharaF32(c, 1288, 2); // body box half extents
    SetCharaF32(c, 1292, 4);
    SetCharaF32(c, 1296, 2);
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
    pack[model] = SkinnedModel(model, CharaBones(), 6, 0.6f, CharaMotionSets());
    AddModelTextures(pack, model, 6);
    pack[weapon] = SkinnedModel(weapon, WeaponBones(), 1, 0.3f, WeaponMotionSets());
    AddModelTextures(pack, weapon, 1);
    pack[shield] = BoxModel(shield);
    AddModelTextures(pack, shield, 1);
    if (!pack.count(staff)) {
        pack[staff] = BoxModel(staff);
        AddModelTextures(pack, staff, 1);
    }

    TestChara c;
    SetSampleFixedBlock(&c, i, model);
    // Variant lists: entry 0 names the material's own texture; the others are in the pack.
    const int variantCounts[7] = {4, 3, 2, 1, 1, 2, 2};
    for (int k = 0; k < 7; ++k) {
        const std::string own = k < 6 ? ModelTexture(model, uint32_t(k)) : ModelTexture(weapon, 0);
        c.variants[k].push_back(own.substr(0, 63));
        for (int v = 1; v < variantCounts[k]; ++v) {
            std::string name = own.substr(0, own.size() - 4) + "_" + std::to_string(v) + ".dds";
            pack[name] = Picture(name);
            c.variants[k].push_back(name);
        }
    }
    // Hurt spheres (mask 0) on the body, sphere 1 the body sphere; attack spheres at the fists
    // ahead of the arms and at the foot, so that a blow reaches a fighter standing at arm's length.
    c.hitSpheres = {
        TestCharaHitSphere{"Hips", 2, 0, {0, 0, 0}},          TestCharaHitSphere{"Chest", 2, 0, {0, 0, 0}},
        TestCharaHitSphere{"Head", 1.2f, 0, {0, 0.4f, 0}},    TestCharaHitSphere{"ArmR", 1.2f, 8, {0, 0, -2.5f}},
        TestCharaHitSphere{"ArmL", 1.2f, 16, {0, 0, -2.5f}}, TestCharaHitSphere{"Legs", 1.5f, 0, {0, 0, 0}},
        TestCharaHitSphere{"Legs", 1, 32, {0, -1, -2}}};
    // The muzzles at the hands.
    c.attachPoints = {TestCharaAttachPoint{4, {0, 0, -1}}, TestCharaAttachPoint{3, {0, 0, -1}}};
    TestCharaWeapon w{weapon};
    w.handBone = 4;
    w.animated = 1;
    c.weapons = {w, TestCharaWeapon{shield}, TestCharaWeapon{staff}};
    c.weapons[1].handBone = 3;
    c.weapons[2].handBone = 4;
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
    c.partMotions = {{0, 0, 0, 0}};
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
    pack[stage.model] = ArenaModel(stage.model, stage.halfExtents);
    AddModelTextures(pack, stage.model, 2);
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
    AddCatalogue(packs);
    AddBattleArt(packs);
    AddSceneResources(packs);
    AddStoryContent(packs);
    if (!AddIndexedContent(folder, packs, reason)) return 0;
    // The lobby's screens and their picture atlas.
    if (!BuildLobbyContent(folder, &packs[PACK_EXDATA01][kLobbyAtlasEntry], reason)) return 0;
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
