// Movies through FFmpeg: video decoded on demand up to the clock, the soundtrack decoded
// once into a mixer buffer that plays as the clock.
#include "platform/formats/movie.h"
#include "platform/audio/audio.h"
#include "platform/sys/sys.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <cstring>
#include <string>
#include <vector>

namespace {
// Bytes per second of the mixer's format, and the longest soundtrack kept.
constexpr double MixBytesPerSecond = 44100.0 * 4;
constexpr size_t MaxSoundtrackBytes = 128u << 20;
// The row alignment of the scaled frame, and the slack after its last row.
constexpr int RowAlign = 64;

struct VideoSource {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    int stream = -1;
    double timeBase = 0;
    int64_t startPts = 0;
    bool flushed = false; // the decoder has been told the stream ended
    bool ended = false;   // and has given every frame
};

void CloseVideo(VideoSource* v) {
    avcodec_free_context(&v->codec);
    avformat_close_input(&v->format);
    *v = VideoSource{};
}

bool OpenInput(const std::string& path, AVFormatContext** format) {
    if (avformat_open_input(format, path.c_str(), nullptr, nullptr) != 0) return false;
    if (avformat_find_stream_info(*format, nullptr) < 0) {
        avformat_close_input(format);
        return false;
    }
    return true;
}

AVCodecContext* OpenDecoder(AVStream* stream) {
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec) return nullptr;
    AVCodecContext* c = avcodec_alloc_context3(codec);
    if (!c) return nullptr;
    if (avcodec_parameters_to_context(c, stream->codecpar) < 0 || avcodec_open2(c, codec, nullptr) < 0)
        avcodec_free_context(&c);
    return c;
}

