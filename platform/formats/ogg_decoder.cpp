// Ogg Vorbis decoding through libvorbisfile, over bytes whose links were checked first.
#include "platform/formats/ogg_decoder.h"
#include "platform/formats/ogg_links.h"

#include <vector>

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

struct OggDecoder {
    OggVorbis_File file;
    // libvorbis could not set its decoder up (a setup header whose books do not build): it
    // keeps the half-built books, and decoding with them again divides by zero, so the
    // decoder is not used again.
    bool broken;
    // Nothing read since the open or the last seek to the start: a seek to the start has
    // nothing to do.
    bool atStart;
};

namespace {
int SeekSource(void* data, ogg_int64_t offset, int whence) {
    const OggSource* s = static_cast<const OggSource*>(data);
    return s->seek(s->data, offset, whence);
}
size_t ReadSource(void* buffer, size_t size, size_t count, void* data) {
    const OggSource* s = static_cast<const OggSource*>(data);
    return s->read(buffer, size, count, s->data);
}
int CloseSource(void* data) {
    OggSource* s = static_cast<OggSource*>(data);
    const int result = s->close(s->data);
    delete s;
    return result;
}
long TellSource(void* data) {
    const OggSource* s = static_cast<const OggSource*>(data);
    return s->tell(s->data);
}
const ov_callbacks SourceCallbacks = {ReadSource, SeekSource, CloseSource, TellSource};

// Reads the whole source to check its links, then goes back to its start.
bool LinksOpenSafely(const OggSource& s) {
    std::vector<uint8_t> bytes;
    uint8_t chunk[65536];
    size_t n;
    while ((n = s.read(chunk, 1, sizeof chunk, s.data)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + n);
    return s.seek(s.data, 0, 0) == 0 && OggLinksOpenSafely(bytes.data(), bytes.size());
}

size_t FileRead(void* buffer, size_t size, size_t count, void* file) {
    return std::fread(buffer, size, count, static_cast<FILE*>(file));
}
int FileSeek(void* file, int64_t offset, int whence) {
    return fseeko(static_cast<FILE*>(file), off_t(offset), whence);
}
int FileClose(void* file) {
    return std::fclose(static_cast<FILE*>(file));
}
long FileTell(void* file) {
    return std::ftell(static_cast<FILE*>(file));
}
} // namespace

OggDecoder* OggDecoderOpen(const OggSource& source) {
    if (!LinksOpenSafely(source)) return nullptr;
    auto* d = new OggDecoder{};
    auto* held = new OggSource(source);
    if (ov_open_callbacks(held, &d->file, nullptr, 0, SourceCallbacks) != 0) {
        delete held;
        delete d;
        return nullptr;
    }
    d->atStart = true;
    return d;
}

OggDecoder* OggDecoderOpenFile(FILE* file) {
    if (!file) return nullptr;
    return OggDecoderOpen(OggSource{file, FileRead, FileSeek, FileClose, FileTell});
}

void OggDecoderClose(OggDecoder* d) {
    if (!d) return;
    ov_clear(&d->file);
    delete d;
}

bool OggDecoderGetInfo(OggDecoder* d, OggStreamInfo* info) {
    vorbis_info* vi = ov_info(&d->file, -1);
    if (!vi || vi->channels <= 0 || vi->rate <= 0) return false;
    const ogg_int64_t total = ov_pcm_total(&d->file, -1);
    if (total < 0) return false;
    info->channels = uint32_t(vi->channels);
    info->rate = uint32_t(vi->rate);
    info->samples = total;
    return true;
}

namespace {
// Results that leave libvorbis's decoder unusable.
long Checked(OggDecoder* d, long result) {
    if (result == OV_EBADLINK || result == OV_EFAULT) d->broken = true;
    return result;
}
} // namespace

long OggDecoderRead(OggDecoder* d, uint8_t* buffer, uint32_t length) {
    if (d->broken) return OV_EBADLINK;
    d->atStart = false;
    int bitstream = 0;
    return Checked(
        d, ov_read(&d->file, reinterpret_cast<char*>(buffer), static_cast<int>(length), 0, 2, 1, &bitstream));
}

int OggDecoderSeekTime(OggDecoder* d, double seconds) {
    if (d->broken) return OV_EBADLINK;
    if (seconds == 0.0 && d->atStart) return 0;
    const int result = int(Checked(d, ov_time_seek(&d->file, seconds)));
    d->atStart = result == 0 && seconds == 0.0;
    return result;
}
