// Data files read whole into memory, so that what is decoded from them is
// decoded from bytes the program holds, not from the file itself.
#pragma once

#include <string>
#include <vector>

namespace platform {

using DataBytes = std::vector<unsigned char>;

// Far more than any picture or sound the game shows or plays (the largest
// it ships has 53 KB); a file larger than this is refused unread.
constexpr long long MaxDataFileBytes = 64LL * 1024 * 1024;

// The file's whole content. The path is written the program's way
// ("Data\\Pics\\leer.jpg"). Throws Error naming the full path and why when
// the file can't be opened or read, is no regular file (a named pipe, a
// device, a socket: never waited on, never read) or holds more than
// MaxDataFileBytes.
DataBytes ReadDataFile(const std::string& programPath);

}  // namespace platform
