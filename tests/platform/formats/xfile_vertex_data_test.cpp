// Vertex data in DeclData and FVFData objects: normals, coordinates and colours taken from
// the packed words in text and binary files, other elements passed over, bad sizes refused.
#include "platform/formats/xfile.h"
#include "tools/writers/xfile_writer.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

using VertexObject = std::function<void(XTokenWriter&)>;

// A triangle over three positions whose mesh holds the given vertex data object.
std::vector<uint8_t> Triangle(bool binary, const VertexObject& data) {
    XTextTokenWriter text;
    XBinaryTokenWriter bin;
    XTokenWriter& w = binary ? static_cast<XTokenWriter&>(bin) : text;
    w.Open("Mesh", "T");
    w.Ints({3});
    w.Floats({0, 0, 0, 1, 0, 0, 0, 1, 0});
    w.Ints({1, 3, 0, 1, 2});
    // Runs while the mesh is still open, so the object it writes becomes a child of the mesh and
    // its vertex count has to match the three positions.
    data(w);
    w.Close();
    return w.Finish();
}

int Read(const std::vector<uint8_t>& bytes, XFileData& out, std::string* err = nullptr) {
    return XFileRead(bytes.data(), bytes.size(), out, err);
}

// Gives floats as the 32-bit words that vertex data is made of, so they can be mixed with packed
// colours and indices in one list.
std::vector<uint32_t> Fl(std::initializer_list<float> v) {
    std::vector<uint32_t> w;
    for (float f : v)
        w.push_back(XFloatWord(f));
    return w;
}

