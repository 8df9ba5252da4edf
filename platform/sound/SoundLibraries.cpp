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

// Each table's members resolved by the names they have.
#define KORVAN_RESOLVE(function) load.Resolve(t.function, #function);

SndfileLibrary loadSndfile()
{
    SndfileLibrary t;
    Loader load(t, "libsndfile.so.1", RTLD_NOW | RTLD_LOCAL);
    KORVAN_SNDFILE_FUNCTIONS(KORVAN_RESOLVE)
    return t;
}

AlsaLibrary loadAlsa()
{
    AlsaLibrary t;
    // Global, as a library the program linked would be: the plugins alsa-lib
    // loads for a device (a sound server's, say) find its functions as they
    // always have. The two "near" setters of the buffer and period times
    // have an older version beside the default one; dlsym, like the linker,
    // takes the default.
    Loader load(t, "libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
    KORVAN_ALSA_FUNCTIONS(KORVAN_RESOLVE)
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
