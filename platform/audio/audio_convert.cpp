// Conversion of buffer PCM to the mixer's 44100 Hz stereo 16-bit: 8-bit samples recentred,
// mono doubled, other rates resampled through a windowed sinc. Each mixer frame is worked
// out from its own exact position in the source, so a sound converted whole and the same
// sound converted piece by piece (streams) give the same frames.
#include "platform/audio/audio_internal.h"
#include "platform/formats/byte_order.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <numeric>
#include <vector>

namespace {
// Zero crossings of the sinc on each side of a mixer frame, at the lower of the two rates.
constexpr int ZeroCrossings = 8;
// Rates whose positions fall on at most this many fractions of a source frame get their
// weights worked out once; other rates work them out frame by frame.
constexpr uint32_t MaxTablePhases = 4096;
constexpr double Pi = 3.14159265358979323846;

struct Frame {
    int16_t left, right;
};

Frame ReadFrame(const AudioFormat& f, const uint8_t* p) {
    if (f.bitsPerSample == 8) {
        const int16_t l = int16_t((p[0] - 128) * 256);
        return {l, f.channels == 2 ? int16_t((p[1] - 128) * 256) : l};
    }
    const int16_t l = int16_t(GetLe16(p));
    return {l, f.channels == 2 ? int16_t(GetLe16(p + 2)) : l};
}

// To the nearest sample, halves to even, within the 16-bit range: what std::nearbyint does in
// the default rounding mode, without its call. Adding and taking away 1.5 x 2^23 leaves a
// float below 2^22 rounded to a whole number.
int16_t Round(float v) {
    if (v > 32767.0f) return 32767;
    if (v < -32768.0f) return -32768;
    const float big = 12582912.0f;
    return int16_t((v + big) - big);
}

// Mixer frame g lies at source position g x rate / 44100 = g x step / phases: whole frame
// `base`, fraction `phase` / phases. It is made from the source frames base - left ..
// base - left + taps - 1.
struct Resampler {
    uint32_t step = 1, phases = 1;
    int taps = 1, left = 0;
    double cutoff = 1.0, halfWidth = 0.0;
    std::vector<float> table; // phases x taps, when worked out once

    explicit Resampler(uint32_t rate) {
        const uint32_t g = std::gcd(rate, AUDIO_MIX_RATE);
        step = rate / g;
        phases = AUDIO_MIX_RATE / g;
        if (rate == AUDIO_MIX_RATE) return; // each frame is its own source frame
        // Below the source's rate the cutoff follows the mixer's, so nothing folds back.
        cutoff = std::min(1.0, double(AUDIO_MIX_RATE) / rate);
        halfWidth = ZeroCrossings / cutoff;
        const int reach = int(std::ceil(halfWidth));
        taps = 2 * reach;
        left = reach - 1;
        if (phases > MaxTablePhases) return;
        table.resize(size_t(phases) * size_t(taps));
        for (uint32_t p = 0; p < phases; ++p)
            Weights(p, table.data() + size_t(p) * size_t(taps));
    }

    bool Identity() const { return taps == 1; }
    uint64_t Base(uint64_t g) const { return g * step / phases; }
    // The source frames after the last one mixer frame g needs.
    uint64_t Needs(uint64_t g) const { return Base(g) + uint64_t(taps - left); }

    // Blackman-windowed sinc weights of one fraction, scaled to sum to 1 so a steady
    // level stays exactly that level.
    void Weights(uint32_t phase, float* w) const {
        std::vector<double> d(static_cast<size_t>(taps));
        double sum = 0.0;
        for (int j = 0; j < taps; ++j) {
            const double x = double(phase) / phases + double(left - j);
            const double u = x / halfWidth;
            double v = 0.0;
            if (std::fabs(u) < 1.0) {
                const double s = x == 0.0 ? 1.0 : std::sin(Pi * cutoff * x) / (Pi * cutoff * x);
                v = s * (0.42 + 0.5 * std::cos(Pi * u) + 0.08 * std::cos(2.0 * Pi * u));
            }
            d[size_t(j)] = v;
            sum += v;
        }
        for (int j = 0; j < taps; ++j)
            w[j] = float(d[size_t(j)] / sum);
    }

