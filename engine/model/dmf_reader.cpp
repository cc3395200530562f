// The dmf reader: the header test, the top-level sections and the bone link pass.
#include "engine/model/dmf_model.h"

#include "engine/pack_file.h"
#include "engine/token_reader.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// The two separator sets differ only in '}'. Once the body set is active a closing brace counts as
// a gap between tokens, so none of the section readers below consumes one. An opening brace is in
// neither set and must be passed with SkipPastBrace.
const char kHeaderSeparators[] = " \r\n\t,;()";
const char kBodySeparators[] = " \r\n\t,;()}";

// Thin helper around a borrowed CTokenReader, which it does not delete. Peek and Take share the
// token buffer, so the text from one call is gone after the next; callers keep the keyword index
// instead.
struct Reader {
    CTokenReader* t;
    char token[64];

    // The next token equals one of the keywords: its index, else -1 (nothing consumed).
    int Peek(const char* const* keywords, int n) {
        // The end of the text gives -1 just like an unknown word, so each keyword loop built on
        // Peek stops in both cases and leaves the word for its caller.
        if (t->PeekToken(token, sizeof token) < 0) return -1;
        for (int i = 0; i < n; ++i)
            if (strcmp(token, keywords[i]) == 0) return i;
        return -1;
    }
    void Take() { t->NextToken(token, sizeof token); }
    int Int() { return t->ReadInt(); }
    float Float() { return t->ReadFloat(); }
    void Floats(float* out, int n) {
        for (int i = 0; i < n; ++i)
            out[i] = t->ReadFloat();
    }
    std::string Quoted() {
        // The string comes back as a malloc block that this method must free. A null result turns
        // into an empty string, and free accepts the null.
        char* s = t->ReadQuotedString();
        std::string r = s ? s : "";
        free(s);
        return r;
    }
    // A count read from the text: never negative, and no more items than characters left
    // (each item takes at least one), so damaged counts cannot ask for huge arrays.
    bool Count(uint32_t& out) {
        const int n = t->ReadInt();
        // The sign is tested before the cast, since -1 would become a huge unsigned number. With
        // 10 characters left a count of 10 passes and 11 fails; out is written on success only.
        if (n < 0 || uint32_t(n) > t->size - t->position) return false;
        out = uint32_t(n);
        return true;
    }
    bool SkipPastBrace() { return t->SkipPast("{") == 0; }
};

// Text layout is a face count, then for each face its own index count and the indices: "1 3 0 1 2"
// is one triangle. Index values are not compared with the vertex count here; Build does that for
// material faces.
bool ReadFaces(Reader& r, std::vector<CDmfFace>& faces) {
    uint32_t n;
    if (!r.Count(n)) return false;
    faces.assign(n, CDmfFace{});
    for (CDmfFace& f : faces) {
        uint32_t k;
        if (!r.Count(k)) return false;
        f.indices.resize(k);
        for (uint32_t& i : f.indices)
            i = uint32_t(r.Int());
    }
    return true;
}

// Reads keyword fields until the mask of fields seen reaches the declared format. The stop matters
// because vertices have no braces: without it the "P" of the next vertex would be taken as a
// second position for this one.
bool ReadDmfVertex(Reader& r, uint32_t format, CDmfVertex& v) {
    static const char* const kw[] = {"P", "N", "C", "UV", "W", "I", "T", "O"};
    uint32_t mask = 0;
    // While the flags read are a subset of the format, mask stays numerically below it until the
    // last one arrives, so the fields may come in any order. A format of 0 reads nothing, and an
    // unknown word ends the vertex early.
    while (mask < format) {
        const int k = r.Peek(kw, 8);
        if (k < 0) break;
        r.Take();
        switch (k) {
        case 0:
            r.Floats(v.position, 3), mask |= DMF_POSITION;
            break;
        case 1:
            r.Floats(v.normal, 3), mask |= DMF_NORMAL;
            break;
        case 2:
            r.Floats(v.colour, 4), mask |= DMF_COLOR;
            break;
        case 3:
            r.Floats(v.uv, 2), mask |= DMF_TEXCOORD;
            break;
        case 4:
            // The text does not say how many weights follow; the format does. The whole weight
            // group is then marked at once, since its bits form a number and not separate flags.
            r.Floats(v.weights, int(DmfWeightCount(format))), mask |= format & DMF_WEIGHTS;
            break;
        case 5:
            for (uint8_t& i : v.indices)
                i = uint8_t(r.t->ReadByte());
            mask |= DMF_INDICES;
            break;
        case 6:
            r.Floats(v.tangent, 3), mask |= DMF_TANGENT;
            break;
        default:
            v.object = uint16_t(r.t->ReadWord()), mask |= DMF_OBJECT;
            break;
        }
    }
    return true;
}

