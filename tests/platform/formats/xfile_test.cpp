// The .x reader over files made by the test writers and over real files made elsewhere.
#include "platform/formats/xfile.h"
#include "platform/formats/xfile_internal.h"
#include "tools/writers/xfile_writer.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Numbers 0 to 3 pick the encoding: text, binary, compressed text, compressed binary. The tests
// loop up to 3 by hand, and a number past 3 falls into the default branch and repeats compressed
// binary, so a new encoding needs its own case and longer loops. With ticks false the writers
// leave the tick rate out.
std::vector<uint8_t> Encode(const XFileData& model, int encoding, bool ticks = true) {
    switch (encoding) {
    case 0:
        return XWriteText(model, ticks);
    case 1:
        return XWriteBinary(model, ticks);
    case 2:
        return XCompress(XWriteText(model, ticks), 64);
    default:
        return XCompress(XWriteBinary(model, ticks), 100);
    }
}

// Passes on the reader's own result, 1 for a loaded file and 0 for a refused one. The message is
// optional, and tests that look only at the result leave err null.
int Read(const std::vector<uint8_t>& bytes, XFileData& out, std::string* err = nullptr) {
    return XFileRead(bytes.data(), bytes.size(), out, err);
}

} // namespace

TEST(XFileRead, EveryEncodingKeepsFileOrder) {
    const XFileData model = XSampleModel();
    // One set of expectations serves the four encodings, so a difference between two decoders
    // shows up as a failure under that encoding's number.
    for (int enc = 0; enc < 4; ++enc) {
        SCOPED_TRACE(enc);
        XFileData d;
        std::string err;
        ASSERT_EQ(Read(Encode(model, enc), d, &err), 1) << err;
        // Frames in file order, parents before children, top-level frames as siblings.
        const char* names[] = {"Root", "Body", "Arm", "Tail"};
        // A parent is an index into the frame list and -1 marks a top-level frame. Body and Arm
        // both hang under Root (0), while Tail stands beside Root.
        const int parents[] = {-1, 0, 0, -1};
        ASSERT_EQ(d.frames.size(), 4u);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(d.frames[size_t(i)].name, names[i]);
            EXPECT_EQ(d.frames[size_t(i)].parent, parents[i]);
        }
        // The links are indices as well. The root is the first top-level frame, its sibling 3 is
        // Tail, and Body's sibling 2 is Arm, so a walk over siblings also reaches the other
        // top-level frames.
        EXPECT_EQ(d.rootFrame, 0);
        EXPECT_EQ(d.frames[0].sibling, 3);
        EXPECT_EQ(d.frames[1].sibling, 2);
        // Element 14 is row 3, column 2 of the 4x4 matrix (3 * 4 + 2), the z part of the
        // translation, which the format keeps in the last row.
        EXPECT_FLOAT_EQ(d.frames[1].transform.m[14], 2.0f);
        ASSERT_EQ(d.frames[1].meshes.size(), 1u);
        const XMeshData& m = d.meshes[0];
        EXPECT_EQ(m.name, "BodyMesh");
        // Compared exactly, also for text, so the decimals the writer prints must read back to the
        // very same float.
        EXPECT_EQ(m.positions, model.meshes[0].positions);
        EXPECT_EQ(m.faceSizes, model.meshes[0].faceSizes);
        EXPECT_EQ(m.normalIndices, model.meshes[0].normalIndices);
        // One material index per face: the first face uses material 1 and the second material 0,
        // which a reader that ignored the list and left zeros would get wrong.
        EXPECT_EQ(m.faceMaterials, (std::vector<uint32_t>{1, 0}));
        ASSERT_EQ(m.materials.size(), 2u);
        EXPECT_EQ(m.materials[0].textureFile, "red.png");
        EXPECT_FLOAT_EQ(m.materials[0].diffuse[0], 1.0f);
        // A material without a texture reads as an empty file name, not as an error and not as the
        // name of the material before it.
        EXPECT_EQ(m.materials[1].textureFile, "");
        EXPECT_FLOAT_EQ(m.materials[1].diffuse[1], 1.0f);
        ASSERT_EQ(m.skinWeights.size(), 2u);
        EXPECT_EQ(m.skinWeights[0].boneName, "Body");
        EXPECT_EQ(m.skinWeights[1].boneName, "Arm");
        EXPECT_EQ(m.skinWeights[1].weights, (std::vector<float>{0.25f, 0.5f, 1.0f}));
        EXPECT_FLOAT_EQ(m.skinWeights[1].offset.m[12], -1.0f);
        ASSERT_EQ(d.animationSets.size(), 2u);
        EXPECT_EQ(d.animationSets[0].name, "Walk");
        EXPECT_EQ(d.animationSets[1].name, "Run");
        // The last key time is kept per set and in ticks: Walk ends at 30 and Run at 60, so the
        // longer set must not stretch the shorter one.
        EXPECT_EQ(d.animationSets[0].lastKeyTime, 30u);
        EXPECT_EQ(d.animationSets[1].lastKeyTime, 60u);
        EXPECT_EQ(d.animationSets[0].animations[1].frameName, "Arm");
        EXPECT_EQ(d.animationSets[0].animations[1].position.size(), 3u);
        EXPECT_DOUBLE_EQ(d.ticksPerSecond, 30.0);
    }
}

