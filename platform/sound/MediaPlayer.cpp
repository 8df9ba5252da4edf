// Reading WAV files through libsndfile and handing them to the sound output.
#include "MediaPlayer.h"

#include "platform/core/DataFile.h"
#include "platform/core/Error.h"
#include "SoundLibraries.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace platform {

namespace {

// libsndfile, loaded with the first sound read. A library that can't be
// loaded fails the read as a sound file that can't be read does.
const SndfileLibrary& sndfile()
{
    const SndfileLibrary& library = Sndfile();
    if (!library.trouble.empty())
        throw Error("Cannot load the sound library: " + library.trouble);
    return library;
}

// Reads every frame of an opened sound and closes it. The length the header
// claims is not trusted: a few bytes can claim hours, so the samples are
// read in blocks and only as far as the data really goes.
Sound readAndClose(const SndfileLibrary& sf, SNDFILE* file, const SF_INFO& info)
{
    if (info.channels <= 0 || info.channels > MediaPlayer::MaxChannels || info.samplerate <= 0) {
        sf.sf_close(file);
        throw Error("Unsupported sound format.");
    }
    Sound sound;
    sound.channels = info.channels;
    sound.sampleRate = info.samplerate;
    constexpr sf_count_t block = 4096;
    sf_count_t frames = 0;
    for (;;) {
        sound.samples.resize(static_cast<size_t>(frames + block) * static_cast<size_t>(info.channels));
        const sf_count_t got = sf.sf_readf_short(file, sound.samples.data() + frames * info.channels, block);
        if (got > 0)
            frames += got;
        if (got < block || frames > MediaPlayer::MaxFrames)
            break;
    }
    const bool tooLong = frames > MediaPlayer::MaxFrames;
    sound.samples.resize(static_cast<size_t>(frames) * static_cast<size_t>(info.channels));
    sound.samples.shrink_to_fit();
    const int err = sf.sf_error(file);
    const std::string text = err ? sf.sf_strerror(file) : std::string();
    sf.sf_close(file);
    if (err)
        throw Error(text);
    if (tooLong)
        throw Error("Unsupported sound format.");
    return sound;
}

// A sound in memory, read through libsndfile's virtual I/O.
struct SoundInMemory {
    const unsigned char* data;
    sf_count_t size;
    sf_count_t pos;
};

sf_count_t memLength(void* user) { return static_cast<SoundInMemory*>(user)->size; }

sf_count_t memSeek(sf_count_t offset, int whence, void* user)
{
    auto* m = static_cast<SoundInMemory*>(user);
    sf_count_t base = 0;
    if (whence == SEEK_CUR)
        base = m->pos;
    else if (whence == SEEK_END)
        base = m->size;
    else if (whence != SEEK_SET)
        return -1;
    // As with a file, a position past the end is allowed (reads there give
    // nothing); one before the start, or beyond the counter's range, is not.
    if ((offset > 0 && base > INT64_MAX - offset) || base + offset < 0)
        return -1;
    m->pos = base + offset;
    return m->pos;
}

sf_count_t memRead(void* ptr, sf_count_t count, void* user)
{
    auto* m = static_cast<SoundInMemory*>(user);
    if (count <= 0 || m->pos >= m->size)
        return 0;
    const sf_count_t n = std::min(count, m->size - m->pos);
    std::memcpy(ptr, m->data + m->pos, static_cast<size_t>(n));
    m->pos += n;
    return n;
}

sf_count_t memWrite(const void*, sf_count_t, void*) { return 0; }

sf_count_t memTell(void* user) { return static_cast<SoundInMemory*>(user)->pos; }

}  // namespace

// The file is read through the one reader of data files, which refuses
// what is no regular file or too large without waiting on it, and decoded
// from memory.
void MediaPlayer::Open()
{
    Close();
    const DataBytes bytes = ReadDataFile(FileName);
    sound_ = Decode(bytes.data(), bytes.size());
    open_ = true;
}

Sound MediaPlayer::Decode(const unsigned char* data, size_t size)
{
    const SndfileLibrary& sf = sndfile();
    SoundInMemory memory{data, static_cast<sf_count_t>(size), 0};
    SF_VIRTUAL_IO io{memLength, memSeek, memRead, memWrite, memTell};
    SF_INFO info{};
    SNDFILE* file = sf.sf_open_virtual(&io, SFM_READ, &info, &memory);
    if (!file)
        throw Error(sf.sf_strerror(nullptr));
    return readAndClose(sf, file, info);
}

void MediaPlayer::Play()
{
    if (!open_)
        return;
    CurrentSoundOutput().Play(sound_);
}

void MediaPlayer::Close()
{
    sound_ = Sound();
    open_ = false;
}

}  // namespace platform
