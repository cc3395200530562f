// The dmf reader: header, every section and keyword, defaults, the link pass, bad input.
#include "engine/model/dmf_model.h"
#include "engine/token_reader.h"
#include "tests/support/dmf_writer.h"

#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace {

// The tests write dmf text, pass it through here into a model they own, and compare the model's
// fields afterwards. False can come from loading the text or from reading the model, and the model
// stays available for checks after a failure too. The reader dies on return and many callers pass
// a temporary text, so the checks need a model that holds its own data.
bool Parse(const std::string& text, CDmfModel& m) {
    CTokenReader r;
    if (!r.LoadMemory(text.data(), uint32_t(text.size()))) return false;
    return ReadDmfModel(&r, &m, "test");
}

// EverySectionAndKeyword checks these values by number, so a change here needs the matching change
// there. Several values are picked to leave a trace: INDEX 300 does not fit a byte, the matrix
// scales by 2 and moves by 5 6 7, and "Lost" names a parent that no bone has.
std::string FullModel() {
    DmfWriter w;
    w.Name("Stage")
        .Raw("// a comment between sections\r\n")
        .Shader("Fog")
        .Vertex(0x0B, {"P 0 0 0 N 0 1 0 UV 0 0", "P 1 0 0 N 0 1 0 UV 1 0", "P 0 0 1 N 0 1 0 UV 0 1 // tail"})
        .MaterialList(2)
        .Material(
            "NAME \"Ground\" D 0.5 0.25 1 0.75 S 1 1 1 E 0.1 0.2 0.3 POW 8 BLENDING 2 TEXNAME \"g.bmp\" "
            "TECHNIQUE \"T\"",
            {{0, 1, 2}}, {9, 8})
        .Material("NAME \"Empty\"", {})
        .BoneList(3)
        .Bone("NAME \"Hip\" TRANSFORM 2 0 0 0 0 2 0 0 0 0 2 0 5 6 7 1 INDEX 300 WEIGHTS 2 0 0.5 1 0.5")
        .Bone("NAME \"Leg\" PARENT \"Hip\" GRAVITYCONTROL 1 2 0 1 1 3 0.5")
        .Bone("NAME \"Lost\" PARENT \"Nobody\"")
        .AnimationList(1, 77)
        .Animation("NAME \"Sway\" ANIMATIONBONE 1 BONEKEYS \"Leg\" 2 0 0 0 0 10 1 1 1 1 0 1 0 0 0 1 5 1 1 1")
        .ObjectList(2, 30)
        .Object("tree.x",
                {"P 1 2 3 A 0 90 0 S 1 1 1 C 1 1 1 1 BLENDING 1 VIEWSORT BILLBOARD 3",
                 "P 0 0 0 KEYS 2 KEYFRAME 0 0 0 0 0 0 0 1 1 1 1 1 1 1 KEYFRAME 10 10 0 0 0 0 0 1 1 1 1 "
                 "1 1 1"})
        .Object("fire.efc", {"P 0 1 0"})
        .HitList("HitVertex { 2 0 0 0 1 1 1 } HitSector { 1 { NAME \"S0\" FACE 1 3 0 1 0 RANGE 0 0 0 1 1 1 "
                 "HitDataSector { 1 { NAME \"D\" TYPEDATA 1 0 0 0 1 1 1 } } } } HitData { 1 { NAME \"Head\" "
                 "BONENAME \"Hip\" TYPEDATA 0 2.5 1 2 3 } }");
    return w.Text();
}

} // namespace