TEST(XFileRead, TicksDefaultTo4800) {
    for (int enc = 0; enc < 4; ++enc) {
        XFileData d;
        // The model is the same as elsewhere, only written without its tick rate, so 4800 has to
        // come from the reader's default.
        ASSERT_EQ(Read(Encode(XSampleModel(), enc, false), d), 1);
        EXPECT_DOUBLE_EQ(d.ticksPerSecond, 4800.0);
    }
}

// The sixteen rows fill exactly one 4x4 matrix, one spelling per element. The comparison loop runs
// to 16 and indexes the rows directly, so a row can be swapped but not added or removed on its
// own.
TEST(XFileRead, TextNumbersInEverySpelling) {
    struct Row {
        const char* text;
        float value;
    } rows[] = {{"1.5", 1.5f},
                {"-0.25", -0.25f},
                {".5", 0.5f},
                {"7.", 7.0f},
                {"+2", 2.0f},
                {"1e3", 1000.0f},
                {"2.5E-1", 0.25f},
                {"-0", 0.0f},
                {"0x10", 16.0f},
                {"0.1", 0.1f},
                {"12345678901234567890", 12345678901234567890.0f},
                {"1e-320", 0.0f},
                {"3.4028234663852886e38", 3.4028234663852886e38f},
                {"1", 1.0f},
                {"0", 0.0f},
                {"-1.00000000000000000000000000000000000000000000000000000000000000000001", -1.0f}};
    std::string text = "xof 0303txt 0032\nFrame F { FrameTransformMatrix { ";
    // Each number is followed by a comma, the last one too, and then by a semicolon, so the reader
    // also has to accept two separators in a row.
    for (const Row& r : rows)
        text += std::string(r.text) + ",";
    text += "; } }\n";
    XFileData d;
    std::string err;
    ASSERT_EQ(XFileRead(reinterpret_cast<const uint8_t*>(text.data()), text.size(), d, &err), 1) << err;
    ASSERT_EQ(d.frames.size(), 1u);
    // The values are compared as floats after narrowing. 1e-320 is a tiny double but too small for
    // a float and becomes 0, 3.4028234663852886e38 is the largest finite float, and -0 equals 0
    // here, so its sign is left to the next test.
    for (size_t i = 0; i < 16; ++i)
        EXPECT_EQ(d.frames[0].transform.m[i], rows[i].value) << rows[i].text;
}

