// Filling sound records: whole sounds and streams, WAVE or Ogg Vorbis, from files or bytes.
#include "engine/pack_file.h"
#include "engine/sound/mem_file.h"
#include "engine/sound/ogg_stream.h"
#include "engine/sound/sound_internal.h"
#include "engine/sound/wave_reader.h"
#include "platform/audio/audio.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
// "WAVE文件无法打开"
const char TextWaveOpen[] = "WAVE\xce\xc4\xbc\xfe\xce\xde\xb7\xa8\xb4\xf2\xbf\xaa";
// "WAVE数据无法读取"
const char TextWaveRead[] = "WAVE\xca\xfd\xbe\xdd\xce\xde\xb7\xa8\xb6\xc1\xc8\xa1";
// "OGG文件无法打开"
const char TextOggOpen[] = "OGG\xce\xc4\xbc\xfe\xce\xde\xb7\xa8\xb4\xf2\xbf\xaa";
// "OGG文件读取错误"
const char TextOggRead[] = "OGG\xce\xc4\xbc\xfe\xb6\xc1\xc8\xa1\xb4\xed\xce\xf3";
// "DirectSound8\n声音作成失败"
const char TextCreate[] = "DirectSound8\n\xc9\xf9\xd2\xf4\xd7\xf7\xb3\xc9\xca\xa7\xb0\xdc";
// "DirectSound8\n声音缓冲固定失败"
const char TextLock[] = "DirectSound8\n\xc9\xf9\xd2\xf4\xbb\xba\xb3\xe5\xb9\xcc\xb6\xa8\xca\xa7\xb0\xdc";

// The codec is chosen by the text after the last dot, compared exactly.
bool IsOggName(const char* name) {
    // A name without a dot is compared whole. "a.ogg" is Ogg, while "a.OGG" takes the WAVE path.
    const char* dot = std::strrchr(name, '.');
    return std::strcmp(dot ? dot + 1 : name, "ogg") == 0;
}

int Fail(const char* text) {
    SoundLoadFailed(text);
    return 0;
}

// The format block of a record from its wave format and data size.
void SetFormat(CSoundRecord* rec, const WaveFormat& wf, uint32_t dataSize, uint32_t kind) {
    CSoundFormat& f = rec->format;
    f.dataSize = dataSize;
    f.channels = wf.channels;
    f.sampleRate = wf.samplesPerSec;
    f.bytesPerSample = static_cast<uint16_t>(wf.bitsPerSample / 8);
    // 176400 bytes of 16-bit stereo at 44100 Hz give 176400 / 2 / 44100 / 2 = 1 second. Sample
    // sizes below 8 bits make bytesPerSample 0 and skip the division.
    f.duration = f.bytesPerSample
                     ? static_cast<float>(double(dataSize) / f.channels / f.sampleRate / f.bytesPerSample)
                     : 0.0f;
    f.sourceKind = kind;
    delete f.waveFormat;
    // The record gets its own copy because wf is a local of the loader that called.
    f.waveFormat = new WaveFormat(wf);
}

// The buffer for a wave format: PCM 8- or 16-bit, mono or stereo; null otherwise.
AudioBuffer* CreateBuffer(const WaveFormat& wf, uint64_t bytes) {
    // blockAlign must agree with the other fields, since the byte count is rounded by it: 16-bit
    // stereo needs 4.
    if (wf.formatTag != WAVE_FORMAT_PCM || wf.blockAlign != wf.channels * (wf.bitsPerSample / 8))
        return nullptr;
    AudioFormat af{wf.channels, wf.bitsPerSample, wf.samplesPerSec};
    // Drops a trailing part frame: 1003 bytes at blockAlign 4 become 1000. A zero blockAlign
    // avoids the modulo and is refused by the next test.
    const uint64_t whole = wf.blockAlign ? bytes - bytes % wf.blockAlign : 0;
    if (whole == 0 || whole > 0xFFFFFFFFull) return nullptr;
    return AudioCreateBuffer(&af, static_cast<uint32_t>(whole));
}

void SetName(CSoundRecord* rec, const char* name) {
    std::snprintf(rec->name, sizeof rec->name, "%s", name);
    // Hashes the stored text, which snprintf may have cut to 259 characters, so hash and name
    // agree.
    rec->nameHash = SoundNameHash(rec->name);
}

// Steps 3 to 7 of a whole load: the buffer filled with the PCM, the name, one copy.
int FinishWhole(CSoundRecord* rec, const char* name, uint32_t flags, const WaveFormat& wf,
                const std::vector<uint8_t>& pcm, uint32_t kind) {
    SetFormat(rec, wf, static_cast<uint32_t>(pcm.size()), kind);
    rec->master = CreateBuffer(wf, pcm.size());
    if (!rec->master) return Fail(TextCreate);
    void* data = nullptr;
    // The buffer's size, not that of pcm, bounds the lock and the copy, because CreateBuffer may
    // have dropped a part frame that pcm still holds.
    const uint32_t bytes = AudioGetBufferBytes(rec->master);
    if (!AudioLock(rec->master, 0, bytes, &data)) {
        AudioReleaseBuffer(rec->master);
        // Cleared because the record stays in the table after a failure and must not keep a
        // released buffer.
        rec->master = nullptr;
        return Fail(TextLock);
    }
    std::memcpy(data, pcm.data(), bytes);
    AudioUnlock(rec->master, 0, bytes);
    rec->master3D = (flags & DSBCAPS_CTRL3D) != 0;
    rec->masterNotify = (flags & DSBCAPS_CTRLPOSITIONNOTIFY) != 0;
    SetName(rec, name);
    // Copies are duplicated from master, so the samples and the master's flags are in place first.
    rec->SetCopyCount(1);
    return 1;
}