    // Mixer frame g from the source, `at(n)` giving source frame n (silence outside it).
    template <typename At> void Make(uint64_t g, At at, std::vector<float>& scratch, int16_t* out) const {
        const uint64_t base = Base(g);
        if (Identity()) {
            const Frame f = at(int64_t(base));
            out[0] = f.left;
            out[1] = f.right;
            return;
        }
        const uint32_t phase = uint32_t(g * step % phases);
        const float* w = scratch.data();
        if (table.empty())
            Weights(phase, scratch.data());
        else
            w = table.data() + size_t(phase) * size_t(taps);
        float l = 0.0f, r = 0.0f;
        const int64_t first = int64_t(base) - left;
        for (int j = 0; j < taps; ++j) {
            const Frame f = at(first + j);
            l += w[j] * f.left;
            r += w[j] * f.right;
        }
        out[0] = Round(l);
        out[1] = Round(r);
    }
};
// The tap whose weight is 1 when the others together cannot move a sample by a quarter: the
// phase's frames are then that source frame exactly, as the sum over every tap rounds to it.
int ImpulseTap(const float* w, int taps) {
    int one = -1;
    float rest = 0.0f;
    for (int j = 0; j < taps; ++j) {
        if (w[j] == 1.0f && one < 0)
            one = j;
        else
            rest += std::fabs(w[j]);
    }
    return one >= 0 && rest * 32768.0f < 0.25f ? one : -1;
}

typedef float WideLanes __attribute__((vector_size(32)));
typedef int32_t WideIntLanes __attribute__((vector_size(32)));

// Round on eight samples at once, step for step as Round does. (By reference: a 32-byte value
// passed by value would change the calling convention between the two builds of the caller.)
inline __attribute__((always_inline)) void RoundWide(const WideLanes& sum, WideIntLanes* out) {
    const WideLanes high = {32767.0f, 32767.0f, 32767.0f, 32767.0f, 32767.0f, 32767.0f, 32767.0f, 32767.0f};
    const WideLanes low = -high - 1.0f;
    const WideLanes big = {12582912.0f, 12582912.0f, 12582912.0f, 12582912.0f,
                           12582912.0f, 12582912.0f, 12582912.0f, 12582912.0f};
    WideLanes v = sum > high ? high : sum;
    v = v < low ? low : v;
    *out = __builtin_convertvector((v + big) - big, WideIntLanes);
}

// Adds w x the eight samples from p to sum.
inline __attribute__((always_inline)) void AddWide(WideLanes* sum, float w, const float* p) {
    WideLanes v;
    std::memcpy(&v, p, sizeof v);
    *sum += (WideLanes{} + w) * v;
}

// Phase p of a resampler with step 1 over one padded source channel (index 0 is the frame
// `left` frames before the first): the mixer frames m x phases + p below dstFrames, into
// channel `channel` of dst (both channels with `both`, for a mono source). Each lane sums its
// own frame's products in tap order, as Make does, so the copy built for processors with AVX2
// gives the same samples as the plain one.
inline __attribute__((always_inline)) void ConvertPhaseIn(const Resampler& rs, uint32_t p,
                                                          const float* samples, int16_t* dst,
                                                          uint32_t dstFrames, uint32_t channel, bool both) {
    const size_t taps = size_t(rs.taps);
    const float* w = rs.table.data() + size_t(p) * taps;
    if (p >= dstFrames) return;
    const size_t frames = size_t((dstFrames - 1 - p) / rs.phases) + 1; // source frames m
    auto put = [&](size_t m, int16_t v) {
        int16_t* out = dst + (m * rs.phases + p) * 2;
        out[channel] = v;
        if (both) out[1 - channel] = v;
    };
    const int impulse = ImpulseTap(w, rs.taps);
    if (impulse >= 0) {
        // The source samples themselves: whole numbers within range.
        for (size_t m = 0; m < frames; ++m)
            put(m, int16_t(samples[m + size_t(impulse)]));
        return;
    }
    size_t m = 0;
    // Thirty-two frames at a time in four independent sums, so the adds of one do not wait on
    // another's; each lane's sum is still its own products in tap order.
    for (; m + 32 <= frames; m += 32) {
        WideLanes s0 = {}, s1 = {}, s2 = {}, s3 = {};
        for (size_t j = 0; j < taps; ++j) {
            AddWide(&s0, w[j], samples + m + j);
            AddWide(&s1, w[j], samples + m + 8 + j);
            AddWide(&s2, w[j], samples + m + 16 + j);
            AddWide(&s3, w[j], samples + m + 24 + j);
        }
        WideIntLanes i0, i1, i2, i3;
        RoundWide(s0, &i0);
        RoundWide(s1, &i1);
        RoundWide(s2, &i2);
        RoundWide(s3, &i3);
        for (int k = 0; k < 8; ++k) {
            put(m + size_t(k), int16_t(i0[k]));
            put(m + 8 + size_t(k), int16_t(i1[k]));
            put(m + 16 + size_t(k), int16_t(i2[k]));
            put(m + 24 + size_t(k), int16_t(i3[k]));
        }
    }
    for (; m + 8 <= frames; m += 8) {
        WideLanes s0 = {};
        for (size_t j = 0; j < taps; ++j)
            AddWide(&s0, w[j], samples + m + j);
        WideIntLanes i0;
        RoundWide(s0, &i0);
        for (int k = 0; k < 8; ++k)
            put(m + size_t(k), int16_t(i0[k]));
    }
    for (; m < frames; ++m) {
        float v = 0.0f;
        for (size_t j = 0; j < taps; ++j)
            v += w[j] * samples[m + j];
        put(m, Round(v));
    }
}

__attribute__((target("avx2"))) void ConvertPhaseAvx2(const Resampler& rs, uint32_t p, const float* samples,
                                                      int16_t* dst, uint32_t dstFrames, uint32_t channel,
                                                      bool both) {
    ConvertPhaseIn(rs, p, samples, dst, dstFrames, channel, both);
}

void ConvertPhasePlain(const Resampler& rs, uint32_t p, const float* samples, int16_t* dst,
                       uint32_t dstFrames, uint32_t channel, bool both) {
    ConvertPhaseIn(rs, p, samples, dst, dstFrames, channel, both);
}

// Chosen by asking the processor at the first call, not through the loader's resolver, which
// runs before the thread checker's build can run any code.
void ConvertPhase(const Resampler& rs, uint32_t p, const float* samples, int16_t* dst, uint32_t dstFrames,
                  uint32_t channel, bool both) {
    static const bool avx2 = __builtin_cpu_supports("avx2");
    (avx2 ? ConvertPhaseAvx2 : ConvertPhasePlain)(rs, p, samples, dst, dstFrames, channel, both);
}
} // namespace