// Text numbers as doubles, to the bit, against from_chars on the same spelling: the plain
// decimals read on the fast path at the edges of what it takes (18 digits, 22 fractional
// digits, 2^53) and just past them, each before every byte that may end it.
TEST(XFileRead, TextDecimalsReadAsFromCharsReadsThem) {
    // 9007199254740993 is 2^53 + 1, which no double holds, and it rounds to 9007199254740992.
    // 90071992547409.93 has the same digits around a point, so turning the digits into a double
    // first and dividing by 100 afterwards could round twice. from_chars takes neither a leading
    // plus nor a 0x prefix, so such spellings cannot join this list.
    const char* spellings[] = {"0",
                               "-0",
                               "7.",
                               ".5",
                               "-.5",
                               "0.1",
                               "-123.456",
                               "123456789012345678",
                               "1234567890123456789",
                               "0.1234567890123456789012",
                               "0.12345678901234567890123",
                               "9007199254740992",
                               "9007199254740993",
                               "90071992547409.93",
                               "0.000000000000000000001",
                               "3.14159265358979323846"};
    // The last ending starts a comment directly after the number, and the brace closes the object
    // with no space between, so the number has to stop at either without swallowing it.
    for (const char* end : {";", ",", " ", "\n", "}", "#\n"}) {
        for (const char* spelling : spellings) {
            SCOPED_TRACE(std::string(spelling) + end);
            // When the ending is itself the closing brace no second one is added: 7. gives "A {
            // 7.}" there and "A { 7.; }" with a semicolon. A second brace would be stray text at
            // the top level.
            const std::string text = std::string("xof 0303txt 0032\nA { ") + spelling + end +
                                     (std::strcmp(end, "}") == 0 ? "" : " }") + "\n";
            XObjectTree tree;
            std::string err;
            // Goes to the object parser directly, since that keeps the numbers as doubles. It also
            // takes the undeclared type A, whereas the full reader refuses objects of unknown
            // templates.
            const int ok =
                XParseObjects(reinterpret_cast<const uint8_t*>(text.data()), text.size(), tree, err);
            ASSERT_EQ(ok, 1) << err;
            ASSERT_EQ(tree.top.size(), 1u);
            ASSERT_EQ(tree.top[0]->nums.size(), 1u);
            double want = 0;
            std::from_chars(spelling, spelling + std::strlen(spelling), want);
            // The bits are compared, not the values, because == calls -0 and 0 equal and would let
            // a lost sign pass.
            uint64_t got, wanted;
            std::memcpy(&got, &tree.top[0]->nums[0], 8);
            std::memcpy(&wanted, &want, 8);
            EXPECT_EQ(got, wanted);
        }
    }
}

// Each object keeps its own numbers in file order, those before and after its children alike.
TEST(XFileRead, NumbersStayWithTheirObjectAroundChildren) {
    // The numbers count up in reading order, so each expected list shows which object was open at
    // the time: 3 and 5 belong to B although C and its 4 lie between them.
    const std::string text = "xof 0303txt 0032\nA { 1; 2; B { 3; C { 4; } 5; } 6; { Ref } 7; }\nD { 8; }\n";
    XObjectTree tree;
    std::string err;
    ASSERT_EQ(XParseObjects(reinterpret_cast<const uint8_t*>(text.data()), text.size(), tree, err), 1) << err;
    ASSERT_EQ(tree.top.size(), 2u);
    const XObject& a = *tree.top[0];
    auto nums = [](const XObject& o) { return std::vector<double>(o.nums.begin(), o.nums.end()); };
    // The numbers 6 and 7 arrive after B has been closed and around a reference, yet must join 1
    // and 2 without a gap and without any of B's or C's numbers.
    EXPECT_EQ(nums(a), (std::vector<double>{1, 2, 6, 7}));
    ASSERT_EQ(a.children.size(), 2u);
    EXPECT_EQ(nums(*a.children[0]), (std::vector<double>{3, 5}));
    ASSERT_EQ(a.children[0]->children.size(), 1u);
    EXPECT_EQ(nums(*a.children[0]->children[0]), (std::vector<double>{4}));
    // A reference in braces becomes a child of its own that carries the name it refers to, so it
    // counts among the children and keeps its place after B.
    EXPECT_EQ(a.children[1]->name, "Ref");
    EXPECT_EQ(nums(*tree.top[1]), (std::vector<double>{8}));
}

TEST(XFileRead, ListsStayWithTheirObjectInBothEncodings) {
    // Integer and float lists back to back, a one-number list, lists around a child, a string
    // and a reference between lists: every object keeps its own numbers in file order.
    XTextTokenWriter text;
    XBinaryTokenWriter binary;
    // Both writers get the same calls through their common base, so the two files describe the
    // same objects and one set of expectations fits both.
    for (XTokenWriter* w : {static_cast<XTokenWriter*>(&text), static_cast<XTokenWriter*>(&binary)}) {
        w->Open("A", "");
        w->Ints({1, 2, 3});
        w->Floats({0.5f, -1.25f});
        w->Ints({4});
        w->Open("B", "b");
        w->Floats({7.0f, 8.5f, 9.0f});
        w->Close();
        w->String("s");
        w->Ints({5, 6});
        w->Ref("b");
        w->Floats({10.0f});
        w->Close();
        w->Open("C", "");
        // An empty list must add nothing and must not upset what follows: C ends up with 11 alone.
        w->Ints({});
        w->Floats({11.0f});
        w->Close();
    }
    for (const std::vector<uint8_t>& bytes : {text.Finish(), binary.Finish()}) {
        XObjectTree tree;
        std::string err;
        ASSERT_EQ(XParseObjects(bytes.data(), bytes.size(), tree, err), 1) << err;
        auto nums = [](const XObject& o) { return std::vector<double>(o.nums.begin(), o.nums.end()); };
        ASSERT_EQ(tree.top.size(), 2u);
        const XObject& a = *tree.top[0];
        // Integers and floats land in one list of doubles. The fractions 0.5 and -1.25 are exact
        // in binary, so plain equality works for both encodings.
        EXPECT_EQ(nums(a), (std::vector<double>{1, 2, 3, 0.5, -1.25, 4, 5, 6, 10}));
        ASSERT_EQ(a.children.size(), 2u);
        EXPECT_EQ(nums(*a.children[0]), (std::vector<double>{7, 8.5, 9}));
        EXPECT_EQ(a.children[1]->name, "b");
        ASSERT_EQ(a.strs.size(), 1u);
        EXPECT_EQ(nums(*tree.top[1]), (std::vector<double>{11}));
    }
}

