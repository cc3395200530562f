// Scenes built from two Photoshop documents: a layout, whose layers place the pictures and
// group them, and an atlas, whose layers give each picture's rectangle in the texture.
#include "ui/psd_reader.h"
#include "ui/scene.h"

#include <cstring>

namespace {
// A null layer, a missing name and an empty name all count as unnamed.
bool Named(const tag_PSD_LAYER_INFO* l) {
    return l && l->name.text && l->name.text[0];
}

// Unnamed layers match nothing, not even each other, so layers without names are not paired by
// accident. The comparison is exact, including case.
bool SameName(const tag_PSD_LAYER_INFO* a, const tag_PSD_LAYER_INFO* b) {
    return Named(a) && Named(b) && strcmp(a->name.text, b->name.text) == 0;
}

// Both the flag and the name must match. Inside a group, a marker layer with another name is read
// as the closing one.
bool IsGroupOpening(const tag_PSD_LAYER_INFO* l) {
    return (l->flags & PSD_LAYER_GROUP_MARKER) && l->name.text && strcmp(l->name.text, kPsdGroupOpening) == 0;
}

CRect RectOf(const tag_PSD_LAYER_INFO* l) {
    return CRect::Make(float(l->left), float(l->top), float(l->right), float(l->bottom));
}

// An invisible object showing a layer's rectangle of the texture.
CSceneObject* NewPicture(const tag_PSD_LAYER_INFO* l, CSceneObjectList* owner, CTexture* texture) {
    auto* o = new CSceneObject(l->name.text, owner);
    if (!o) return nullptr;
    o->rect.currentValue = RectOf(l);
    o->SetTexture(texture);
    // Objects start hidden. A picture is shown only when the placement pass of
    // CSceneResource::BuildFromPSD finds a layout layer for it that is not hidden.
    o->block.visible = 0;
    return o;
}

// Takes ownership of the object: it ends up in the list or is destroyed here, so callers have
// nothing to free on failure. A null from a failed NewPicture passes through as false.
bool Append(CSceneObjectList* list, CSceneObject* o) {
    if (!o) return false;
    if (list->SetAt(o, list->count)) return true;
    DestroyObject(o);
    return false;
}

// The pictures of the atlas named as the layout layer, appended to the list.
bool AppendPictures(const CPSDReader* atlas, const tag_PSD_LAYER_INFO* l, CSceneObjectList* list,
                    CTexture* t) {
    // Every atlas layer of that name is added, not just the first. Finding none is still success;
    // false means that an object could not be made or inserted.
    for (uint32_t j = 0; j < atlas->LayerCount(); j++) {
        const tag_PSD_LAYER_INFO* r = atlas->Layer(j);
        if (SameName(l, r) && !Append(list, NewPicture(r, list, t))) return false;
    }
    return true;
}

// Declared ahead because AppendGroup and BuildGroup call each other for nested groups.
uint32_t BuildGroup(CSceneObject* group, const CPSDReader* layout, const CPSDReader* atlas, CTexture* t,
                    uint32_t* index, int depth);

// A group opened by the layout layer, filled from the layers after it.
bool AppendGroup(const tag_PSD_LAYER_INFO* l, CSceneObjectList* list, const CPSDReader* layout,
                 const CPSDReader* atlas, CTexture* t, uint32_t* index, int depth) {
    // The opening layer's name and rectangle are provisional, as the closing layer replaces both.
    // Until the final Append the group belongs to this function, which is why a failed build
    // destroys it here.
    CSceneObject* group = NewPicture(l, list, t);
    if (!group) return false;
    group->block.hideOwnQuad = 1;
    if (!BuildGroup(group, layout, atlas, t, index, depth + 1)) {
        DestroyObject(group);
        return false;
    }
    return Append(list, group);
}

uint32_t BuildGroup(CSceneObject* group, const CPSDReader* layout, const CPSDReader* atlas, CTexture* t,
                    uint32_t* index, int depth) {
    // The depth limit bounds the recursion. A top-level group arrives with depth 1, and each
    // nested one adds 1.
    if (!layout || !atlas || depth > kSceneMaxDepth) return 0;
    DestroyObject(group->children);
    if (!(group->children = new CSceneObjectList)) return 0;
    // The layer at *index is the group's opening and is already consumed. With layers opening,
    // "a", closing, "b" at 0 to 3, the scan starts at 1 and stores 2 at the closing layer, so the
    // caller's i++ resumes at "b".
    for (uint32_t i = *index + 1; i < layout->LayerCount(); i++) {
        const tag_PSD_LAYER_INFO* l = layout->Layer(i);
        if (IsGroupOpening(l)) {
            if (!AppendGroup(l, group->children, layout, atlas, t, &i, depth)) return 0;
        } else if (l->flags & PSD_LAYER_GROUP_MARKER) {
            // The group's closing layer carries its name.
            group->SetName(l->name.text);
            group->rect.currentValue = RectOf(l);
            // A hidden closing layer leaves the flag as it was, which is 0 for a group made by
            // AppendGroup.
            if (!(l->flags & PSD_LAYER_HIDDEN)) group->block.visible = 1;
            *index = i;
            return 1;
        } else if (!AppendPictures(atlas, l, group->children, t)) {
            return 0;
        }
    }
    return 1;
}
} // namespace