bool AudioFormatValid(const AudioFormat* format) {
    if (!format) return false;
    if (format->channels != 1 && format->channels != 2) return false;
    if (format->bitsPerSample != 8 && format->bitsPerSample != 16) return false;
    return format->sampleRate >= 1000 && format->sampleRate <= 384000;
}

uint32_t AudioMixFramesFor(uint32_t sampleRate, uint64_t srcFrames) {
    if (sampleRate == 0) return 0;
    return static_cast<uint32_t>(srcFrames * AUDIO_MIX_RATE / sampleRate);
}

int AudioConvertToMix(const AudioFormat* format, const uint8_t* src, uint32_t srcFrames, int16_t* dst,
                      uint32_t dstFrames) {
    if (!AudioFormatValid(format)) return 0;
    const uint32_t block = format->channels * (format->bitsPerSample / 8);
    const Resampler rs(format->sampleRate);
    if (rs.Identity()) {
        // At the mixer's rate each mixer frame is its source frame (silence past the end).
        const uint32_t n = std::min(srcFrames, dstFrames);
        if (format->bitsPerSample == 16 && format->channels == 2) {
            for (uint32_t g = 0; g < n * 2; ++g)
                dst[g] = int16_t(GetLe16(src + size_t(g) * 2));
        } else {
            for (uint32_t g = 0; g < n; ++g) {
                const Frame f = ReadFrame(*format, src + size_t(g) * block);
                dst[size_t(g) * 2] = f.left;
                dst[size_t(g) * 2 + 1] = f.right;
            }
        }
        std::fill(dst + size_t(n) * 2, dst + size_t(dstFrames) * 2, int16_t(0));
        return 1;
    }
    if (rs.table.empty() || dstFrames == 0) {
        std::vector<float> scratch(size_t(rs.taps));
        auto at = [&](int64_t n) {
            return n >= 0 && n < int64_t(srcFrames) ? ReadFrame(*format, src + size_t(n) * block)
                                                    : Frame{0, 0};
        };
        for (uint32_t g = 0; g < dstFrames; ++g)
            rs.Make(g, at, scratch, dst + size_t(g) * 2);
        return 1;
    }
    // The source read once into two channels of samples with the silence around it that the
    // filter reaches, so each mixer frame is a plain run over the taps: the same products
    // summed in the same order as Make's.
    const uint64_t last = rs.Base(uint64_t(dstFrames) - 1) + uint64_t(rs.taps);
    const size_t span = size_t(std::max<uint64_t>(last, srcFrames)) + size_t(rs.left) + 1;
    std::unique_ptr<float[]> channels(new float[span * 2]);
    float* left = channels.get();
    float* right = left + span;
    const size_t before = size_t(rs.left), after = before + srcFrames;
    std::fill(left, left + before, 0.0f);
    std::fill(right, right + before, 0.0f);
    std::fill(left + after, left + span, 0.0f);
    std::fill(right + after, right + span, 0.0f);
    if (format->bitsPerSample == 16 && format->channels == 1) {
        // The sample format of the game's sounds, read straight.
        for (uint32_t n = 0; n < srcFrames; ++n)
            left[before + n] = right[before + n] = float(int16_t(GetLe16(src + size_t(n) * 2)));
    } else {
        for (uint32_t n = 0; n < srcFrames; ++n) {
            const Frame f = ReadFrame(*format, src + size_t(n) * block);
            left[before + n] = f.left;
            right[before + n] = f.right;
        }
    }
    const size_t taps = size_t(rs.taps);
    if (rs.step == 1) {
        // A whole-number rise (22050 Hz and the like): mixer frame m x phases + p is phase p of
        // source frame m, so each phase runs over the source frames in order, four at a time.
        const bool mono = format->channels == 1;
        for (uint32_t p = 0; p < rs.phases; ++p) {
            ConvertPhase(rs, p, left, dst, dstFrames, 0, mono);
            if (!mono) ConvertPhase(rs, p, right, dst, dstFrames, 1, false);
        }
        return 1;
    }
    for (uint32_t g = 0; g < dstFrames; ++g) {
        const uint64_t base = rs.Base(g);
        const float* w = rs.table.data() + size_t(g * rs.step % rs.phases) * taps;
        const float* l = left + base; // source frame base - left
        const float* r = right + base;
        float sl = 0.0f, sr = 0.0f;
        for (size_t j = 0; j < taps; ++j) {
            sl += w[j] * l[j];
            sr += w[j] * r[j];
        }
        dst[size_t(g) * 2] = Round(sl);
        dst[size_t(g) * 2 + 1] = Round(sr);
    }
    return 1;
}

