// A hidden media player for one sound file at a time: open, play, close.
// Play returns only when the sound has ended.
#pragma once

#include "SoundOutput.h"

#include <string>

namespace platform {

class Form;

class MediaPlayer {
public:
    explicit MediaPlayer(Form& owner);

    std::string FileName;  // the program's path of the sound

    // Reads the whole file named by FileName. Throws Error with the sound
    // library's own text when it can't be opened or decoded.
    void Open();
    void Play();
    void Close();
    bool IsOpen() const { return open_; }

private:
    Sound sound_;
    bool open_ = false;
};

}  // namespace platform
