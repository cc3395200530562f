// The fighter's voice lines (with their priority and face expression) and its sounds, with
// the one looped sound a fighter may hold.
#include "engine/sound/sound.h"
#include "fighter/chara.h"
#include "fighter/net_senders.h"

#include <cstring>

// Starts and stops voices and sounds, and reports them through the Send calls. A voice plays
// whatever its priority, but changes the face only if that priority is at least the current one.
// The sound id and copy kept here are what StopVoice later uses, while PlaySound and StopLoopSound
// share a separate pair for the loop. An unknown line returns 0xFF before anything is played or
// sent.
uint8_t CChara::PlayVoice(uint8_t line) {
    const tag_KLDVOICEENTRY* row = GetVoiceEntry(line);
    if (!row) return 0xFF;
    if (voicePriority <= row->priority) {
        voicePriority = row->priority;
        memcpy(expression, row->expression, sizeof expression);
        expressionTime = 0;
    }
    voiceSoundId = row->soundId;
    voiceCopy = PlaySoundFree(row->soundId, 0, 1);
    if (voiceCopy != SOUND_NO_COPY) SetSound3D(row->soundId, voiceCopy, &position, 0);
    // A partner child moves its face with the line; it plays no sound of its own.
    if (row->partnerVoice != 0 && row->partnerVoice / 50 < CHARA_CHILD_SLOTS) {
        CChara* child = children[row->partnerVoice / 50];
        if (const tag_KLDVOICEENTRY* mirrored =
                child ? child->GetVoiceEntry(row->partnerVoice % 50) : nullptr) {
            // The priority comes from this fighter's row, the expression from the child's own
            // table, and the child's current priority is not compared.
            child->voicePriority = row->priority;
            memcpy(child->expression, mirrored->expression, sizeof child->expression);
            child->expressionTime = 0;
        }
    }
    SendVoice(line, GetFighterIndex(), 0);
    return 0;
}

void CChara::StopVoice() {
    if (voicePriority > 0 && voiceSoundId != CHARA_NO_SOUND && voiceCopy != CHARA_NO_COPY) {
        StopSound(voiceSoundId, voiceCopy, 1);
        voicePriority = 0;
        expressionTime = 0;
        voiceSoundId = CHARA_NO_SOUND;
        voiceCopy = CHARA_NO_COPY;
        memset(expression, 0, sizeof expression);
    }
    // Sent even when no voice was held here.
    SendVoice(0xFF, GetFighterIndex(), 1);
}

// Resets the face and priority whichever line set them, and stops the sound by id alone, so the
// remembered copy is not needed.
void CChara::StopVoiceLine(uint8_t line) {
    const tag_KLDVOICEENTRY* row = GetVoiceEntry(line);
    if (!row) return;
    expressionTime = 0;
    voicePriority = 0;
    memset(expression, 0, sizeof expression);
    StopSoundAll(row->soundId);
    SendVoice(line, GetFighterIndex(), 1);
}

uint8_t CChara::PlaySound(uint16_t sound, const CkldVector3* at, uint8_t mode, uint8_t loop) {
    if (sound == 255) return CHARA_NO_COPY;
    const uint8_t copy = PlaySoundFree(sound, loop ? SOUND_PLAY_LOOPING : 0, 1);
    if (at && copy != SOUND_NO_COPY) SetSound3D(sound, copy, at, mode);
    if (loop) {
        // The new loop is already playing when the old one is stopped. If both have the same id
        // and copy, stopping the old one would silence the new one, hence the exclusion.
        if (loopSoundId != CHARA_NO_SOUND && loopSoundCopy != CHARA_NO_COPY &&
            !(loopSoundId == sound && loopSoundCopy == copy))
            StopSound(loopSoundId, loopSoundCopy, 1);
        loopSoundId = sound;
        loopSoundCopy = copy;
    }
    // The message carries a position: a sound without one is heard at the fighter.
    SendFighterSound(sound, GetFighterIndex(), at ? at : &position, mode, loop);
    return copy;
}

// Clearing the pair makes a second call do nothing and send nothing.
void CChara::StopLoopSound() {
    if (loopSoundId == CHARA_NO_SOUND || loopSoundCopy == CHARA_NO_COPY) return;
    StopSound(loopSoundId, loopSoundCopy, 1);
    loopSoundId = CHARA_NO_SOUND;
    loopSoundCopy = CHARA_NO_COPY;
    SendStopLoopSound(GetFighterIndex());
}