int LoadWaveWhole(CSoundRecord* rec, const char* name, uint32_t flags, WaveFile* wave) {
    WaveFormat wf;
    std::vector<uint8_t> pcm;
    int ok = ReadWaveHeader(wave, &wf);
    if (ok) {
        pcm.assign(wave->data.size, 0);
        // A short read fails the load. Empty data passes here, but CreateBuffer then refuses 0
        // bytes, so the failure shown is TextCreate.
        ok = pcm.empty() || ReadWaveData(wave, pcm.data(), wave->data.size) == wave->data.size;
    }
    // The samples are in pcm by now, so the source is closed on success and failure alike. The
    // WaveFile itself belongs to the caller.
    WaveClose(wave);
    if (!ok) return Fail(TextWaveRead);
    return FinishWhole(rec, name, flags, wf, pcm, SOUND_SOURCE_WAVE);
}

int LoadOggWhole(CSoundRecord* rec, const char* name, uint32_t flags, CMemFile* mem) {
    WaveFormat wf;
    std::vector<uint8_t> pcm;
    // DecodeOggWhole takes mem whatever its result, so there is nothing to free here.
    if (!DecodeOggWhole(mem, &wf, &pcm)) return Fail(TextOggRead);
    return FinishWhole(rec, name, flags, wf, pcm, SOUND_SOURCE_OGG);
}

int LoadWhole(CSoundRecord* rec, const char* path, uint32_t flags) {
    if (IsOggName(path)) {
        CMemFile* mem = MemFileOpenFile(path, "rb");
        if (!mem) return Fail(TextOggOpen);
        return LoadOggWhole(rec, path, flags, mem);
    }
    // A local is enough, since LoadWaveWhole closes it before returning; streams need one on the
    // heap.
    WaveFile wave;
    if (!WaveOpenFile(&wave, path)) return Fail(TextWaveOpen);
    return LoadWaveWhole(rec, path, flags, &wave);
}

int LoadWholeMemory(CSoundRecord* rec, const char* name, const void* bytes, uint32_t size, uint32_t flags) {
    if (IsOggName(name)) return LoadOggWhole(rec, name, flags, MemFileOpen(bytes, size));
    WaveFile wave;
    if (!WaveOpenMemory(&wave, bytes, size)) return Fail(TextWaveOpen);
    return LoadWaveWhole(rec, name, flags, &wave);
}

// Steps 3 to 5 of a stream: the two-second buffer with notifications, the name, one copy.
int FinishStream(CSoundRecord* rec, const char* name, const WaveFormat& wf, uint64_t dataSize,
                 uint32_t kind) {
    // Sizes past 32 bits are held at the maximum, and the duration with them: 16-bit stereo at
    // 44100 Hz stops at about 24348 seconds.
    SetFormat(rec, wf, dataSize > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(dataSize), kind);
    // 16-bit stereo at 44100 Hz asks for 2 x 4 x 44100 = 352800 bytes. The 2ull keeps the product
    // in 64 bits, so CreateBuffer can refuse one that is too large.
    rec->master = CreateBuffer(wf, 2ull * wf.blockAlign * wf.samplesPerSec);
    if (!rec->master) return Fail(TextCreate);
    rec->masterNotify = true;
    SetName(rec, name);
    rec->SetCopyCount(1);
    return 1;
}

int OpenWaveStream(CSoundRecord* rec, const char* name, WaveFile* wave) {
    WaveFormat wf;
    // The record takes the wave before the header is read, so after a failure below it is still
    // reachable for Destroy.
    rec->format.waveStream = wave;
    if (!ReadWaveHeader(wave, &wf)) return Fail(TextWaveRead);
    return FinishStream(rec, name, wf, wave->data.size, SOUND_SOURCE_WAVE);
}

int OpenOggStream(CSoundRecord* rec, const char* name, OggDecoder* vf) {
    // Opening and decoding failures both arrive as null, so a missing Ogg stream file shows
    // TextOggRead, not TextOggOpen.
    if (!vf) return Fail(TextOggRead);
    // Stored before the format is checked, so the record holds the decoder even if the next step
    // fails.
    rec->format.oggStream = vf;
    WaveFormat wf;
    uint64_t size = 0;
    if (!OggGetFormat(vf, &wf, &size)) return Fail(TextOggRead);
    return FinishStream(rec, name, wf, size, SOUND_SOURCE_OGG);
}