// The format has to be read first because ReadDmfVertex needs it to know where each vertex ends.
// It stays in the model, where Build uses it to lay out the packed vertices.
bool ReadDmfVertexBlock(Reader& r, CDmfModel& m) {
    m.vertexFormat = uint32_t(r.Int());
    uint32_t n;
    if (!r.Count(n)) return false;
    m.vertices.assign(n, CDmfVertex{});
    for (CDmfVertex& v : m.vertices)
        ReadDmfVertex(r, m.vertexFormat, v);
    return true;
}

// Keyword fields come first, in any order, followed by an unlabelled face list. The loop ends by
// itself at the face count, because a number matches no keyword.
bool ReadDmfMaterial(Reader& r, CDmfMaterial& mat) {
    static const char* const kw[] = {"NAME", "D", "S", "E", "POW", "BLENDING", "TEXNAME", "TECHNIQUE"};
    mat = CDmfMaterial{};
    // The text gives specular and emissive only three components, so the fourth is preset to 1
    // here. Diffuse brings all four of its own.
    mat.specular[3] = mat.emissive[3] = 1.0f;
    for (int k; (k = r.Peek(kw, 8)) >= 0;) {
        r.Take();
        switch (k) {
        case 0:
            mat.name = r.Quoted();
            break;
        case 1:
            r.Floats(mat.diffuse, 4);
            break;
        case 2:
            r.Floats(mat.specular, 3);
            break;
        case 3:
            r.Floats(mat.emissive, 3);
            break;
        case 4:
            mat.power = r.Float();
            break;
        case 5:
            mat.blending = uint32_t(r.Int());
            break;
        case 6:
            mat.textureName = r.Quoted();
            break;
        default:
            mat.techniqueName = r.Quoted();
            break;
        }
    }
    if (!ReadFaces(r, mat.faces)) return false;
    // The extra list exists only after a non-empty face list. Reading a count for a material
    // without faces would swallow the token that belongs to the next section.
    if (!mat.faces.empty()) {
        uint32_t n;
        if (!r.Count(n)) return false;
        mat.extra.resize(n);
        for (uint32_t& e : mat.extra)
            e = uint32_t(r.Int());
    }
    return true;
}

// Fields may come in any order and may be missing, so the defaults are set first: identity
// matrices and index 255. Parents are kept by name only, which lets a bone appear before its
// parent; LinkBones resolves the names later.
bool ReadDmfBone(Reader& r, CDmfBone& b) {
    static const char* const kw[] = {"NAME",  "PARENT",  "TRANSFORM",     "OFFSET",
                                     "INDEX", "WEIGHTS", "GRAVITYCONTROL"};
    b = CDmfBone{};
    b.transform.SetIdentity();
    b.offset.SetIdentity();
    b.index = 255;
    for (int k; (k = r.Peek(kw, 7)) >= 0;) {
        r.Take();
        switch (k) {
        case 0:
            b.name = r.Quoted();
            break;
        case 1:
            b.parentName = r.Quoted();
            break;
        case 2:
            r.t->ReadMatrix(&b.transform);
            break;
        case 3:
            r.t->ReadMatrix(&b.offset);
            break;
        case 4:
            // The cast through uint8_t keeps the index within 0 to 255 even if the byte arrives as
            // a signed value; -1 would become 255.
            b.index = uint32_t(uint8_t(r.t->ReadByte()));
            break;
        case 5: {
            uint32_t n;
            if (!r.Count(n)) return false;
            b.weights.resize(n);
            for (CDmfBoneWeight& w : b.weights) {
                w.vertex = uint32_t(r.Int());
                w.weight = r.Float();
            }
            break;
        }
        // Two nested lists per entry: a counted list of vertex numbers, then a counted list of
        // index and value pairs. CreatePoseSets later takes the first vertex number of each entry
        // as its starting position.
        default: {
            uint32_t n;
            if (!r.Count(n)) return false;
            b.gravity.assign(n, CDmfGravity{});
            for (CDmfGravity& g : b.gravity) {
                uint32_t k2, m2;
                if (!r.Count(k2)) return false;
                g.vertices.resize(k2);
                for (uint32_t& v : g.vertices)
                    v = uint32_t(r.Int());
                if (!r.Count(m2)) return false;
                g.pairs.resize(m2);
                for (CDmfGravityPair& p : g.pairs) {
                    p.index = uint32_t(r.Int());
                    p.value = r.Float();
                }
            }
            break;
        }
        }
    }
    return true;
}

