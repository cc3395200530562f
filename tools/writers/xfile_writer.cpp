// Test writers of .x files in the three encodings.
#include "tools/writers/xfile_writer.h"
#include "platform/formats/byte_order.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <zlib.h>

// The header is 16 characters with the format word at offset 8, where XCompress looks for it.
XTextTokenWriter::XTextTokenWriter() {
    text = "xof 0303txt 0032\n";
}

void XTextTokenWriter::Indent() {
    text.append(size_t(depth_) * 2, ' ');
}

void XTextTokenWriter::Open(const std::string& type, const std::string& name) {
    Indent();
    text += type;
    if (!name.empty()) text += " " + name;
    text += " {\n";
    // Raised after the opening line and lowered before the closing brace, so both stand at the
    // same indent.
    ++depth_;
}

void XTextTokenWriter::Close() {
    --depth_;
    Indent();
    text += "}\n";
}

// The values 4, 0 and 1 become 4,0,1; with the semicolon on the last one alone.
void XTextTokenWriter::Ints(const std::vector<uint32_t>& v) {
    Indent();
    for (size_t i = 0; i < v.size(); ++i)
        text += std::to_string(v[i]) + (i + 1 < v.size() ? "," : ";");
    text += "\n";
}

void XTextTokenWriter::Floats(const std::vector<float>& v) {
    Indent();
    char buf[32];
    for (size_t i = 0; i < v.size(); ++i) {
        // Nine significant digits are enough to read a finite float back unchanged. Every third
        // value also gets a comma, so 1, 2, 3, 4 are written as 1;2;3;,4; whatever the list holds.
        snprintf(buf, sizeof buf, "%.9g%s", double(v[i]), (i + 1) % 3 == 0 ? ";," : ";");
        text += buf;
    }
    text += "\n";
}

void XTextTokenWriter::String(const std::string& s) {
    Indent();
    text += "\"" + s + "\";\n";
}

void XTextTokenWriter::Ref(const std::string& name) {
    Indent();
    text += "{ " + name + " }\n";
}

// Takes no account of the depth, so it belongs at the top level, outside any open object.
void XTextTokenWriter::Template(const std::string& name) {
    text += "template " + name + " {\n <12345678-0000-0000-0000-000000000000>\n [...]\n}\n";
}

std::vector<uint8_t> XTextTokenWriter::Finish() {
    return std::vector<uint8_t>(text.begin(), text.end());
}

XBinaryTokenWriter::XBinaryTokenWriter() {
    // Copied as exactly 16 bytes, so neither a line break nor the closing zero of the literal
    // comes before the first token.
    const char* h = "xof 0303bin 0032";
    bytes.assign(h, h + 16);
}

void XBinaryTokenWriter::Word(uint16_t w) {
    AppendLe16(&bytes, w);
}

void XBinaryTokenWriter::Dword(uint32_t d) {
    AppendLe32(&bytes, d);
}

namespace {

// Token 1 introduces a name: a 32-bit length and the characters, without a closing zero.
void BinaryName(XBinaryTokenWriter& w, const std::string& s) {
    w.Word(1);
    w.Dword(uint32_t(s.size()));
    w.bytes.insert(w.bytes.end(), s.begin(), s.end());
}

} // namespace

void XBinaryTokenWriter::Open(const std::string& type, const std::string& name) {
    BinaryName(*this, type);
    if (!name.empty()) BinaryName(*this, name);
    Word(10);
}

void XBinaryTokenWriter::Close() {
    Word(11);
}

// One token and one count cover the whole list, where the text form separates the values. Each
// call makes a list of its own.
void XBinaryTokenWriter::Ints(const std::vector<uint32_t>& v) {
    Word(6);
    Dword(uint32_t(v.size()));
    for (uint32_t x : v)
        Dword(x);
}

void XBinaryTokenWriter::Floats(const std::vector<float>& v) {
    Word(7);
    Dword(uint32_t(v.size()));
    for (float f : v)
        AppendLeF32(&bytes, f);
}

