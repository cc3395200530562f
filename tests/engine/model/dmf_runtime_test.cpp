// The dmf runtime: key evaluation, vertex packing, faces, resource binding, pose sets.
#include "engine/graphics/resource_tables.h"
#include "engine/model/dmf_model.h"
#include "engine/token_reader.h"
#include "tests/support/dmf_writer.h"
#include "tests/support/temp_folder.h"
#include "tools/writers/xfile_writer.h"

#include <cstring>
#include <gtest/gtest.h>

namespace {

// Apart from the key and stride checks, the tests read a model from text here and then call Build,
// which packs vertices and faces, binds objects and creates pose sets. The reader is used only if
// the text was loaded. Build works on what was read, so the read has to succeed first, and Free or
// FreeResources ends a model's use.
bool Parse(const std::string& text, CDmfModel& m) {
    CTokenReader r;
    return r.LoadMemory(text.data(), uint32_t(text.size())) && ReadDmfModel(&r, &m, "test");
}

// One x drives three groups by different factors and in different components, so a mix-up between
// position, angle and scale shows even though a row lists a single x.
CDmfKey Key(uint32_t frame, float x, float alpha) {
    CDmfKey k{};
    k.frame = frame;
    k.position[0] = x;
    k.angle[1] = 2 * x;
    k.scale[2] = 3 * x;
    k.colour[3] = alpha;
    return k;
}

} // namespace

TEST(DmfRuntime, KeyEvaluation) {
    CDmfObjectItem item{};
    item.position[0] = 42.0f;
    CDmfKey out;
    ASSERT_TRUE(EvaluateDmfItemKey(&item, 3.0f, &out));
    EXPECT_FLOAT_EQ(out.position[0], 42.0f); // no keys: the item's own values
    // The first key is at frame 2, not 0, so frame 0 tests the time before it, which holds the
    // first key's values. Between the keys the values are linear: frame 6 is (6 - 2) / 8 = 0.5,
    // giving x 4 and alpha 0.5.
    item.keys = {Key(2, 0, 0), Key(10, 8, 1)};
    // Frame 10 is the last key itself and does not wrap, so x stays 8, while 12 wraps to 2 and
    // gives 0. Frame 15 wraps to 5, and (5 - 2) / 8 = 0.375 gives x 3.
    struct Row {
        float frame, x, alpha;
    };
    // Frames above the last key wrap by it: 25 -> 25 - 10 x 2 = 5.
    const Row rows[] = {{0, 0, 0},       {2, 0, 0},  {6, 4, 0.5f},   {10, 8, 1},
                        {25, 3, 0.375f}, {12, 0, 0}, {15, 3, 0.375f}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.frame);
        ASSERT_TRUE(EvaluateDmfItemKey(&item, r.frame, &out));
        EXPECT_FLOAT_EQ(out.position[0], r.x);
        EXPECT_FLOAT_EQ(out.angle[1], 2 * r.x);
        EXPECT_FLOAT_EQ(out.scale[2], 3 * r.x);
        EXPECT_FLOAT_EQ(out.colour[3], r.alpha);
    }
    EXPECT_FALSE(EvaluateDmfItemKey(nullptr, 0, &out));
}

