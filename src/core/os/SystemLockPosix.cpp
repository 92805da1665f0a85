#include "core/os/SystemLock.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The file name of the program process pid runs; "" where the system cannot tell (no /proc),
// and a name no program has when the process is gone or hidden.
std::string nameOf(std::int64_t pid)
{
#ifdef __linux__
    struct stat proc {};
    if (::stat("/proc/self/exe", &proc) != 0)
        return std::string();
    const std::string link = "/proc/" + std::to_string(pid) + "/exe";
    std::string target(PATH_MAX, '\0');
    const ssize_t length = ::readlink(link.c_str(), target.data(), target.size());
    if (length <= 0)
        return "/";
    target.resize(std::size_t(length));
    const std::string deleted = " (deleted)";
    if (target.ends_with(deleted))
        target.resize(target.size() - deleted.size());
    return target.substr(target.find_last_of('/') + 1);
#else
    (void)pid;
    return std::string();
#endif
}

bool holdExclusively(int fd)
{
    return ::flock(fd, LOCK_EX | LOCK_NB) == 0;
}

} // namespace

namespace SystemLock {

std::int64_t processId()
{
    return std::int64_t(::getpid());
}

std::string ownName()
{
    return nameOf(processId());
}

std::string hostName()
{
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0)
        return std::string();
    return std::string(name);
}

bool isRunning(std::int64_t pid, const std::string& name)
{
    if (pid <= 0 || pid > std::int64_t(INT_MAX))
        return false;
    if (::kill(pid_t(pid), 0) == -1 && errno == ESRCH)
        return false;
    const std::string running = nameOf(pid);
    return running.empty() || running == name;
}

Taken take(const SystemCalls::Path& path, const std::string& bytes)
{
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return Taken{{}, errno};
    // Held from the start, so that nobody takes it away as a stale lock while it is written.
    holdExclusively(fd);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0) {
            const int error = put < 0 ? errno : EIO;
            ::unlink(path.c_str());
            ::close(fd);
            return Taken{{}, error};
        }
        done += std::size_t(put);
    }
    ::fsync(fd);
    return Taken{SystemCalls::Handle{fd}, 0};
}

void release(const SystemCalls::Path& path, SystemCalls::Handle handle)
{
    if (!handle.valid())
        return;
    ::unlink(path.c_str());
    ::close(int(handle.value));
}

bool removeUnheld(const SystemCalls::Path& path)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    // Removed only while this process holds it, and only when the name still leads to it: a
    // copy that took the folder a moment ago keeps its new lock.
    bool removed = false;
    struct stat held {};
    struct stat named {};
    if (holdExclusively(fd) && ::fstat(fd, &held) == 0 && ::lstat(path.c_str(), &named) == 0 &&
        held.st_dev == named.st_dev && held.st_ino == named.st_ino)
        removed = ::unlink(path.c_str()) == 0;
    ::close(fd);
    return removed;
}

} // namespace SystemLock
