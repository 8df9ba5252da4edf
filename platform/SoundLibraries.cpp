// Loading libsndfile and alsa-lib at their first use with dlopen. Neither is
// ever unloaded: a sound output thread may still be inside alsa-lib when the
// program ends.
#include "SoundLibraries.h"

#include <dlfcn.h>

namespace platform {

namespace {

// Opens one library and resolves its functions into a table; the first
// failure is kept as the table's trouble and the rest is skipped.
template <class Table>
class Loader {
public:
    Loader(Table& table, const char* file, int mode) : table_(table)
    {
        handle_ = dlopen(file, mode);
        if (!handle_)
            fail(file);
    }

    template <class Function>
    void Resolve(Function& function, const char* name)
    {
        if (!handle_)
            return;
        dlerror();
        void* address = dlsym(handle_, name);
        if (!address) {
            fail(name);
            return;
        }
        function = reinterpret_cast<Function>(address);
    }

private:
    void fail(const char* what)
    {
        const char* text = dlerror();
        table_.trouble = text ? text : std::string(what) + ": not found";
        handle_ = nullptr;
    }

    Table& table_;
    void* handle_ = nullptr;
};

// A member of the table and the library's function of the same name.
#define KORVAN_RESOLVE(loader, table, function) loader.Resolve(table.function, #function)

SndfileLibrary loadSndfile()
{
    SndfileLibrary t;
    Loader load(t, "libsndfile.so.1", RTLD_NOW | RTLD_LOCAL);
    KORVAN_RESOLVE(load, t, sf_open);
    KORVAN_RESOLVE(load, t, sf_open_virtual);
    KORVAN_RESOLVE(load, t, sf_readf_short);
    KORVAN_RESOLVE(load, t, sf_error);
    KORVAN_RESOLVE(load, t, sf_strerror);
    KORVAN_RESOLVE(load, t, sf_close);
    return t;
}

AlsaLibrary loadAlsa()
{
    AlsaLibrary t;
    // Global, as a library the program linked would be: the plugins alsa-lib
    // loads for a device (a sound server's, say) find its functions as they
    // always have.
    Loader load(t, "libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
    KORVAN_RESOLVE(load, t, snd_lib_error_set_handler);
    KORVAN_RESOLVE(load, t, snd_strerror);
    KORVAN_RESOLVE(load, t, snd_pcm_open);
    KORVAN_RESOLVE(load, t, snd_pcm_close);
    KORVAN_RESOLVE(load, t, snd_pcm_nonblock);
    KORVAN_RESOLVE(load, t, snd_pcm_type);
    KORVAN_RESOLVE(load, t, snd_pcm_state);
    KORVAN_RESOLVE(load, t, snd_pcm_prepare);
    KORVAN_RESOLVE(load, t, snd_pcm_writei);
    KORVAN_RESOLVE(load, t, snd_pcm_recover);
    KORVAN_RESOLVE(load, t, snd_pcm_drain);
    KORVAN_RESOLVE(load, t, snd_pcm_avail_update);
    KORVAN_RESOLVE(load, t, snd_pcm_delay);
    KORVAN_RESOLVE(load, t, snd_pcm_get_params);
    KORVAN_RESOLVE(load, t, snd_pcm_hw_params_sizeof);
    KORVAN_RESOLVE(load, t, snd_pcm_hw_params_any);
    KORVAN_RESOLVE(load, t, snd_pcm_hw_params_set_rate_resample);
    KORVAN_RESOLVE(load, t, snd_pcm_hw_params_set_access);
    KORVAN_RESOLVE(load, t, snd_pcm_hw_params_set_format);
    KORVAN_RESOLVE(load, t, snd_pcm_hw_params_set_channels);
    KORVAN_RESOLVE(load, t, snd_pcm_hw_params_set_rate);
    // Both "near" setters have an older version beside the default one;
    // dlsym, like the linker, takes the default.
    KORVAN_RESOLVE(load, t, snd_pcm_hw_params_set_buffer_time_near);
    KORVAN_RESOLVE(load, t, snd_pcm_hw_params_set_period_time_near);
    KORVAN_RESOLVE(load, t, snd_pcm_hw_params);
    KORVAN_RESOLVE(load, t, snd_pcm_sw_params_sizeof);
    KORVAN_RESOLVE(load, t, snd_pcm_sw_params_current);
    KORVAN_RESOLVE(load, t, snd_pcm_sw_params_set_start_threshold);
    KORVAN_RESOLVE(load, t, snd_pcm_sw_params);
    return t;
}

#undef KORVAN_RESOLVE

}  // namespace

// A function-local static is initialised once, and other threads that come
// meanwhile wait for it.
const SndfileLibrary& Sndfile()
{
    static const SndfileLibrary library = loadSndfile();
    return library;
}

const AlsaLibrary& Alsa()
{
    static const AlsaLibrary library = loadAlsa();
    return library;
}

}  // namespace platform