int OpenStream(CSoundRecord* rec, const char* path) {
    if (IsOggName(path)) return OpenOggStream(rec, path, OggOpenFile(path));
    // On the heap because the stream goes on reading from it after this call. Until OpenWaveStream
    // hands it to the record, this function must delete it.
    auto* wave = new WaveFile{};
    if (!WaveOpenFile(wave, path)) {
        delete wave;
        return Fail(TextWaveOpen);
    }
    return OpenWaveStream(rec, path, wave);
}

int OpenStreamMemory(CSoundRecord* rec, const char* name, const void* bytes, uint32_t size) {
    // MemFileOpen copies the bytes, so the decoder can keep reading after the caller frees its
    // own, as FromEntry does.
    if (IsOggName(name)) return OpenOggStream(rec, name, OggOpenMemory(MemFileOpen(bytes, size)));
    auto* wave = new WaveFile{};
    if (!WaveOpenMemory(wave, bytes, size)) {
        delete wave;
        return Fail(TextWaveOpen);
    }
    return OpenWaveStream(rec, name, wave);
}

// Loads from a pack entry's bytes; 0 when the entry is missing or cannot be read.
template <typename Load> int FromEntry(const CPackFile* pack, const char* entry, Load load) {
    const tag_KLDPACKENTRY* e = pack->FindEntry(entry);
    uint8_t* bytes = e ? pack->ReadEntry(e) : nullptr;
    // Returns without calling Fail, so a missing, empty or unreadable entry shows no message.
    if (!bytes) return 0;
    const int ok = load(bytes, e->size);
    // ReadEntry gives a buffer for free(), not delete[]. It lives only while load runs.
    std::free(bytes);
    return ok;
}

// Common to the loaders: a new empty record in the slot (it stays there, empty, when the
// load fails); on success the asked copies.
template <typename Load> int LoadInto(uint16_t id, uint8_t copyCount, Load load) {
    // The reserved id is refused before it could grow the table to 65536 slots.
    if (id == SOUND_NOT_FOUND) return 0;
    // Slots skipped by the growth stay null: id 10 in a table of 4 gives 11 slots, with 4 to 9
    // empty.
    if (id >= Sound.table.size()) Sound.table.resize(size_t(id) + 1, nullptr);
    // The old sound ends before the new one is tried, so a failed load does not bring it back.
    if (Sound.table[id]) Sound.table[id]->Destroy();
    auto* rec = new CSoundRecord{};
    // Keeps the hash in step with the name even when the load fails before SetName.
    rec->nameHash = SoundNameHash(rec->name);
    Sound.table[id] = rec;
    if (!load(rec)) return 0;
    // The load has already made one copy, so a count of 0 or 1 leaves that one.
    if (copyCount >= 2) rec->SetCopyCount(copyCount);
    return 1;
}
} // namespace

int LoadSoundFile(const char* path, uint32_t flags, uint16_t id, uint8_t copyCount) {
    if (!path) return 0;
    return LoadInto(id, copyCount, [&](CSoundRecord* rec) { return LoadWhole(rec, path, flags); });
}

int LoadSoundMemory(const char* name, const void* bytes, uint32_t size, uint32_t flags, uint16_t id,
                    uint8_t copyCount) {
    // Bad arguments return before LoadInto, so the slot keeps its sound. Null bytes are accepted
    // only with size 0.
    if (!name || (!bytes && size)) return 0;
    return LoadInto(id, copyCount,
                    [&](CSoundRecord* rec) { return LoadWholeMemory(rec, name, bytes, size, flags); });
}

int LoadStreamFile(const char* path, uint16_t id, uint8_t copyCount) {
    if (!path) return 0;
    return LoadInto(id, copyCount, [&](CSoundRecord* rec) { return OpenStream(rec, path); });
}

int LoadStreamMemory(const char* name, const void* bytes, uint32_t size, uint16_t id, uint8_t copyCount) {
    if (!name || (!bytes && size)) return 0;
    return LoadInto(id, copyCount,
                    [&](CSoundRecord* rec) { return OpenStreamMemory(rec, name, bytes, size); });
}

int LoadSoundPack(CPackFile* pack, const char* entry, uint32_t flags, uint16_t id, uint8_t copyCount) {
    if (!pack || !entry) return 0;
    // The entry is looked up inside LoadInto, so a name the pack lacks still replaces the slot's
    // sound with an empty record.
    return LoadInto(id, copyCount, [&](CSoundRecord* rec) {
        return FromEntry(pack, entry, [&](const uint8_t* bytes, uint32_t size) {
            return LoadWholeMemory(rec, entry, bytes, size, flags);
        });
    });
}

int LoadStreamPack(CPackFile* pack, const char* entry, uint16_t id, uint8_t copyCount) {
    if (!pack || !entry) return 0;
    return LoadInto(id, copyCount, [&](CSoundRecord* rec) {
        return FromEntry(pack, entry, [&](const uint8_t* bytes, uint32_t size) {
            // The entry name serves twice: its extension picks the codec, and it becomes the
            // record's name.
            return OpenStreamMemory(rec, entry, bytes, size);
        });
    });
}