void XBinaryTokenWriter::String(const std::string& s) {
    Word(2);
    Dword(uint32_t(s.size()));
    bytes.insert(bytes.end(), s.begin(), s.end());
    // The counterpart of the semicolon that the text form puts after a string.
    Word(20);
}

void XBinaryTokenWriter::Ref(const std::string& name) {
    Word(10);
    BinaryName(*this, name);
    Word(11);
}

// The same parts as in the text form: the name, the open brace, token 5 with the 16 bytes of the
// id, then 14, three times 18 and 15 for the [...], and the closing brace.
void XBinaryTokenWriter::Template(const std::string& name) {
    Word(31);
    BinaryName(*this, name);
    Word(10);
    Word(5);
    bytes.insert(bytes.end(), 16, 0);
    Word(14);
    Word(18);
    Word(18);
    Word(18);
    Word(15);
    Word(11);
}

std::vector<uint8_t> XBinaryTokenWriter::Finish() {
    return bytes;
}

namespace {

std::vector<float> MatrixFloats(const XMatrix& m) {
    return std::vector<float>(m.m, m.m + 16);
}

// Puts the face count, then each face's size and indices, into a single list: sizes 4 and 3 give
// 2, 4, a, b, c, d, 3, e, f, g. indices must hold at least as many entries as the sizes add up to.
void WriteFaces(XTokenWriter& w, const std::vector<uint32_t>& sizes, const std::vector<uint32_t>& indices) {
    std::vector<uint32_t> v{uint32_t(sizes.size())};
    size_t c = 0;
    for (uint32_t k : sizes) {
        v.push_back(k);
        for (uint32_t j = 0; j < k; ++j)
            v.push_back(indices[c++]);
    }
    w.Ints(v);
}

// The mesh's normals, coordinates and colours per position, packed in that order, as
// DeclData or FVFData.
void WriteVertexData(XTokenWriter& w, const XMeshData& m, XVertexForm form) {
    const size_t count = m.positions.size() / 3;
    std::vector<float> normals(count * 3, 0.0f);
    std::vector<bool> seen(count, false);
    // Normals are indexed by face corner, but the packed forms hold one per position, so the first
    // corner that uses a position decides. In XSampleModel, position 1 has normal 0 in the quad
    // and normal 1 in the triangle, and keeps normal 0. A position that no corner uses keeps a
    // zero normal.
    for (size_t c = 0; c < m.normalIndices.size() && c < m.faceIndices.size(); ++c) {
        const uint32_t p = m.faceIndices[c];
        if (p >= count || seen[p]) continue;
        seen[p] = true;
        for (int k = 0; k < 3; ++k)
            normals[p * 3 + size_t(k)] = m.normals[size_t(m.normalIndices[c]) * 3 + size_t(k)];
    }
    const bool hasNormals = !m.normalIndices.empty(), hasUv = !m.texcoords.empty(),
               hasColours = !m.colors.empty();
    std::vector<uint32_t> words;
    for (size_t p = 0; p < count; ++p) {
        // The order within a vertex is normal, colour, coordinates; the elements listed below must
        // keep it, as they carry no offsets. colors and texcoords need an entry for every
        // position.
        if (hasNormals)
            for (int k = 0; k < 3; ++k)
                words.push_back(XFloatWord(normals[p * 3 + size_t(k)]));
        if (hasColours) words.push_back(m.colors[p]);
        if (hasUv)
            for (int k = 0; k < 2; ++k)
                words.push_back(XFloatWord(m.texcoords[p * 2 + size_t(k)]));
    }
    if (form == XVertexForm::FvfData) {
        // Direct3D's vertex format bits: normal 0x010, diffuse colour 0x040 and one set of
        // coordinates 0x100, so normals with coordinates give 0x110.
        XWriteFvfData(w, (hasNormals ? 0x010u : 0) | (hasColours ? 0x040u : 0) | (hasUv ? 0x100u : 0), words);
        return;
    }
    // Four words for each element: type, method, usage and usage index, in Direct3D 9's numbering.
    std::vector<uint32_t> elements;
    if (hasNormals) elements.insert(elements.end(), {2, 0, 3, 0});  // FLOAT3 NORMAL
    if (hasColours) elements.insert(elements.end(), {4, 0, 10, 0}); // D3DCOLOR COLOR
    if (hasUv) elements.insert(elements.end(), {1, 0, 5, 0});       // FLOAT2 TEXCOORD
    XWriteDeclData(w, elements, words);
}

// Positions and faces are written the same way in every form. Normals and coordinates become child
// objects with Templates and packed words otherwise; colours go out in the packed forms alone.
void WriteMesh(XTokenWriter& w, const XMeshData& m, XVertexForm form) {
    w.Open("Mesh", m.name);
    w.Ints({uint32_t(m.positions.size() / 3)});
    w.Floats(m.positions);
    WriteFaces(w, m.faceSizes, m.faceIndices);
    if (form != XVertexForm::Templates) {
        WriteVertexData(w, m, form);
    } else if (!m.normalIndices.empty()) {
        w.Open("MeshNormals", "");
        w.Ints({uint32_t(m.normals.size() / 3)});
        w.Floats(m.normals);
        // Reuses the mesh's face sizes, so normalIndices needs one entry for each face corner.
        WriteFaces(w, m.faceSizes, m.normalIndices);
        w.Close();
    }
    if (form == XVertexForm::Templates && !m.texcoords.empty()) {
        w.Open("MeshTextureCoords", "");
        w.Ints({uint32_t(m.texcoords.size() / 2)});
        w.Floats(m.texcoords);
        w.Close();
    }
    if (!m.materials.empty()) {
        w.Open("MeshMaterialList", "");
        std::vector<uint32_t> v{uint32_t(m.materials.size()), uint32_t(m.faceMaterials.size())};
        v.insert(v.end(), m.faceMaterials.begin(), m.faceMaterials.end());
        w.Ints(v);
        for (const XMaterial& mat : m.materials) {
            w.Open("Material", "");
            // Eleven floats in a fixed order: four of diffuse, the power, three of specular and
            // three of emissive.
            std::vector<float> f(mat.diffuse, mat.diffuse + 4);
            f.push_back(mat.power);
            f.insert(f.end(), mat.specular, mat.specular + 3);
            f.insert(f.end(), mat.emissive, mat.emissive + 3);
            w.Floats(f);
            if (!mat.textureFile.empty()) {
                w.Open("TextureFilename", "");
                w.String(mat.textureFile);
                w.Close();
            }
            w.Close();
        }
        w.Close();
    }
    if (!m.skinWeights.empty()) {
        w.Open("XSkinMeshHeader", "");
        w.Ints({m.maxWeightsPerVertex, m.maxWeightsPerFace, uint32_t(m.skinWeights.size())});
        w.Close();
        for (const XSkinWeights& s : m.skinWeights) {
            w.Open("SkinWeights", "");
            w.String(s.boneName);
            std::vector<uint32_t> v{uint32_t(s.vertices.size())};
            v.insert(v.end(), s.vertices.begin(), s.vertices.end());
            w.Ints(v);
            // The weights and the 16 floats of the matrix share one list, so the vertex count
            // written before it tells where the matrix starts: four vertices give 20 floats.
            std::vector<float> f = s.weights;
            f.insert(f.end(), s.offset.m, s.offset.m + 16);
            w.Floats(f);
            w.Close();
        }
    }
    w.Close();
}

// Writes one frame with its meshes and, inside its braces, its whole subtree. Its own siblings are
// left to the caller's loop, otherwise they would end up nested in it.
void WriteFrame(XTokenWriter& w, const XFileData& model, int index, XVertexForm form) {
    const XFrame& f = model.frames[size_t(index)];
    w.Open("Frame", f.name);
    w.Open("FrameTransformMatrix", "");
    w.Floats(MatrixFloats(f.transform));
    w.Close();
    for (int m : f.meshes)
        WriteMesh(w, model.meshes[size_t(m)], form);
    // The children form a chain through sibling, and a negative index ends it.
    for (int c = f.firstChild; c >= 0; c = model.frames[size_t(c)].sibling)
        WriteFrame(w, model, c, form);
    w.Close();
}

// values turns a key into its floats, so rotations with four and vectors with three share this
// code. Without keys no object is written.
template <class K, class F>
void WriteKeys(XTokenWriter& w, uint32_t type, const std::vector<K>& keys, F values) {
    if (keys.empty()) return;
    w.Open("AnimationKey", "");
    w.Ints({type, uint32_t(keys.size())});
    for (const K& k : keys) {
        std::vector<float> v = values(k);
        // Each key states its time and number of values before them: a position (3, 0, 0) at tick
        // 15 gives 15, 3 and then the three floats.
        w.Ints({k.time, uint32_t(v.size())});
        w.Floats(v);
    }
    w.Close();
}

} // namespace

