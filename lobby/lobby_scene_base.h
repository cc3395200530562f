// The common base of the lobby's screens and popups: the scene reaches the lobby client and its
// context through two pointers, and every screen starts the same way (its scene file, the
// lobby texture, the window's scale, its layers bound by name).
#pragma once

#include "ui/scene.h"

#include <cstdint>

class CLobbyClient;
struct tag_KLDLOBBYCONTEXT;
struct tag_KLDCHATLOG;

class CLobbySceneBase : public CSceneResource {
  public:
    CLobbyClient* client = nullptr;         // not owned
    tag_KLDLOBBYCONTEXT* context = nullptr; // not owned

    CLobbySceneBase() = default;
    CLobbySceneBase(CLobbyClient* client, tag_KLDLOBBYCONTEXT* context) : client(client), context(context) {}
    CLobbySceneBase(const CLobbySceneBase& source) = default;
    ~CLobbySceneBase() override { CSceneResource::Release(); }

    const char* GetClassName() const override { return "CLobbySceneBase"; }
    uint32_t GetClassSize() const override { return 92; }
    CValueBase* ConstructInPlace(void* memory) const override = 0;
    CValueBase* CreateInstance() const override = 0;
    CValueBase* CopyInPlace(void* memory) const override = 0;
    CValueBase* Clone() const override = 0;
    uint32_t OnNotify(uint32_t, void*) override { return 1; }

    // A popup says whether it is open, so that the client gives it the frame; screens are not
    // popups.
    virtual uint32_t IsOpen() const { return 0; }

    // Kind 0 cursor move, 1 confirm, 2 cancel: 1 for a known kind. The lobby plays no sound;
    // the screens call it where a sound belongs.
    static uint32_t PlayMenuSound(uint32_t kind) { return kind < 3 ? 1 : 0; }

    // The start of every screen's Init: loads the scene file (0 when it cannot), gives every
    // object the lobby texture and scales the scene to the window's height over 768.
    uint32_t LoadLobbyScene(const char* file);
    // The layer of that name (each top-level object's subtree first, then the top-level
    // names); null when the scene has none.
    CSceneObject* BindLayer(const char* name) { return name ? FindObject(name) : nullptr; }

    // Draws the layer (when there is one) moved right by the background's scroll.
    void DrawScrolled(CSceneObject* layer) const;
    // Draws the text outlined in black in the lobby font, at layout (x, y) scaled by the
    // scene: anchor 17 left and top, 20 right and top.
    void DrawOutlined(float x, float y, uint32_t size, const char* text, uint8_t anchor = 17) const;

    // A chat log from line view on at layout (x, y), one row of 20 units for a speaker's name
    // in brackets and then the rows of the text (40 bytes a row), until rows are used; a text
    // that runs past the last row is drawn whole. Lines without text are skipped.
    void DrawChatRows(const tag_KLDCHATLOG& log, int32_t view, float x, float y, int32_t rows) const;

    // The smaller of the scene's two scales: the scale texts are drawn with.
    float DrawScale() const;
    // The scene colour as an ARGB word, and black with the scene's alpha for outlines.
    uint32_t SceneColour() const;
    uint32_t OutlineColour() const;
};

// Each colour channel halved, the alpha kept: the lobby's rows that are not selected.
uint32_t DimLobbyColour(uint32_t argb);

// Colours a layer (when there is one) white or the lobby's grey.
void SetLayerLit(CSceneObject* layer, bool lit);

// The window's client height the lobby scales by; 768 without a window.
uint32_t LobbyWindowHeight();
