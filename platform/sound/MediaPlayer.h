// A hidden media player for one sound file at a time: open, play, close.
// Play returns only when the sound has ended.
#pragma once

#include "SoundOutput.h"

#include <cstddef>
#include <string>

namespace platform {

class MediaPlayer {
public:
    std::string FileName;  // the program's path of the sound

    // Reads the whole file named by FileName as every data file is read
    // (ReadDataFile: its errors name the file) and decodes it. Throws Error
    // with the sound library's own text when it can't be decoded, and with
    // the loader's when libsndfile itself can't be loaded (it is loaded with
    // the first sound read, not at start-up).
    void Open();
    void Play();
    void Close();

    // Decodes a sound held in memory exactly as Open decodes a file, with
    // the same checks and the same errors.
    static Sound Decode(const unsigned char* data, size_t size);

    // A click is a short sound: anything longer is refused rather than read
    // into memory and played for minutes.
    static constexpr long long MaxFrames = 60LL * 192000;
    static constexpr int MaxChannels = 8;

private:
    Sound sound_;
    bool open_ = false;
};

}  // namespace platform
