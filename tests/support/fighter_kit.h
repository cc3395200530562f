// Small fixtures of the fighter tests: a character read from a written definition file with a
// skinned model of known motion lengths, sounds and effect definitions in their slots, and a
// recorder of every network sender call (what a hosting peer would send).
#pragma once

#include "engine/math/vector.h"
#include "tests/support/temp_folder.h"
#include "tools/writers/chara_file_writer.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct CBattleCamera;
struct CChara;
struct CCharaRecord;
struct CComChara;

// Message kinds of the senders.
enum : uint8_t {
    SENT_SOUND = 12,
    SENT_STOP_LOOP = 13,
    SENT_VOICE = 14,
    SENT_VOICE_STOP = 15,
    SENT_EFFECT = 16,
    SENT_EFFECT_RELEASE = 17,
    SENT_SHOT_CREATE = 18,
    SENT_SHOT_LAUNCH = 19,
    SENT_SHOT_DESTROY = 20,
    SENT_MODEL = 21,
    SENT_BIT = 22,
    SENT_WEAPON_ANIMATION = 23,
    SENT_PARTNER = 24,
    SENT_REMOVE_CHILDREN = 26,
};

struct SentEvent {
    uint8_t kind;
    uint8_t fighter;
    uint16_t id;      // sound, effect, line, form, serial, shot type
    uint8_t slot;     // effect slot, child slot, weapon row, loop flag of a sound
    uint8_t codes[2]; // position and rotation codes; bit type and index
    float value;      // start time, shot value
    bool hasPosition;
    CkldVector3 position;
    CkldVector3 direction; // a created shot's, a spawned effect's
    bool hasDirection;     // a spawned effect was given one
    uint8_t target;        // a created shot's target fighter, 0xFF none
};

// Installs recording senders while it lives.
class SendRecorder {
  public:
    SendRecorder();
    ~SendRecorder();
    SendRecorder(const SendRecorder&) = delete;
    SendRecorder& operator=(const SendRecorder&) = delete;
    const std::vector<SentEvent>& Events() const;
    size_t Count(uint8_t kind) const;
    // Events of one kind naming one id (an effect, a sound, a voice line...).
    size_t Count(uint8_t kind, uint16_t id) const;
    // The recorded events of one kind, in order.
    std::vector<SentEvent> Of(uint8_t kind) const;
    void Clear();
};

// Motion lengths (seconds) of the kit's model, by animation set number.
extern const std::vector<float> kKitMotionLengths;

// A fighter that ends through CChara::Destroy when the test lets go of it.
struct FighterEnd {
    void operator()(CChara* f) const;
};
using FighterPtr = std::unique_ptr<CChara, FighterEnd>;
FighterPtr NewFighter();

// Frame time: every timer of the game reads these.
void SetFrameTime(uint32_t ms);

class FighterKit {
  public:
    // Slots the kit fills.
    static constexpr uint16_t kSkin = 3, kWeaponSkin = 4, kFirstSound = 20, kVoiceSound = 60;
    FighterKit();
    ~FighterKit();
    FighterKit(const FighterKit&) = delete;
    FighterKit& operator=(const FighterKit&) = delete;

    // A character of the kit: each motion role on a set of known length (the looping roles on
    // the neutral set), eight hit spheres (1 on "Arm", the others on "Body"; sphere 3 an attack
    // sphere of mask 2), three attachment points, an animated and a static weapon row, two bits,
    // 26 voice lines of priority line mod 4, two trails of 6 and 4 points.
    static TestChara Chara();
    // Reads the written definition through the game's reader and binds the kit's model,
    // weapon and voice sounds (the model's hit spheres on the record's bones), making it the
    // record of new fighters (the last one stays alive with the fighters made from it); false
    // when the reader refuses it.
    bool Load(const TestChara& c, uint8_t formId = 0);
    // A further character record (a form to change into), kept by the kit; null when refused.
    CCharaRecord* AddRecord(const TestChara& c, uint8_t formId);
    // A new fighter of the loaded character, reset for battle and given its controllers.
    CChara* Fighter(uint32_t bit = 1, uint8_t team = 0, uint8_t colour = 0);
    // The same as a computer-controlled fighter (its decision block zero).
    CComChara* ComFighter(uint32_t bit = 1, uint8_t team = 0, uint8_t colour = 0);
    // One frame of a fighter's own actions: its state, its status and timers and its animation,
    // after clearing its displacement (the kit moves no one: a test reads what the frame gathered).
    static void Frame(CChara* f, CBattleCamera* camera = nullptr);
    // An effect definition of that length in slot n (looping when asked).
    void DefineEffect(uint16_t n, float length = 1.0f);
    // Live effect instances of definition n.
    static size_t CountLiveEffects(uint16_t n);
    // A short sound in slot n with four copies.
    void DefineSound(uint16_t n);

    CCharaRecord* record; // the last loaded

  private:
    CChara* Adopt(CChara* f, uint32_t bit, uint8_t team, uint8_t colour);

    TempFolder folder_{true}; // the current folder: effect files load from inside it
    std::vector<CChara*> fighters_;
    std::vector<CCharaRecord*> records_;
};
