// The decoration planes' pose records.
#include "shell/menu_decor.h"

// Keeps two poses for the whole run: TurnMenuDecor advances them by elapsed seconds and
// MenuDecorMatrix turns one into a world matrix.
CMenuDecorTransform MenuDecorTransforms[MENU_DECOR_COUNT] = {
    {CkldVector3::Make(3.5f, -3.5f, 8.0f), CkldVector3::Make(35.0f, 35.0f, 0.0f)},
    {CkldVector3::Make(3.5f, -3.5f, 8.0f), CkldVector3::Make(35.0f, 35.0f, 0.0f)},
};

void TurnMenuDecor(float seconds) {
    // The angle is never wrapped: after 18 seconds it has grown by 360.
    MenuDecorTransforms[0].rotation.z += 20.0f * seconds;
    MenuDecorTransforms[1].rotation.z -= 20.0f * seconds;
}

CkldMatrix MenuDecorMatrix(uint32_t i, float scale) {
    CkldMatrix world;
    world.SetIdentity();
    // An index past the table gives the identity, without the scale.
    if (i >= MENU_DECOR_COUNT) return world;
    const CMenuDecorTransform& t = MenuDecorTransforms[i];
    CkldMatrix turn, move;
    world.SetScalingUniform(scale);
    turn.SetRotation(&t.rotation);
    move.SetTranslation(&t.translation);
    return world * turn * move;
}
