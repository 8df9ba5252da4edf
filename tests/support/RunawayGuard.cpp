// The guard's watching thread.
#include "support/RunawayGuard.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include <fcntl.h>
#include <unistd.h>

namespace {

long long residentBytes()
{
    long long size = 0, resident = 0;
    // statm counts in pages, the total size first; that one is read only to reach the resident
    // count behind it.
    std::ifstream("/proc/self/statm") >> size >> resident;
    return resident * ::sysconf(_SC_PAGESIZE);
}

}  // namespace

// The thread is the last member declared, so it starts once the fields that watch() reads, `stop_`
// among them, are initialized.
RunawayGuard::RunawayGuard(std::vector<std::filesystem::path> pipes, std::chrono::milliseconds bound,
                           long long memory)
    : pipes_(std::move(pipes)), bound_(bound), memory_(memory), baseline_(residentBytes()),
      thread_([this] { watch(); })
{
}

RunawayGuard::~RunawayGuard()
{
    // The flag must be set before the join, or the loop would never end; a sleeping round delays
    // this by about 10 ms.
    stop_ = true;
    thread_.join();
}

void RunawayGuard::watch()
{
    const auto start = std::chrono::steady_clock::now();
    while (!stop_) {
        const long long grown = residentBytes() - baseline_;
        if (grown > memory_) {
            std::fprintf(stderr, "RunawayGuard: the test's memory grew by %lld MB reading a hostile file; ending it\n",
                         grown >> 20);
            std::fflush(stderr);
            // Ends the process from this thread without destructors or exit handlers, as the
            // test's own thread may still be reading.
            std::_Exit(1);
        }
        // Repeated each round after the bound, so a reader that comes later is let go too.
        if (std::chrono::steady_clock::now() - start >= bound_)
            for (const auto& pipe : pipes_) {
                // Succeeds only while a reader has the pipe open.
                const int fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0) {
                    ::close(fd);
                    std::fprintf(stderr, "RunawayGuard: let go of a reader of %s\n", pipe.c_str());
                }
            }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}
