// The class library's texture: loaded from an image file in memory or created blank, drawn
// as screen-space quads from any source rectangle (into a rectangle, scaled about an anchor,
// or rotated about one) in six orientations. FillRect and DrawRectOutline draw untextured
// rectangles. Everything goes straight to the drawing context's device.
#pragma once

#include "engine/math/rect.h"
#include "ui/value_base.h"

#include <cstdint>

struct GfxTexture;

// How the source rectangle is laid on the quad.
enum TextureOrientation : uint8_t {
    TEXTURE_AS_IS = 0,
    TEXTURE_MIRROR_LEFT_RIGHT = 1,
    TEXTURE_MIRROR_TOP_BOTTOM = 2,
    TEXTURE_TURN_HALF = 3,
    TEXTURE_TURN_CLOCKWISE = 4,
    TEXTURE_TURN_COUNTER_CLOCKWISE = 5,
};

// Where the anchor point lies on a scaled or rotated quad (one bit per axis).
enum TextureAnchor : uint8_t {
    ANCHOR_LEFT = 1,
    ANCHOR_CENTRE = 2,
    ANCHOR_RIGHT = 4,
    ANCHOR_TOP = 16,
    ANCHOR_MIDDLE = 32,
    ANCHOR_BOTTOM = 64,
};

// Vertex formats of the quads: pre-transformed position, colour and (textured) one
// coordinate pair.
constexpr uint32_t kTexturedVertexFormat = 0x144;
constexpr uint32_t kColourVertexFormat = 0x44;

struct CTexturedVertex {
    float x, y, z, rhw;
    uint32_t colour;
    float u, v;
};
struct CColourVertex {
    float x, y, z, rhw;
    uint32_t colour;
};
static_assert(sizeof(CTexturedVertex) == 28 && sizeof(CColourVertex) == 20);

class CTexture : public CResourceBase {
  public:
    GfxTexture* texture = nullptr;
    GfxTexture* surface = nullptr; // held beside the texture and released with it
    uint32_t width = 0, height = 0;
    uint32_t usage = 0, format = 0, pool = 0;

    CTexture() { flag = 1; }
    // Copies share the device texture (one more reference each).
    CTexture(const CTexture& source);
    ~CTexture() override { ReleaseTextures(); }

    LIBRARY_CLASS_SLOTS(CTexture, "CTexture", 44)
    uint32_t Release() override;

    // Decodes an image file (opaque pure green becomes transparent black); the size is the
    // image's own. 0 for missing data, no drawing context or an image that cannot be read.
    int CreateFromFileInMemory(const uint8_t* data, const char* name, uint32_t size);
    // A blank texture of one level, named "Create".
    int Create(uint32_t width, uint32_t height, uint32_t usage, uint32_t format, uint32_t pool);
    // Zeroes every texel; 0 without a texture or when it cannot be locked.
    int Clear();

    // The source (null: the whole texture) fitted into dest (null: the whole screen).
    void DrawRect(const CRect* dest, const CRect* source, uint32_t colour, uint8_t orientation);
    // Scaled about the anchor point (x, y); with centreX/centreY set the unscaled rectangle
    // sits at the anchor and scales about its own centre.
    void DrawScaled(float x, float y, float z, const CRect* source, float scaleX, float scaleY,
                    uint32_t colour, uint8_t orientation, uint32_t centreX, uint32_t centreY, uint8_t anchor);
    // Turned by angle degrees (clockwise on screen) about the anchor point.
    void DrawRotated(float x, float y, float z, const CRect* source, float angle, float scaleX, float scaleY,
                     uint32_t colour, uint8_t orientation, uint8_t anchor);
    void DrawAt(float x, float y, const CRect* source, float scaleX, float scaleY, uint32_t colour,
                uint8_t orientation, uint32_t centreX, uint32_t centreY);
    void DrawAtDepth(float x, float y, float z, const CRect* source, float scaleX, float scaleY,
                     uint32_t colour, uint8_t orientation, uint32_t centreX, uint32_t centreY);

  private:
    void ReleaseTextures();
};

// A filled untextured rectangle (null: the whole screen).
void FillRect(const CRect* rect, uint32_t colour);
// The rectangle's outline; nothing for a null rectangle.
void DrawRectOutline(const CRect* rect, uint32_t colour);
