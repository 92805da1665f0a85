#include "core/history/ChangeAuthor.h"

#include <QSysInfo>

#if defined(Q_OS_UNIX)
#include <pwd.h>
#include <unistd.h>

#include <vector>
#endif

namespace {

QString accountName()
{
#if defined(Q_OS_UNIX)
    // The account the process runs as, not what the environment claims it to be.
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(std::size_t(size > 0 ? size : 16384));
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
        found != nullptr && found->pw_name != nullptr)
        return QString::fromLocal8Bit(found->pw_name);
#endif
    return QString();
}

} // namespace

ChangeAuthor ChangeAuthor::current()
{
    ChangeAuthor author;
    author.user = accountName();
    for (const char* variable : {"USER", "LOGNAME", "USERNAME"}) {
        if (!author.user.isEmpty())
            break;
        author.user = qEnvironmentVariable(variable);
    }
    author.computer = QSysInfo::machineHostName();
    return author;
}
