// Turns the object tree of a .x file into frames, meshes and animation sets.
#include "platform/formats/xfile.h"
#include "platform/formats/xfile_internal.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "platform/sys/sys.h"

namespace {

// Turns the bytes of a .x file into an XFileData of frames, meshes and animation sets, and holds
// the row-vector matrix helpers that work on them. XFileReadPath loads a file and hands it to
// XFileRead, which has XParseObjects build an object tree and then lets a Reader walk it.
// Reader::Run first checks the type of each object in the tree, then converts the top-level
// objects in file order, so a named material must come before the mesh that refers to it. Each
// object's numbers are drawn through a Nums cursor. The first failure stops the walk, and
// XFileRead then empties the output.
bool TypeIs(const XObject& o, std::string_view type) {
    // The sizes are compared first because a string_view has no terminator: strncasecmp may then
    // look at exactly that many characters in both, and a mere prefix such as "Mesh" of "MeshFace"
    // does not match.
    return o.type.size() == type.size() && strncasecmp(o.type.data(), type.data(), type.size()) == 0;
}

// The templates the format defines; any other type must be declared in the file.
constexpr std::string_view kStandardTemplates[] = {
    "Header",
    "Vector",
    "Coords2d",
    "Matrix4x4",
    "ColorRGBA",
    "ColorRGB",
    "IndexedColor",
    "Boolean",
    "Boolean2d",
    "MaterialWrap",
    "TextureFilename",
    "Material",
    "MeshFace",
    "MeshFaceWraps",
    "MeshTextureCoords",
    "MeshNormals",
    "MeshVertexColors",
    "MeshMaterialList",
    "Mesh",
    "FrameTransformMatrix",
    "Frame",
    "FloatKeys",
    "TimedFloatKeys",
    "AnimationKey",
    "AnimationOptions",
    "Animation",
    "AnimationSet",
    "InlineData",
    "Url",
    "ProgressiveMesh",
    "Guid",
    "StringProperty",
    "PropertyBag",
    "ExternalVisual",
    "RightHanded",
    "XSkinMeshHeader",
    "VertexDuplicationIndices",
    "FaceAdjacency",
    "SkinWeights",
    "Patch",
    "PatchMesh",
    "PatchMesh9",
    "PMInfo",
    "PMAttributeDistribution",
    "PMVSplitRecord",
    "EffectInstance",
    "EffectParamFloats",
    "EffectParamString",
    "EffectParamDWord",
    "DeclData",
    "VertexElement",
    "FVFData",
    "AnimTicksPerSecond",
    "CompressedAnimationSet",
    "VertexElement",
};

// Reads an object's numbers in order, refusing to run past its end.
class Nums {
  public:
    explicit Nums(const XObject& o) : v_(o.nums) {}
    // i_ never passes v_.size(), so the subtraction cannot wrap; writing it as i_ + n could
    // overflow for a huge n.
    bool Left(size_t n) const { return v_.size() - i_ >= n; }
    // Reads a count and checks that the numbers left could hold that many items of at least `each`
    // numbers. With 10 numbers left and each = 3, a count of 3 passes and 4 fails. Callers size
    // their vectors from the result, so this check ties allocations to the real amount of data;
    // each = 0 skips it, and the caller must then set its own limit.
    bool Count(uint32_t& out, size_t each) {
        if (!Left(1)) return false;
        const double d = v_[i_++];
        // Written as !(d >= 0.0) so that NaN is refused along with negatives; converting either,
        // or a value above 32 bits, to uint32_t would be undefined.
        if (!(d >= 0.0) || d > 4294967295.0) return false;
        out = uint32_t(d);
        // Dividing what is left, rather than multiplying out by each, keeps the test free of
        // overflow.
        return each == 0 || out <= (v_.size() - i_) / each;
    }
    float F() { return Left(1) ? float(v_[i_++]) : 0.0f; }
    // Takes one number as an unsigned integer, dropping any fraction. On failure `out` keeps its
    // old value, which is why callers that ignore the result set it beforehand.
    bool U(uint32_t& out) {
        if (!Left(1)) return false;
        const double d = v_[i_++];
        if (!(d >= 0.0) || d > 4294967295.0) return false;
        out = uint32_t(d);
        return true;
    }
    // All or nothing: when fewer than n numbers remain, nothing is written and the cursor stays
    // where it was.
    bool Floats(float* out, size_t n) {
        if (!Left(n)) return false;
        for (size_t k = 0; k < n; ++k)
            out[k] = float(v_[i_++]);
        return true;
    }