TEST(XFileRead, BinaryNumbersCutOrOverlongFailAsTheirTokens) {
    // A { ints [1 2]; integer 7; floats [0.5] }, then the file cut or a count raised.
    XBinaryTokenWriter w;
    w.Open("A", "");
    w.Ints({1, 2});
    // Written by hand as a token word and a value, which gives a single integer beside the counted
    // lists, a form with its own length check in the reader.
    w.Word(3); // one integer
    w.Dword(7);
    w.Floats({0.5f});
    w.Close();
    const std::vector<uint8_t> whole = w.Finish();
    // Comes to 25: the 16-byte header, 2 bytes of name token, 4 of length, 1 letter and 2 for the
    // brace. The offsets below rest on this, so renaming A or adding a token before the first list
    // shifts them all.
    const size_t body = 16 + 2 + 4 + 1 + 2; // header, the name "A", the brace
    // A list is a 2-byte token, a 4-byte count and 4 bytes per number. The integer list thus
    // starts at 25 and takes 6 + 8 bytes, the single integer starts at 39 and takes 6, and the
    // float list starts at 45.
    const size_t ints = body, integer = ints + 6 + 8, floats = integer + 6;
    XObjectTree tree;
    std::string err;
    // The undamaged file has to parse first, otherwise the failures below would prove nothing
    // about the damage.
    ASSERT_EQ(XParseObjects(whole.data(), whole.size(), tree, err), 1) << err;
    EXPECT_EQ(std::vector<double>(tree.top.at(0)->nums.begin(), tree.top[0]->nums.end()),
              (std::vector<double>{1, 2, 7, 0.5}));
    struct Case {
        const char* what;
        size_t cut;     // bytes kept (0: all)
        size_t countAt; // a list count here raised by 0x300 (0: none)
        const char* error;
    } cases[] = {
        {"a list's count cut", ints + 3, 0, "truncated list"},
        {"a list cut inside its numbers", ints + 6 + 5, 0, "list longer than the file"},
        {"an integer cut", integer + 4, 0, "truncated integer"},
        {"a float list longer than the file", 0, floats + 2, "list longer than the file"},
        {"the first list longer than the file", 0, ints + 2, "list longer than the file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes(whole.begin(), c.cut ? whole.begin() + long(c.cut) : whole.end());
        // Counts are little-endian, so the byte after the lowest one adds 0x300: a count of 1
        // becomes 769 and a count of 2 becomes 770, both far more than the file holds.
        if (c.countAt) bytes[c.countAt + 1] = 0x03;
        XObjectTree damaged;
        std::string why;
        EXPECT_EQ(XParseObjects(bytes.data(), bytes.size(), damaged, why), 0);
        // The message is checked too, which ties each failure to the check meant for it and not to
        // some later one, such as an object left open by the cut.
        EXPECT_EQ(why, c.error);
    }
}

TEST(XFileRead, MaterialsByReferenceAndMatrixKeys) {
    XTextTokenWriter w;
    w.Open("Material", "Shared");
    w.Floats({0.1f, 0.2f, 0.3f, 1, 5, 0, 0, 0, 0, 0, 0});
    w.Close();
    w.Open("Frame", "F");
    w.Open("Mesh", "");
    w.Ints({3});
    w.Floats({0, 0, 0, 1, 0, 0, 0, 1, 0});
    // One face of three corners, 0, 1 and 2. The face count, the corner count and the corners run
    // on in one list.
    w.Ints({1, 3, 0, 1, 2});
    w.Open("MeshMaterialList", "");
    // Two materials, one face entry, and that face uses material 1. The second material is the
    // reference, so the lookup has to fill the slot in order after the inline one.
    w.Ints({2, 1, 1});
    w.Open("Material", "");
    w.Floats({1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0});
    w.Close();
    w.Ref("Shared");
    w.Close();
    w.Close();
    w.Close();
    w.Open("Animation", ""); // outside a set: the file's unnamed set
    w.Ref("F");
    w.Open("AnimationKey", "");
    // Key type 4 is a whole matrix: one key, at time 10, with 16 values.
    w.Ints({4, 1, 10, 16});
    w.Floats({2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 7, 8, 9, 1});
    w.Close();
    w.Close();
    XFileData d;
    std::string err;
    ASSERT_EQ(Read(w.Finish(), d, &err), 1) << err;
    ASSERT_EQ(d.meshes[0].materials.size(), 2u);
    EXPECT_FLOAT_EQ(d.meshes[0].materials[1].diffuse[2], 0.3f);
    EXPECT_EQ(d.meshes[0].faceMaterials[0], 1u);
    ASSERT_EQ(d.animationSets.size(), 1u);
    const XAnimation& a = d.animationSets[0].animations[0];
    // The matrix is split into the three separate tracks. Its rows have length 2, which gives the
    // scale, the last row gives the position 7, 8, 9, and what remains is no rotation, whose
    // quaternion has its real part 1 stored first.
    ASSERT_EQ(a.scale.size(), 1u);
    EXPECT_FLOAT_EQ(a.scale[0].v[1], 2.0f);
    EXPECT_FLOAT_EQ(a.position[0].v[2], 9.0f);
    EXPECT_FLOAT_EQ(a.rotation[0].q[0], 1.0f);
}

TEST(XFileRead, AnimationKeysAreTakenInTimeOrderTiesInFileOrder) {
    // Position keys given out of order (times 20, 10, 10, 5), a second position key block
    // after them, and scale keys already in order.
    XBinaryTokenWriter w;
    w.Open("Frame", "F");
    w.Close();
    w.Open("Animation", "");
    w.Ref("F");
    w.Open("AnimationKey", "");
    // Key type 2 is position, followed by the number of keys. Each key then brings its own time
    // and value count, as the loop writes them.
    w.Ints({2, 4});
    const uint32_t given[4] = {20, 10, 10, 5};
    for (int i = 0; i < 4; ++i) {
        w.Ints({given[i], 3});
        w.Floats({float(given[i]), float(i), 0}); // y: the place in the file
    }
    w.Close();
    w.Open("AnimationKey", "");
    // A second block of the same type adds to the track instead of replacing it, and its key at 15
    // has to be sorted in between 10 and 20 of the first block.
    w.Ints({2, 1, 15, 3});
    w.Floats({15, 0, 0});
    w.Close();
    w.Open("AnimationKey", "");
    w.Ints({1, 2, 0, 3});
    w.Floats({1, 1, 1});
    w.Ints({30, 3});
    w.Floats({2, 2, 2});
    w.Close();
    w.Close();
    XFileData d;
    std::string err;
    ASSERT_EQ(Read(w.Finish(), d, &err), 1) << err;
    const XAnimation& a = d.animationSets.at(0).animations.at(0);
    std::vector<uint32_t> times;
    for (const XVectorKey& k : a.position)
        times.push_back(k.time);
    EXPECT_EQ(times, (std::vector<uint32_t>{5, 10, 10, 15, 20}));
    // The two keys at 10 in their file order.
    EXPECT_FLOAT_EQ(a.position[1].v[1], 1.0f);
    EXPECT_FLOAT_EQ(a.position[2].v[1], 2.0f);
    ASSERT_EQ(a.scale.size(), 2u);
    EXPECT_EQ(a.scale[1].time, 30u);
    // The end of the set is the latest key of any track: the position keys stop at 20, but the
    // scale track runs to 30.
    EXPECT_EQ(d.animationSets[0].lastKeyTime, 30u);
}

TEST(XFileRead, BadInputFailsCleanly) {
    using Build = std::function<void(XTokenWriter&)>;
    // Leaves the mesh open on purpose, so that a row can nest further objects in it. Each row
    // closes it itself, except the one that tests an object without its end.
    auto mesh = [](XTokenWriter& w, std::vector<uint32_t> faces) {
        w.Open("Mesh", "M");
        w.Ints({3});
        w.Floats({0, 0, 0, 1, 0, 0, 0, 1, 0});
        w.Ints(faces);
    };
    struct Row {
        const char* what;
        Build build;
    };
    const Row rows[] = {
        {"face index out of range",
         [&](XTokenWriter& w) {
             // Three positions allow the indices 0 to 2, so 3 is the first one past the end.
             mesh(w, {1, 3, 0, 1, 3});
             w.Close();
         }},
        {"vertex count beyond the file",
         [](XTokenWriter& w) {
             w.Open("Mesh", "");
             w.Ints({1000000});
             w.Floats({0, 0, 0});
             w.Ints({0});
             w.Close();
         }},
        {"face count beyond the file",
         [&](XTokenWriter& w) {
             mesh(w, {70000, 3, 0, 1, 2});
             w.Close();
         }},
        {"unterminated object",
         [&](XTokenWriter& w) {
             mesh(w, {1, 3, 0, 1, 2});
         }},
        {"unknown template",
         [](XTokenWriter& w) {
             w.Open("Gadget", "");
             w.Ints({1});
             w.Close();
         }},
        {"skin weight out of range",
         [&](XTokenWriter& w) {
             mesh(w, {1, 3, 0, 1, 2});
             w.Open("SkinWeights", "");
             w.String("B");
             // One weight, for vertex 9 of a mesh with three. The 17 floats are that weight and
             // the 16 elements of the offset matrix, so the object has its full length and only
             // the index is wrong.
             w.Ints({1, 9});
             std::vector<float> f(17, 0.0f);
             w.Floats(f);
             w.Close();
             w.Close();
         }},
        {"negative skin header count",
         [&](XTokenWriter& w) {
             mesh(w, {1, 3, 0, 1, 2});
             w.Open("XSkinMeshHeader", "");
             // Written as floats because the integer lists are unsigned and cannot carry -1. The
             // reader must refuse it before it is turned into an unsigned count.
             w.Floats({-1, 2, 1});
             w.Close();
             w.Close();
         }},
        {"material index out of range",
         [&](XTokenWriter& w) {
             mesh(w, {1, 3, 0, 1, 2});
             w.Open("MeshMaterialList", "");
             w.Ints({1, 1, 4});
             w.Close();
             w.Close();
         }},
        {"short animation key",
         [](XTokenWriter& w) {
             w.Open("AnimationSet", "S");
             w.Open("Animation", "");
             w.Open("AnimationKey", "");
             // Promises five rotation keys, the first at time 0 with four values, but only two
             // values follow.
             w.Ints({0, 5, 0, 4});
             w.Floats({1, 0});
             w.Close();
             w.Close();
             w.Close();
         }},
    };
    for (const Row& r : rows) {
        for (int enc = 0; enc < 2; ++enc) {
            SCOPED_TRACE(std::string(r.what) + (enc ? " binary" : " text"));
            XTextTokenWriter tw;
            XBinaryTokenWriter bw;
            XTokenWriter& w = enc ? static_cast<XTokenWriter&>(bw) : tw;
            r.build(w);
            XFileData d;
            EXPECT_EQ(Read(w.Finish(), d), 0);
            // A refused file must hand out no half-built model, even when the fault lies deep
            // inside a mesh whose first parts were sound.
            EXPECT_TRUE(d.frames.empty() && d.meshes.empty());
        }
    }
    // A template the file declares is no unknown template.
    XTextTokenWriter ok;
    // The same object fails in the table above; only the declaration in front of it makes the
    // difference.
    ok.Template("Gadget");
    ok.Open("Gadget", "");
    ok.Ints({1});
    ok.Close();
    XFileData d;
    EXPECT_EQ(Read(ok.Finish(), d), 1);
}

TEST(XFileRead, DamagedBytesFailCleanly) {
    const std::vector<uint8_t> text = XWriteText(XSampleModel());
    const std::vector<uint8_t> bin = XWriteBinary(XSampleModel());
    const std::vector<uint8_t> zip = XCompress(bin, 256);
    XFileData d;
    // Every cut of every encoding fails or loads, never reads past the end.
    for (const auto* src : {&text, &bin, &zip}) {
        // The result is not checked, because a cut that falls between two top-level objects can
        // leave a shorter file that still loads. Cut 0 gives an empty vector, whose data pointer
        // may be null.
        for (size_t cut = 0; cut < src->size(); cut += 7) {
            // Each cut is copied into a vector of its own, so the memory ends where the file does
            // and a memory checker can notice a read beyond it.
            std::vector<uint8_t> part(src->begin(), src->begin() + long(cut));
            Read(part, d);
        }
    }
    // Truncated compressed blocks and binary names fail.
    EXPECT_EQ(Read(std::vector<uint8_t>(zip.begin(), zip.end() - 5), d), 0);
    std::vector<uint8_t> longName = bin;
    // Byte 18 is the low byte of the length, after the 16-byte header and the 2-byte name token.
    // The length becomes at least 255, so the name swallows the tokens after it or runs past the
    // end.
    longName[18] = 0xFF; // the first name's length
    EXPECT_EQ(Read(longName, d), 0);
    const std::string unterminated = "xof 0303txt 0032\nFrame F { FrameTransformMatrix { 1;2;3; } \"abc }\n";
    EXPECT_EQ(Read(std::vector<uint8_t>(unterminated.begin(), unterminated.end()), d), 0);
    EXPECT_EQ(Read(std::vector<uint8_t>{'x', 'o', 'f'}, d), 0);
}

TEST(XFileRead, RealFilesLoadOrFailCleanly) {
    const char* dir = getenv("QZV_TESTDATA");
    // Without the variable the test fails instead of being skipped, and the assertion also keeps a
    // null pointer out of the path built below.
    ASSERT_NE(dir, nullptr);
    struct Row {
        const char* file;
        int ok;
        // Frames, meshes and sets are counted over the whole file, materials and bones only in its
        // first mesh.
        size_t frames, meshes, sets, materials, bones;
        double ticks;
    };
    const Row rows[] = {
        {"test_cube_text.x", 1, 2, 1, 0, 1, 1, 24},
        {"test_cube_binary.x", 1, 2, 1, 0, 1, 1, 24},
        {"test_cube_compressed.x", 1, 2, 1, 0, 1, 1, 24},
        {"test.x", 1, 1, 1, 0, 1, 0, 4800},
        {"kwxport_test_cubewithvcolors.x", 1, 1, 1, 0, 3, 0, 4800},
        {"anim_test.x", 1, 4, 1, 1, 1, 4, 24},
        {"malformed_skinweights_oob.x", 0, 0, 0, 0, 0, 0, 4800},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.file);
        XFileData d;
        std::string err;
        const std::string path = std::string(dir) + "/x/" + r.file;
        ASSERT_EQ(XFileReadPath(path.c_str(), d, &err), r.ok) << err;
        EXPECT_EQ(d.frames.size(), r.frames);
        EXPECT_EQ(d.meshes.size(), r.meshes);
        EXPECT_EQ(d.animationSets.size(), r.sets);
        // Checked for the refused file as well, where the rate has to stay at the default of 4800.
        EXPECT_DOUBLE_EQ(d.ticksPerSecond, r.ticks);
        if (r.meshes) {
            EXPECT_EQ(d.meshes[0].materials.size(), r.materials);
            EXPECT_EQ(d.meshes[0].skinWeights.size(), r.bones);
        }
    }
    // The three encodings of the cube hold the same mesh.
    XFileData t, b, c;
    // The results can be ignored here: the assertions in the loop end the test unless all three
    // cubes have loaded, so the first mesh exists in each.
    XFileReadPath((std::string(dir) + "/x/test_cube_text.x").c_str(), t, nullptr);
    XFileReadPath((std::string(dir) + "/x/test_cube_binary.x").c_str(), b, nullptr);
    XFileReadPath((std::string(dir) + "/x/test_cube_compressed.x").c_str(), c, nullptr);
    // The binary and compressed cubes must agree exactly, while the text one is held to 1e-5,
    // since its decimals may be rounded.
    EXPECT_EQ(b.meshes[0].positions, c.meshes[0].positions);
    ASSERT_EQ(t.meshes[0].positions.size(), b.meshes[0].positions.size());
    for (size_t i = 0; i < t.meshes[0].positions.size(); ++i)
        EXPECT_NEAR(t.meshes[0].positions[i], b.meshes[0].positions[i], 1e-5);
    EXPECT_EQ(t.meshes[0].faceIndices, b.meshes[0].faceIndices);
}
