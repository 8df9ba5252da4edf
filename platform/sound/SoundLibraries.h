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

// The functions the program uses, each list written once: the tables below
// and their loading in SoundLibraries.cpp are made from it, so a function
// can't be in a table without being loaded.
#define KORVAN_SNDFILE_FUNCTIONS(F) \
    F(sf_open)                      \
    F(sf_open_virtual)              \
    F(sf_readf_short)               \
    F(sf_error)                     \
    F(sf_strerror)                  \
    F(sf_close)

// snd_pcm_hw_params_sizeof and snd_pcm_sw_params_sizeof give the sizes
// snd_pcm_hw_params_alloca and snd_pcm_sw_params_alloca take.
#define KORVAN_ALSA_FUNCTIONS(F)                \
    F(snd_lib_error_set_handler)                \
    F(snd_strerror)                             \
    F(snd_pcm_open)                             \
    F(snd_pcm_close)                            \
    F(snd_pcm_nonblock)                         \
    F(snd_pcm_type)                             \
    F(snd_pcm_state)                            \
    F(snd_pcm_prepare)                          \
    F(snd_pcm_writei)                           \
    F(snd_pcm_recover)                          \
    F(snd_pcm_drain)                            \
    F(snd_pcm_avail_update)                     \
    F(snd_pcm_delay)                            \
    F(snd_pcm_get_params)                       \
    F(snd_pcm_hw_params_sizeof)                 \
    F(snd_pcm_hw_params_any)                    \
    F(snd_pcm_hw_params_set_rate_resample)      \
    F(snd_pcm_hw_params_set_access)             \
    F(snd_pcm_hw_params_set_format)             \
    F(snd_pcm_hw_params_set_channels)           \
    F(snd_pcm_hw_params_set_rate)               \
    F(snd_pcm_hw_params_set_buffer_time_near)   \
    F(snd_pcm_hw_params_set_period_time_near)   \
    F(snd_pcm_hw_params)                        \
    F(snd_pcm_sw_params_sizeof)                 \
    F(snd_pcm_sw_params_current)                \
    F(snd_pcm_sw_params_set_start_threshold)    \
    F(snd_pcm_sw_params)

// A member of the name and type of a library's function.
#define KORVAN_LIBRARY_MEMBER(function) decltype(&::function) function = nullptr;

// Empty `trouble` when the library and every function were loaded; else
// the loader's reason (dlerror), and the functions are not to be called.
struct SndfileLibrary {
    std::string trouble;
    KORVAN_SNDFILE_FUNCTIONS(KORVAN_LIBRARY_MEMBER)
};

struct AlsaLibrary {
    std::string trouble;
    KORVAN_ALSA_FUNCTIONS(KORVAN_LIBRARY_MEMBER)
};

#undef KORVAN_LIBRARY_MEMBER

// Each loads its library on the first call, once for the whole process and
// from any thread; later calls return the same table at once. A library
// that can't be loaded is not tried again.
const SndfileLibrary& Sndfile();
const AlsaLibrary& Alsa();

}  // namespace platform