// N is the number of floats per key and must fit K's value array: 3 for position and scale keys, 4
// for rotation keys.
template <class K, int N> bool ReadKeys(Reader& r, std::vector<K>& keys) {
    uint32_t n;
    if (!r.Count(n)) return false;
    keys.resize(n);
    for (K& k : keys) {
        k.frame = uint32_t(r.Int());
        r.Floats(k.value, N);
    }
    return true;
}

// ANIMATIONBONE declares the number of tracks and has to come before any BONEKEYS, each of which
// fills the next free track. With two tracks declared, a third BONEKEYS is not consumed and stays
// for the caller. A repeated ANIMATIONBONE starts over with empty tracks.
bool ReadDmfAnimation(Reader& r, CDmfAnimation& a) {
    static const char* const kw[] = {"NAME", "ANIMATIONBONE", "BONEKEYS"};
    a = CDmfAnimation{};
    for (int k; (k = r.Peek(kw, 3)) >= 0;) {
        // Keys beyond the declared tracks end the animation.
        if (k == 2 && a.filledTracks >= a.tracks.size()) break;
        r.Take();
        if (k == 0) {
            a.name = r.Quoted();
        } else if (k == 1) {
            uint32_t n;
            if (!r.Count(n)) return false;
            a.tracks.assign(n, CDmfBoneTrack{});
            a.filledTracks = 0;
        } else {
            CDmfBoneTrack& tr = a.tracks[a.filledTracks++];
            tr.boneName = r.Quoted();
            // The three key lists carry no labels, so their order is fixed: position, rotation,
            // scale. An empty list still needs its count of 0.
            if (!ReadKeys<CDmfPositionKey, 3>(r, tr.positionKeys) ||
                !ReadKeys<CDmfRotationKey, 4>(r, tr.rotationKeys) ||
                !ReadKeys<CDmfPositionKey, 3>(r, tr.scaleKeys))
                return false;
        }
    }
    return true;
}

bool ReadDmfObjectItem(Reader& r, CDmfObjectItem& it) {
    static const char* const kw[] = {"P",        "A",         "S",    "C",       "BLENDING",
                                     "VIEWSORT", "BILLBOARD", "KEYS", "KEYFRAME"};
    it = CDmfObjectItem{};
    for (int k; (k = r.Peek(kw, 9)) >= 0;) {
        // Same rule as for animation tracks: a KEYFRAME beyond the number given by KEYS ends the
        // item, which also keeps the index below inside the array.
        if (k == 8 && it.filledKeys >= it.keys.size()) break;
        r.Take();
        switch (k) {
        case 0:
            r.Floats(it.position, 3);
            break;
        case 1:
            r.Floats(it.angle, 3);
            break;
        case 2:
            r.Floats(it.scale, 3);
            break;
        case 3:
            r.Floats(it.colour, 4);
            break;
        case 4:
            it.blending = uint32_t(r.Int());
            break;
        case 5:
            // VIEWSORT is a bare flag with no value after it; reading one here would eat the next
            // keyword.
            it.viewSort = 1;
            break;
        case 6:
            it.billboard = uint32_t(r.Int());
            break;
        case 7: {
            uint32_t n;
            if (!r.Count(n)) return false;
            it.keys.assign(n, CDmfKey{});
            it.filledKeys = 0;
            break;
        }
        default: {
            // Every key frame is 14 unlabelled numbers: the frame, then position, angle and scale
            // with 3 each, and colour with 4.
            CDmfKey& key = it.keys[it.filledKeys++];
            key.frame = uint32_t(r.Int());
            r.Floats(key.position, 3);
            r.Floats(key.angle, 3);
            r.Floats(key.scale, 3);
            r.Floats(key.colour, 4);
            break;
        }
        }
    }
    return true;
}

// The name and item count stand without keywords, then each item sits in its own braces.
// LoadDmfResources later picks the kind of resource from the extension of this name.
bool ReadDmfObject(Reader& r, CDmfObject& o) {
    o = CDmfObject{};
    o.name = r.Quoted();
    uint32_t n;
    if (!r.Count(n)) return false;
    o.items.assign(n, CDmfObjectItem{});
    for (CDmfObjectItem& it : o.items)
        if (!r.SkipPastBrace() || !ReadDmfObjectItem(r, it)) return false;
    return true;
}