  private:
    std::span<const double> v_;
    size_t i_ = 0;
};

// State of one conversion. It is an aggregate that XFileRead fills by position, so the order of
// the fields is part of its interface.
struct Reader {
    XFileData& out;
    const XObjectTree& tree;
    std::string error;
    // Top-level materials seen so far, by name. The names are views, so the text they point to
    // must outlive the Reader.
    std::vector<std::pair<std::string_view, XMaterial>> namedMaterials;
    int looseAnimations = -1; // the set that takes Animation objects outside any set

    // Keeps the first message, which is the one nearest the cause, and returns false so that
    // callers can write return Fail(...). The text is copied, so a pointer into a local string
    // will do.
    bool Fail(const char* why) {
        if (error.empty()) error = why;
        return false;
    }

    bool KnownType(const XObject& o) {
        // An empty lastKnown cannot let a wrong type through, since an empty type is accepted here
        // anyway.
        if (o.type.empty() || o.type == lastKnown) return true; // a reference, or as before
        const auto known = [&] {
            for (std::string_view t : kStandardTemplates)
                if (TypeIs(o, t)) return true;
            // Templates declared in the file are matched without regard to case, just like the
            // standard ones.
            for (std::string_view d : tree.declaredTemplates)
                if (d.size() == o.type.size() && strncasecmp(d.data(), o.type.data(), d.size()) == 0)
                    return true;
            return false;
        };
        if (!known()) return false;
        lastKnown = o.type;
        return true;
    }
    // Walks the object and its descendants, so an unknown type fails the file even in a place
    // where the converters would have passed over it.
    bool CheckTypes(const XObject& o, int depth) {
        if (!KnownType(o)) return Fail("unknown template");
        for (const auto& c : o.children)
            if (!CheckTypes(*c, depth + 1)) return false;
        return true;
    }

    bool ReadMatrix(const XObject& o, XMatrix& m) {
        Nums n(o);
        if (!n.Floats(m.m, 16)) return Fail("short matrix");
        return true;
    }

    // Takes 11 numbers in a fixed order: diffuse RGBA, power, specular RGB, emissive RGB. The
    // calls are chained with ||, so reading stops at the first group that is short.
    bool ReadMaterial(const XObject& o, XMaterial& mat) {
        Nums n(o);
        mat = XMaterial{};
        if (!n.Floats(mat.diffuse, 4) || !n.Floats(&mat.power, 1) || !n.Floats(mat.specular, 3) ||
            !n.Floats(mat.emissive, 3))
            return Fail("short material");
        for (const auto& c : o.children) {
            // With several texture children the last one that has a string wins.
            if (TypeIs(*c, "TextureFilename") && !c->strs.empty()) mat.textureFile = std::string(c->strs[0]);
        }
        return true;
    }