void XWriteDeclData(XTokenWriter& w, const std::vector<uint32_t>& elements,
                    const std::vector<uint32_t>& words) {
    w.Open("DeclData", "");
    // The stored count is of elements, not words: one element {2, 0, 3, 0} with three data words
    // gives 1, 2, 0, 3, 0, 3 and then the data.
    std::vector<uint32_t> v{uint32_t(elements.size() / 4)};
    v.insert(v.end(), elements.begin(), elements.end());
    v.push_back(uint32_t(words.size()));
    v.insert(v.end(), words.begin(), words.end());
    w.Ints(v);
    w.Close();
}

void XWriteFvfData(XTokenWriter& w, uint32_t fvf, const std::vector<uint32_t>& words) {
    w.Open("FVFData", "");
    std::vector<uint32_t> v{fvf, uint32_t(words.size())};
    v.insert(v.end(), words.begin(), words.end());
    w.Ints(v);
    w.Close();
}

// Copies the bits rather than converting the value, so that floats can travel in an integer list:
// 1.0f becomes 0x3F800000.
uint32_t XFloatWord(float f) {
    uint32_t bits;
    memcpy(&bits, &f, 4);
    return bits;
}

// Puts a model through either token writer, so the text and binary files hold the same objects in
// the same order. Meshes are reached through the frames that refer to them; one that no frame
// names by index is not written.
void XWriteModel(const XFileData& model, XTokenWriter& w, bool writeTicks, XVertexForm form) {
    if (writeTicks) {
        w.Open("AnimTicksPerSecond", "");
        w.Ints({uint32_t(model.ticksPerSecond)});
        w.Close();
    }
    // The root can have siblings too, so this follows the chain instead of writing a single frame.
    for (int f = model.rootFrame; f >= 0; f = model.frames[size_t(f)].sibling)
        WriteFrame(w, model, f, form);
    for (const XAnimationSet& set : model.animationSets) {
        w.Open("AnimationSet", set.name);
        for (const XAnimation& a : set.animations) {
            w.Open("Animation", "");
            w.Ref(a.frameName);
            // The key types are 0 for rotation, 1 for scale and 2 for position.
            WriteKeys(w, 0, a.rotation,
                      [](const XRotationKey& k) { return std::vector<float>(k.q, k.q + 4); });
            WriteKeys(w, 1, a.scale, [](const XVectorKey& k) { return std::vector<float>(k.v, k.v + 3); });
            WriteKeys(w, 2, a.position, [](const XVectorKey& k) { return std::vector<float>(k.v, k.v + 3); });
            w.Close();
        }
        w.Close();
    }
}