TEST(DmfReader, HeaderVersions) {
    struct Row {
        const char* version;
        bool ok;
    };
    // The trailing zero in 0.050 makes the version text longer without changing its value, while
    // both values above 0.1 are refused.
    const Row rows[] = {{"0.1", true}, {"0.05", true}, {"0.050", true}, {"0.2", false}, {"1", false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.version);
        CDmfModel m;
        const std::string text = DmfWriter(r.version).Name("N").Shader("S").Text();
        ASSERT_EQ(Parse(text, m), r.ok);
        // A longer version text does not swallow the section after it.
        if (r.ok) {
            EXPECT_EQ(m.name, "N");
            EXPECT_EQ(m.shaderName, "S");
        }
    }
    CDmfModel m;
    // The version and the section after it are well formed, so the wrong first word is what has to
    // cause the refusal.
    EXPECT_FALSE(Parse("dmx head0.1 Name \"N\"", m));
    EXPECT_FALSE(Parse("dmf", m));
}

TEST(DmfReader, EverySectionAndKeyword) {
    CDmfModel m;
    ASSERT_TRUE(Parse(FullModel(), m));
    EXPECT_EQ(m.name, "Stage");
    EXPECT_EQ(m.shaderName, "Fog");
    ASSERT_EQ(m.vertices.size(), 3u);
    // 0x0B is 1 + 2 + 8: position, normal and texture coordinates, matching the P, N and UV in the
    // vertex texts.
    EXPECT_EQ(m.vertexFormat, 0x0Bu);
    EXPECT_FLOAT_EQ(m.vertices[1].position[0], 1.0f);
    // This vertex text ends in a comment inside the block. The sections after it are found only if
    // that comment is skipped up to its line end.
    EXPECT_FLOAT_EQ(m.vertices[2].uv[1], 1.0f);
    EXPECT_FLOAT_EQ(m.vertices[2].colour[3], 0.0f); // format 0x0B has no colour
    ASSERT_EQ(m.materials.size(), 2u);
    const CDmfMaterial& g = m.materials[0];
    EXPECT_EQ(g.name, "Ground");
    EXPECT_FLOAT_EQ(g.diffuse[3], 0.75f);
    // S and E are written with three numbers and get 1 as their fourth, while D brings its own
    // fourth, 0.75.
    EXPECT_FLOAT_EQ(g.specular[3], 1.0f);
    EXPECT_FLOAT_EQ(g.emissive[2], 0.3f);
    EXPECT_FLOAT_EQ(g.emissive[3], 1.0f);
    EXPECT_FLOAT_EQ(g.power, 8.0f);
    EXPECT_EQ(g.blending, 2u);
    EXPECT_EQ(g.textureName, "g.bmp");
    EXPECT_EQ(g.techniqueName, "T");
    ASSERT_EQ(g.faces.size(), 1u);
    EXPECT_EQ(g.faces[0].indices, (std::vector<uint32_t>{0, 1, 2}));
    // Numbers that follow the declared faces are kept in order instead of being taken for another
    // face.
    EXPECT_EQ(g.extra, (std::vector<uint32_t>{9, 8}));
    EXPECT_TRUE(m.materials[1].faces.empty());
    ASSERT_EQ(m.bones.size(), 3u);
    const CDmfBone& hip = m.bones[0];
    // The index keeps its low byte: 300 - 256 = 44.
    EXPECT_EQ(hip.index, 300u & 0xFF);
    // Leg has no INDEX, so this is the default.
    EXPECT_EQ(m.bones[1].index, 255u);
    // WEIGHTS 2 0 0.5 1 0.5 is a count, then vertex and weight pairs: (0, 0.5) and (1, 0.5).
    ASSERT_EQ(hip.weights.size(), 2u);
    EXPECT_EQ(hip.weights[1].vertex, 1u);
    EXPECT_FLOAT_EQ(hip.weights[1].weight, 0.5f);
    ASSERT_EQ(m.bones[1].gravity.size(), 1u);
    // GRAVITYCONTROL 1 2 0 1 1 3 0.5 reads as one entry with two vertices, 0 and 1, then one pair,
    // 3 with 0.5. Each list has its own count in front, so a miscount would shift all later
    // numbers.
    EXPECT_EQ(m.bones[1].gravity[0].vertices, (std::vector<uint32_t>{0, 1}));
    EXPECT_FLOAT_EQ(m.bones[1].gravity[0].pairs[0].value, 0.5f);
    // Link pass: Leg under Hip, Lost (unknown parent) a second root after Hip.
    EXPECT_EQ(m.firstRootBone, &m.bones[0]);
    // The links are pointers into m.bones, so they hold only while that vector keeps its storage.
    EXPECT_EQ(hip.firstChild, &m.bones[1]);
    EXPECT_EQ(hip.nextSibling, &m.bones[2]);
    EXPECT_EQ(m.bones[2].number, 2u);
    // The sixteen TRANSFORM numbers are split into parts: 2 on the diagonal gives the scale, the
    // last row gives the translation 5 6 7, and no rotation remains, so w is 1 within rounding.
    EXPECT_FLOAT_EQ(hip.baseScale.y, 2.0f);
    EXPECT_FLOAT_EQ(hip.baseTranslation.z, 7.0f);
    EXPECT_NEAR(hip.baseRotation.w, 1.0f, 1e-6);
    ASSERT_EQ(m.animations.size(), 1u);
    EXPECT_EQ(m.animationSecondValue, 77u);
    const CDmfAnimation& a = m.animations[0];
    EXPECT_EQ(a.name, "Sway");
    ASSERT_EQ(a.tracks.size(), 1u);
    // The track names its bone as text; reading turns "Leg" into a pointer to bone 1.
    EXPECT_EQ(a.tracks[0].bone, &m.bones[1]);
    // After the bone name come three counted lists: 2 position keys at frames 0 and 10, 1 rotation
    // key with four values at frame 0, and 1 scale key at frame 5. A wrong length in one list
    // would spoil the lists behind it.
    EXPECT_EQ(a.tracks[0].positionKeys.size(), 2u);
    EXPECT_EQ(a.tracks[0].positionKeys[1].frame, 10u);
    EXPECT_EQ(a.tracks[0].rotationKeys.size(), 1u);
    EXPECT_FLOAT_EQ(a.tracks[0].scaleKeys[0].value[2], 1.0f);
    ASSERT_EQ(m.objects.size(), 2u);
    EXPECT_EQ(m.objectRate, 30u);
    const CDmfObjectItem& it = m.objects[0].items[0];
    EXPECT_FLOAT_EQ(it.angle[1], 90.0f);
    // VIEWSORT has no number behind it and counts as 1; the word that follows is the next keyword,
    // with its own value 3.
    EXPECT_EQ(it.viewSort, 1u);
    EXPECT_EQ(it.billboard, 3u);
    EXPECT_EQ(it.blending, 1u);
    EXPECT_TRUE(it.keys.empty());
    ASSERT_EQ(m.objects[0].items[1].keys.size(), 2u);
    // A key frame is 14 numbers: the frame, then position, angle and scale with three each, and
    // colour with four. The first 10 is therefore the frame and the second is the x position.
    EXPECT_FLOAT_EQ(m.objects[0].items[1].keys[1].position[0], 10.0f);
    EXPECT_EQ(m.objects[1].name, "fire.efc");
    ASSERT_EQ(m.hit.vertices.size(), 2u);
    ASSERT_EQ(m.hit.sectors.size(), 1u);
    EXPECT_EQ(m.hit.sectors[0].name, "S0");
    EXPECT_FLOAT_EQ(m.hit.sectors[0].rangeMax[1], 1.0f);
    ASSERT_EQ(m.hit.sectors[0].data.size(), 1u);
    // The form of TYPEDATA depends on its first number. Type 1 here is followed by six
    // coordinates; type 0, in the hit data below, by a radius and one point, so 0 2.5 1 2 3 gives
    // radius 2.5 at (1, 2, 3).
    EXPECT_EQ(m.hit.sectors[0].data[0].type, 1);
    ASSERT_EQ(m.hit.data.size(), 1u);
    const CDmfHitData& head = m.hit.data[0];
    EXPECT_EQ(head.boneName, "Hip");
    EXPECT_EQ(head.type, 0);
    EXPECT_FLOAT_EQ(head.radius, 2.5f);
    EXPECT_FLOAT_EQ(head.points[0], 1.0f);
    EXPECT_FLOAT_EQ(head.points[2], 3.0f);
}