struct AudioConverter {
    AudioFormat format;
    Resampler resampler;
    std::vector<float> scratch;
    std::vector<Frame> history; // source frames from historyFirst on
    uint64_t historyFirst = 0;
    uint64_t taken = 0; // source frames taken since the reset
    uint64_t given = 0; // mixer frames given since the reset
};

AudioConverter* AudioConverterNew(const AudioFormat* format) {
    if (!AudioFormatValid(format)) return nullptr;
    auto* c = new AudioConverter{*format, Resampler(format->sampleRate), {}, {}};
    c->scratch.resize(size_t(c->resampler.taps));
    return c;
}

void AudioConverterFree(AudioConverter* c) {
    delete c;
}

void AudioConverterReset(AudioConverter* c) {
    c->history.clear();
    c->historyFirst = c->taken = c->given = 0;
}

int AudioConverterRun(AudioConverter* c, const uint8_t* src, uint32_t srcFrames, std::vector<int16_t>* out,
                      uint64_t* first) {
    const uint32_t block = c->format.channels * (c->format.bitsPerSample / 8);
    for (uint32_t i = 0; i < srcFrames; ++i)
        c->history.push_back(ReadFrame(c->format, src + size_t(i) * block));
    c->taken += srcFrames;
    *first = c->given;
    out->clear();
    const Resampler& rs = c->resampler;
    auto at = [c](int64_t n) {
        // Before the first frame taken: silence, as before the start of a whole sound.
        return n < int64_t(c->historyFirst) ? Frame{0, 0} : c->history[size_t(n - int64_t(c->historyFirst))];
    };
    while (rs.Needs(c->given) <= c->taken) {
        int16_t frame[2];
        rs.Make(c->given, at, c->scratch, frame);
        out->push_back(frame[0]);
        out->push_back(frame[1]);
        ++c->given;
    }
    // Only what the next frames still reach is kept.
    const int64_t keep = int64_t(rs.Base(c->given)) - rs.left;
    if (keep > int64_t(c->historyFirst)) {
        const size_t drop = std::min(size_t(keep - int64_t(c->historyFirst)), c->history.size());
        c->history.erase(c->history.begin(), c->history.begin() + long(drop));
        c->historyFirst += drop;
    }
    return 1;
}