std::vector<uint8_t> XWriteText(const XFileData& model, bool writeTicks, XVertexForm form) {
    XTextTokenWriter w;
    XWriteModel(model, w, writeTicks, form);
    return w.Finish();
}

std::vector<uint8_t> XWriteBinary(const XFileData& model, bool writeTicks, XVertexForm form) {
    XBinaryTokenWriter w;
    XWriteModel(model, w, writeTicks, form);
    return w.Finish();
}

// Keeps the 16-byte header with its format word changed, then writes the total size and the data
// as a row of MSZIP blocks. plain must hold at least the header, and blockSize must be above 0 or
// the loop would not advance.
std::vector<uint8_t> XCompress(const std::vector<uint8_t>& plain, size_t blockSize) {
    std::vector<uint8_t> out(plain.begin(), plain.begin() + 16);
    const bool binary = memcmp(&plain[8], "bin ", 4) == 0;
    memcpy(&out[8], binary ? "bzip" : "tzip", 4);
    // The size of the whole plain file, its 16-byte header included, although the header itself is
    // not compressed.
    AppendLe32(&out, uint32_t(plain.size()));
    // An MSZIP block holds at most 32 KB of plain data.
    if (blockSize > 32768) blockSize = 32768;
    for (size_t pos = 16; pos < plain.size();) {
        const size_t raw = std::min(blockSize, plain.size() - pos);
        z_stream zs{};
        // Negative window bits select raw deflate, without the zlib header and checksum, which is
        // what follows the CK mark.
        deflateInit2(&zs, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
        // Each block is a new stream, so to match earlier data it needs the plain bytes before it
        // as its dictionary, at most 32768 and without the header. With a blockSize of 1000, the
        // first block has none and the second, at 1016, has 1000.
        const size_t dict = std::min<size_t>(pos - 16, 32768);
        if (dict) deflateSetDictionary(&zs, &plain[pos - dict], uInt(dict));
        // Room for the worst case, so the single call with Z_FINISH can complete the stream.
        std::vector<uint8_t> packed(deflateBound(&zs, uLong(raw)) + 16);
        zs.next_in = const_cast<Bytef*>(&plain[pos]);
        zs.avail_in = uInt(raw);
        zs.next_out = packed.data();
        zs.avail_out = uInt(packed.size());
        deflate(&zs, Z_FINISH);
        const size_t n = packed.size() - zs.avail_out;
        deflateEnd(&zs);
        // The packed size includes the two bytes of CK.
        const uint16_t rawSize = uint16_t(raw), packedSize = uint16_t(n + 2);
        AppendLe16(&out, rawSize);
        AppendLe16(&out, packedSize);
        out.push_back('C');
        out.push_back('K');
        out.insert(out.end(), packed.begin(), packed.begin() + long(n));
        pos += raw;
    }
    return out;
}

namespace {

XMatrix Translation(float x, float y, float z) {
    XMatrix m = XMatrixIdentity();
    // The translation lies in the last row of the row-by-row matrix.
    m.m[12] = x, m.m[13] = y, m.m[14] = z;
    return m;
}

// Appends the frame to the end of its parent's chain of children, or of the root chain for a
// negative parent, so siblings keep the order in which they were added. The index returned serves
// as the parent of later frames.
int AddFrame(XFileData& d, const std::string& name, const XMatrix& m, int parent) {
    XFrame f;
    f.name = name;
    f.transform = m;
    f.parent = parent;
    const int index = int(d.frames.size());
    d.frames.push_back(f);
    // Taken after push_back, since growing the vector can move the frames and leave an earlier
    // pointer dangling.
    int* link = parent >= 0 ? &d.frames[size_t(parent)].firstChild : &d.rootFrame;
    while (*link >= 0)
        link = &d.frames[size_t(*link)].sibling;
    *link = index;
    return index;
}

XMaterial Material(float r, float g, float b, const std::string& tex) {
    XMaterial m{};
    m.diffuse[0] = r, m.diffuse[1] = g, m.diffuse[2] = b, m.diffuse[3] = 1.0f;
    m.power = 8.0f;
    m.specular[0] = m.specular[1] = m.specular[2] = 0.25f;
    m.emissive[0] = m.emissive[1] = m.emissive[2] = 0.0f;
    m.textureFile = tex;
    return m;
}

} // namespace

XFileData XSampleModel() {
    XFileData d;
    d.ticksPerSecond = 30.0;
    const int root = AddFrame(d, "Root", Translation(0, 1, 0), -1);
    const int body = AddFrame(d, "Body", Translation(0, 0, 2), root);
    AddFrame(d, "Arm", Translation(1, 0, 0), root);
    // No parent, so it becomes a sibling of Root and the root chain has two frames.
    AddFrame(d, "Tail", XMatrixIdentity(), -1);
    XMeshData m;
    m.name = "BodyMesh";
    // A quad (0 1 2 3) and a triangle (1 4 2) whose corners at 1 and 2 have other
    // normals, so positions 1 and 2 are split.
    m.positions = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 2, 0.5f, 0};
    m.faceSizes = {4, 3};
    m.faceIndices = {0, 1, 2, 3, 1, 4, 2};
    m.normals = {0, 0, -1, 0, 1, 0};
    m.normalIndices = {0, 0, 0, 0, 1, 1, 1};
    m.texcoords = {0, 0, 1, 0, 1, 1, 0, 1, 0.5f, 0.5f};
    // The quad uses the second material and the triangle the first, so mixing up the order would
    // show.
    m.faceMaterials = {1, 0};
    m.materials = {Material(1, 0, 0, "red.png"), Material(0, 1, 0, "")};
    XSkinWeights a;
    a.boneName = "Body";
    a.vertices = {0, 1, 2, 3};
    a.weights = {1.0f, 0.75f, 0.5f, 1.0f};
    a.offset = XMatrixIdentity();
    XSkinWeights b;
    b.boneName = "Arm";
    b.vertices = {1, 2, 4};
    // Together with the weights of Body each vertex adds up to 1: vertex 1 has 0.75 + 0.25 and
    // vertex 2 has 0.5 + 0.5.
    b.weights = {0.25f, 0.5f, 1.0f};
    b.offset = Translation(-1, 0, 0);
    m.skinWeights = {a, b};
    m.maxWeightsPerVertex = 2;
    m.maxWeightsPerFace = 2;
    d.meshes.push_back(m);
    d.frames[size_t(body)].meshes.push_back(0);
    XAnimationSet walk;
    walk.name = "Walk";
    XAnimation wb;
    wb.frameName = "Body";
    const float s = std::sqrt(0.5f);
    // Quaternions with w first, so {1, 0, 0, 0} is no rotation and {s, 0, -s, 0} a quarter turn
    // about the y axis, reached at tick 30, one second at this model's rate.
    wb.rotation = {{0, {1, 0, 0, 0}}, {30, {s, 0, -s, 0}}};
    wb.position = {{0, {0, 0, 2}}, {30, {0, 0, 2}}};
    XAnimation wa;
    wa.frameName = "Arm";
    wa.position = {{0, {1, 0, 0}}, {15, {3, 0, 0}}, {30, {1, 0, 0}}};
    walk.animations = {wb, wa};
    walk.lastKeyTime = 30;
    XAnimationSet run;
    run.name = "Run";
    XAnimation ra;
    ra.frameName = "Arm";
    ra.position = {{0, {5, 0, 0}}, {60, {11, 0, 0}}};
    run.animations = {ra};
    run.lastKeyTime = 60;
    d.animationSets = {walk, run};
    return d;
}

