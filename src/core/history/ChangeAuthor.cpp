#include "core/history/ChangeAuthor.h"

#include "core/os/SystemProcess.h"

#include <QSysInfo>

ChangeAuthor ChangeAuthor::current()
{
    ChangeAuthor author;
    // The account the process runs as, not what the environment claims it to be.
    author.user = QString::fromStdString(SystemProcess::accountName());
    for (const char* variable : {"USER", "LOGNAME", "USERNAME"}) {
        if (!author.user.isEmpty())
            break;
        author.user = qEnvironmentVariable(variable);
    }
    author.computer = QSysInfo::machineHostName();
    return author;
}
