// Skinned models: loading the hierarchy, bones, instances and the frame matrices.
#include "engine/model/skin_mesh_record.h"

#include "engine/graphics/render_state.h"
#include "engine/model/model_texture.h"
#include "engine/pack_file.h"
#include "platform/window/window.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>

namespace {

// Builds a skinned model from the bytes of a .x file, then poses and draws it. A load creates the
// frames and mesh containers, ties each bone to the frame of its name, and clones the master
// controller into a first instance. To draw, an instance's controller writes the frames' local
// matrices, UpdateFrameMatrices multiplies them down the tree, and the containers are drawn from
// the result. The instances of a record share one frame tree, so posing and drawing one must
// finish before the next is posed. The hooks kept here, when set, replace the built-in container
// drawing.
CSkinDeviceHooks skinHooks{};

char* CopyString(const char* s) {
    const size_t n = strlen(s) + 1;
    char* p = static_cast<char*>(malloc(n));
    memcpy(p, s, n);
    return p;
}

CkldMatrix ToCkld(const XMatrix& x) {
    CkldMatrix m;
    memcpy(m.m, x.m, sizeof m.m);
    return m;
}

XMatrix ToX(const CkldMatrix& c) {
    XMatrix m;
    memcpy(m.m, c.m, sizeof m.m);
    return m;
}

CkldMatrix Identity() {
    CkldMatrix m;
    m.SetIdentity();
    return m;
}

// Per-vertex normals from the faces when the file gives none.
void ComputeNormals(XMesh& mesh) {
    const uint32_t n = mesh.VertexCount();
    mesh.normals.assign(size_t(n) * 3, 0.0f);
    for (uint32_t f = 0; f < mesh.FaceCount(); ++f) {
        const uint32_t* i = &mesh.indices[size_t(f) * 3];
        const float* a = &mesh.positions[size_t(i[0]) * 3];
        const float* b = &mesh.positions[size_t(i[1]) * 3];
        const float* c = &mesh.positions[size_t(i[2]) * 3];
        // The raw cross product is as long as twice the face's area, so large faces weigh more in
        // the sum. With a = (0,0,0), b = (0,1,0) and c = (1,0,0) it is (0,0,-1), towards a viewer
        // looking along +Z.
        const float e1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
        const float e2[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
        // Left-handed: clockwise faces face the viewer.
        const float nn[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                             e1[0] * e2[1] - e1[1] * e2[0]};
        for (int k = 0; k < 3; ++k)
            for (int j = 0; j < 3; ++j)
                mesh.normals[size_t(i[k]) * 3 + j] += nn[j];
    }
    for (uint32_t v = 0; v < n; ++v) {
        float* p = &mesh.normals[size_t(v) * 3];
        // A vertex used by no face, or by faces that cancel out, has length 0 and keeps a zero
        // normal instead of a division by zero.
        const float len = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
        if (len > 0.0f)
            for (int j = 0; j < 3; ++j)
                p[j] /= len;
    }
    mesh.fvf |= XFVF_NORMAL;
}

// Also takes a container whose mesh failed to build: it starts zeroed, so absent parts are null
// and the material loop does not run. boneMatrices holds borrowed pointers into the frames, so
// only the array is freed. The next container in the list is left alone.
void DestroyContainer(CHierarchyMeshContainer* c) {
    free(c->name);
    for (uint32_t i = 0; i < c->materialCount; ++i) {
        ReleaseModelTexture(c->textures[i]);
        free(c->textureFiles[i]);
    }
    free(c->textures);
    free(c->textureFiles);
    free(c->materials);
    delete c->mesh;
    delete c->skinInfo;
    delete c->blend;
    free(c->boneMatrices);
    delete[] c->boneOffsets;
    delete c->skinnedPositions;
    delete c->skinnedNormals;
    delete c;
}

// One mesh container of the hierarchy; null when the mesh cannot be built.
CHierarchyMeshContainer* CreateContainer(const XMeshData& data, const CModelTextureSource& textures,
                                         std::vector<char*>& textureNames) {
    auto* c = new CHierarchyMeshContainer{};
    c->name = CopyString(data.name.c_str());
    c->mesh = new XMesh();
    if (!XMeshBuild(data, nullptr, *c->mesh, nullptr)) {
        DestroyContainer(c);
        return nullptr;
    }
    // Done before the skinned buffers are copied, so that a file without normals still gives them
    // a full set.
    if (!(c->mesh->fvf & XFVF_NORMAL)) ComputeNormals(*c->mesh);
    XMeshAttributeSort(*c->mesh);
    const uint32_t count = data.materials.empty() ? 1 : uint32_t(data.materials.size());
    c->materialCount = count;
    c->materials = static_cast<CMeshMaterial*>(calloc(count, sizeof(CMeshMaterial)));
    c->textures = static_cast<GfxTexture**>(calloc(count, sizeof(GfxTexture*)));
    c->textureFiles = static_cast<char**>(calloc(count, sizeof(char*)));
    if (data.materials.empty()) SetMeshMaterial(&c->materials[0], DefaultMeshMaterial());
    for (uint32_t i = 0; i < data.materials.size(); ++i) {
        const XMaterial& x = data.materials[i];
        SetMeshMaterial(&c->materials[i], x);
        if (!x.textureFile.empty()) {
            // The name is kept even when the texture does not load, unlike in a static mesh. It is
            // copied twice because the container and the record each free their own.
            c->textures[i] = textures.load(textures.context, x.textureFile.c_str());
            c->textureFiles[i] = CopyString(x.textureFile.c_str());
            textureNames.push_back(CopyString(x.textureFile.c_str()));
        }
    }
    if (!data.skinWeights.empty()) {
        c->skinInfo = new XSkinInfo();
        XSkinInfoBuild(data, *c->mesh, *c->skinInfo);
        const size_t bones = c->skinInfo->bones.size();
        c->boneOffsets = new CkldMatrix[bones];
        for (size_t b = 0; b < bones; ++b)
            c->boneOffsets[b] = ToCkld(c->skinInfo->bones[b].offset);
        c->maxInfluences = XSkinMaxVertexInfluences(*c->skinInfo);
        c->blend = new XBlendVertices();
        XSkinBuildBlend(*c->skinInfo, *c->blend);
        c->paletteSize = uint32_t(bones < 40 ? bones : 40);
        // These start as copies of the unskinned mesh, which fixes their size; SkinContainerCpu
        // writes through data() and does not resize them.
        c->skinnedPositions = new std::vector<float>(c->mesh->positions);
        c->skinnedNormals = new std::vector<float>(c->mesh->normals);
    }
    return c;
}

// The first frame of each name, for the bone passes of one load.
struct FrameIndex {
    std::unordered_map<std::string, CHierarchyFrame*> byName;
    explicit FrameIndex(CSkinMeshRecord* r) {
        // Goes from the last frame to the first, so the lowest index overwrites the rest: if
        // frames 2 and 7 share a name, frame 2 is found.
        for (uint32_t i = r->frameCount; i-- > 0;)
            byName[r->frames[i].name] = &r->frames[i];
    }
    CHierarchyFrame* Find(const char* name) const {
        auto it = byName.find(name);
        return it == byName.end() ? nullptr : it->second;
    }
};

// The walk of both bone passes: a frame's containers, then its sibling subtree, then its
// first child subtree.
// That is: the containers of every frame of a sibling chain in order, then the child
// subtrees from the last sibling back to the first. Only the depth recurses.
template <class F> bool WalkContainers(CHierarchyFrame* frame, F&& visit) {
    // Siblings link forwards only, so the chain is stored to be walked backwards for the children.
    // For siblings A, B, C the containers come as A, B, C and the subtrees as C, B, A. A visit
    // that returns false ends the whole walk.
    std::vector<CHierarchyFrame*> chain;
    for (CHierarchyFrame* f = frame; f; f = f->sibling)
        chain.push_back(f);
    for (CHierarchyFrame* f : chain)
        for (CHierarchyMeshContainer* c = f->meshContainer; c; c = c->next)
            if (!visit(c, f)) return false;
    for (size_t i = chain.size(); i-- > 0;)
        if (chain[i]->firstChild && !WalkContainers(chain[i]->firstChild, visit)) return false;
    return true;
}

bool InstanceOk(const CSkinMeshRecord* r, int instance) {
    // The sign is tested before the cast, so the -1 that FindFreeInstance and CreateInstance
    // return on failure is refused.
    return instance >= 0 && uint32_t(instance) < r->instanceCount;
}

} // namespace

void SetSkinDeviceHooks(const CSkinDeviceHooks* hooks) {
    // The hooks are copied, so the caller's struct may go away; null brings the built-in drawing
    // back for all records.
    skinHooks = hooks ? *hooks : CSkinDeviceHooks{};
}

CSkinMeshRecord::CSkinMeshRecord()
    : name{}, rootFrame(nullptr), frames(nullptr), frameCount(0), animationSetCount(0),
      masterController(nullptr), instanceCount(0), instances(nullptr), boneCount(0), bones(nullptr),
      hitSphereCount(0), hitSpheres(nullptr), textureNameCount(0), textureNames(nullptr),
      meshContainerCount(0), meshContainers(nullptr), poseScratch(nullptr) {}

CSkinMeshRecord::~CSkinMeshRecord() {
    Free();
}

// Works on an empty record and after a failed load too, since each count agrees with its array.
// Containers are freed through meshContainers, not through the frames' lists, so each goes once.
// Bones and hit spheres only borrow their matrices, and what they own is their name strings.
void CSkinMeshRecord::Free() {
    if (instances)
        for (CSkinInstance& i : *instances)
            delete i.controller;
    delete instances;
    instances = nullptr;
    instanceCount = 0;
    delete masterController;
    masterController = nullptr;
    animationSetCount = 0;
    for (uint32_t i = 0; i < boneCount; ++i)
        free(bones ? bones[i].name : nullptr);
    free(bones);
    bones = nullptr;
    boneCount = 0;
    SetHitSphereCount(0);
    for (uint32_t i = 0; i < textureNameCount; ++i)
        free(textureNames[i]);
    free(textureNames);
    textureNames = nullptr;
    textureNameCount = 0;
    for (uint32_t i = 0; i < meshContainerCount; ++i)
        DestroyContainer(meshContainers[i]);
    free(meshContainers);
    meshContainers = nullptr;
    meshContainerCount = 0;
    for (uint32_t i = 0; i < frameCount; ++i)
        free(frames[i].name);
    delete[] frames;
    frames = nullptr;
    frameCount = 0;
    rootFrame = nullptr;
    delete poseScratch;
    poseScratch = nullptr;
}

void CSkinMeshRecord::Destroy(CSkinMeshRecord* record) {
    delete record;
}

// The steps build on each other: frames, containers, controller, bones, then the first instance.
// After a failure the record may keep what was built so far, which Free or the next load releases.
bool SkinLoadBytes(CSkinMeshRecord* r, const uint8_t* bytes, size_t size, const char* name,
                   const CModelTextureSource& textures) {
    r->Free();
    XFileData file;
    if (!XFileRead(bytes, size, file, nullptr) || file.frames.empty()) {
        ShowModelLoadError();
        return false;
    }
    // Frames one for one with the file's, containers in file order.
    r->frameCount = uint32_t(file.frames.size());
    r->frames = new CHierarchyFrame[r->frameCount]{};
    std::vector<CHierarchyMeshContainer*> containers;
    std::vector<char*> textureNames;
    bool built = true;
    for (uint32_t i = 0; i < r->frameCount; ++i) {
        const XFrame& xf = file.frames[i];
        CHierarchyFrame& f = r->frames[i];
        f.name = CopyString(xf.name.c_str());
        f.transformation = ToCkld(xf.transform);
        f.combined = Identity();
        // The frame array is allocated once at full size, so links can point at frames that are
        // not filled in yet.
        f.sibling = xf.sibling >= 0 ? &r->frames[xf.sibling] : nullptr;
        f.firstChild = xf.firstChild >= 0 ? &r->frames[xf.firstChild] : nullptr;
        CHierarchyMeshContainer** link = &f.meshContainer;
        for (int m : xf.meshes) {
            CHierarchyMeshContainer* c =
                built ? CreateContainer(file.meshes[size_t(m)], textures, textureNames) : nullptr;
            if (!c) {
                built = false;
                continue;
            }
            containers.push_back(c);
            *link = c;
            link = &c->next;
        }
    }
    r->rootFrame = &r->frames[file.rootFrame];
    // Stored before built is tested, so that Free can find the containers of a failed load. The
    // spare entry below keeps an empty list from asking for zero bytes.
    r->meshContainerCount = uint32_t(containers.size());
    r->meshContainers = static_cast<CHierarchyMeshContainer**>(calloc(containers.size() + 1, sizeof(void*)));
    if (!containers.empty()) memcpy(r->meshContainers, containers.data(), containers.size() * sizeof(void*));
    r->textureNameCount = uint32_t(textureNames.size());
    r->textureNames = static_cast<char**>(calloc(textureNames.size() + 1, sizeof(char*)));
    if (!textureNames.empty())
        memcpy(r->textureNames, textureNames.data(), textureNames.size() * sizeof(char*));
    if (!built) {
        ShowModelLoadError();
        return false;
    }
    strncpy(r->name, name, sizeof r->name - 1);
    r->name[sizeof r->name - 1] = 0;
    r->poseScratch = new std::vector<XMatrix>(r->frameCount);
    // No animation: no controller, and the load fails.
    r->masterController = new XAnimController();
    if (!XAnimCreate(file, *r->masterController)) {
        delete r->masterController;
        r->masterController = nullptr;
        return false;
    }
    r->animationSetCount = XAnimSetCount(
        *r->masterController); // Bone pointers: every bone of every skinned container must name a frame.
    const FrameIndex frameIndex(r);
    r->boneCount = 0;
    // This pass counts the bones and finds their frames, so the bone array is built only when
    // every name is known. boneMatrices points at the combined matrices themselves, so later poses
    // reach the container without copying.
    const bool found = WalkContainers(r->rootFrame, [&](CHierarchyMeshContainer* c, CHierarchyFrame*) {
        if (!c->skinInfo) return true;
        const size_t n = c->skinInfo->bones.size();
        r->boneCount += uint32_t(n);
        c->boneMatrices = static_cast<CkldMatrix**>(calloc(n + 1, sizeof(CkldMatrix*)));
        for (size_t b = 0; b < n; ++b) {
            CHierarchyFrame* f = frameIndex.Find(c->skinInfo->bones[b].name.c_str());
            if (!f) return false;
            c->boneMatrices[b] = &f->combined;
        }
        return true;
    });
    if (!found) {
        // The bone array is still null here; a count above 0 would let GetBone and FindBone index
        // it.
        r->boneCount = 0;
        // "外表设定失败" / "错误"
        ShowMessageBox("\xCD\xE2\xB1\xED\xC9\xE8\xB6\xA8\xCA\xA7\xB0\xDC", "\xB4\xED\xCE\xF3");
        return false;
    }
    // Allocated once at its final size, because frames keep pointers into it. The walk below
    // repeats the counting walk, so next ends at boneCount.
    r->bones = static_cast<CSkinBone*>(calloc(r->boneCount + 1, sizeof(CSkinBone)));
    uint32_t next = 0;
    WalkContainers(r->rootFrame, [&](CHierarchyMeshContainer* c, CHierarchyFrame*) {
        if (!c->skinInfo) return true;
        for (uint32_t b = 0; b < c->skinInfo->bones.size(); ++b) {
            CSkinBone& bone = r->bones[next++];
            bone.name = CopyString(c->skinInfo->bones[b].name.c_str());
            bone.frame = frameIndex.Find(bone.name);
            // Where containers share a frame, the last bone walked stays here, and its adjustment
            // is the one UpdateFrameMatrices applies.
            bone.frame->bone = &bone;
            bone.meshContainer = c;
            bone.offsetMatrix = &c->boneOffsets[b];
            bone.combinedMatrix = c->boneMatrices[b];
            bone.adjustment = Identity();
            bone.skinInfo = c->skinInfo;
            bone.index = b;
        }
        return true;
    });
    // A deque does not move its elements on push_back, so pointers from GetInstance or in a kept
    // pose outlast the adding of instances. The list must exist before CreateInstance, which
    // refuses without it.
    r->instances = new std::deque<CSkinInstance>();
    r->CreateInstance();
    return true;
}

bool SkinLoadFile(CSkinMeshRecord* r, const char* path) {
    if (!r || !path) return false;
    std::vector<unsigned char> bytes;
    if (!ReadModelFile(path, bytes)) {
        r->Free();
        ShowModelLoadError();
        return false;
    }
    return SkinLoadBytes(r, bytes.data(), bytes.size(), path, ModelTexturesFromFiles());
}

bool SkinLoadMemory(CSkinMeshRecord* r, const CPackFile* pack, const char* entryName) {
    if (!r || !pack || !entryName) return false;
    const tag_KLDPACKENTRY* entry = pack->FindEntry(entryName);
    uint8_t* bytes = entry ? pack->ReadEntry(entry) : nullptr;
    // The record is freed only inside SkinLoadBytes, so a missing entry leaves the present model
    // loaded and shows no message. SkinLoadFile instead empties the record when its file cannot be
    // read.
    if (!bytes) return false;
    const bool ok = SkinLoadBytes(r, bytes, entry->size, entryName, ModelTexturesFromPack(pack));
    free(bytes);
    return ok;
}

// Returns the new index, or -1 without a loaded model or when the clone fails. Negative limits
// reach the clone as 0. The new instance is zeroed, so FindFreeInstance offers it until
// SetInstanceInUse marks it.
int CSkinMeshRecord::CreateInstanceEx(int maxOutputs, int maxSets, int maxTracks, int maxEvents) {
    if (!masterController || !instances) return -1;
    auto* c = new XAnimController();
    const auto pick = [](int v) { return v < 0 ? 0u : uint32_t(v); };
    if (!XAnimClone(*masterController, pick(maxOutputs), pick(maxSets), pick(maxTracks), pick(maxEvents),
                    *c)) {
        delete c;
        return -1;
    }
    instances->push_back(CSkinInstance{c, 0, 0, 0.0, 0});
    return int(instanceCount++);
}

int CSkinMeshRecord::CreateInstance() {
    return CreateInstanceEx(-1, -1, -1, -1);
}

void CSkinMeshRecord::SetInstanceInUse(uint32_t flag, int instance) {
    if (InstanceOk(this, instance)) (*instances)[size_t(instance)].inUse = flag;
}

int CSkinMeshRecord::FindFreeInstance() const {
    for (uint32_t i = 0; i < instanceCount; ++i)
        if ((*instances)[i].inUse == 0) return int(i);
    return -1;
}

CSkinInstance* CSkinMeshRecord::GetInstance(int index) {
    return InstanceOk(this, index) ? &(*instances)[size_t(index)] : nullptr;
}

int CSkinMeshRecord::BlendToAnimation(int instance, int set) {
    if (!InstanceOk(this, instance) || set < 0 || uint32_t(set) >= animationSetCount) return 0;
    CSkinInstance& in = (*instances)[size_t(instance)];
    XAnimController& c = *in.controller;
    const int oldTrack = int(in.currentTrack);
    // Blends swap between two tracks: from track 0 the new set goes to track 1, and the next blend
    // returns to 0.
    const int newTrack = in.currentTrack == 0 ? 1 : 0;
    in.currentSet = uint32_t(set);
    XAnimSetTrackSet(c, newTrack, set);
    // Events of an unfinished blend must go: it keyed the track now being reused to be disabled,
    // which would switch the new animation off.
    XAnimUnkeyAllTrackEvents(c, oldTrack);
    XAnimUnkeyAllTrackEvents(c, newTrack);
    XAnimKeyTrackEnable(c, oldTrack, false, in.time + kSkinBlendSeconds);
    XAnimSetTrackSpeed(c, oldTrack, 0.0f);
    XAnimKeyTrackWeight(c, oldTrack, 0.0f, in.time, kSkinBlendSeconds);
    XAnimSetTrackEnable(c, newTrack, true);
    XAnimKeyTrackSpeed(c, newTrack, 1.0f, 0.0, kSkinBlendSeconds);
    XAnimKeyTrackWeight(c, newTrack, 1.0f, 0.0, kSkinBlendSeconds);
    XAnimSetTrackPosition(c, newTrack, 0.0);
    in.currentTrack = uint32_t(newTrack);
    return 1;
}

// Gives the track full weight and speed at once, without a blend. The instance's currentTrack and
// currentSet stay as they were, so BlendToAnimation and SetInstanceAnimation still go by the old
// values.
int CSkinMeshRecord::SetTrackAnimation(int instance, int track, int set) {
    if (!InstanceOk(this, instance) || set < 0 || uint32_t(set) >= animationSetCount) return 0;
    XAnimController& c = *(*instances)[size_t(instance)].controller;
    XAnimSetTrackEnable(c, track, true);
    XAnimSetTrackSet(c, track, set);
    XAnimSetTrackWeight(c, track, 1.0f);
    XAnimSetTrackSpeed(c, track, 1.0f);
    return 1;
}

int CSkinMeshRecord::EnableTrack(int instance, int track, int enable) {
    if (!InstanceOk(this, instance)) return 0;
    XAnimSetTrackEnable(*(*instances)[size_t(instance)].controller, track, enable != 0);
    return 1;
}

int CSkinMeshRecord::SetTrackPosition(int instance, int track, float position) {
    if (!InstanceOk(this, instance)) return 0;
    XAnimSetTrackPosition(*(*instances)[size_t(instance)].controller, track, position);
    return 1;
}

int CSkinMeshRecord::SetInstanceAnimation(int instance, int set) {
    if (!InstanceOk(this, instance) || set < 0 || uint32_t(set) >= animationSetCount) return 0;
    CSkinInstance& in = (*instances)[size_t(instance)];
    // The current set is not restarted. A new instance has currentSet 0, so a first request for
    // set 0 also returns 0.
    if (in.currentSet == uint32_t(set)) return 0;
    in.currentSet = uint32_t(set);
    ResetInstanceTime(instance);
    XAnimSetTrackSet(*in.controller, int(in.currentTrack), set);
    XAnimSetTrackPosition(*in.controller, int(in.currentTrack), 0.0);
    return 1;
}

namespace {

// Runs the instance's controller over the shared frames' transformation matrices.
void AdvanceFrames(CSkinMeshRecord* r, CSkinInstance& in, double delta) {
    // The present matrices go in first, so a frame the controller does not write comes out
    // unchanged. The result stands in the shared tree until something else is advanced or a kept
    // pose is restored.
    std::vector<XMatrix>& scratch = *r->poseScratch;
    for (uint32_t i = 0; i < r->frameCount; ++i)
        scratch[i] = ToX(r->frames[i].transformation);
    XAnimAdvanceTime(*in.controller, delta, scratch.data());
    for (uint32_t i = 0; i < r->frameCount; ++i)
        r->frames[i].transformation = ToCkld(scratch[i]);
}

} // namespace

void CSkinMeshRecord::AdvanceTime(int instance, double delta) {
    if (!InstanceOk(this, instance)) return;
    CSkinInstance& in = (*instances)[size_t(instance)];
    AdvanceFrames(this, in, delta);
    in.time += delta;
}

void CSkinMeshRecord::SetInstanceTime(int instance, double time) {
    if (!InstanceOk(this, instance)) return;
    CSkinInstance& in = (*instances)[size_t(instance)];
    in.time = time;
    AdvanceFrames(this, in, 0.0);
    XAnimSetTrackPosition(*in.controller, int(in.currentTrack), in.time);
}

void CSkinMeshRecord::ResetInstanceTime(int instance) {
    if (!InstanceOk(this, instance)) return;
    CSkinInstance& in = (*instances)[size_t(instance)];
    in.time = 0.0;
    XAnimResetTime(*in.controller);
}

// Stays just short of the period: 2.0 seconds gives 1.9999. An unknown set or an unloaded model
// gives 0.
double CSkinMeshRecord::GetAnimationLength(int set) const {
    if (!masterController || set < 0 || uint32_t(set) >= animationSetCount) return 0.0;
    // A set whose keys all sit at time 0 has no length, never a negative one.
    return std::max(0.0, XAnimSetPeriod(*masterController, set) - 0.0001);
}

void CSkinMeshRecord::UpdateFrameMatrices(CHierarchyFrame* frame, const CkldMatrix* parent) {
    for (CHierarchyFrame* f = frame; f; f = f->sibling) {
        if (parent) {
            f->combined = f->transformation * *parent;
            // The leftmost matrix applies first, so the adjustment acts in the bone's own space
            // before the frame's transformation. It goes in before the children are visited, so
            // the whole subtree inherits it.
            if (f->bone) f->combined = f->bone->adjustment * f->combined;
        } else if (f->bone) {
            f->combined = f->bone->adjustment * f->transformation;
        }
        if (f->firstChild) UpdateFrameMatrices(f->firstChild, &f->combined);
    }
}

void CSkinMeshRecord::UpdateInstancePose(const CkldMatrix* world, int instance) {
    if (!InstanceOk(this, instance)) return;
    CSkinInstance& in = (*instances)[size_t(instance)];
    AdvanceFrames(this, in, 0.0);
    XAnimSetTrackPosition(*in.controller, int(in.currentTrack), in.time);
    UpdateFrameMatrices(rootFrame, world);
    for (uint32_t i = 0; i < hitSphereCount; ++i) {
        CSkinHitSphere& s = hitSpheres[i];
        if (!s.combinedMatrix) continue;
        // Elements 12 to 14 are the translation, so the centre is the origin of the bone's frame
        // after the world matrix: a translation of (5, 0, 2) gives just that point, whatever the
        // rotation. A sphere not yet tied to a bone has a null matrix and is skipped above.
        s.centre[0] = s.combinedMatrix->m[12];
        s.centre[1] = s.combinedMatrix->m[13];
        s.centre[2] = s.combinedMatrix->m[14];
    }
}

CSkinBone* CSkinMeshRecord::GetBone(uint8_t index) {
    return index < boneCount ? &bones[index] : nullptr;
}

// Containers that share a frame give several bones of one name; the first in load order is
// returned.
CSkinBone* CSkinMeshRecord::FindBone(const char* boneName) {
    if (!boneName) return nullptr;
    for (uint32_t i = 0; i < boneCount; ++i)
        if (strcmp(bones[i].name, boneName) == 0) return &bones[i];
    return nullptr;
}

// Drops all spheres even when the count stays the same; the new ones are zeroed and need
// SetHitSphere. If the allocation fails the count is 0, to agree with the null array.
void CSkinMeshRecord::SetHitSphereCount(uint32_t n) {
    for (uint32_t i = 0; i < hitSphereCount; ++i)
        free(hitSpheres[i].boneName);
    free(hitSpheres);
    hitSpheres = n ? static_cast<CSkinHitSphere*>(calloc(n, sizeof(CSkinHitSphere))) : nullptr;
    hitSphereCount = hitSpheres ? n : 0;
}

bool CSkinMeshRecord::SetHitSphere(const char* boneName, float radius, uint8_t flag, uint32_t index) {
    if (index >= hitSphereCount || !boneName) return false;
    CSkinBone* bone = FindBone(boneName);
    if (!bone) return false;
    CSkinHitSphere& s = hitSpheres[index];
    // The argument may be this sphere's own old string: it is last read in FindBone, and the new
    // copy is made from the bone's name.
    free(s.boneName);
    s.boneName = CopyString(bone->name);
    s.offsetMatrix = bone->offsetMatrix;
    s.combinedMatrix = bone->combinedMatrix;
    s.flag = flag;
    if (radius == 0.0f) {
        // The whole container's bounding sphere.
        const XMesh& m = *bone->meshContainer->mesh;
        float c[3];
        if (!XComputeBoundingSphere(m.positions.data(), m.VertexCount(), 12, c, &radius)) radius = 0.0f;
    }
    s.radius = radius;
    return true;
}

void CSkinMeshRecord::CopyHitSphereCentres(float* out) const {
    if (!out) return;
    // The caller provides three floats per sphere: 4 spheres fill 12 floats.
    for (uint32_t i = 0; i < hitSphereCount; ++i)
        memcpy(out + size_t(i) * 3, hitSpheres[i].centre, 12);
}

// The offset takes a vertex from mesh space to bone space, and the combined matrix takes it on to
// the world. UpdateFrameMatrices must therefore have run for the current pose.
void SkinContainerCpu(CHierarchyMeshContainer* c) {
    if (!c || !c->skinInfo) return;
    const size_t n = c->skinInfo->bones.size();
    std::vector<XMatrix> palette(n);
    for (size_t b = 0; b < n; ++b)
        palette[b] = ToX(c->boneOffsets[b] * *c->boneMatrices[b]);
    XSkinUpdate(*c->skinInfo, palette.data(), *c->mesh, c->skinnedPositions->data(),
                c->skinnedNormals->data());
}

namespace {
bool UsesSkinEffect() {
    return GetSkinningMethod() == SKINNING_SKINMESH_EFFECT || GetSkinningMethod() == SKINNING_CUSTOM_EFFECT;
}
} // namespace

void DrawSkinContainer(CHierarchyMeshContainer* c, CHierarchyFrame* frame) {
    if (skinHooks.drawContainer) {
        if (c->skinInfo && GetSkinningMethod() == SKINNING_SOFTWARE) SkinContainerCpu(c);
        skinHooks.drawContainer(c, frame);
        return;
    }
    // Rigid containers follow their frame; skinned ones are skinned in software or drawn
    // through a skinning effect.
    static thread_local std::vector<uint8_t> vertices;
    if (!c->skinInfo) {
        SetWorldMatrix(&frame->combined);
        BuildInterleavedVertices(*c->mesh, vertices);
    } else if (GetSkinningMethod() == SKINNING_SOFTWARE || (UsesSkinEffect() && !DrawSkinContainerFx(c))) {
        // Reached for the software method, or when DrawSkinContainerFx refuses the container, as
        // it does with 41 bones. When it returns true, even for want of an effect, nothing more is
        // drawn.
        SkinContainerCpu(c);
        // The palette already contains the world matrix given to UpdateFrameMatrices; setting it
        // again would move the vertices twice.
        const CkldMatrix identity = Identity();
        SetWorldMatrix(&identity);
        BuildInterleavedVertices(*c->mesh, vertices, c->skinnedPositions->data(), c->skinnedNormals->data());
    } else {
        return;
    }
    DrawMeshMaterials(*c->mesh, vertices.data(), c->materials, c->textures, c->materialCount, nullptr,
                      nullptr);
}

void CSkinMeshRecord::DrawFrame(CHierarchyFrame* frame) {
    // The containers of the frame, its sibling subtree, then its first child's.
    WalkContainers(frame, [](CHierarchyMeshContainer* c, CHierarchyFrame* f) {
        DrawSkinContainer(c, f);
        return true;
    });
}

// Saves what an advance changes: the local matrices, the whole controller by value and the time.
// Combined matrices are not saved, as each draw computes them anew. A bad record or instance
// leaves both pointers null, and RestoreSkinPose then does nothing.
void KeepSkinPose(CSkinPoseKeep* keep, CSkinMeshRecord* r, int instance) {
    keep->record = nullptr;
    keep->instance = nullptr;
    if (!r || !InstanceOk(r, instance)) return;
    CSkinInstance& in = (*r->instances)[size_t(instance)];
    keep->record = r;
    keep->instance = &in;
    keep->transformations.resize(r->frameCount);
    for (uint32_t i = 0; i < r->frameCount; ++i)
        keep->transformations[i] = r->frames[i].transformation;
    keep->controller = *in.controller;
    keep->time = in.time;
}

void RestoreSkinPose(CSkinPoseKeep* keep) {
    CSkinMeshRecord* r = keep->record;
    if (!r || !keep->instance) return;
    for (uint32_t i = 0; i < r->frameCount && i < keep->transformations.size(); ++i)
        r->frames[i].transformation = keep->transformations[i];
    *keep->instance->controller = std::move(keep->controller);
    keep->instance->time = keep->time;
    // The controller has been moved out of keep, so the cleared pointers stop a second restore
    // from putting back an emptied one.
    keep->record = nullptr;
    keep->instance = nullptr;
}

void DrawSkin(CSkinMeshRecord* r, const CkldMatrix* world, int instance, double delta) {
    if (!r || !world || !InstanceOk(r, instance)) return;
    CSkinInstance& in = (*r->instances)[size_t(instance)];
    CSkinPoseKeep keep;
    // A delta of 0 draws at the stored time and then puts matrices, controller and time back, so
    // repeated draws do not disturb the animation. Any other delta moves the instance on for good.
    if (delta == 0.0) {
        KeepSkinPose(&keep, r, instance);
        AdvanceFrames(r, in, 0.0);
        XAnimSetTrackPosition(*in.controller, int(in.currentTrack), in.time);
    } else {
        AdvanceFrames(r, in, delta);
        in.time += delta;
    }
    // The advance changed only local matrices; the combined ones must be rebuilt before the
    // containers are drawn, and the restore waits until both are done.
    r->UpdateFrameMatrices(r->rootFrame, world);
    r->DrawFrame(r->rootFrame);
    RestoreSkinPose(&keep);
}