TEST(DmfRuntime, StridesAndPackedVertices) {
    struct Row {
        uint32_t format, stride;
    };
    // 0x0D is position, colour and texture coordinates: 12 + 4 + 8 = 24. A size per bit cannot
    // simply be added up, since 0x3FF has more bits than 0xCF but a smaller stride. 0x50 lacks the
    // position bit and gets 0.
    const Row rows[] = {{0x0D, 24}, {0x0B, 32},  {0x01, 12}, {0x31, 24},
                        {0xC1, 32}, {0x3FF, 40}, {0xCF, 56}, {0x50, 0}};
    for (const Row& r : rows)
        EXPECT_EQ(DmfVertexStride(r.format), r.stride) << r.format;
    // The text gives colour and texture coordinates before weights and indices, while the packed
    // vertex puts them last, so the offsets below do not follow the order of the text.
    CDmfModel m;
    ASSERT_TRUE(Parse(DmfWriter()
                          .Vertex(0xAD, {"P 1 2 3 C 1 0.5 0 1 UV 0.25 0.75 W 0.5 0.25 I 1 2 3 260",
                                         "P 0 0 0 C 0 0 0 0 UV 0 0 W 1 0 I 0 0 0 0",
                                         "P 0 1 0 C 0 0 0 0 UV 0 0 W 1 0 I 0 0 0 0"})
                          .MaterialList(1)
                          .Material("D 1 1 1 1", {{0, 1, 2}, {2, 1, 0, 1}})
                          .Text(),
                      m));
    ASSERT_TRUE(m.Build());
    // Position, two weights, indices, colour, texture coordinates.
    ASSERT_EQ(m.vertexStride, 12u + 8u + 4u + 4u + 8u);
    ASSERT_EQ(m.vertexBytes.size(), 3u * m.vertexStride);
    float f[2];
    // Weights start behind the 12 position bytes. They are copied out because the data is a plain
    // byte array.
    memcpy(f, &m.vertexBytes[12], 8);
    EXPECT_FLOAT_EQ(f[0], 0.5f);
    EXPECT_FLOAT_EQ(f[1], 0.25f);
    EXPECT_EQ(m.vertexBytes[20], 1);
    // Bone indices take one byte each, at 20 to 23, so 260 is stored as 4.
    EXPECT_EQ(m.vertexBytes[23], 260 & 0xFF);
    uint32_t argb;
    memcpy(&argb, &m.vertexBytes[24], 4);
    // The text order is red, green, blue, alpha; packed, alpha is the highest byte, then red,
    // green and blue.
    EXPECT_EQ(argb, 0xFFFF7F00u); // 0.5 x 255 truncated
    memcpy(f, &m.vertexBytes[28], 8);
    EXPECT_FLOAT_EQ(f[1], 0.75f);
    // The first three indices of every face, as 16-bit values.
    EXPECT_EQ(m.indexBytes, (std::vector<uint16_t>{0, 1, 2, 2, 1, 0}));
    ASSERT_EQ(m.materialDraws.size(), 1u);
    EXPECT_EQ(m.materialDraws[0].faceCount, 2u);
    EXPECT_FLOAT_EQ(m.materialDraws[0].material.ambient[0], 1.0f);
    // Free drops the parsed materials along with the packed bytes, so the model needs another read
    // before it can be built again.
    m.Free();
    EXPECT_TRUE(m.vertexBytes.empty());
    EXPECT_TRUE(m.materials.empty());
}

TEST(DmfRuntime, VertexColourBytesAreTruncatedLowBytes) {
    // Each channel x 255 truncated toward zero, low byte; far outside the byte range the
    // low byte of such a large number is 0.
    struct Row {
        const char* colour; // r g b a
        // For 1.5 the product is 382.5, cut to 382, which is 0x17E, so 7E is stored; 2 gives 510,
        // or FE. For -0.5 it is -127.5, cut to -127, whose low byte is 81. Values are not clamped
        // to 0 and 255.
        uint32_t argb;
    } rows[] = {
        {"1 0.5 0 1", 0xFFFF7F00u},
        {"1.5 2 0 1", 0xFF7EFE00u},
        {"-0.5 0 0 1", 0xFF810000u},
        {"1e30 -1e30 1e7 1", 0xFF000000u},
        {"0 0 0 3e9", 0x00000000u},
    };
    for (const Row& r : rows) {
        CDmfModel m;
        // The colour under test is on the first vertex; the other two are there to complete a
        // face.
        const std::string v = std::string("P 0 0 0 C ") + r.colour;
        ASSERT_TRUE(Parse(DmfWriter()
                              .Vertex(0x5, {v, "P 1 0 0 C 0 0 0 0", "P 0 1 0 C 0 0 0 0"})
                              .MaterialList(1)
                              .Material("", {{0, 1, 2}})
                              .Text(),
                          m))
            << r.colour;
        ASSERT_TRUE(m.Build()) << r.colour;
        // Format 0x5 is position and colour, 12 + 4 bytes, which puts the colour at offset 12.
        ASSERT_EQ(m.vertexStride, 16u);
        uint32_t argb;
        memcpy(&argb, &m.vertexBytes[12], 4);
        EXPECT_EQ(argb, r.argb) << r.colour;
    }
}

TEST(DmfRuntime, BuildRefusesBrokenFaces) {
    // The first face is one index short of a triangle; the second names vertex 3 where 0 to 2
    // exist.
    const std::vector<std::vector<int>> bad[] = {{{0, 1}}, {{0, 1, 3}}};
    for (const auto& faces : bad) {
        CDmfModel m;
        // Reading accepts both faces, so the refusal has to come from Build, which can compare the
        // indices with the vertices.
        ASSERT_TRUE(Parse(DmfWriter()
                              .Vertex(1, {"P 0 0 0", "P 1 0 0", "P 0 1 0"})
                              .MaterialList(1)
                              .Material("", faces)
                              .Text(),
                          m));
        EXPECT_FALSE(m.Build());
    }
}

