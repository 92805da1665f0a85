/*
 * Lowers the soft file-size limit for the object's life and ignores SIGXFSZ, so a write past the
 * limit fails instead of ending the process; the destructor restores both.
 */
#include "support/FileSizeLimit.h"

#ifdef Q_OS_UNIX
#include <sys/resource.h>

#include <csignal>
#endif

FileSizeLimit::FileSizeLimit(qint64 bytes)
{
#ifdef Q_OS_UNIX
    rlimit limit{};
    if (getrlimit(RLIMIT_FSIZE, &limit) != 0)
        return;
    // Only the soft limit is changed and saved; the destructor rereads the hard limit and puts
    // this value back.
    m_previousLimit = limit.rlim_cur;
    // Without this the system ends the process at the limit instead of failing the write.
    m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    limit.rlim_cur = static_cast<rlim_t>(bytes);
    // setrlimit refuses a soft limit above the hard one, which leaves active() false.
    m_active = setrlimit(RLIMIT_FSIZE, &limit) == 0;
#else
    Q_UNUSED(bytes);
#endif
}

FileSizeLimit::~FileSizeLimit()
{
#ifdef Q_OS_UNIX
    if (m_active) {
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = static_cast<rlim_t>(m_previousLimit);
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    if (m_previousHandler != nullptr || m_active)
        std::signal(SIGXFSZ, m_previousHandler);
#endif
}
