// Animation controller over the animation sets of a .x file: tracks that play a set at a
// weight and speed, a global time, keyed events (enable at a time; speed and weight ramps)
// and looping playback. Writes the transformation matrices of the frames it animates.
#pragma once

#include "platform/formats/xfile.h"

#include <memory>
#include <vector>

struct XAnimTrack {
    int set = -1;
    bool enabled = false;
    float weight = 1.0f;
    float speed = 1.0f;
    double position = 0.0; // local seconds
};

enum XAnimEventType { XEV_ENABLE, XEV_SPEED, XEV_WEIGHT };

struct XAnimEvent {
    int track;
    XAnimEventType type;
    double start;    // global time
    double duration; // ramps only
    float value;     // target value (enable: 0 or 1)
    float from;      // value when the ramp began
    bool begun;
};

// What the controller shares between clones: the sets, which frame each animation
// drives, and the frames' own scale, rotation and translation for keys a set lacks.
struct XAnimShared {
    std::vector<XAnimationSet> sets;
    double ticksPerSecond = 4800.0;
    uint32_t frameCount = 0;
    std::vector<std::vector<int>> animationOfFrame;              // [set][frame] -> animation, -1
    std::vector<float> restScale, restRotation, restTranslation; // 3, 4, 3 per frame
};

struct XAnimController {
    std::shared_ptr<const XAnimShared> shared;
    uint32_t maxOutputs = 0, maxSets = 0, maxTracks = 0, maxEvents = 0;
    std::vector<XAnimTrack> tracks;
    std::vector<XAnimEvent> events;
    double globalTime = 0.0;
};

// The controller of a file: 0 when the file has no animation set. Tracks start empty and
// disabled except track 0, which plays set 0 at weight 1 and speed 1.
int XAnimCreate(const XFileData& file, XAnimController& out, uint32_t maxTracks = 2, uint32_t maxEvents = 30);
// An independent copy with other limits (a value of 0 keeps the source's).
int XAnimClone(const XAnimController& src, uint32_t maxOutputs, uint32_t maxSets, uint32_t maxTracks,
               uint32_t maxEvents, XAnimController& out);

uint32_t XAnimSetCount(const XAnimController& c);
// The set's length in seconds: its last key time over the ticks per second.
double XAnimSetPeriod(const XAnimController& c, int set);
const char* XAnimSetName(const XAnimController& c, int set);

// Track set-up; each returns 0 for a track or set out of range.
int XAnimSetTrackSet(XAnimController& c, int track, int set);
int XAnimSetTrackEnable(XAnimController& c, int track, bool enable);
int XAnimSetTrackWeight(XAnimController& c, int track, float weight);
int XAnimSetTrackSpeed(XAnimController& c, int track, float speed);
int XAnimSetTrackPosition(XAnimController& c, int track, double position);
// Keyed events at global times; 0 when the track is out of range or the event list full.
int XAnimKeyTrackEnable(XAnimController& c, int track, bool enable, double start);
int XAnimKeyTrackSpeed(XAnimController& c, int track, float speed, double start, double duration);
int XAnimKeyTrackWeight(XAnimController& c, int track, float weight, double start, double duration);
void XAnimUnkeyAllTrackEvents(XAnimController& c, int track);
// Global time back to 0; pending events keep their place relative to it.
void XAnimResetTime(XAnimController& c);

// Adds dt to the global time, applies due events, moves every enabled track by
// dt x speed and writes the blended pose of every animated frame into transforms
// (one matrix per file frame). Frames no enabled track animates keep their matrix.
void XAnimAdvanceTime(XAnimController& c, double dt, XMatrix* transforms);

// Sampling helpers (file quaternion convention: w x y z, conjugate of the row rotation).
void XQuaternionToMatrix(const float q[4], XMatrix& out);
void XQuaternionSlerp(const float a[4], const float b[4], float t, float out[4]);