TEST(DmfRuntime, ObjectsBindByExtension) {
    const std::string mesh = WriteTempFile("tree.X", XWriteText(XSampleModel()));
    // The same file goes into two slots, so that the binding has to choose between them.
    ASSERT_TRUE(LoadMeshFile(mesh.c_str(), 3));
    ASSERT_TRUE(LoadMeshFile(mesh.c_str(), 7));
    CDmfModel m;
    ASSERT_TRUE(Parse(DmfWriter()
                          .ObjectList(4, 30)
                          .Object(mesh, {"P 0 0 0"})
                          .Object("leaf.tga", {"P 0 0 0"})
                          .Object("", {})
                          .Object("missing.png", {"P 0 0 0"})
                          .Text(),
                      m));
    ASSERT_TRUE(m.Build()); // a missing resource only leaves its object unbound
    ASSERT_EQ(m.resources.size(), 4u);
    // The upper-case X in the file name still selects the mesh kind.
    EXPECT_EQ(m.resources[0].kind, 2u);
    EXPECT_EQ(m.resources[0].slotId, 3u); // the lowest slot of that name
    EXPECT_EQ(m.resources[0].object, GetMesh(3));
    EXPECT_EQ(m.resources[1].kind, 0u);
    EXPECT_EQ(m.resources[1].object, nullptr);
    EXPECT_EQ(m.resources[2].slotId, 0xFFFFu);
    // The kind comes from the extension even when nothing is found; the slot 0xFFFF is what marks
    // the object as unbound.
    EXPECT_EQ(m.resources[3].kind, 1u);
    EXPECT_EQ(m.resources[3].slotId, 0xFFFFu);
    char error[40];
    int failing = -1;
    EXPECT_FALSE(LoadDmfResources(&m, error, sizeof error, &failing, -1));
    // The reported number is the object's position in the list. The .tga object and the nameless
    // one come earlier and are unbound too, but do not count as failures.
    EXPECT_EQ(failing, 3);
    // The message holds the object's name between brackets. Its other bytes are written as
    // escapes, so the comparison does not depend on the encoding of the source.
    EXPECT_STREQ(error, "\xCF\xE0\xB9\xD8\xCB\xD8\xB2\xC4[missing.png]\xCE\xB4\xD5\xD2\xB5\xBD");
    // A short buffer is cut, not overrun.
    char tiny[8];
    // The 27-byte message is cut to 7 characters and a terminator; the pointer for the failing
    // object may be null.
    EXPECT_FALSE(LoadDmfResources(&m, tiny, sizeof tiny, nullptr, -1));
    EXPECT_EQ(strlen(tiny), 7u);
    // With 3 as the last argument the call succeeds although object 3 is still missing.
    EXPECT_TRUE(LoadDmfResources(&m, error, sizeof error, &failing, 3));
    m.FreeResources();
    // FreeResources releases the mesh in its slot, not just the model's pointer to it. Slot 7 was
    // never bound, so the call below clears what remains.
    EXPECT_EQ(GetMesh(3), nullptr);
    FreeAllMeshes();
}

TEST(DmfRuntime, PoseSetsFromGravityEntries) {
    CDmfModel m;
    ASSERT_TRUE(Parse(DmfWriter()
                          .Vertex(1, {"P 3 4 0", "P 1 1 1"})
                          .BoneList(1)
                          .Bone("NAME \"b\" GRAVITYCONTROL 2 1 0 0 1 99 0")
                          .Text(),
                      m));
    ASSERT_TRUE(m.Build());
    ASSERT_EQ(m.poseSets.size(), 1u);
    // The two gravity entries, one for vertex 0 and one for vertex 99, give this bone two states;
    // the entry with the missing vertex keeps its place.
    ASSERT_EQ(m.poseSets[0][0].states.size(), 2u);
    // The distance is the length of the vertex position: (3, 4, 0) gives 5.
    EXPECT_FLOAT_EQ(m.poseSets[0][0].states[0].distance, 5.0f);
    EXPECT_FLOAT_EQ(m.poseSets[0][0].states[1].distance, 0.0f); // vertex 99 does not exist
    EXPECT_EQ(m.boneMatrices.size(), 1u);
    EXPECT_FALSE(m.CreatePoseSets(0));
    EXPECT_TRUE(m.CreatePoseSets(3));
    // The new sets replace the one made by Build, so there are 3 and not 4.
    EXPECT_EQ(m.poseSets.size(), 3u);
}
