// The sample characters' models: each an articulated low-poly figure in the character's look,
// skinned to a visible skeleton whose poses read as the motions, beside the bones the battle
// measures (hit spheres, muzzles and bits hang on those, and their animation is the battle's);
// their weapons, shields and the common staff; the summoned figures.
#pragma once

#include "tools/sample_content/figure_motions.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

using PackPictures = std::map<std::string, std::vector<uint8_t>>;

// Bones of the character model by index, as the definition file names them: the battle's
// bones first, then the visible skeleton.
enum CharaBone : uint8_t {
    CB_HIPS,
    CB_CHEST,
    CB_HEAD,
    CB_ARM_L,
    CB_ARM_R,
    CB_LEGS,
    CB_BIT,
    CB_VISIBLE, // + VisualBone
};
constexpr uint8_t kHandBoneR = uint8_t(CB_VISIBLE) + uint8_t(VB_HAND_R),
                  kHandBoneL = uint8_t(CB_VISIBLE) + uint8_t(VB_HAND_L);
// The character's animation sets (the battle's sets, then the one its part track plays) and
// the set the part track plays.
constexpr uint32_t kCharaSetCount = FIGURE_MOTIONS + 1;
constexpr uint8_t kPartSet = FIGURE_MOTIONS;

// The .x text of character `record`'s model, its materials naming the pictures
// TextureName(name, k) for k = 0 to 5.
std::vector<uint8_t> CharacterModel(int record, const std::string& name);
// The picture of the model's material k (0 clothes, 1 face, 2 hair, 3 skin, 4 gear, 5 back
// piece and bits) in texture variant v (clothes, back piece and weapon: colour schemes; face:
// eyes open, half shut, shut).
std::vector<uint8_t> CharacterPicture(int record, uint32_t material, uint32_t variant);
// The colour the figure's hips show in clothes variant v (the picture's colour there).
uint32_t FigureHipsColour(int record, uint32_t variant);
// Weapon row `row` of the character: an animated model with the weapon's bones; its picture.
std::vector<uint8_t> WeaponModel(int record, int row, const std::string& name);
std::vector<uint8_t> WeaponPicture(int record, int row, uint32_t variant);
// The weapon row's grip: the weapon's turn in the hand (degrees) and its place.
void WeaponGrip(int record, int row, float angles[3], float offset[3]);
// The two edges of the weapon's trail in the hand's frame: along the blade, its middle and
// its tip.
void WeaponTrail(int record, float first[3], float second[3]);
// The character's shield (a static model held on the left hand) and the common staff (on the
// right hand), with their pictures.
std::vector<uint8_t> ShieldModel(int record, const std::string& name);
std::vector<uint8_t> ShieldPicture(int record);
std::vector<uint8_t> StaffModel(const std::string& name);
std::vector<uint8_t> StaffPicture();
// The summoned figure of skin slot `slot` (0 the dancer, 1 the golem, 2 the great beast): its
// model with the bones and animation sets its skills play, and its material count; picture k.
std::vector<uint8_t> SummonModel(uint16_t slot, const std::string& name);
uint32_t SummonMaterials(uint16_t slot);
std::vector<uint8_t> SummonPicture(uint16_t slot, uint32_t material);

// The picture a model's material k names: an entry beside the model in its pack.
std::string TextureName(const std::string& model, uint32_t k);
// The battle's bones of the character model with their rest offsets (names as the hit
// spheres, muzzles and bits name them); the weapon's.
struct FigureBoneRow {
    const char* name;
    int parent;
    float offset[3];
};
const std::vector<FigureBoneRow>& CharaBattleBones();
const std::vector<FigureBoneRow>& WeaponBones();
// Every bone name the character model holds (battle bones, then the visible skeleton).
std::vector<std::string> CharaBoneNames();
