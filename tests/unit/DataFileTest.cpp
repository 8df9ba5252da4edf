// The one reader of data files, on what is no file or too large a file, and
// the error a player gets once the working folder is gone. Catches a reader
// that waits on a named pipe, reads an endless device or a huge file into
// memory, reports a socket in words that don't say what it is, refuses a
// file at the limit or accepts one past it, and names a path the program
// never tried ("/Data/…") after the folder was deleted.
#include "support/Program.h"
#include "support/RunawayGuard.h"

#include "platform/core/DataFile.h"
#include "platform/core/Error.h"

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The error ReadDataFile throws, or "" when it reads the file.
std::string readError(const fs::path& file)
{
    try {
        platform::ReadDataFile(file.string());
    } catch (const platform::Error& e) {
        return e.what();
    }
    return "";
}

struct Kind {
    const char* name;
    // Puts the kind of file at the path; returns false when it can't.
    bool (*make)(const fs::path&);
    const char* reason;  // the reason after the file's name; empty: it reads
};

bool makePipe(const fs::path& p) { return ::mkfifo(p.c_str(), 0644) == 0; }
bool makeZeroLink(const fs::path& p)
{
    fs::create_symlink("/dev/zero", p);
    return true;
}
bool makeRandomLink(const fs::path& p)
{
    fs::create_symlink("/dev/urandom", p);
    return true;
}
bool makeNullLink(const fs::path& p)
{
    fs::create_symlink("/dev/null", p);
    return true;
}
bool makeSocket(const fs::path& p)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (fd < 0 || p.string().size() >= sizeof address.sun_path)
        return false;
    p.string().copy(address.sun_path, sizeof address.sun_path - 1);
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);  // the socket file stays
    return bound;
}
bool makeSized(const fs::path& p, unsigned long long size)
{
    std::ofstream(p, std::ios::binary) << "x";
    fs::resize_file(p, size);
    return true;
}
bool makeAtLimit(const fs::path& p) { return makeSized(p, platform::MaxDataFileBytes); }
bool makePastLimit(const fs::path& p) { return makeSized(p, platform::MaxDataFileBytes + 1); }
bool makeSparse4G(const fs::path& p) { return makeSized(p, 4ULL << 30); }
bool makeDirectory(const fs::path& p) { return fs::create_directory(p); }

void PrintTo(const Kind& c, std::ostream* os) { *os << c.name; }

const Kind kinds[] = {
    {"NamedPipe", makePipe, "Not a regular file but a named pipe"},
    {"LinkToDevZero", makeZeroLink, "Not a regular file but a device"},
    {"LinkToDevUrandom", makeRandomLink, "Not a regular file but a device"},
    {"LinkToDevNull", makeNullLink, "Not a regular file but a device"},
    {"Socket", makeSocket, "Not a regular file but a socket"},
    {"Directory", makeDirectory, "Is a directory"},
    {"AtTheLimit", makeAtLimit, ""},
    {"OneBytePastTheLimit", makePastLimit, "File too large: a data file holds at most 64 MB"},
    {"Sparse4GB", makeSparse4G, "File too large: a data file holds at most 64 MB"},
};

class DataFileKinds : public ::testing::TestWithParam<Kind> {
protected:
    void SetUp() override
    {
        dir_ = fs::temp_directory_path() / ("korvan-datafile-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

}  // namespace

TEST_P(DataFileKinds, RefusedAtOnceWithTheFileAndWhy)
{
    const Kind& k = GetParam();
    const fs::path file = dir_ / "file.jpg";
    ASSERT_TRUE(k.make(file)) << "could not make " << file;
    RunawayGuard guard({file});
    const std::string error = readError(file);
    if (*k.reason == '\0')
        EXPECT_EQ(error, "");
    else
        EXPECT_EQ(error, "Cannot open file \"" + file.string() + "\". " + k.reason);
}

INSTANTIATE_TEST_SUITE_P(Kinds, DataFileKinds, ::testing::ValuesIn(kinds),
                         [](const auto& info) { return std::string(info.param.name); });

// The working folder deleted in the middle of a game: the click's error
// names the face's path in the folder the program had, and says that the
// folder is gone; play goes on.
TEST_F(ProgramTest, AFaceAfterTheWorkingFolderWasDeletedNamesThePathTried)
{
    StartGame(true);
    ASSERT_TRUE(errors.empty());
    const fs::path folder = fs::current_path();
    fs::remove_all(folder);
    Tick();
    ClickCard(1);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "Cannot open file \"" + (folder / "Data/Pics/Produkte/01.jpg").string() +
                             "\". No such file or directory (the working folder has been deleted)");
    EXPECT_EQ(openCount, 0);
    EXPECT_TRUE(Game->Card(1).Enabled());
    ExpectInvariants();
}
