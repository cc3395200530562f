// The object record of the scene file: name, object block, texture name, the five tracks and
// the children, written and read in that order. A reader takes nothing on trust: every
// size is checked against what is left, names must end with their NUL, and nesting is
// bounded; a damaged record fails the read.
#include "ui/scene_object.h"

#include "ui/memory_stream.h"
#include "ui/scene_record.h"

#include <cstring>

namespace {
// A record holds at least its sizes, five empty tracks and the child count.
constexpr uint64_t kMinRecordBytes = 4 + 4 + 4 + (16 + 24) + (16 + 12) * 2 + (16 + 16) * 2 + 4;

// Writes the size with its NUL, then the bytes; a missing name is a lone 0, which ReadName turns
// back into no name.
void AppendName(CSceneWriter& w, const CResourceBase& r) {
    if (!r.name) {
        w.U32(0);
        return;
    }
    w.U32(r.nameSize);
    w.Bytes(r.name, r.nameSize);
}

// A stored name (size with its NUL) into the object's name buffer; none for size 0.
bool ReadName(CSceneReader& r, CResourceBase* target) {
    uint32_t size;
    if (!r.U32(&size)) return false;
    if (size == 0) {
        // Qualified so that only the base part is released; the virtual call on a scene object
        // would also free its tracks and children.
        target->CResourceBase::Release();
        target->nameSize = 0;
        return true;
    }
    if (size > r.Remaining()) return false;
    char* buffer = target->AllocName(size);
    return buffer && r.Bytes(buffer, size) && buffer[size - 1] == 0;
}

void AppendFloats(CSceneWriter& w, const CkldLine& v) {
    w.Floats(&v.start.x, 3);
    w.Floats(&v.end.x, 3);
}
void AppendFloats(CSceneWriter& w, const CkldVector3& v) {
    w.Floats(&v.x, 3);
}
void AppendFloats(CSceneWriter& w, const CkldVector4& v) {
    w.Floats(&v.x, 4);
}
// Written member by member, which fixes the order left, top, right, bottom in the file; ReadFloats
// follows the same order.
void AppendFloats(CSceneWriter& w, const CRect& v) {
    w.F32(v.left);
    w.F32(v.top);
    w.F32(v.right);
    w.F32(v.bottom);
}

bool ReadFloats(CSceneReader& r, CkldLine* v) {
    return r.Floats(&v->start.x, 3) && r.Floats(&v->end.x, 3);
}
bool ReadFloats(CSceneReader& r, CkldVector3* v) {
    return r.Floats(&v->x, 3);
}
bool ReadFloats(CSceneReader& r, CkldVector4* v) {
    return r.Floats(&v->x, 4);
}
bool ReadFloats(CSceneReader& r, CRect* v) {
    return r.F32(&v->left) && r.F32(&v->top) && r.F32(&v->right) && r.F32(&v->bottom);
}

// The current value is stored even for a track without keys. A position track named "Position"
// with two keys takes 4 + 9 bytes for the name, 4 for the count, 2 * 32 for the keys, 8 for the
// flags and 24 for the current value, 113 in all.
template <class T> void AppendTrack(CSceneWriter& w, const CKeyFrameList<T>& track) {
    AppendName(w, track);
    const uint32_t n = track.items ? track.count : 0;
    w.U32(n);
    for (uint32_t i = 0; i < n; i++) {
        w.F32(track.items[i].time);
        w.F32(track.items[i].ease);
        AppendFloats(w, track.items[i].value);
    }
    w.U32(track.interpolate);
    w.U32(track.loop);
    AppendFloats(w, track.currentValue);
}

template <class T> bool ReadTrack(CSceneReader& r, CKeyFrameList<T>* track) {
    uint32_t n;
    if (!ReadName(r, track) || !r.U32(&n)) return false;
    // The product is formed in 64 bits so that a huge key count cannot wrap to a small size, and
    // it is compared before Resize so that a damaged count allocates nothing.
    if (uint64_t(n) * sizeof(KLDKEYFRAME<T>) > r.Remaining() || !track->Resize(n)) return false;
    for (uint32_t i = 0; i < n; i++) {
        KLDKEYFRAME<T>& k = track->items[i];
        if (!r.F32(&k.time) || !r.F32(&k.ease) || !ReadFloats(r, &k.value)) return false;
    }
    return r.U32(&track->interpolate) && r.U32(&track->loop) && ReadFloats(r, &track->currentValue);
}

// Order and widths must match ReadBlock and add up to kSceneObjectBlockSize: 14 floats are 56
// bytes, two words 8, four single bytes 4, mode and time 8, together 76.
void AppendBlock(CSceneWriter& w, const CSceneObjectBlock& b) {
    w.Floats(&b.base.position.x, 3);
    w.F32(b.base.scale.x);
    w.F32(b.base.scale.y);
    w.F32(b.base.rotation);
    w.Floats(&b.base.colour.x, 4);
    AppendFloats(w, b.base.rect);
    w.U32(b.visible);
    w.U32(b.hideOwnQuad);
    w.U8(b.orientation);
    w.U8(b.anchor);
    w.U8(b.reserved);
    w.U8(b.alignment);
    w.U32(b.mode);
    w.F32(b.time);
}

// A stored block of any size: at most the block's own 76 bytes are taken (over the block
// as it stands), the rest skipped.
bool ReadBlock(CSceneReader& r, CSceneObjectBlock* b) {
    uint32_t size;
    if (!r.U32(&size)) return false;
    // The present block is serialised first and the stored bytes are laid over its start, so
    // fields beyond a short block keep their values. A block of 40 bytes replaces position, scale,
    // rotation and colour and leaves the rectangle and flags; one of 80 has its last 4 bytes
    // skipped.
    CSceneWriter current;
    AppendBlock(current, *b);
    const uint32_t taken = size < kSceneObjectBlockSize ? size : kSceneObjectBlockSize;
    if (!r.Bytes(current.bytes.data(), taken) || !r.Skip(size - taken)) return false;
    tag_KLDMEMORYSTREAM stream{current.bytes.data(), uint32_t(current.bytes.size()), 0};
    CSceneReader bytes(&stream);
    float f[14];
    uint32_t visible, hide, mode;
    uint8_t flags[4];
    float time;
    // Everything is parsed into locals first, so the block is unchanged when this fails.
    if (!bytes.Floats(f, 14) || !bytes.U32(&visible) || !bytes.U32(&hide) || !bytes.Bytes(flags, 4) ||
        !bytes.U32(&mode) || !bytes.F32(&time))
        return false;
    b->base.position = CkldVector3::Make(f[0], f[1], f[2]);
    b->base.scale = CkldVector2::Make(f[3], f[4]);
    b->base.rotation = f[5];
    b->base.colour = CkldVector4::Make(f[6], f[7], f[8], f[9]);
    b->base.rect = CRect::Make(f[10], f[11], f[12], f[13]);
    b->visible = visible;
    b->hideOwnQuad = hide;
    b->orientation = flags[0];
    b->anchor = flags[1];
    b->reserved = flags[2];
    b->alignment = flags[3];
    b->mode = mode;
    b->time = time;
    return true;
}
} // namespace

