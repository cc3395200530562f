// The 2D drawing state of a scene object or a whole scene.
#pragma once

#include "engine/math/rect.h"
#include "engine/math/vector.h"

struct CSpriteState {
    CkldVector3 position; // x, y in layout pixels; z passed to the quad
    CkldVector2 scale = CkldVector2::Make(1.0f, 1.0f);
    float rotation = 0.0f; // degrees
    CkldVector4 colour = CkldVector4::Make(1.0f, 1.0f, 1.0f, 1.0f);
    CRect rect; // source rectangle in texture pixels
};

static_assert(sizeof(CSpriteState) == 56 && std::is_trivially_copyable_v<CSpriteState>);