bool ReadDmfHitData(Reader& r, CDmfHitData& d) {
    static const char* const kw[] = {"NAME", "BONENAME", "TYPEDATA"};
    d = CDmfHitData{};
    for (int k; (k = r.Peek(kw, 3)) >= 0;) {
        r.Take();
        if (k == 0) {
            d.name = r.Quoted();
        } else if (k == 1) {
            d.boneName = r.Quoted();
        } else {
            // The type byte decides how many numbers follow: type 0 has a radius and 3 floats,
            // type 1 has 6 floats, type 2 a radius and 6 floats. Other types read nothing more and
            // leave hasShape false.
            d.type = uint8_t(r.t->ReadByte());
            d.hasShape = d.type <= 2;
            if (d.type == 0) {
                d.radius = r.Float();
                r.Floats(d.points, 3);
            } else if (d.type == 1) {
                r.Floats(d.points, 6);
            } else if (d.type == 2) {
                d.radius = r.Float();
                r.Floats(d.points, 6);
            }
        }
    }
    return true;
}

// Shared by the model's own hit data and by the data inside a sector. The caller has already
// passed the list's opening brace; the one skipped here belongs to each entry.
bool ReadHitDataList(Reader& r, std::vector<CDmfHitData>& list) {
    uint32_t n;
    if (!r.Count(n)) return false;
    list.assign(n, CDmfHitData{});
    for (CDmfHitData& d : list)
        if (!r.SkipPastBrace() || !ReadDmfHitData(r, d)) return false;
    return true;
}

bool ReadDmfHitSector(Reader& r, CDmfHitSector& s) {
    static const char* const kw[] = {"NAME", "FACE", "RANGE", "HitDataSector"};
    s = CDmfHitSector{};
    for (int k; (k = r.Peek(kw, 4)) >= 0;) {
        r.Take();
        if (k == 0) {
            s.name = r.Quoted();
        } else if (k == 1) {
            if (!ReadFaces(r, s.faces)) return false;
        } else if (k == 2) {
            r.Floats(s.rangeMin, 3);
            r.Floats(s.rangeMax, 3);
        } else if (!r.SkipPastBrace() || !ReadHitDataList(r, s.data)) {
            return false;
        }
    }
    return true;
}

// Here every keyword is followed by a block, so the brace is passed once for all three. A repeated
// keyword replaces the list read earlier and does not add to it.
bool ReadDmfHitList(Reader& r, CDmfHit& h) {
    static const char* const kw[] = {"HitVertex", "HitSector", "HitData"};
    for (int k; (k = r.Peek(kw, 3)) >= 0;) {
        r.Take();
        if (!r.SkipPastBrace()) return false;
        if (k == 0) {
            uint32_t n;
            if (!r.Count(n)) return false;
            h.vertices.resize(n);
            for (auto& v : h.vertices)
                r.Floats(v.data(), 3);
        } else if (k == 1) {
            uint32_t n;
            if (!r.Count(n)) return false;
            h.sectors.assign(n, CDmfHitSector{});
            for (CDmfHitSector& s : h.sectors)
                if (!r.SkipPastBrace() || !ReadDmfHitSector(r, s)) return false;
        } else if (!ReadHitDataList(r, h.data)) {
            return false;
        }
    }
    return true;
}

} // namespace

// The weight bits hold the count in the upper half of a byte: 0x20 gives 2 and 0x40 gives 4.
// Values outside 0x10 to 0x40 count as no weights, so the result never exceeds 4.
uint32_t DmfWeightCount(uint32_t format) {
    const uint32_t w = format & DMF_WEIGHTS;
    return w >= 0x10 && w <= 0x40 ? w >> 4 : 0;
}

CDmfModel::CDmfModel()
    : version(0), vertexFormat(0), vertexStride(0), declaredMaterials(0), declaredBones(0),
      firstRootBone(nullptr), animationSecondValue(0), readAnimations(0), declaredObjects(0), objectRate(0),
      drawFvf(0) {}

