// Screens of the class library: the abstract scene, and the scene made of scene objects
// with its scene state (the screen's scale, tint and rectangle) and its scene file.
#pragma once

#include "ui/scene_object.h"

class CScene : public CResourceBase {
  public:
    const char* GetClassName() const override { return "CScene"; }
    uint32_t GetClassSize() const override { return 16; }
    CValueBase* ConstructInPlace(void* memory) const override = 0;
    CValueBase* CreateInstance() const override = 0;
    CValueBase* CopyInPlace(void* memory) const override = 0;
    CValueBase* Clone() const override = 0;

    virtual uint32_t Init(uintptr_t argument) = 0;
    virtual uint32_t Update(uintptr_t argument) = 0;
    virtual uint32_t OnNotify(uint32_t code, void* value) = 0;
    virtual uint32_t Draw(const CSpriteState* offset) = 0;
};

// Scene files of the lobby screens.
inline constexpr const char* kLobbySceneFiles[10] = {
    "Data\\Network01.sce", "Data\\Network02.sce", "Data\\Network03.sce", "Data\\Network04.sce",
    "Data\\Network05.sce", "Data\\Network06.sce", "Data\\Network07.sce", "Data\\Network08.sce",
    "Data\\Network09.sce", "Data\\Network10.sce",
};

class CSceneResource : public CScene {
  public:
    CSpriteState state;         // scale: the screen's; rect: the screen the alignment measures
    uint32_t scaleToScreen = 1; // 0 draws every object at its authored size
    uint32_t keepAspect = 0;    // not 0: the smaller scale for both axes, objects aligned
    CSceneObjectList* objects = nullptr;

    CSceneResource() = default;
    // The objects are cloned into the copy's own list.
    CSceneResource(const CSceneResource& source);
    ~CSceneResource() override { FreeObjects(); }

    LIBRARY_CLASS_SLOTS(CSceneResource, "CSceneResource", 84)
    uint32_t Release() override;

    // Init of every object, then one Update; 0 without objects.
    uint32_t Init(uintptr_t argument) override;
    // Each object's Update, then its composition with the scene state; 0 without objects.
    uint32_t Update(uintptr_t argument) override;
    uint32_t OnNotify(uint32_t code, void* value) override;
    uint32_t Draw(const CSpriteState* offset) override;

    // A scene from a layout and an atlas Photoshop document; the placement of each picture
    // comes from the layout, its rectangle in the texture from the atlas.
    virtual uint32_t BuildFromPSD(const CPSDReader* layout, const CPSDReader* atlas, CTexture* texture);
    virtual uint32_t BuildFromPSDFiles(const char* layoutPath, const char* atlasPath, CTexture* texture);
    virtual uint32_t SaveSceneFile(const char* path);
    // A scene image from the stream's position; on failure the scene stays as it was.
    virtual uint32_t LoadSceneFromMemory(tag_KLDMEMORYSTREAM* stream);
    // The scene file at path; on failure (missing or damaged) the scene stays as it was.
    virtual uint32_t LoadSceneFile(const char* path);
    // The first top-level object of that name (descendants are not looked at).
    virtual uint32_t DrawObjectByName(const char* name, const CSpriteState* offset);
    virtual uint32_t DrawObjectAt(uint32_t index, const CSpriteState* offset);

    // Each top-level object's subtree first, then the top-level names.
    CSceneObject* FindObject(const char* name);
    // The texture for every object.
    void SetTexture(CTexture* texture);
    // Appends a top-level object (the list is made when there is none); false when it cannot.
    bool AppendObject(CSceneObject* object);

    void AppendRecord(CSceneWriter& writer);
    bool ReadScene(CSceneReader& reader);

  private:
    void FreeObjects();
};
