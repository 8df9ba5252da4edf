// Data file paths: written in the program as "Data\Pics\leer.jpg" and mapped
// to the host's separator here, in this one place.
#pragma once

#include <string>

namespace platform {

// The path with every backslash replaced by the host's directory separator.
std::string HostPath(const std::string& programPath);

// The host path made absolute against the current working directory, as the
// error messages name the file. A working folder deleted while the program
// runs still gives the path the program tried, in the folder it had.
std::string FullPath(const std::string& programPath);

// The working folder no longer exists (it was deleted while the program ran).
bool WorkingFolderGone();

}  // namespace platform