// Tests the text and also changes state: it stores the version in the model, even when it then
// refuses it, and leaves the header separators set. Bytes 4 to 7 are not examined.
bool CheckDmfHeader(CTokenReader* reader, CDmfModel* model) {
    if (!reader->text || reader->size < 9 || memcmp(reader->text, "dmf ", 4) != 0) return false;
    reader->SetSeparators(kHeaderSeparators);
    // The version is read by moving the position to byte 8 for a moment. The old position comes
    // back unless the number ran past byte 12: "0.1" ends before that, while "0.1000000" does not
    // and the body then starts behind it.
    const uint32_t kept = reader->position;
    reader->position = 8;
    model->version = reader->ReadFloat();
    // The body starts at byte 12, or after a longer version text.
    const uint32_t after = reader->position;
    reader->position = kept;
    if (after > 12) reader->position = after;
    return model->version <= 0.1f;
}

// Runs the header test, then loops over top-level sections in text order. A list section gives the
// count and must precede its items, as the declared counts limit them. The end of the text or a
// missing brace stops the loop and keeps what was read, whereas a bad count or a surplus item
// clears the model and returns false.
bool ReadDmfModel(CTokenReader* reader, CDmfModel* m, const char*) {
    static const char* const kw[] = {"Name",      "Shader",     "Vertex", "MaterialList",
                                     "Material",  "BoneList",   "Bone",   "AnimationList",
                                     "Animation", "ObjectList", "Object", "HitList"};
    if (!CheckDmfHeader(reader, m)) return false;
    // A text of 12 bytes or fewer is moved to its end, so the loop stops at once and the model
    // stays without sections.
    if (reader->position < 12) reader->position = reader->size > 12 ? 12 : reader->size;
    reader->SetSeparators(kBodySeparators);
    Reader r{reader, {}};
    for (;;) {
        // This separate peek tells the end of the text from an unknown word, since Peek answers -1
        // to both.
        if (reader->PeekToken(r.token, sizeof r.token) < 0) break;
        const int k = r.Peek(kw, 12);
        if (k < 0) {
            // An unknown token and the block after it; a token with no block left ends the text.
            r.Take();
            if (reader->SkipBlock() < 0) break;
            continue;
        }
        r.Take();
        // Name is the only section without braces, so it goes straight to its quoted string.
        if (k != 0 && !r.SkipPastBrace()) break;
        bool ok = true;
        switch (k) {
        case 0:
            m->name = r.Quoted();
            break;
        case 1:
            m->shaderName = r.Quoted();
            break;
        case 2:
            ok = ReadDmfVertexBlock(r, *m);
            break;
        case 3:
            ok = r.Count(m->declaredMaterials);
            m->materials.clear();
            m->materials.reserve(m->declaredMaterials);
            break;
        case 4:
            // A surplus Material fails the whole model, unlike surplus animation keys, which only
            // end their animation. Without a MaterialList before it the limit is 0 and the first
            // Material fails. Bones and objects follow the same rule.
            ok = m->materials.size() < m->declaredMaterials;
            if (ok) {
                m->materials.emplace_back();
                ok = ReadDmfMaterial(r, m->materials.back());
            }
            break;
        case 5:
            ok = r.Count(m->declaredBones);
            m->bones.clear();
            m->bones.reserve(m->declaredBones);
            break;
        case 6:
            ok = m->bones.size() < m->declaredBones;
            if (ok) {
                m->bones.emplace_back();
                ok = ReadDmfBone(r, m->bones.back());
            }
            break;
        case 7: {
            uint32_t n;
            ok = r.Count(n);
            if (ok) {
                // Animations are created in full up front, unlike materials, bones and objects.
                // With fewer Animation blocks than declared, the remaining ones stay empty and
                // readAnimations tells how many were started.
                m->animations.assign(n, CDmfAnimation{});
                m->readAnimations = 0;
                m->animationSecondValue = uint32_t(r.Int());
            }
            break;
        }
        case 8:
            // The bound is tested first, so the index is valid when the counter moves on. The
            // counter includes an animation whose reading then fails.
            ok = m->readAnimations < m->animations.size() &&
                 ReadDmfAnimation(r, m->animations[m->readAnimations++]);
            break;
        case 9:
            ok = r.Count(m->declaredObjects);
            m->objects.clear();
            m->objects.reserve(m->declaredObjects);
            m->objectRate = uint32_t(r.Int());
            break;
        case 10:
            ok = m->objects.size() < m->declaredObjects;
            if (ok) {
                m->objects.emplace_back();
                ok = ReadDmfObject(r, m->objects.back());
            }
            break;
        default:
            ok = ReadDmfHitList(r, m->hit);
            break;
        }
        if (!ok) {
            ClearDmfModel(m);
            return false;
        }
    }
    // The material, bone and object counts are what was read.
    m->LinkBones();
    return true;
}