    // Fills faceMaterials with one entry per face and materials with exactly matCount entries, so
    // each index stored for a face is valid in materials. The caller empties mesh.materials first,
    // because the size of that vector is what the loops below measure.
    bool ReadMaterialList(const XObject& o, XMeshData& mesh, uint32_t faceCount) {
        Nums n(o);
        uint32_t matCount, indexCount;
        if (!n.Count(matCount, 0) || !n.Count(indexCount, 1)) return Fail("bad material list");
        // matCount was read with each = 0 and is not tied to the numbers left, yet the list is
        // padded up to it below. This limit stops a corrupt count from filling memory; with 2
        // children up to 4098 materials pass.
        if (matCount > o.children.size() + 4096) return Fail("material count beyond the file");
        mesh.faceMaterials.assign(faceCount, 0);
        uint32_t last = 0;
        for (uint32_t i = 0; i < indexCount; ++i) {
            uint32_t m = 0;
            n.U(m);
            if (m >= matCount) return Fail("material index out of range");
            // Indices beyond the mesh's faces are still range checked but not stored.
            if (i < faceCount) mesh.faceMaterials[i] = m;
            last = m;
        }
        // Faces beyond the listed ones keep the last listed material.
        for (uint32_t i = indexCount; i < faceCount; ++i)
            mesh.faceMaterials[i] = last;
        for (const auto& c : o.children) {
            // Children past matCount are ignored, which keeps the list at the announced length.
            if (mesh.materials.size() >= matCount) break;
            // A child without a type is a reference, and its name is looked up among the top-level
            // materials read so far. The comparison is case-sensitive, and the first of several
            // equal names is taken.
            if (c->type.empty()) {
                bool found = false;
                for (const auto& nm : namedMaterials) {
                    if (nm.first == c->name) {
                        mesh.materials.push_back(nm.second);
                        found = true;
                        break;
                    }
                }
                if (!found) return Fail("material reference to no material");
            } else if (TypeIs(*c, "Material")) {
                XMaterial mat;
                if (!ReadMaterial(*c, mat)) return false;
                mesh.materials.push_back(mat);
            }
        }
        // Materials the list counts but does not give draw in plain grey.
        while (mesh.materials.size() < matCount) {
            XMaterial mat{};
            mat.diffuse[0] = mat.diffuse[1] = mat.diffuse[2] = 0.5f;
            mat.diffuse[3] = 1.0f;
            mesh.materials.push_back(mat);
        }
        return true;
    }

    // Reads a face list: a face count, then for each face its size and that many indices. The
    // numbers 1, 3, 0, 1, 2 give sizes {3} and indices {0, 1, 2}. Results are appended, so the
    // vectors must come in empty. ReadMesh uses it for position faces and, with mustMatch set to
    // their sizes, for normal faces.
    bool ReadFaces(Nums& n, uint32_t positionCount, std::vector<uint32_t>& sizes,
                   std::vector<uint32_t>& indices, const std::vector<uint32_t>* mustMatch) {
        uint32_t faceCount;
        if (!n.Count(faceCount, 1)) return Fail("face count beyond the file");
        // Normal faces must have the same shape as the position faces, since the two flat index
        // lists are paired corner by corner: normalIndices[i] belongs to faceIndices[i].
        if (mustMatch && faceCount != mustMatch->size()) return Fail("normal faces differ from faces");
        sizes.reserve(faceCount);
        for (uint32_t f = 0; f < faceCount; ++f) {
            uint32_t k;
            if (!n.Count(k, 1)) return Fail("face size beyond the file");
            if (mustMatch && k != (*mustMatch)[f]) return Fail("normal face size differs");
            sizes.push_back(k);
            for (uint32_t j = 0; j < k; ++j) {
                uint32_t idx = 0;
                n.U(idx);
                // Checked here once, so later users of the indices can go straight into the
                // position or normal array.
                if (idx >= positionCount) return Fail("face index out of range");
                indices.push_back(idx);
            }
        }
        return true;
    }

    // The DWORD count and data after a vertex layout, applied to the mesh.
    bool ReadVertexWords(Nums& n, const std::vector<XVertexElement>& elements, uint32_t vcount,
                         XMeshData& mesh) {
        // Each word is one number in the object, so the count is bounded by what is left. Whether
        // it fits the layout and the vertex count is settled in XApplyVertexData.
        uint32_t count;
        if (!n.Count(count, 1)) return Fail("vertex data beyond the file");
        std::vector<uint32_t> words(count);
        for (uint32_t& w : words)
            if (!n.U(w)) return Fail("bad vertex data word");
        std::string why;
        if (!XApplyVertexData(elements, words, vcount, mesh, why)) return Fail(why.c_str());
        return true;
    }

