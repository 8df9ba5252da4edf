// Mapping of the program's data paths to host paths.
#include "Paths.h"

#include <QDir>

namespace platform {

std::string HostPath(const std::string& programPath)
{
    std::string p = programPath;
    for (char& c : p)
        if (c == '\\')
            c = '/';
    return p;
}

std::string FullPath(const std::string& programPath)
{
    const std::string host = HostPath(programPath);
    if (!host.empty() && host.front() == '/')
        return host;
    return QDir::cleanPath(QDir::current().absoluteFilePath(QString::fromStdString(host)))
        .toStdString();
}

}  // namespace platform