// A flat grid skinned to a chain of bones along x, its size set by the caller. It can have more
// triangles than asked for, since the grid is filled up to a full square. bones must be at least
// 1, as the weights below refer to the last bone.
XFileData XGridModel(uint32_t triangles, uint32_t bones) {
    XFileData d;
    d.ticksPerSecond = 30.0;
    const int root = AddFrame(d, "Root", XMatrixIdentity(), -1);
    int parent = root;
    // Each bone hangs from the one before, one unit further along x, so bone b rests at x = b.
    for (uint32_t b = 0; b < bones; ++b)
        parent = AddFrame(d, "Bone" + std::to_string(b), Translation(b == 0 ? 0.0f : 1.0f, 0, 0), parent);
    uint32_t cells = 1;
    // Finds the smallest square that suffices: for 100 triangles, 7 cells a side give 98, so it
    // takes 8 and makes 128.
    while (2 * cells * cells < triangles)
        ++cells;
    XMeshData m;
    m.name = "Grid";
    const uint32_t side = cells + 1;
    for (uint32_t y = 0; y < side; ++y)
        for (uint32_t x = 0; x < side; ++x) {
            // x spans 0 to bones and y spans 0 to 1, whatever the number of cells.
            m.positions.insert(m.positions.end(), {float(x) * bones / cells, float(y) / cells, 0.0f});
            m.texcoords.insert(m.texcoords.end(), {float(x) / cells, float(y) / cells});
        }
    for (uint32_t y = 0; y < cells; ++y)
        for (uint32_t x = 0; x < cells; ++x) {
            const uint32_t i = y * side + x;
            m.faceSizes.insert(m.faceSizes.end(), {3, 3});
            // Both triangles share the diagonal and the same winding: a single cell gives 0, 1, 2
            // and 1, 3, 2.
            m.faceIndices.insert(m.faceIndices.end(), {i, i + 1, i + side, i + 1, i + side + 1, i + side});
            m.faceMaterials.insert(m.faceMaterials.end(), {0, 0});
        }
    m.normals = {0, 0, -1};
    m.normalIndices.assign(m.faceIndices.size(), 0);
    m.materials = {Material(1, 1, 1, "grid.png")};
    m.skinWeights.resize(bones);
    for (uint32_t b = 0; b < bones; ++b) {
        m.skinWeights[b].boneName = "Bone" + std::to_string(b);
        // Takes away the bone's resting place at x = b, so that vertices turn about the bone.
        m.skinWeights[b].offset = Translation(-float(b), 0, 0);
    }
    // Each vertex between two bones by its x.
    for (uint32_t v = 0; v < side * side; ++v) {
        const float x = m.positions[size_t(v) * 3];
        uint32_t b = uint32_t(x);
        // The right edge has x = bones, one past the last bone, and is moved back to it.
        if (b >= bones) b = bones - 1;
        const float t = x - float(b);
        const uint32_t nb = b + 1 < bones ? b + 1 : b;
        m.skinWeights[b].vertices.push_back(v);
        // At x = 2.25, bone 2 gets 0.75 and bone 3 gets 0.25. Vertices beyond the last bone have
        // no next one and follow it with a weight of 1.
        m.skinWeights[b].weights.push_back(nb == b ? 1.0f : 1.0f - t);
        if (nb != b) {
            m.skinWeights[nb].vertices.push_back(v);
            m.skinWeights[nb].weights.push_back(t);
        }
    }
    m.maxWeightsPerVertex = 2;
    m.maxWeightsPerFace = 4;
    d.meshes.push_back(m);
    d.frames[size_t(root)].meshes.push_back(0);
    XAnimationSet set;
    set.name = "Bend";
    for (uint32_t b = 0; b < bones; ++b) {
        XAnimation a;
        a.frameName = "Bone" + std::to_string(b);
        // 0.05 is half the angle, so each bone turns by 0.1 radians about z. The turns add up
        // along the chain: with ten bones the last is turned by 1 radian at tick 15.
        const float h = std::sin(0.05f), c = std::cos(0.05f);
        a.rotation = {{0, {1, 0, 0, 0}}, {15, {c, 0, 0, h}}, {30, {1, 0, 0, 0}}};
        set.animations.push_back(a);
    }
    set.lastKeyTime = 30;
    d.animationSets.push_back(set);
    return d;
}