    // Reads positions and faces from the mesh's own numbers, then lets each child add to the mesh.
    // The faces have to come first: normals, materials and vertex data are all checked against
    // them or copy their indices. Where two children supply the same array, such as MeshNormals
    // and a DeclData normal, the later one replaces the earlier.
    bool ReadMesh(const XObject& o, XMeshData& mesh) {
        mesh.name = std::string(o.name);
        Nums n(o);
        uint32_t vcount;
        if (!n.Count(vcount, 3)) return Fail("vertex count beyond the file");
        mesh.positions.resize(size_t(vcount) * 3);
        // The result needs no test, because Count has just confirmed that three numbers per vertex
        // are there.
        n.Floats(mesh.positions.data(), mesh.positions.size());
        if (!ReadFaces(n, vcount, mesh.faceSizes, mesh.faceIndices, nullptr)) return false;
        const uint32_t faceCount = uint32_t(mesh.faceSizes.size());
        for (const auto& cp : o.children) {
            const XObject& c = *cp;
            Nums cn(c);
            if (TypeIs(c, "MeshNormals")) {
                uint32_t ncount;
                // The number of normals is free to differ from the vertex count, as normal faces
                // carry indices of their own.
                if (!cn.Count(ncount, 3)) return Fail("normal count beyond the file");
                mesh.normals.resize(size_t(ncount) * 3);
                cn.Floats(mesh.normals.data(), mesh.normals.size());
                std::vector<uint32_t> sizes;
                mesh.normalIndices.clear();
                if (!ReadFaces(cn, ncount, sizes, mesh.normalIndices, &mesh.faceSizes)) return false;
            } else if (TypeIs(c, "MeshTextureCoords")) {
                uint32_t tcount;
                // Texture coordinates have no index list, so entry i belongs to vertex i and the
                // counts must agree.
                if (!cn.Count(tcount, 2) || tcount != vcount) return Fail("bad texture coordinates");
                mesh.texcoords.resize(size_t(tcount) * 2);
                cn.Floats(mesh.texcoords.data(), mesh.texcoords.size());
            } else if (TypeIs(c, "MeshVertexColors")) {
                uint32_t ccount;
                // Five numbers per entry: a vertex index and four colour components.
                if (!cn.Count(ccount, 5)) return Fail("colour count beyond the file");
                // Vertices that the list leaves out stay opaque white.
                mesh.colors.assign(vcount, 0xFFFFFFFFu);
                for (uint32_t i = 0; i < ccount; ++i) {
                    uint32_t idx = 0;
                    float rgba[4];
                    cn.U(idx);
                    cn.Floats(rgba, 4);
                    if (idx >= vcount) return Fail("colour index out of range");
                    mesh.colors[idx] = XColourArgb(rgba);
                }
            } else if (TypeIs(c, "DeclData")) {
                uint32_t ecount;
                // Four numbers per element: type, method, usage and usage index. The word count
                // and the packed data follow in the same object, so the same cursor is passed on.
                if (!cn.Count(ecount, 4)) return Fail("vertex element count beyond the file");
                std::vector<XVertexElement> elements(ecount);
                for (XVertexElement& e : elements)
                    if (!cn.U(e.type) || !cn.U(e.method) || !cn.U(e.usage) || !cn.U(e.usageIndex))
                        return Fail("bad vertex element");
                if (!ReadVertexWords(cn, elements, vcount, mesh)) return false;
            } else if (TypeIs(c, "FVFData")) {
                uint32_t fvf;
                std::vector<XVertexElement> elements;
                if (!cn.U(fvf)) return Fail("short FVF data");
                if (!XFvfElements(fvf, elements)) return Fail("unknown FVF");
                if (!ReadVertexWords(cn, elements, vcount, mesh)) return false;
            } else if (TypeIs(c, "MeshMaterialList")) {
                // ReadMaterialList appends, so a second list in the same mesh must start from
                // nothing.
                mesh.materials.clear();
                if (!ReadMaterialList(c, mesh, faceCount)) return false;
            } else if (TypeIs(c, "XSkinMeshHeader")) {
                if (!cn.U(mesh.maxWeightsPerVertex) || !cn.U(mesh.maxWeightsPerFace))
                    return Fail("bad skin header");
            } else if (TypeIs(c, "SkinWeights")) {
                XSkinWeights sw;
                if (c.strs.empty()) return Fail("skin weights without a bone name");
                sw.boneName = std::string(c.strs[0]);
                uint32_t wcount;
                // Each influence has two numbers, but they are not interleaved: all the vertex
                // indices come first, then all the weights, then the 16 numbers of the offset
                // matrix.
                if (!cn.Count(wcount, 2)) return Fail("weight count beyond the file");
                sw.vertices.resize(wcount);
                sw.weights.resize(wcount);
                for (uint32_t i = 0; i < wcount; ++i) {
                    cn.U(sw.vertices[i]);
                    // XSkinInfoBuild uses these indices to look up its table without a check of
                    // its own, so they must be in range here.
                    if (sw.vertices[i] >= vcount) return Fail("skin weight vertex out of range");
                }
                cn.Floats(sw.weights.data(), wcount);
                if (!cn.Floats(sw.offset.m, 16)) return Fail("short bone offset");
                mesh.skinWeights.push_back(std::move(sw));
            }
        }
        // A list with a material count of zero still gives each face index 0, which would point
        // into an empty array. Dropping the indices marks the mesh as having no materials.
        if (!mesh.faceMaterials.empty() && mesh.materials.empty()) mesh.faceMaterials.clear();
        return true;
    } // The last child of each frame (and of the top level), so that linking stays linear.
    // Indexed like out.frames; -1 means no child yet.
    std::vector<int> lastChild;
    int lastRoot = -1;
    // Starting a search only when the type changes saves scanning both template lists for each of
    // a long run of equal objects.
    std::string_view lastKnown; // the type of the last object found known: its neighbours share it

