// Mapping of the program's data paths to host paths.
#include "Paths.h"

#include <QDir>
#include <QString>

#include <cerrno>
#include <climits>

#include <unistd.h>

namespace platform {

namespace {

// The working folder by its name. Once it is deleted the system no longer
// gives its name (getcwd fails), but the process's own link to it still
// reads as "NAME (deleted)".
std::string workingFolder()
{
    char buffer[PATH_MAX];
    if (::getcwd(buffer, sizeof buffer))
        return buffer;
    const ssize_t n = ::readlink("/proc/self/cwd", buffer, sizeof buffer - 1);
    if (n <= 0)
        return {};
    std::string link(buffer, static_cast<size_t>(n));
    const std::string deleted = " (deleted)";
    if (link.size() > deleted.size() && link.compare(link.size() - deleted.size(), deleted.size(), deleted) == 0)
        link.resize(link.size() - deleted.size());
    return link;
}

}  // namespace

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
    const QString folder = QString::fromStdString(workingFolder());
    return QDir::cleanPath(QDir(folder).absoluteFilePath(QString::fromStdString(host))).toStdString();
}

bool WorkingFolderGone()
{
    char buffer[PATH_MAX];
    return !::getcwd(buffer, sizeof buffer) && errno == ENOENT;
}

}  // namespace platform