uint32_t CSceneObject::BuildFromPSD(const CPSDReader* layout, const CPSDReader* atlas, CTexture* t,
                                    uint32_t* layerIndex) {
    if (!layerIndex) return 0;
    return BuildGroup(this, layout, atlas, t, layerIndex, 1);
}

// Works in three passes: objects from the layout, then atlas pictures the layout did not use, then
// visibility, position and scale. A failure in the first two returns 0 and keeps the objects made
// so far.
uint32_t CSceneResource::BuildFromPSD(const CPSDReader* layout, const CPSDReader* atlas, CTexture* t) {
    if (!layout || !atlas) return 0;
    // Freed only after the argument check, so a null document leaves the existing scene untouched.
    FreeObjects();
    if (!(objects = new CSceneObjectList)) return 0;
    for (uint32_t i = 0; i < layout->LayerCount(); i++) {
        const tag_PSD_LAYER_INFO* l = layout->Layer(i);
        const bool ok = IsGroupOpening(l) ? AppendGroup(l, objects, layout, atlas, t, &i, 0)
                                          : AppendPictures(atlas, l, objects, t);
        if (!ok) return 0;
    }
    for (uint32_t j = 0; j < atlas->LayerCount(); j++) {
        const tag_PSD_LAYER_INFO* r = atlas->Layer(j);
        if (r->flags & PSD_LAYER_GROUP_MARKER) continue;
        // Unnamed atlas layers cannot be looked up, so they are always added.
        if ((!Named(r) || !FindObject(r->name.text)) && !Append(objects, NewPicture(r, objects, t))) return 0;
    }
    // Placement needs a pass of its own because it finds objects by name, which works only once
    // they have been created.
    for (uint32_t i = 0; i < layout->LayerCount(); i++) {
        const tag_PSD_LAYER_INFO* l = layout->Layer(i);
        CSceneObject* o = Named(l) ? FindObject(l->name.text) : nullptr;
        if (!o) continue;
        if (!(l->flags & PSD_LAYER_HIDDEN)) o->block.visible = 1;
        const CkldVector3 corner = CkldVector3::Make(float(l->left), float(l->top), 0.0f);
        o->position.currentValue = CkldLine::Make(corner, corner);
        const float lw = float(l->right - l->left), lh = float(l->bottom - l->top);
        // The scale is the layout size over the atlas size: a 200 by 50 layer showing a 100 by 100
        // picture gets 2.0 and 0.5. An axis with no extent in the atlas keeps 1.0 instead of
        // dividing by zero.
        const CRect& a = o->rect.currentValue;
        const float aw = a.right - a.left, ah = a.bottom - a.top;
        o->scaling.currentValue =
            CkldVector3::Make(aw > 0.0f ? lw / aw : 1.0f, ah > 0.0f ? lh / ah : 1.0f, 1.0f);
    }
    return 1;
}

uint32_t CSceneResource::BuildFromPSDFiles(const char* layoutPath, const char* atlasPath, CTexture* t) {
    if (!layoutPath || !atlasPath) return 0;
    auto* layout = new CPSDReader;
    if (!layout || !layout->LoadFile(layoutPath)) {
        // Null is ignored by DestroyObject, so one branch serves both a failed allocation and a
        // failed load.
        DestroyObject(layout);
        return 0;
    }
    auto* atlas = new CPSDReader;
    if (!atlas || !atlas->LoadFile(atlasPath)) {
        DestroyObject(layout);
        DestroyObject(atlas);
        return 0;
    }
    BuildFromPSD(layout, atlas, t);
    DestroyObject(layout);
    DestroyObject(atlas);
    return 1;
}