    // Hooks a frame that is already in out.frames behind its parent's last child, keeping file
    // order. With root 0 and children 1 then 2, frame 0 gets firstChild 1, frame 1 gets sibling 2,
    // and lastChild[0] ends as 2. A parent of -1 does the same for the top level, with rootFrame
    // as the head of the chain.
    void LinkFrame(int index, int parent) {
        XFrame& f = out.frames[size_t(index)];
        f.parent = parent;
        // Must come before the reference below is taken, since growing the vector could move the
        // slot it refers to.
        lastChild.resize(out.frames.size(), -1);
        int& last = parent >= 0 ? lastChild[size_t(parent)] : lastRoot;
        if (last >= 0)
            out.frames[size_t(last)].sibling = index;
        else if (parent >= 0)
            out.frames[size_t(parent)].firstChild = index;
        else
            out.rootFrame = index;
        last = index;
    }

    // Returns the index of the new mesh, or -1 with the error set. The mesh is built aside and
    // appended only once it has been read in full.
    int AddMesh(const XObject& o) {
        XMeshData mesh;
        if (!ReadMesh(o, mesh)) return -1;
        out.meshes.push_back(std::move(mesh));
        return int(out.meshes.size()) - 1;
    }

    // Adds the frame before its children, so a parent's index is lower than those of its
    // descendants. The frame is reached through its index after each step, because the recursive
    // call pushes to out.frames and may move its elements, which would leave a held reference
    // dangling.
    bool ReadFrame(const XObject& o, int parent) {
        const int index = int(out.frames.size());
        out.frames.push_back(XFrame{});
        out.frames.back().name = std::string(o.name);
        // A frame without a FrameTransformMatrix keeps the identity.
        out.frames.back().transform = XMatrixIdentity();
        LinkFrame(index, parent);
        for (const auto& c : o.children) {
            if (TypeIs(*c, "FrameTransformMatrix")) {
                XMatrix m;
                if (!ReadMatrix(*c, m)) return false;
                out.frames[size_t(index)].transform = m;
            } else if (TypeIs(*c, "Frame")) {
                if (!ReadFrame(*c, index)) return false;
            } else if (TypeIs(*c, "Mesh")) {
                const int mesh = AddMesh(*c);
                if (mesh < 0) return false;
                out.frames[size_t(index)].meshes.push_back(mesh);
            }
        }
        return true;
    }

