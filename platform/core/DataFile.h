// Data files read whole into memory, so that what is decoded from them is
// decoded from bytes the program holds, not from the file itself.
#pragma once

#include <string>
#include <vector>

namespace platform {

using DataBytes = std::vector<unsigned char>;

// The file's whole content. The path is written the program's way
// ("Data\\Pics\\leer.jpg"); a file that can't be opened or read throws Error
// naming the full path and the system's reason.
DataBytes ReadDataFile(const std::string& programPath);

}  // namespace platform