// The field order here is the file format; ReadRecord must consume exactly the same sequence.
void CSceneObject::AppendRecord(CSceneWriter& w) {
    if (!name) nameSize = 0;
    AppendName(w, *this);
    w.U32(kSceneObjectBlockSize);
    AppendBlock(w, block);
    // Unlike the object's name, this length leaves out the NUL, which is written all the same:
    // "atlas" is stored as 5 followed by 6 bytes. Length 0 has no bytes after it.
    const uint32_t texLength = textureName.text ? uint32_t(strlen(textureName.text)) : 0;
    w.U32(texLength);
    if (texLength) w.Bytes(textureName.text, size_t(texLength) + 1);
    AppendTrack(w, position);
    AppendTrack(w, rotation);
    AppendTrack(w, scaling);
    AppendTrack(w, colour);
    AppendTrack(w, rect);
    uint32_t childCount = children ? children->count : 0;
    w.U32(childCount);
    for (uint32_t i = 0; i < childCount; i++) {
        if (children->items[i]) {
            children->items[i]->AppendRecord(w);
        } else {
            // An empty slot is stored as an empty object, so the count stays true.
            CSceneObject blank;
            blank.AppendRecord(w);
        }
    }
}

// Fields are replaced as they are read, so a failure can leave this object partly changed;
// ReadScene therefore reads into new objects and discards them. Only the texture's name is
// restored, so a newly built object draws no quad until SetTexture supplies the pointer.
bool CSceneObject::ReadRecord(CSceneReader& r, int depth) {
    if (depth > kSceneMaxDepth || !ReadName(r, this) || !ReadBlock(r, &block)) return false;
    uint32_t texLength;
    if (!r.U32(&texLength)) return false;
    textureName.Clear();
    if (texLength) {
        // The 1 is added in 64 bits, so the largest length cannot wrap to 0 and pass the check.
        if (uint64_t(texLength) + 1 > r.Remaining() || !textureName.Alloc(texLength)) return false;
        if (!r.Bytes(textureName.text, uint64_t(texLength) + 1) || textureName.text[texLength] != 0)
            return false;
    }
    if (!ReadTrack(r, &position) || !ReadTrack(r, &rotation) || !ReadTrack(r, &scaling) ||
        !ReadTrack(r, &colour) || !ReadTrack(r, &rect))
        return false;
    uint32_t childCount;
    // Each child needs at least 176 bytes, so a count that the remaining data cannot hold is
    // refused before the old children are destroyed.
    if (!r.U32(&childCount) || childCount > r.Remaining() / kMinRecordBytes) return false;
    DestroyObject(children);
    if (!(children = new CSceneObjectList)) return false;
    for (uint32_t i = 0; i < childCount; i++) {
        auto* child = new CSceneObject(children);
        if (!child) return false;
        // A child that failed is not in the list yet and is destroyed here; those appended earlier
        // stay in children and go with this object.
        if (!child->ReadRecord(r, depth + 1) || !AppendChild(child)) {
            DestroyObject(child);
            return false;
        }
    }
    return true;
}

uint32_t CSceneObject::WriteToFile(FILE* file) {
    CSceneWriter w;
    AppendRecord(w);
    return w.WriteTo(file) ? 1 : 0;
}

// Starts at depth 0, whereas ReadScene starts its top-level objects at 1, so a record read
// directly may nest one level deeper.
uint32_t CSceneObject::ReadFromMemory(tag_KLDMEMORYSTREAM* stream) {
    CSceneReader r(stream);
    return ReadRecord(r, 0) ? 1 : 0;
}

uint32_t CSceneObject::ReadFromFile(FILE* file) {
    CSceneReader r(file);
    return ReadRecord(r, 0) ? 1 : 0;
}