    // Collects the rotation, scale and position keys for one frame and appends them to the set.
    // Several AnimationKey children of one type add to the same track, which is why the tracks are
    // sorted only at the end.
    bool ReadAnimation(const XObject& o, XAnimationSet& set) {
        XAnimation anim;
        for (const auto& cp : o.children) {
            const XObject& c = *cp;
            // Names the frame to be moved, by a reference or by a Frame written in place; here
            // just its name is used, and no frame is added to the output.
            if (c.type.empty() || TypeIs(c, "Frame")) {
                anim.frameName = std::string(c.name);
            } else if (TypeIs(c, "AnimationOptions")) {
                Nums n(c);
                n.U(anim.openClosed);
            } else if (TypeIs(c, "AnimationKey")) {
                Nums n(c);
                uint32_t type, count;
                // Each key holds at least a time and a value count, so two numbers per key is a
                // lower bound; the values themselves are checked key by key below.
                if (!n.U(type) || !n.Count(count, 2)) return Fail("bad animation key");
                // Values per key: 4 for a rotation, 3 for a scale or a position, 16 for a matrix.
                // Other types, 3 among them, give 0 and are refused.
                const uint32_t want = type == 0 ? 4 : (type == 1 || type == 2) ? 3 : type == 4 ? 16 : 0;
                if (want == 0) return Fail("unknown animation key type");
                // The count was checked against the numbers the key holds.
                if (type == 0 || type == 4) anim.rotation.reserve(anim.rotation.size() + count);
                if (type == 1 || type == 4) anim.scale.reserve(anim.scale.size() + count);
                if (type == 2 || type == 4) anim.position.reserve(anim.position.size() + count);
                for (uint32_t k = 0; k < count; ++k) {
                    uint32_t time, values;
                    float v[16];
                    // Each key repeats its own value count, which must agree with the type. As
                    // want is at most 16, the values fit in v.
                    if (!n.U(time) || !n.U(values) || values != want || !n.Floats(v, want))
                        return Fail("bad animation key values");
                    // The set keeps the latest time over all its animations, not just this one.
                    if (time > set.lastKeyTime) set.lastKeyTime = time;
                    if (type == 0) {
                        anim.rotation.push_back({time, {v[0], v[1], v[2], v[3]}});
                    } else if (type == 1) {
                        anim.scale.push_back({time, {v[0], v[1], v[2]}});
                    } else if (type == 2) {
                        anim.position.push_back({time, {v[0], v[1], v[2]}});
                    } else {
                        // A matrix key is split into one key for each of the three tracks, all at
                        // the same time, so whoever plays the animation needs no separate matrix
                        // track.
                        XVectorKey s{time, {}}, t{time, {}};
                        XRotationKey r{time, {}};
                        XMatrix km;
                        memcpy(km.m, v, sizeof km.m);
                        XMatrixDecompose(km, s.v, r.q, t.v);
                        anim.scale.push_back(s);
                        anim.rotation.push_back(r);
                        anim.position.push_back(t);
                    }
                }
            }
        }
        // Keys in time order (files almost always give them so: then nothing moves).
        const auto byTime = [](const auto& a, const auto& b) { return a.time < b.time; };
        // The sort is stable, so keys with equal times keep the order the file gave them.
        const auto order = [&](auto& keys) {
            if (!std::is_sorted(keys.begin(), keys.end(), byTime))
                std::stable_sort(keys.begin(), keys.end(), byTime);
        };
        order(anim.rotation);
        order(anim.scale);
        order(anim.position);
        set.animations.push_back(std::move(anim));
        return true;
    }

    // The set is built aside and moved into the output when all its Animation children have been
    // read.
    bool ReadAnimationSet(const XObject& o) {
        XAnimationSet set;
        set.name = std::string(o.name);
        for (const auto& c : o.children)
            if (TypeIs(*c, "Animation") && !ReadAnimation(*c, set)) return false;
        out.animationSets.push_back(std::move(set));
        return true;
    }