bool OpenVideo(const std::string& path, VideoSource* v) {
    if (!OpenInput(path, &v->format)) return false;
    v->stream = av_find_best_stream(v->format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (v->stream < 0) {
        CloseVideo(v);
        return false;
    }
    AVStream* s = v->format->streams[v->stream];
    v->codec = OpenDecoder(s);
    if (!v->codec || v->codec->width <= 0 || v->codec->height <= 0) {
        CloseVideo(v);
        return false;
    }
    v->timeBase = av_q2d(s->time_base);
    v->startPts = s->start_time != AV_NOPTS_VALUE ? s->start_time : 0;
    return true;
}

// The next decoded video frame into `frame`; false at the end or on a decode error.
bool NextVideoFrame(VideoSource* v, AVFrame* frame, AVPacket* packet) {
    while (!v->ended) {
        const int r = avcodec_receive_frame(v->codec, frame);
        if (r == 0) return true;
        if (r != AVERROR(EAGAIN)) {
            v->ended = true;
            break;
        }
        if (v->flushed) {
            v->ended = true;
            break;
        }
        if (av_read_frame(v->format, packet) < 0) {
            avcodec_send_packet(v->codec, nullptr);
            v->flushed = true;
            continue;
        }
        if (packet->stream_index == v->stream) avcodec_send_packet(v->codec, packet);
        av_packet_unref(packet);
    }
    return false;
}

// Where the video ends, in seconds from its first frame: the latest packet's time plus its
// length, read through the whole file (containers often estimate their length badly).
double ScanVideoEnd(const std::string& path) {
    VideoSource v;
    if (!OpenVideo(path, &v)) return 0.0;
    const AVStream* s = v.format->streams[v.stream];
    const double frame = s->avg_frame_rate.num > 0 ? 1.0 / av_q2d(s->avg_frame_rate) : 0.04;
    double end = 0.0;
    AVPacket* packet = av_packet_alloc();
    while (packet && av_read_frame(v.format, packet) >= 0) {
        const int64_t when = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
        if (packet->stream_index == v.stream && when != AV_NOPTS_VALUE) {
            const double length = packet->duration > 0 ? packet->duration * v.timeBase : frame;
            const double at = double(when - v.startPts) * v.timeBase + length;
            if (at > end) end = at;
        }
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    CloseVideo(&v);
    return end;
}

// The resampler to the mixer's 44100 Hz stereo 16-bit samples, set up for the layout, sample
// format and rate of the frames it converts. A stream may change them from one frame to the
// next (a damaged MP2 header does), so every frame is checked against them.
struct Resampler {
    SwrContext* swr = nullptr;
    AVChannelLayout layout{};
    int format = -1;
    int rate = 0;
};

void FreeResampler(Resampler* r) {
    swr_free(&r->swr);
    av_channel_layout_uninit(&r->layout);
    r->format = -1;
    r->rate = 0;
}

bool Fits(const Resampler& r, const AVFrame* f) {
    return r.swr && f->format == r.format && f->sample_rate == r.rate &&
           av_channel_layout_compare(&r.layout, &f->ch_layout) == 0;
}

// Converts `count` samples per channel (null input: what the resampler still holds) onto the
// end of pcm; false once the soundtrack is as long as it may be.
bool Convert(SwrContext* swr, const uint8_t* const* in, int count, std::vector<int16_t>* pcm) {
    const int room = swr_get_out_samples(swr, count);
    if (room <= 0) return true;
    const size_t at = pcm->size();
    pcm->resize(at + size_t(room) * 2);
    uint8_t* out = reinterpret_cast<uint8_t*>(pcm->data() + at);
    const int n = swr_convert(swr, &out, room, const_cast<const uint8_t**>(in), count);
    pcm->resize(at + size_t(n > 0 ? n : 0) * 2);
    return pcm->size() * 2 <= MaxSoundtrackBytes;
}

// Sets the resampler up for the frame's layout, format and rate, after passing on what the
// previous set-up still held. False when the frame's format cannot be converted.
bool Reset(Resampler* r, AVFrame* f, std::vector<int16_t>* pcm) {
    if (r->swr) Convert(r->swr, nullptr, 0, pcm);
    FreeResampler(r);
    if (f->sample_rate <= 0 || f->ch_layout.nb_channels <= 0) return false;
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    if (swr_alloc_set_opts2(&r->swr, &stereo, AV_SAMPLE_FMT_S16, 44100, &f->ch_layout,
                            static_cast<AVSampleFormat>(f->format), f->sample_rate, 0, nullptr) != 0 ||
        swr_init(r->swr) < 0 || av_channel_layout_copy(&r->layout, &f->ch_layout) < 0) {
        FreeResampler(r);
        return false;
    }
    r->format = f->format;
    r->rate = f->sample_rate;
    return true;
}

// The whole soundtrack as 44100 Hz stereo 16-bit samples; empty when there is none. A frame
// that cannot be converted ends it there.
std::vector<int16_t> DecodeSoundtrack(const std::string& path) {
    std::vector<int16_t> pcm;
    AVFormatContext* format = nullptr;
    if (!OpenInput(path, &format)) return pcm;
    const int index = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    AVCodecContext* codec = index >= 0 ? OpenDecoder(format->streams[index]) : nullptr;
    Resampler resampler;
    AVPacket* packet = codec ? av_packet_alloc() : nullptr;
    AVFrame* frame = packet ? av_frame_alloc() : nullptr;
    bool flushed = false, done = frame == nullptr;
    while (!done) {
        if (flushed) {
            done = true;
        } else if (av_read_frame(format, packet) < 0) {
            avcodec_send_packet(codec, nullptr);
            flushed = true;
        } else {
            if (packet->stream_index == index) avcodec_send_packet(codec, packet);
            av_packet_unref(packet);
        }
        while (avcodec_receive_frame(codec, frame) == 0) {
            const bool ok = (Fits(resampler, frame) || Reset(&resampler, frame, &pcm)) &&
                            Convert(resampler.swr, frame->extended_data, frame->nb_samples, &pcm);
            av_frame_unref(frame);
            if (!ok) {
                done = true;
                break;
            }
        }
    }
    if (resampler.swr && pcm.size() * 2 <= MaxSoundtrackBytes) Convert(resampler.swr, nullptr, 0, &pcm);
    av_frame_free(&frame);
    av_packet_free(&packet);
    FreeResampler(&resampler);
    avcodec_free_context(&codec);
    avformat_close_input(&format);
    if (pcm.size() * 2 > MaxSoundtrackBytes) pcm.resize(MaxSoundtrackBytes / 2);
    return pcm;
}
} // namespace

struct MoviePlayer {
    std::string path;
    VideoSource video;
    AVPacket* packet;
    AVFrame* shown;   // the frame on screen
    AVFrame* pending; // decoded, due later
    bool hasShown, hasPending;
    SwsContext* scaler;
    // The frame as scaled: rows of rgbStride bytes. The scaler's vector code writes whole
    // blocks past the end of a row whose bytes are not a multiple of them, so each row is
    // padded and the buffer ends with slack; MovieGetFrame packs the rows.
    std::vector<uint8_t> rgb;
    int rgbStride;
    bool rgbValid;
    int width, height;
    double stopTime;
    AudioBuffer* sound;
    double soundSeconds;
    bool soundDone; // the soundtrack has played out; the millisecond clock goes on from it
    bool playing;
    double base;      // the position when the clock was last held
    uint32_t startMs; // when the millisecond clock last started
    int32_t volume;
};

namespace {
double FramePts(const MoviePlayer* m, const AVFrame* f) {
    const int64_t pts = f->best_effort_timestamp != AV_NOPTS_VALUE ? f->best_effort_timestamp : f->pts;
    if (pts == AV_NOPTS_VALUE) return 0.0;
    return double(pts - m->video.startPts) * m->video.timeBase;
}

double Clock(MoviePlayer* m) {
    if (!m->playing) return m->base;
    if (m->sound && !m->soundDone) {
        if (AudioGetStatus(m->sound) & AUDIO_STATUS_PLAYING)
            return AudioGetPosition(m->sound) / MixBytesPerSecond;
        // The soundtrack has ended: time goes on by the millisecond clock.
        m->soundDone = true;
        m->base = m->soundSeconds;
        m->startMs = SysGetMilliseconds();
    }
    return m->base + double(SysGetMilliseconds() - m->startMs) / 1000.0;
}

// Shows every frame due at time t; the last one stays on screen.
void AdvanceTo(MoviePlayer* m, double t) {
    for (;;) {
        if (!m->hasPending) {
            if (!NextVideoFrame(&m->video, m->pending, m->packet)) return;
            m->hasPending = true;
        }
        if (m->hasShown && FramePts(m, m->pending) > t) return;
        std::swap(m->shown, m->pending);
        av_frame_unref(m->pending);
        m->hasShown = true;
        m->hasPending = false;
        m->rgbValid = false;
    }
}

bool Rewind(MoviePlayer* m) {
    av_frame_unref(m->shown);
    av_frame_unref(m->pending);
    m->hasShown = m->hasPending = false;
    m->rgbValid = false;
    CloseVideo(&m->video);
    return OpenVideo(m->path, &m->video);
}

bool ConvertShown(MoviePlayer* m) {
    if (m->rgbValid) return true;
    const AVFrame* f = m->shown;
    m->scaler =
        sws_getCachedContext(m->scaler, f->width, f->height, static_cast<AVPixelFormat>(f->format), m->width,
                             m->height, AV_PIX_FMT_BGR24, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!m->scaler) return false;
    uint8_t* planes[1] = {m->rgb.data()};
    const int strides[1] = {m->rgbStride};
    if (sws_scale(m->scaler, f->data, f->linesize, 0, f->height, planes, strides) <= 0) return false;
    m->rgbValid = true;
    return true;
}
} // namespace

MoviePlayer* MovieOpen(const char* gamePath) {
    if (!gamePath) return nullptr;
    auto* m = new MoviePlayer{};
    m->path = SysResolvePath(gamePath);
    m->packet = av_packet_alloc();
    m->shown = av_frame_alloc();
    m->pending = av_frame_alloc();
    bool ok = m->packet && m->shown && m->pending && OpenVideo(m->path, &m->video);
    // A movie whose video does not decode is no movie.
    if (ok) ok = NextVideoFrame(&m->video, m->pending, m->packet) && Rewind(m);
    if (!ok) {
        MovieClose(m);
        return nullptr;
    }
    m->width = m->video.codec->width;
    m->height = m->video.codec->height;
    m->rgbStride = (m->width * 3 + RowAlign - 1) / RowAlign * RowAlign;
    m->rgb.assign(size_t(m->rgbStride) * m->height + RowAlign, 0);
    const std::vector<int16_t> pcm = DecodeSoundtrack(m->path);
    if (!pcm.empty()) {
        const AudioFormat mix{2, 16, 44100};
        m->sound = AudioCreateBuffer(&mix, static_cast<uint32_t>(pcm.size() * 2));
        void* data = nullptr;
        if (m->sound && AudioLock(m->sound, 0, static_cast<uint32_t>(pcm.size() * 2), &data)) {
            std::memcpy(data, pcm.data(), pcm.size() * 2);
            AudioUnlock(m->sound, 0, static_cast<uint32_t>(pcm.size() * 2));
            m->soundSeconds = double(pcm.size() / 2) / 44100.0;
        }
    }
    m->stopTime = ScanVideoEnd(m->path);
    if (m->soundSeconds > m->stopTime) m->stopTime = m->soundSeconds;
    return m;
}

void MovieClose(MoviePlayer* m) {
    if (!m) return;
    AudioReleaseBuffer(m->sound);
    CloseVideo(&m->video);
    sws_freeContext(m->scaler);
    av_frame_free(&m->shown);
    av_frame_free(&m->pending);
    av_packet_free(&m->packet);
    delete m;
}

int MoviePlay(MoviePlayer* m) {
    if (!m) return 0;
    if (m->playing) return 1;
    if (m->sound && !m->soundDone) AudioPlay(m->sound, 0);
    m->startMs = SysGetMilliseconds();
    m->playing = true;
    return 1;
}

int MovieStop(MoviePlayer* m) {
    if (!m) return 0;
    m->playing = false;
    m->base = 0.0;
    m->soundDone = false;
    if (m->sound) {
        AudioStop(m->sound);
        AudioSetPosition(m->sound, 0);
    }
    return Rewind(m) ? 1 : 0;
}

double MovieGetPosition(MoviePlayer* m) {
    if (!m) return 0.0;
    const double t = Clock(m);
    return t >= m->stopTime ? m->stopTime : t;
}

double MovieGetStopTime(const MoviePlayer* m) {
    return m ? m->stopTime : 0.0;
}
int MovieGetWidth(const MoviePlayer* m) {
    return m ? m->width : 0;
}
int MovieGetHeight(const MoviePlayer* m) {
    return m ? m->height : 0;
}
uint32_t MovieGetFrameBytes(const MoviePlayer* m) {
    return m ? static_cast<uint32_t>(size_t(m->width) * m->height * 3) : 0;
}

int MovieGetFrame(MoviePlayer* m, uint8_t* dst, uint32_t size) {
    if (!m || !dst || size < MovieGetFrameBytes(m)) return 0;
    if (m->playing || m->base > 0.0) AdvanceTo(m, Clock(m));
    if (!m->hasShown || !ConvertShown(m)) return 0;
    const size_t row = size_t(m->width) * 3;
    for (int y = 0; y < m->height; ++y)
        std::memcpy(dst + row * size_t(y), m->rgb.data() + size_t(m->rgbStride) * size_t(y), row);
    return 1;
}

int MovieSetVolume(MoviePlayer* m, int32_t volume) {
    if (!m || volume < AUDIO_VOLUME_MIN || volume > AUDIO_VOLUME_MAX) return 0;
    m->volume = volume;
    return m->sound ? AudioSetVolume(m->sound, volume) : 1;
}
