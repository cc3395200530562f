// One node of the lobby screens' 2D scene graph: a textured quad cut out of a shared
// texture, with a resting state, five key-frame tracks that animate it and an owned list of
// children that inherit its transform. Objects are drawn parent first, children in order.
#pragma once

#include "ui/key_frame_list.h"
#include "ui/kld_string.h"
#include "ui/list.h"
#include "ui/sprite_state.h"

#include <cstdio>

class CTexture;
class CPSDReader;
struct tag_KLDMEMORYSTREAM;
class CSceneReader;
class CSceneWriter;

// The object's resting state and flags, stored whole (76 bytes) in the scene file.
struct CSceneObjectBlock {
    CSpriteState base;
    uint32_t visible;     // 0: nothing of the object or its descendants is drawn
    uint32_t hideOwnQuad; // not 0: only the children are drawn (groups)
    uint8_t orientation;  // TextureOrientation of the quad
    uint8_t anchor;       // TextureAnchor of the quad
    uint8_t reserved;
    uint8_t alignment; // ANCHOR_CENTRE, ANCHOR_RIGHT, ANCHOR_MIDDLE, ANCHOR_BOTTOM
    uint32_t mode;     // evaluation mode of the five tracks
    float time;        // when the tracks are evaluated; set by the file or the user
};
static_assert(sizeof(CSceneObjectBlock) == 76);

// Bytes of the object block in the scene file.
constexpr uint32_t kSceneObjectBlockSize = 76;
// Scene objects nest at most this deep in a scene file.
constexpr int kSceneMaxDepth = 64;

class CSceneObject;
using CSceneObjectList = CResourceList<CSceneObject*>;

class CSceneObject : public CResourceBase {
  public:
    CSceneObjectBlock block{};
    CSpriteState animated;   // the tracks' values at the current time
    CSpriteState world;      // base and animated, composed with the parents: what is drawn
    CSpriteState fit;        // the scene state with the fitting rule's scale
    CSpriteState parentCopy; // the scene state as last given
    tag_KLDSTRING textureName;
    CTexture* texture = nullptr; // shared, not owned
    CKeyFrameList<CkldLine> position;
    CKeyFrameList<CkldVector3> rotation;
    CKeyFrameList<CkldVector3> scaling;
    CKeyFrameList<CkldVector4> colour;
    CKeyFrameList<CRect> rect;
    CSceneObjectList* ownerList = nullptr; // the list that holds this object; not owned
    CSceneObjectList* children = nullptr;  // owned, owning its items

    CSceneObject() : CSceneObject(nullptr, nullptr) {}
    explicit CSceneObject(CSceneObjectList* owner) : CSceneObject(nullptr, owner) {}
    CSceneObject(const char* name, CSceneObjectList* owner);
    // Copies everything; the children are cloned into the copy's own child list.
    CSceneObject(const CSceneObject& source);
    ~CSceneObject() override { FreeOwn(); }

    LIBRARY_CLASS_SLOTS(CSceneObject, "CSceneObject", 616)
    uint32_t Release() override;

    // Init of every child; 1.
    virtual uint32_t Init(uintptr_t argument);
    // Evaluates the tracks at the object's time into the animated and world states, then
    // updates the children; the AND of their results.
    virtual uint32_t Update(uintptr_t argument);
    // Fills this group from the layout layers after its opening marker *layerIndex (with
    // the pictures of the atlas); *layerIndex ends on the group's closing layer.
    virtual uint32_t BuildFromPSD(const CPSDReader* layout, const CPSDReader* atlas, CTexture* texture,
                                  uint32_t* layerIndex);
    virtual uint32_t WriteToFile(FILE* file);
    // Read the object's record; 0 for a damaged or short record.
    virtual uint32_t ReadFromMemory(tag_KLDMEMORYSTREAM* stream);
    virtual uint32_t ReadFromFile(FILE* file);
    // Draws the quad (unless hidden or a group) and then the children.
    virtual uint32_t Draw(const CSpriteState* offset);
    // Composes the world state with the parent's (the scene's for a top-level object) and
    // recurses; 0 for a null parent state.
    virtual uint32_t ComposeTransform(const CSpriteState* parent, const CSpriteState* scene,
                                      uint32_t scaleToScreen, uint32_t keepAspect);

    // The texture and its name for this object and every descendant; null clears them.
    void SetTexture(CTexture* texture);
    // The first descendant of that name: each child's subtree in order first, then the
    // direct children. Null when none (or for a null name).
    CSceneObject* FindByName(const char* name);

    // The record of the scene file, into the writer / from the reader (depth of nesting).
    void AppendRecord(CSceneWriter& writer);
    bool ReadRecord(CSceneReader& reader, int depth);
    // Appends a child to the child list; false when the list cannot grow.
    bool AppendChild(CSceneObject* child);

  private:
    void InitTracks();
    void FreeOwn();
};

// A colour channel 0..1 as a byte of the ARGB word (truncated, then clamped).
uint32_t SceneColourToArgb(const CkldVector4& colour);
