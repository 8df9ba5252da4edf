// Reading a data file whole into memory, the one way data files are read.
#include "DataFile.h"

#include "Error.h"
#include "Paths.h"

#include <algorithm>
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

// Why a file of this type can't be a data file; empty for a regular file.
// A directory keeps the system's own word, as reading one would give it.
std::string notRegular(mode_t mode)
{
    if (S_ISREG(mode))
        return {};
    if (S_ISDIR(mode))
        return std::strerror(EISDIR);
    if (S_ISFIFO(mode))
        return "Not a regular file but a named pipe";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "Not a regular file but a device";
    if (S_ISSOCK(mode))
        return "Not a regular file but a socket";
    return "Not a regular file";
}

const std::string tooLarge =
    "File too large: a data file holds at most " + std::to_string(MaxDataFileBytes >> 20) + " MB";

}  // namespace

// The whole file. Plain system calls, so that every failure comes back as
// errno and is reported in the program's own words. The open never waits:
// a named pipe with no writer (as a hung share behaves) would hold the
// program for good, and an endless device would fill its memory, so the type
// is decided on the opened file before a byte is read.
DataBytes ReadDataFile(const std::string& programPath)
{
    const auto cannotOpen = [&programPath](const std::string& reason) {
        return Error("Cannot open file \"" + FullPath(programPath) + "\". " + reason);
    };
    const auto systemReason = [](int err) {
        std::string reason = std::strerror(err);
        if (err == ENOENT && WorkingFolderGone())
            reason += " (the working folder has been deleted)";
        return reason;
    };
    OpenFile file;
    file.fd = ::open(HostPath(programPath).c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (file.fd < 0) {
        const int err = errno;
        // A socket can't be opened at all; say what it is.
        struct stat st;
        if (err == ENXIO && ::stat(HostPath(programPath).c_str(), &st) == 0 && !notRegular(st.st_mode).empty())
            throw cannotOpen(notRegular(st.st_mode));
        throw cannotOpen(systemReason(err));
    }
    struct stat st;
    if (::fstat(file.fd, &st) != 0)
        throw cannotOpen(systemReason(errno));
    if (const std::string why = notRegular(st.st_mode); !why.empty())
        throw cannotOpen(why);
    if (st.st_size > MaxDataFileBytes)
        throw cannotOpen(tooLarge);
    // Read straight into the buffer, sized by the file's length and grown
    // should the file grow while it is read, but never beyond the bound.
    DataBytes bytes(static_cast<size_t>(st.st_size) + 1);
    size_t have = 0;
    for (;;) {
        if (have == bytes.size()) {
            if (bytes.size() > static_cast<size_t>(MaxDataFileBytes))
                throw cannotOpen(tooLarge);
            bytes.resize(std::min(bytes.size() * 2, static_cast<size_t>(MaxDataFileBytes) + 1));
        }
        const ssize_t got = ::read(file.fd, bytes.data() + have, bytes.size() - have);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throw cannotOpen(systemReason(errno));
        }
        if (got == 0)
            break;
        have += static_cast<size_t>(got);
    }
    bytes.resize(have);
    return bytes;
}

}  // namespace platform