TEST(DmfReader, LinkPassWithNamelessAndSelfNamedBones) {
    // Each row: the bones' items, each bone's parent (-1: a root) and the roots in their
    // sibling order (later roots go right after the first one).
    struct Row {
        const char* what;
        std::vector<std::string> bones;
        std::vector<int> parents;
        std::vector<int> roots;
    };
    // In the first row bone 0 becomes the first root, bone 1 goes behind it, and bone 2 then goes
    // between them, giving 0, 2, 1. A bone linked under itself would hang from no root, and the
    // walk below would miss it.
    const Row rows[] = {
        {"nameless bones are roots and nobody's parent",
         {"INDEX 1", "NAME \"A\"", "NAME \"B\" PARENT \"\""}, {-1, -1, -1}, {0, 2, 1}},
        {"a bone naming itself as parent is a root", {"NAME \"S\" PARENT \"S\"", "NAME \"T\" PARENT \"S\""},
         {-1, 0}, {0}},
        {"a nameless child of a bone whose parent is missing",
         {"INDEX 2", "NAME \"C\" PARENT \"Nobody\"", "PARENT \"C\""}, {-1, -1, 1}, {0, 1}},
        {"a second bone of the same name naming it goes under the first",
         {"NAME \"D\"", "NAME \"D\" PARENT \"D\""}, {-1, 0}, {0}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        DmfWriter w;
        // The declared count has to match the bones written, because a bone beyond its list makes
        // the read fail.
        w.BoneList(int(r.bones.size()));
        for (const std::string& b : r.bones)
            w.Bone(b);
        CDmfModel m;
        ASSERT_TRUE(Parse(w.Text(), m));
        ASSERT_EQ(m.bones.size(), r.bones.size());
        // Walk the links from the first root, each bone at most once.
        std::vector<int> parent(m.bones.size(), -2), roots;
        std::vector<std::pair<const CDmfBone*, int>> todo;
        // The limit is one above the bone count: a ring of siblings ends the loop instead of
        // hanging the test, and still leaves a root list too long to match.
        for (const CDmfBone* b = m.firstRootBone; b && roots.size() <= m.bones.size(); b = b->nextSibling) {
            roots.push_back(int(b->number));
            todo.push_back({b, -1});
        }
        size_t steps = 0;
        // Bones wait here together with the parent they were reached from; the step limit ends the
        // walk if the links form a loop.
        while (!todo.empty() && steps++ <= m.bones.size()) {
            auto [b, p] = todo.back();
            todo.pop_back();
            // -2 marks a bone not reached yet, so a second arrival is caught before its parent is
            // overwritten.
            ASSERT_EQ(parent[b->number], -2) << "bone " << b->number << " reached twice";
            parent[b->number] = p;
            size_t children = 0;
            for (const CDmfBone* c = b->firstChild; c && children++ < m.bones.size(); c = c->nextSibling)
                todo.push_back({c, int(b->number)});
        }
        // A bone that no link leads to still holds -2, which no row expects, so lost bones fail
        // here as well.
        EXPECT_EQ(parent, r.parents);
        EXPECT_EQ(roots, r.roots);
    }
}

TEST(DmfReader, SectionCountsAndStrayTokens) {
    struct Row {
        const char* what;
        std::string text;
        bool ok;
        size_t materials;
        const char* shader;
    };
    // Too many blocks fail the read, while too few shrink the list to what was given. The unknown
    // section has braces inside it: stopping at the first closing brace would leave the 3 behind
    // as a stray token.
    const Row rows[] = {
        {"two declared, three given",
         DmfWriter().MaterialList(2).Material("", {}).Material("", {}).Material("", {}).Text(), false, 0, ""},
        {"two declared, one given", DmfWriter().MaterialList(2).Material("", {}).Shader("S").Text(), true, 1,
         "S"},
        {"material before its list", DmfWriter().Material("", {}).Text(), false, 0, ""},
        // A number after a material without faces is a stray top-level token: it skips the next block.
        {"stray number",
         DmfWriter().MaterialList(1).Material("NAME \"m\"", {}).Raw("7\r\n").Shader("S").Text(), true, 1, ""},
        {"unknown section", DmfWriter().Raw("Gadget { 1 { 2 } 3 }\r\n").Shader("S").Text(), true, 0, "S"},
        {"bone beyond its list", DmfWriter().BoneList(1).Bone("NAME \"a\"").Bone("NAME \"b\"").Text(), false,
         0, ""},
        {"object beyond its list", DmfWriter().ObjectList(0, 30).Object("a.x", {}).Text(), false, 0, ""},
        {"animation beyond its list", DmfWriter().AnimationList(0, 0).Animation("NAME \"a\"").Text(), false,
         0, ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        CDmfModel m;
        EXPECT_EQ(Parse(r.text, m), r.ok);
        // Refused rows are checked too: with three materials for a list of two, the two that
        // fitted must not remain.
        EXPECT_EQ(m.materials.size(), r.materials);
        EXPECT_EQ(m.shaderName, r.shader);
    }
}

TEST(DmfReader, BadInputFailsOrStopsCleanly) {
    // The texts mix negative and huge counts, keys that come before their count, blocks that end
    // early and a string that never closes.
    const std::string cases[] = {
        DmfWriter().Vertex(1, {}).Raw("Vertex { 1, -5 }").Text(),
        DmfWriter().Raw("Vertex { 1, 99999999 P 1 2 3 }").Text(),
        DmfWriter().MaterialList(1).Raw("Material { 1000000; 3; 0 1 2 }").Text(),
        DmfWriter().AnimationList(1, 0).Animation("BONEKEYS \"b\" 1 0 1 2 3").Text(),
        DmfWriter().ObjectList(1, 0).Object("a.png", {"KEYFRAME 0 1 2 3"}).Text(),
        DmfWriter().ObjectList(1, 0).Raw("Object { \"a.png\" 3 { P 1 }").Text(),
        DmfWriter().BoneList(1).Raw("Bone { NAME \"unterminated").Text(),
        DmfWriter().HitList("HitSector { 2 { NAME \"s\" FACE -1").Text(),
        DmfWriter().BoneList(1).Bone("GRAVITYCONTROL 1 70000000 1 2").Text(),
    };
    for (const std::string& text : cases) {
        CDmfModel m;
        // The result is ignored, since some of these texts are accepted; what counts is that the
        // read comes back.
        Parse(text, m);
        // Prefixes in steps of three characters, from the empty text on, end the input inside
        // words, numbers, strings and blocks.
        for (size_t cut = 0; cut < text.size(); cut += 3) {
            CDmfModel part;
            Parse(text.substr(0, cut), part);
        }
    }
    CDmfModel m;
    EXPECT_FALSE(Parse(DmfWriter().Raw("Vertex { 1, -5 }").Text(), m));
    EXPECT_FALSE(Parse(DmfWriter().Raw("Vertex { 1, 99999999 P 1 2 3 }").Text(), m));
    // Keys before their count end the item or the animation without writing anywhere.
    ASSERT_TRUE(Parse(DmfWriter().AnimationList(1, 0).Animation("BONEKEYS \"b\" 0 0 0").Text(), m));
    // The animation itself stays in the list; without an ANIMATIONBONE count before the keys it
    // gets no track.
    EXPECT_TRUE(m.animations[0].tracks.empty());
}
