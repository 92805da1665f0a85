/*
 * Removes the write bits from a path and, if the process can still write, sets the Linux immutable
 * flag instead. Success is checked by really opening for writing, and the destructor clears the
 * flag and restores the saved mode.
 */
#include "support/ReadOnlyPath.h"

#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif
#ifdef Q_OS_LINUX
#include <linux/fs.h>
#include <sys/ioctl.h>
#endif

ReadOnlyPath::ReadOnlyPath(QString path) : m_path(std::move(path))
{
#ifdef Q_OS_UNIX
    struct stat info {};
    if (::stat(QFile::encodeName(m_path).constData(), &info) != 0)
        return;
    // Keeps the permission and special bits; when stat fails, m_mode stays 0 and the destructor
    // leaves the mode alone.
    m_mode = info.st_mode & 07777;
    ::chmod(QFile::encodeName(m_path).constData(), m_mode & ~0222u);
    // Still writable after the chmod means the process passes permission checks, as root does.
    if (isWritable())
        m_immutable = setImmutable(true);
    m_active = !isWritable();
#endif
}

ReadOnlyPath::~ReadOnlyPath()
{
#ifdef Q_OS_UNIX
    if (m_immutable)
        setImmutable(false);
    if (m_mode != 0)
        ::chmod(QFile::encodeName(m_path).constData(), m_mode);
#endif
}

bool ReadOnlyPath::setImmutable(bool on) const
{
#ifdef Q_OS_LINUX
    // O_NONBLOCK stops the open from waiting when the path is a named pipe.
    const int fd = ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
#else
    Q_UNUSED(on);
    return false;
#endif
}

bool ReadOnlyPath::isWritable() const
{
#ifdef Q_OS_UNIX
    if (QFileInfo(m_path).isDir()) {
        // A folder counts as writable when a new name can be made in it; the probe file is removed
        // again at once.
        const QByteArray probe = QFile::encodeName(m_path + QStringLiteral("/.write-probe"));
        const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;
        ::close(fd);
        ::unlink(probe.constData());
        return true;
    }
    const int fd = ::open(QFile::encodeName(m_path).constData(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
#else
    return true;
#endif
}
