// libsndfile and alsa-lib, loaded when the program first reads or plays a
// sound instead of when it starts: loading and relocating them (with the
// codecs libsndfile brings along) is a noticeable part of start-up, and
// nothing before the first card click needs them.
//
// Each library's functions are held in a table typed from the library's own
// header, so a function resolved with the wrong signature does not compile.
// A member has the name of the function it stands for.
#pragma once

#include <alsa/asoundlib.h>
#include <sndfile.h>

#include <string>

namespace platform {

// The libsndfile functions the media player uses.
struct SndfileLibrary {
    // Empty when the library and every function below were loaded; else the
    // loader's reason (dlerror), and the functions are not to be called.
    std::string trouble;

    decltype(&::sf_open) sf_open = nullptr;
    decltype(&::sf_open_virtual) sf_open_virtual = nullptr;
    decltype(&::sf_readf_short) sf_readf_short = nullptr;
    decltype(&::sf_error) sf_error = nullptr;
    decltype(&::sf_strerror) sf_strerror = nullptr;
    decltype(&::sf_close) sf_close = nullptr;
};

// The alsa-lib functions the sound output uses.
struct AlsaLibrary {
    // As for SndfileLibrary.
    std::string trouble;

    decltype(&::snd_lib_error_set_handler) snd_lib_error_set_handler = nullptr;
    decltype(&::snd_strerror) snd_strerror = nullptr;
    decltype(&::snd_pcm_open) snd_pcm_open = nullptr;
    decltype(&::snd_pcm_close) snd_pcm_close = nullptr;
    decltype(&::snd_pcm_nonblock) snd_pcm_nonblock = nullptr;
    decltype(&::snd_pcm_type) snd_pcm_type = nullptr;
    decltype(&::snd_pcm_state) snd_pcm_state = nullptr;
    decltype(&::snd_pcm_prepare) snd_pcm_prepare = nullptr;
    decltype(&::snd_pcm_writei) snd_pcm_writei = nullptr;
    decltype(&::snd_pcm_recover) snd_pcm_recover = nullptr;
    decltype(&::snd_pcm_drain) snd_pcm_drain = nullptr;
    decltype(&::snd_pcm_avail_update) snd_pcm_avail_update = nullptr;
    decltype(&::snd_pcm_delay) snd_pcm_delay = nullptr;
    decltype(&::snd_pcm_get_params) snd_pcm_get_params = nullptr;
    // The sizes snd_pcm_hw_params_alloca and snd_pcm_sw_params_alloca take.
    decltype(&::snd_pcm_hw_params_sizeof) snd_pcm_hw_params_sizeof = nullptr;
    decltype(&::snd_pcm_hw_params_any) snd_pcm_hw_params_any = nullptr;
    decltype(&::snd_pcm_hw_params_set_rate_resample) snd_pcm_hw_params_set_rate_resample = nullptr;
    decltype(&::snd_pcm_hw_params_set_access) snd_pcm_hw_params_set_access = nullptr;
    decltype(&::snd_pcm_hw_params_set_format) snd_pcm_hw_params_set_format = nullptr;
    decltype(&::snd_pcm_hw_params_set_channels) snd_pcm_hw_params_set_channels = nullptr;
    decltype(&::snd_pcm_hw_params_set_rate) snd_pcm_hw_params_set_rate = nullptr;
    decltype(&::snd_pcm_hw_params_set_buffer_time_near) snd_pcm_hw_params_set_buffer_time_near = nullptr;
    decltype(&::snd_pcm_hw_params_set_period_time_near) snd_pcm_hw_params_set_period_time_near = nullptr;
    decltype(&::snd_pcm_hw_params) snd_pcm_hw_params = nullptr;
    decltype(&::snd_pcm_sw_params_sizeof) snd_pcm_sw_params_sizeof = nullptr;
    decltype(&::snd_pcm_sw_params_current) snd_pcm_sw_params_current = nullptr;
    decltype(&::snd_pcm_sw_params_set_start_threshold) snd_pcm_sw_params_set_start_threshold = nullptr;
    decltype(&::snd_pcm_sw_params) snd_pcm_sw_params = nullptr;
};

// Each loads its library on the first call, once for the whole process and
// from any thread; later calls return the same table at once. A library
// that can't be loaded is not tried again.
const SndfileLibrary& Sndfile();
const AlsaLibrary& Alsa();

}  // namespace platform