// Resets only what the reader fills, apart from the version. Draw records, resources and pose sets
// are untouched, which is why Free calls FreeDeviceObjects before this.
void ClearDmfModel(CDmfModel* m) {
    const float version = m->version;
    m->name.clear();
    m->shaderName.clear();
    m->vertices.clear();
    m->materials.clear();
    m->bones.clear();
    m->animations.clear();
    m->objects.clear();
    m->hit = CDmfHit{};
    m->vertexFormat = m->declaredMaterials = m->declaredBones = m->declaredObjects = 0;
    m->animationSecondValue = m->readAnimations = m->objectRate = 0;
    // The pointer refers into the bones vector emptied above and would dangle if kept.
    m->firstRootBone = nullptr;
    m->version = version;
}

// Linear search by exact name; with duplicate names the first bone wins. The result points into
// the bones vector and is valid only until that vector changes.
CDmfBone* CDmfModel::FindBone(const char* boneName) {
    if (!boneName) return nullptr;
    for (CDmfBone& b : bones)
        if (b.name == boneName) return &b;
    return nullptr;
}

// Builds the bone tree as first-child and next-sibling links, takes the base pose apart and binds
// the animation tracks. It stores addresses of elements in bones, so it must run after the last
// bone is added and again after any change to that vector.
void CDmfModel::LinkBones() {
    firstRootBone = nullptr;
    // The links are cleared in a pass of their own because a child may come before its parent.
    // Clearing inside the main loop would wipe children already attached to a later parent.
    for (CDmfBone& b : bones)
        b.firstChild = b.nextSibling = nullptr;
    for (size_t i = 0; i < bones.size(); ++i) {
        CDmfBone& b = bones[i];
        b.number = uint32_t(i);
        // A parent name that matches no bone gives null, so that bone becomes a root just like one
        // without a parent name.
        CDmfBone* parent = b.parentName.empty() ? nullptr : FindBone(b.parentName.c_str());
        if (parent == &b) parent = nullptr; // a bone naming itself is a root
        if (parent) {
            // Children are inserted at the front, so bones X, Y, Z under one parent end up as Z,
            // Y, X.
            b.nextSibling = parent->firstChild;
            parent->firstChild = &b;
        } else if (!firstRootBone) {
            firstRootBone = &b;
        } else {
            // Further roots go in directly behind the first, which keeps firstRootBone fixed:
            // roots A, B, C are chained as A, C, B.
            b.nextSibling = firstRootBone->nextSibling;
            firstRootBone->nextSibling = &b;
        }
        CkldVector4 q;
        q.SetFromMatrix(&b.transform);
        q.Normalize(&b.baseRotation);
        const float* t = b.transform.m;
        // The scale on each axis is the length of the matching matrix row, so a row of (0, 2, 0)
        // gives 2. The sign is lost, and a mirrored axis also gives a positive scale.
        b.baseScale.x = std::sqrt(t[0] * t[0] + t[1] * t[1] + t[2] * t[2]);
        b.baseScale.y = std::sqrt(t[4] * t[4] + t[5] * t[5] + t[6] * t[6]);
        b.baseScale.z = std::sqrt(t[8] * t[8] + t[9] * t[9] + t[10] * t[10]);
        b.baseTranslation.x = t[12], b.baseTranslation.y = t[13], b.baseTranslation.z = t[14];
    }
    // Tracks are bound last and by name, so the text may give animations before bones. A track
    // with an unknown bone name gets a null bone.
    for (CDmfAnimation& a : animations)
        for (CDmfBoneTrack& tr : a.tracks)
            tr.bone = FindBone(tr.boneName.c_str());
}

bool CDmfModel::LoadFile(const char* path) {
    CTokenReader reader;
    if (!reader.LoadFile(path)) return false;
    return ReadDmfModel(&reader, this, path);
}

bool CDmfModel::LoadPack(const CPackFile* pack, const char* entryName) {
    if (!pack || !entryName) return false;
    const tag_KLDPACKENTRY* entry = pack->FindEntry(entryName);
    // A missing entry and a failed read both leave bytes null, so the single test below covers
    // them.
    uint8_t* bytes = entry ? pack->ReadEntry(entry) : nullptr;
    if (!bytes) return false;
    CTokenReader reader;
    const bool loaded = reader.LoadMemory(bytes, entry->size);
    // The entry's bytes belong to this method. Keeping the result in loaded first lets them be
    // freed on success and failure alike.
    free(bytes);
    return loaded && ReadDmfModel(&reader, this, entryName);
}