std::vector<uint32_t> Cat(std::vector<std::vector<uint32_t>> parts) {
    std::vector<uint32_t> all;
    for (const auto& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

} // namespace

TEST(XVertexData, WrittenModelsReadBackInEveryEncoding) {
    XFileData model = XSampleModel();
    XMeshData& src = model.meshes[0];
    // Vertex data has one entry per position, not per face corner, so the colours added here and
    // the normals checked below are counted by positions.
    const size_t count = src.positions.size() / 3;
    // Gives each position its own colour with different channels: position 2 gets 0x80020406.
    // Swapped channels or shifted vertices would therefore show.
    for (size_t p = 0; p < count; ++p)
        src.colors.push_back(0x80000000u | uint32_t(p * 0x010203));
    for (XVertexForm form : {XVertexForm::DeclData, XVertexForm::FvfData}) {
        const std::vector<uint8_t> files[] = {XWriteText(model, true, form), XWriteBinary(model, true, form),
                                              XCompress(XWriteText(model, true, form), 64),
                                              XCompress(XWriteBinary(model, true, form), 100)};
        for (const auto& bytes : files) {
            XFileData got;
            std::string err;
            ASSERT_EQ(Read(bytes, got, &err), 1) << err;
            const XMeshData& m = got.meshes[0];
            EXPECT_EQ(m.texcoords, src.texcoords);
            EXPECT_EQ(m.colors, src.colors);
            // Normals per position: the normal of each position's first corner.
            EXPECT_EQ(m.normalIndices, m.faceIndices);
            ASSERT_EQ(m.normals.size(), count * 3);
            std::vector<bool> seen(count, false);
            for (size_t c = 0; c < src.faceIndices.size(); ++c) {
                const size_t p = src.faceIndices[c];
                // A position used by several corners can hold just one normal. The first corner in
                // face order decides it, and later corners are passed over even if their normals
                // differ.
                if (seen[p]) continue;
                seen[p] = true;
                for (size_t k = 0; k < 3; ++k)
                    EXPECT_EQ(m.normals[p * 3 + k], src.normals[src.normalIndices[c] * 3 + k]);
            }
            // The rest of the model is untouched by the vertex data.
            EXPECT_EQ(m.positions, src.positions);
            EXPECT_EQ(m.materials.size(), src.materials.size());
            EXPECT_EQ(m.skinWeights.size(), src.skinWeights.size());
        }
    }
}

TEST(XVertexData, LayoutsTakeTheirElementsAndPassOverTheRest) {
    struct Row {
        const char* what;
        VertexObject data;
        float u1, v1;     // coordinates of vertex 1
        // A zero in these columns means that the value is not checked for the row, so zero cannot
        // serve as an expected result.
        float nz1;        // normal z of vertex 1 (0 when none is given)
        uint32_t colour1; // colour of vertex 1 (0 when none is given)
    };
    // Per vertex v: position, tangent (skipped), normal (0, 0, v), coordinates (v, 2v) as
    // set 0 and (9, 9) as set 1, colour 0xFF0000v0.
    auto vertex = [](float v) {
        return Cat({Fl({v, 0, 0}),
                    Fl({1, 1, 1}),
                    Fl({0, 0, v}),
                    Fl({v, 2 * v}),
                    Fl({9, 9}),
                    {0xFF000000u | uint32_t(v) << 4}});
    };
    // Four words per element: type, method, usage and usage index. The types 2, 1 and 4 are three
    // floats, two floats and a packed colour, and the order has to match the words built by vertex
    // above.
    const std::vector<uint32_t> decl = {2, 0, 0, 0, 2, 0, 6, 0, 2, 0, 3,  0,
                                        1, 0, 5, 0, 1, 0, 5, 1, 4, 0, 10, 0};
    const Row rows[] = {
        {"decl with skipped elements",
         [&](XTokenWriter& w) {
             XWriteDeclData(w, decl, Cat({vertex(0), vertex(1), vertex(2)}));
         },
         1, 2, 1, 0xFF000010u},
        {"half coordinates and float colours",
         [](XTokenWriter& w) {
             // FLOAT16_2 TEXCOORD: 1.5 and -2 as halves; FLOAT4 COLOR r g b a.
             const uint32_t half = 0x3E00u | 0xC000u << 16;
             std::vector<uint32_t> words;
             for (int v = 0; v < 3; ++v)
                 words = Cat({words, {half}, Fl({1, 0, 0.5f, 1})});
             XWriteDeclData(w, {15, 0, 5, 0, 3, 0, 10, 0}, words);
         },
         1.5f, -2, 0, 0xFFFF0080u},
        {"one-float coordinates, unused element",
         [](XTokenWriter& w) {
             // Type 17 takes up no words, so a vertex is the single float behind it. Vertex 1 gets
             // u = 4, and the coordinate not given becomes v = 0.
             XWriteDeclData(w, {17, 0, 0, 0, 0, 0, 5, 0}, Fl({0, 4, 8}));
         },
         4, 0, 0, 0},
        {"fvf with betas, indices and two coordinate sets",
         [](XTokenWriter& w) {
             // XYZB2 with the last beta as UBYTE4 indices, normal, two sets (2 and 3 floats).
             const uint32_t fvf = 0x008 | 0x1000 | 0x010 | 0x200 | 1u << 18;
             std::vector<uint32_t> words;
             for (float v = 0; v < 3; ++v)
                 words = Cat({words,
                              Fl({v, 0, 0, 0.5f}),
                              {0x01020304u},
                              Fl({0, 0, v}),
                              Fl({v, 2 * v}),
                              Fl({7, 7, 7})});
             XWriteFvfData(w, fvf, words);
         },
         1, 2, 1, 0},
        {"fvf with diffuse and specular",
         [](XTokenWriter& w) {
             // Five words per vertex: position, diffuse, specular. The specular words 1, 2 and 3
             // must be stepped over and not taken as the colour.
             XWriteFvfData(w, 0x002 | 0x040 | 0x080,
                           Cat({Fl({0, 0, 0}),
                                {0xFF000000u, 1},
                                Fl({1, 0, 0}),
                                {0xFF000010u, 2},
                                Fl({0, 1, 0}),
                                {0xFF000020u, 3}}));
         },
         0, 0, 0, 0xFF000010u},
    };
    for (const Row& row : rows)
        for (bool binary : {false, true}) {
            XFileData got;
            std::string err;
            ASSERT_EQ(Read(Triangle(binary, row.data), got, &err), 1) << row.what << ": " << err;
            const XMeshData& m = got.meshes[0];
            if (row.u1 != 0 || row.v1 != 0) {
                ASSERT_EQ(m.texcoords.size(), 6u) << row.what;
                // Elements 2 and 3 are the pair of vertex 1. Vertex 0 would be a poor witness,
                // since most of its values are zero and a wrong offset could go unnoticed.
                EXPECT_EQ(m.texcoords[2], row.u1) << row.what;
                EXPECT_EQ(m.texcoords[3], row.v1) << row.what;
            }
            if (row.nz1 != 0) {
                ASSERT_EQ(m.normals.size(), 9u) << row.what;
                EXPECT_EQ(m.normals[5], row.nz1) << row.what;
            }
            if (row.colour1 != 0) {
                ASSERT_EQ(m.colors.size(), 3u) << row.what;
                EXPECT_EQ(m.colors[1], row.colour1) << row.what;
            }
            EXPECT_EQ(m.positions[3], 1.0f) << row.what; // positions stay the mesh's own
        }
}

TEST(XVertexData, BadSizesAndLayoutsFailCleanly) {
    struct Row {
        const char* what;
        VertexObject data;
    };
    const Row rows[] = {
        {"one word short",
         [](XTokenWriter& w) {
             // Two floats per vertex make six words for three vertices, and five are given.
             XWriteDeclData(w, {1, 0, 5, 0}, Fl({0, 0, 1, 0, 0}));
         }},
        {"one word too many",
         [](XTokenWriter& w) {
             // One float per vertex needs three words. The fourth is refused too, so the size has
             // to match exactly and not merely suffice.
             XWriteDeclData(w, {0, 0, 5, 0}, Fl({0, 0, 1, 0}));
         }},
        {"unknown element type",
         [](XTokenWriter& w) {
             XWriteDeclData(w, {18, 0, 5, 0}, Fl({0, 0, 1}));
         }},
        {"element count beyond the file",
         [](XTokenWriter& w) {
             w.Open("DeclData", "");
             // Claims a million elements but carries the four words of one and a word count of
             // zero.
             w.Ints({1000000, 1, 0, 5, 0, 0});
             w.Close();
         }},
        {"word count beyond the file",
         [](XTokenWriter& w) {
             w.Open("DeclData", "");
             // The layout needs three words and three are present, but the count claims 70000, so
             // the count itself has to be checked against what is there.
             w.Ints({1, 0, 0, 5, 0, 70000, 1, 2, 3});
             w.Close();
         }},
        {"elements cut short",
         [](XTokenWriter& w) {
             w.Open("DeclData", "");
             // Promises two elements and brings one. The single word left over is too little for
             // the second.
             w.Ints({2, 0, 0, 5, 0, 0});
             w.Close();
         }},
        {"fvf of nine coordinate sets", [](XTokenWriter& w) { XWriteFvfData(w, 0x900, {}); }},
        {"fvf of no known position", [](XTokenWriter& w) { XWriteFvfData(w, 0x4006, {}); }},
        {"fvf data short",
         [](XTokenWriter& w) {
             // A normal alone is three words per vertex, nine for the triangle, and eight are
             // given.
             XWriteFvfData(w, 0x010, Fl({0, 0, 1, 0, 0, 1, 0, 0}));
         }},
        {"fvf without its word",
         [](XTokenWriter& w) {
             w.Open("FVFData", "");
             w.Close();
         }},
    };
    for (const Row& row : rows)
        for (bool binary : {false, true}) {
            XFileData got;
            std::string err;
            EXPECT_EQ(Read(Triangle(binary, row.data), got, &err), 0) << row.what;
            // A refusal must also say why, so each failing path has to set the message in both
            // encodings.
            EXPECT_FALSE(err.empty()) << row.what;
        }
}
