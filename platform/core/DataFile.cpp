// Reading a data file whole into memory, the one way pictures are read.
#include "DataFile.h"

#include "Error.h"
#include "Paths.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

struct OpenFile {
    int fd = -1;
    ~OpenFile()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

}  // namespace

// The whole file. Plain system calls, so that every failure, opening or
// reading (a directory in the file's place reads as EISDIR), comes back as
// errno and is reported in the program's own words.
DataBytes ReadDataFile(const std::string& programPath)
{
    const auto cannotOpen = [&programPath](int err) {
        return Error("Cannot open file \"" + FullPath(programPath) + "\". " + std::strerror(err));
    };
    OpenFile file;
    file.fd = ::open(HostPath(programPath).c_str(), O_RDONLY | O_CLOEXEC);
    if (file.fd < 0)
        throw cannotOpen(errno);
    struct stat st;
    if (::fstat(file.fd, &st) != 0)
        throw cannotOpen(errno);
    // Read straight into the buffer, sized by the file's length and grown
    // should the file grow while it is read.
    DataBytes bytes(st.st_size > 0 ? static_cast<size_t>(st.st_size) + 1 : 64 * 1024);
    size_t have = 0;
    for (;;) {
        if (have == bytes.size())
            bytes.resize(bytes.size() * 2);
        const ssize_t got = ::read(file.fd, bytes.data() + have, bytes.size() - have);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throw cannotOpen(errno);
        }
        if (got == 0)
            break;
        have += static_cast<size_t>(got);
    }
    bytes.resize(have);
    return bytes;
}

}  // namespace platform