    bool Run() {
        // The whole tree is checked before anything is converted.
        for (const auto& o : tree.top)
            if (!CheckTypes(*o, 0)) return false;
        for (const auto& op : tree.top) {
            const XObject& o = *op;
            if (TypeIs(o, "Frame")) {
                if (!ReadFrame(o, -1)) return false;
            } else if (TypeIs(o, "Mesh")) {
                // A mesh outside any frame hangs on a frame of its own.
                const int index = int(out.frames.size());
                // This frame has no name and an identity transform, so the mesh stays in its own
                // coordinates.
                out.frames.push_back(XFrame{});
                out.frames.back().transform = XMatrixIdentity();
                LinkFrame(index, -1);
                const int mesh = AddMesh(o);
                if (mesh < 0) return false;
                out.frames[size_t(index)].meshes.push_back(mesh);
            } else if (TypeIs(o, "Material")) {
                XMaterial mat;
                if (!ReadMaterial(o, mat)) return false;
                namedMaterials.emplace_back(o.name, mat);
            } else if (TypeIs(o, "AnimationSet")) {
                if (!ReadAnimationSet(o)) return false;
            } else if (TypeIs(o, "Animation")) {
                // The shared set is made when the first loose animation appears. It is remembered
                // by index because sets added later may move the vector's storage.
                if (looseAnimations < 0) {
                    looseAnimations = int(out.animationSets.size());
                    out.animationSets.push_back(XAnimationSet{});
                }
                if (!ReadAnimation(o, out.animationSets[size_t(looseAnimations)])) return false;
            } else if (TypeIs(o, "AnimTicksPerSecond")) {
                Nums n(o);
                uint32_t ticks;
                if (!n.U(ticks)) return Fail("bad ticks per second");
                // A rate of zero is ignored and the value already in the output stays.
                if (ticks > 0) out.ticksPerSecond = ticks;
            }
        }
        return true;
    }
};

} // namespace

// Splits a row-vector matrix into scale, rotation and translation. Scale is the length of each of
// the first three rows, translation is the fourth row, and the rows divided by their lengths give
// the rotation. The quaternion comes out as w, x, y, z with the vector part negated, and
// ReadAnimation puts it in the same track as the file's own rotation keys.
void XMatrixDecompose(const XMatrix& mat, float s[3], float q[4], float t[3]) {
    const float* m = mat.m;
    float r[9];
    for (int i = 0; i < 3; ++i) {
        s[i] = std::sqrt(m[i * 4] * m[i * 4] + m[i * 4 + 1] * m[i * 4 + 1] + m[i * 4 + 2] * m[i * 4 + 2]);
        // A row of length zero gives a zero row instead of a division by zero.
        const float inv = s[i] > 0.0f ? 1.0f / s[i] : 0.0f;
        for (int j = 0; j < 3; ++j)
            r[i * 3 + j] = m[i * 4 + j] * inv;
        t[i] = m[12 + i];
    }
    // Row-vector rotation matrix to quaternion (x, y, z, w), then conjugated.
    float x, y, z, w;
    const float tr = r[0] + r[4] + r[8];
    // Each branch divides by four times one quaternion component and picks one that is large
    // enough: for finite input k is at least 2. For a quarter turn with r[1] = 1, r[3] = -1 and
    // r[8] = 1, the trace is 1, k is about 2.83, and w and z are both about 0.707, so q ends with
    // w = 0.707 and z = -0.707.
    if (tr > 0.0f) {
        const float k = std::sqrt(tr + 1.0f) * 2.0f;
        w = 0.25f * k;
        x = (r[5] - r[7]) / k;
        y = (r[6] - r[2]) / k;
        z = (r[1] - r[3]) / k;
    } else if (r[0] > r[4] && r[0] > r[8]) {
        const float k = std::sqrt(1.0f + r[0] - r[4] - r[8]) * 2.0f;
        w = (r[5] - r[7]) / k;
        x = 0.25f * k;
        y = (r[1] + r[3]) / k;
        z = (r[6] + r[2]) / k;
    } else if (r[4] > r[8]) {
        const float k = std::sqrt(1.0f + r[4] - r[0] - r[8]) * 2.0f;
        w = (r[6] - r[2]) / k;
        x = (r[1] + r[3]) / k;
        y = 0.25f * k;
        z = (r[5] + r[7]) / k;
    } else {
        const float k = std::sqrt(1.0f + r[8] - r[0] - r[4]) * 2.0f;
        w = (r[1] - r[3]) / k;
        x = (r[6] + r[2]) / k;
        y = (r[5] + r[7]) / k;
        z = 0.25f * k;
    }
    q[0] = w;
    q[1] = -x;
    q[2] = -y;
    q[3] = -z;
}

