/*
 * Encodes a synthetic MPEG-1 movie through libavcodec and libavformat, and can afterwards alter
 * one soundtrack header in the finished bytes. Writing opens the encoders, then the file and its
 * header, then sends all the video followed by all the sound, and ends with the trailer. One flag
 * carries the first failure past the remaining steps to a shared cleanup. The alteration works on
 * a byte vector: it maps the audio payload back to file offsets and walks the MP2 frames along
 * that map.
 */
#include "tools/writers/movie_writer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

#include <cmath>

namespace {
struct Output {
    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    AVStream* videoStream = nullptr;
    AVStream* audioStream = nullptr;
    AVPacket* packet = nullptr;
};

// Feeds one frame to the encoder and writes out each packet that is ready. A null frame puts the
// encoder into draining, and the loop then runs until AVERROR_EOF. EAGAIN only means that more
// input is needed, so it counts as success.
bool Send(Output& o, AVCodecContext* c, AVStream* s, const AVFrame* frame) {
    if (avcodec_send_frame(c, frame) < 0) return false;
    for (;;) {
        const int r = avcodec_receive_packet(c, o.packet);
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
        if (r < 0) return false;
        // The encoder counts in its own time base, but writing the header may have changed the
        // stream's. With a stream base of 1/90000, time 1 at 1/25 becomes 3600.
        av_packet_rescale_ts(o.packet, c->time_base, s->time_base);
        o.packet->stream_index = s->index;
        // The muxer takes over the packet's reference and leaves the packet blank, so the same
        // AVPacket serves the next round.
        if (av_interleaved_write_frame(o.format, o.packet) < 0) return false;
    }
}

// Returns an open encoder that the caller must free, or null. The new stream belongs to the format
// context and goes away with it, even when opening the encoder fails.
AVCodecContext* OpenEncoder(Output& o, AVCodecID id, AVStream** stream, void (*setup)(AVCodecContext*)) {
    const AVCodec* codec = avcodec_find_encoder(id);
    if (!codec) return nullptr;
    AVCodecContext* c = avcodec_alloc_context3(codec);
    setup(c);
    // This flag has to be set before avcodec_open2, because the encoder decides there where its
    // headers go.
    if (o.format->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    *stream = avformat_new_stream(o.format, nullptr);
    // The parameters are copied only after opening, so that they include what the encoder filled
    // in itself.
    if (!*stream || avcodec_open2(c, codec, nullptr) < 0 ||
        avcodec_parameters_from_context((*stream)->codecpar, c) < 0) {
        avcodec_free_context(&c);
        return nullptr;
    }
    (*stream)->time_base = c->time_base;
    return c;
}

// The setup argument is a plain function pointer, which a capturing lambda cannot convert to, so
// the picture size reaches the video setup through these two variables. They must be set before
// OpenEncoder runs, and they make WriteTestMovie unfit for concurrent calls.
int Width, Height;
} // namespace

bool WriteTestMovie(const std::string& path, int width, int height, int frames, bool sound) {
    Output o;
    if (avformat_alloc_output_context2(&o.format, nullptr, "mpeg", path.c_str()) < 0) return false;
    Width = width;
    Height = height;
    bool ok = true;
    o.video = OpenEncoder(o, AV_CODEC_ID_MPEG1VIDEO, &o.videoStream, [](AVCodecContext* c) {
        c->width = Width;
        c->height = Height;
        c->time_base = AVRational{1, 25};
        c->framerate = AVRational{25, 1};
        c->pix_fmt = AV_PIX_FMT_YUV420P;
        c->gop_size = 5;
        // Without B-frames, packets leave the encoder in display order.
        c->max_b_frames = 0;
        c->bit_rate = 400000;
    });
    ok = o.video != nullptr;
    if (ok && sound) {
        o.audio = OpenEncoder(o, AV_CODEC_ID_MP2, &o.audioStream, [](AVCodecContext* c) {
            c->sample_fmt = AV_SAMPLE_FMT_S16;
            c->sample_rate = 44100;
            c->bit_rate = 128000;
            c->time_base = AVRational{1, 44100};
            AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
            av_channel_layout_copy(&c->ch_layout, &stereo);
        });
        ok = o.audio != nullptr;
    }
    if (ok) ok = avio_open(&o.format->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0;
    // The muxer needs its streams and an open output by now, so this comes after both encoders and
    // avio_open.
    if (ok) ok = avformat_write_header(o.format, nullptr) >= 0;
    o.packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    if (ok) {
        frame->format = AV_PIX_FMT_YUV420P;
        frame->width = width;
        frame->height = height;
        ok = av_frame_get_buffer(frame, 0) >= 0;
    }
    for (int i = 0; ok && i < frames; ++i) {
        // The encoder may still hold a reference to the last picture's buffers; this gives the
        // frame its own copy in that case, so drawing cannot change a picture already sent.
        ok = av_frame_make_writable(frame) >= 0;
        // Red above (Y 81, U 90, V 240), blue below (Y 41, U 240, V 110).
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                frame->data[0][y * frame->linesize[0] + x] = y < height / 2 ? 81 : 41;
        for (int y = 0; y < height / 2; ++y)
            for (int x = 0; x < width / 2; ++x) {
                // The chroma planes have half the height, so the colour border at luma row height
                // / 2 lies at chroma row height / 4.
                const bool top = y < height / 4;
                frame->data[1][y * frame->linesize[1] + x] = top ? 90 : 240;
                frame->data[2][y * frame->linesize[2] + x] = top ? 240 : 110;
            }
        // The frame number as a grey level in the bottom-left 16 x 16 block.
        for (int y = height - 16; y < height; ++y)
            for (int x = 0; x < 16; ++x) {
                // Frame 3 gets level 40, and frame 29 gets 248, the last level that fits a byte.
                // The block needs a picture of at least 16 x 16. Chroma 128 is neutral, and each
                // chroma sample is written four times because it covers 2 x 2 pixels.
                frame->data[0][y * frame->linesize[0] + x] = static_cast<uint8_t>(16 + 8 * i);
                frame->data[1][(y / 2) * frame->linesize[1] + x / 2] = 128;
                frame->data[2][(y / 2) * frame->linesize[2] + x / 2] = 128;
            }
        frame->pts = i;
        ok = ok && Send(o, o.video, o.videoStream, frame);
    }
    // Drains the pictures the encoder still holds back.
    if (ok) ok = Send(o, o.video, o.videoStream, nullptr);
    if (ok && o.audio) {
        AVFrame* a = av_frame_alloc();
        a->format = AV_SAMPLE_FMT_S16;
        // The encoder sets its frame size on opening and expects that many samples in each frame.
        a->nb_samples = o.audio->frame_size;
        av_channel_layout_copy(&a->ch_layout, &o.audio->ch_layout);
        a->sample_rate = 44100;
        ok = av_frame_get_buffer(a, 0) >= 0;
        // One picture lasts 44100 / 25 = 1764 samples, so ten pictures need 17640. The loop sends
        // whole frames only: at 1152 samples each that makes 16 frames or 18432 samples, slightly
        // longer than the video.
        const int64_t total = int64_t(frames) * 44100 / 25;
        for (int64_t at = 0; ok && at < total; at += a->nb_samples) {
            ok = av_frame_make_writable(a) >= 0;
            auto* s = reinterpret_cast<int16_t*>(a->data[0]);
            for (int k = 0; k < a->nb_samples; ++k)
                s[2 * k] = s[2 * k + 1] =
                    static_cast<int16_t>(8000 * std::sin(2 * M_PI * 440.0 * (at + k) / 44100));
            a->pts = at;
            ok = ok && Send(o, o.audio, o.audioStream, a);
        }
        if (ok) ok = Send(o, o.audio, o.audioStream, nullptr);
        av_frame_free(&a);
    }
    if (ok) ok = av_write_trailer(o.format) >= 0;
    av_frame_free(&frame);
    av_packet_free(&o.packet);
    avcodec_free_context(&o.video);
    avcodec_free_context(&o.audio);
    // Freeing the format context does not close its file, so the file is closed first, while pb
    // can still be reached.
    if (o.format && o.format->pb) avio_closep(&o.format->pb);
    avformat_free_context(o.format);
    return ok;
}

namespace {
// The file offset of every byte of the audio stream's payload, in stream order: the MPEG
// program stream's audio packets with their pack, system and packet headers left out.
std::vector<size_t> AudioPayload(const std::vector<uint8_t>& b) {
    std::vector<size_t> at;
    size_t i = 0;
    while (i + 6 <= b.size()) {
        if (b[i] != 0 || b[i + 1] != 0 || b[i + 2] != 1) return at;
        const uint8_t id = b[i + 3];
        if (id == 0xB9) return at; // end of the program stream
        if (id == 0xBA) {          // pack header: MPEG-2 (14 bytes and stuffing) or MPEG-1 (12)
            i += (b[i + 4] & 0xC0) == 0x40 ? (i + 13 < b.size() ? 14 + (b[i + 13] & 7) : b.size()) : 12;
            continue;
        }
        // The length counts the bytes after the 6-byte start: 07 E0 means 2016, so the next packet
        // begins 2022 bytes on. Packets that are not audio are skipped by this length alone.
        const size_t end = i + 6 + (size_t(b[i + 4]) << 8 | b[i + 5]);
        if ((id & 0xE0) == 0xC0) {
            size_t p = i + 6;
            while (p < end && b[p] == 0xFF)
                ++p;
            if (p < end && (b[p] & 0xC0) == 0x80) { // MPEG-2 packet header
                // Two flag bytes are followed by the length of the optional header fields, hence 3
                // plus that length.
                p = p + 2 < end ? p + 3 + b[p + 2] : end;
            } else {
                if (p < end && (b[p] & 0xC0) == 0x40) p += 2; // buffer size
                // A leading 3 marks two time stamps (10 bytes), a leading 2 marks one (5 bytes);
                // otherwise a single byte stands here.
                if (p < end) p += (b[p] & 0xF0) == 0x30 ? 10 : (b[p] & 0xF0) == 0x20 ? 5 : 1;
            }
            // The stated length may run past the end of the data, so both limits are checked.
            for (; p < end && p < b.size(); ++p)
                at.push_back(p);
        }
        i = end;
    }
    return at;
}
} // namespace

bool SetSoundFrameMono(std::vector<uint8_t>* movie, int frame) {
    const std::vector<uint8_t>& b = *movie;
    // An MP2 frame, even its 4-byte header, can be split between two packets. Going through this
    // map lets the walk treat the soundtrack as continuous.
    const std::vector<size_t> at = AudioPayload(b);
    // MPEG-1 layer II frames: 144 x bit rate / sample rate bytes, one more when padded.
    static const int Kbps[16] = {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0};
    static const int Rates[4] = {44100, 48000, 32000, 0};
    size_t s = 0;
    for (int n = 0; s + 4 <= at.size(); ++n) {
        const uint8_t h1 = b[at[s + 1]], h2 = b[at[s + 2]];
        // The lowest bit, which tells whether a checksum follows, may have either value; the other
        // bits must give the sync pattern, MPEG-1 and layer II.
        if (b[at[s]] != 0xFF || (h1 & 0xFE) != 0xFC) return false;
        const int kbps = Kbps[h2 >> 4], rate = Rates[h2 >> 2 & 3];
        if (kbps == 0 || rate == 0) return false;
        // The top two bits of the fourth header byte are the channel mode, and 11 means a single
        // channel. Setting them leaves the rest of the frame as it was.
        if (n == frame) {
            (*movie)[at[s + 3]] |= 0xC0;
            return true;
        }
        // At 128 kbit/s and 44100 Hz, 18432000 / 44100 is cut to 417 bytes, or 418 with padding.
        s += size_t(144 * kbps * 1000 / rate + (h2 >> 1 & 1));
    }
    return false;
}