XMatrix XMatrixIdentity() {
    XMatrix m{};
    m.m[0] = m.m[5] = m.m[10] = m.m[15] = 1.0f;
    return m;
}

// With row vectors the product applies a first and then b, so a child's matrix goes on the left of
// its parent's.
XMatrix XMatrixMultiply(const XMatrix& a, const XMatrix& b) {
    XMatrix r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i * 4 + j] = a.m[i * 4] * b.m[j] + a.m[i * 4 + 1] * b.m[4 + j] + a.m[i * 4 + 2] * b.m[8 + j] +
                             a.m[i * 4 + 3] * b.m[12 + j];
    return r;
}

// Treats the point as a row with w = 1, so the fourth row is added as translation. `in` and `out`
// must not overlap, because out[0] is written before in[0] is read for the next component.
void XTransformPoint(const XMatrix& m, const float in[3], float out[3]) {
    for (int j = 0; j < 3; ++j)
        out[j] = in[0] * m.m[j] + in[1] * m.m[4 + j] + in[2] * m.m[8 + j] + m.m[12 + j];
}

// As XTransformPoint but without the translation row. The result is not brought back to unit
// length, so a scaling matrix changes its length.
void XTransformNormal(const XMatrix& m, const float in[3], float out[3]) {
    for (int j = 0; j < 3; ++j)
        out[j] = in[0] * m.m[j] + in[1] * m.m[4 + j] + in[2] * m.m[8 + j];
}

// Returns 1 on success and 0 on failure. `out` is reset at the start and again on failure, so a
// caller never sees half a file; `error` may be null.
int XFileRead(const void* data, size_t size, XFileData& out, std::string* error) {
    out = XFileData{};
    XObjectTree tree;
    std::string why;
    if (!XParseObjects(static_cast<const uint8_t*>(data), size, tree, why)) {
        if (error) *error = why;
        out = XFileData{};
        return 0;
    }
    // The values follow the field order of Reader, with -1 for looseAnimations and lastRoot
    // meaning none yet. The tree is a local declared earlier, so it outlives the reader that
    // refers to it.
    Reader r{out, tree, {}, {}, -1, {}, -1, {}};
    if (!r.Run()) {
        if (error) *error = r.error;
        out = XFileData{};
        return 0;
    }
    return 1;
}

// Reads the whole file into memory before parsing. If the file cannot be opened, `out` is left as
// it was, unlike a failure inside XFileRead.
int XFileReadPath(const char* path, XFileData& out, std::string* error) {
    FILE* f = SysOpenFile(path, "rb");
    if (!f) {
        if (error) *error = "cannot open file";
        return 0;
    }
    std::vector<uint8_t> bytes;
    uint8_t buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0)
        bytes.insert(bytes.end(), buf, buf + n);
    fclose(f);
    return XFileRead(bytes.data(), bytes.size(), out, error);
}

// Returns the first frame with exactly this name, case included, or -1. Since frames are stored
// parents first, an ancestor is found before a descendant of the same name.
int XFileFindFrame(const XFileData& file, const char* name) {
    for (size_t i = 0; i < file.frames.size(); ++i)
        if (file.frames[i].name == name) return int(i);
    return -1;
}
