#include "core/os/SystemCalls.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __linux__
#include <linux/fs.h>
#include <sys/ioctl.h>
#endif

namespace {

using Path = SystemCalls::Path;
using Type = SystemCalls::Type;

// One read or write call moves at most this much, so that the count fits every system's type.
constexpr std::int64_t Chunk = std::int64_t(1) << 30;

Type typeOf(mode_t mode)
{
    if (S_ISREG(mode))
        return Type::Regular;
    if (S_ISDIR(mode))
        return Type::Folder;
    if (S_ISFIFO(mode))
        return Type::Fifo;
    if (S_ISCHR(mode))
        return Type::CharDevice;
    if (S_ISBLK(mode))
        return Type::BlockDevice;
    if (S_ISSOCK(mode))
        return Type::Socket;
    if (S_ISLNK(mode))
        return Type::SymLink;
    return Type::Other;
}

template <typename Call> int retried(Call call)
{
    int result = 0;
    do {
        result = call();
    } while (result != 0 && errno == EINTR);
    return result != 0 ? errno : 0;
}

class PosixCalls final : public SystemCalls {
public:
    Status status(const Path& path, Links links) override
    {
        struct stat info {};
        const int result =
            links == Links::Follow ? ::stat(path.c_str(), &info) : ::lstat(path.c_str(), &info);
        if (result != 0) {
            const int error = errno;
            // A part of the path that is not a folder means there is no such file either; a
            // link loop or a folder that may not be read says nothing about the file.
            return Status{error == ENOENT || error == ENOTDIR ? Type::Missing : Type::Unknown, 0,
                          error};
        }
        return Status{typeOf(info.st_mode), std::int64_t(info.st_size), 0};
    }

    std::optional<Identity> identity(const Path& path) override
    {
        struct stat info {};
        if (::stat(path.c_str(), &info) != 0)
            return std::nullopt;
        return Identity{std::uint64_t(info.st_dev), std::uint64_t(info.st_ino)};
    }

    std::optional<Path> canonical(const Path& path) override
    {
        char* resolved = ::realpath(path.c_str(), nullptr);
        if (resolved == nullptr)
            return std::nullopt;
        Path canonical(resolved);
        std::free(resolved);
        return canonical;
    }

    int writableFolder(const Path& folder) override
    {
        return ::access(folder.c_str(), W_OK | X_OK) == 0 ? 0 : errno;
    }

    int heldAgainstRemoval([[maybe_unused]] const Path& path) override
    {
#ifdef __linux__
        const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return 0;
        int flags = 0;
        const bool known = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        ::close(fd);
        if (known && (flags & (FS_IMMUTABLE_FL | FS_APPEND_FL)) != 0)
            return EPERM;
#endif
        return 0;
    }

    Opened open(const Path& path, Mode mode, Links links) override
    {
        // Non-blocking only for the open, so that a pipe put in the file's place never holds
        // the program; reads and writes of a file wait as they should.
        int flags = O_CLOEXEC | O_NONBLOCK | (mode == Mode::Read ? O_RDONLY : O_RDWR);
        if (mode == Mode::CreateNew || mode == Mode::ReadWriteCreate)
            flags |= O_CREAT;
        if (mode == Mode::CreateNew)
            flags |= O_EXCL;
        if (links == Links::DoNotFollow)
            flags |= O_NOFOLLOW;
        int fd = -1;
        do {
            fd = ::open(path.c_str(), flags, 0666);
        } while (fd < 0 && errno == EINTR);
        if (fd < 0)
            return Opened{{}, Type::Unknown, 0, errno};
        struct stat info {};
        if (::fstat(fd, &info) != 0) {
            const int error = errno;
            ::close(fd);
            return Opened{{}, Type::Unknown, 0, error};
        }
        const Type type = typeOf(info.st_mode);
        if (type != Type::Regular) {
            ::close(fd);
            return Opened{{}, type, 0, 0};
        }
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        return Opened{Handle{fd}, type, std::int64_t(info.st_size), 0};
    }

    void close(Handle handle) override
    {
        if (handle.valid())
            ::close(int(handle.value));
    }

    Moved read(Handle handle, std::int64_t offset, std::byte* into, std::int64_t length) override
    {
        std::int64_t done = 0;
        while (done < length) {
            const std::int64_t step = std::min(Chunk, length - done);
            const ssize_t got =
                ::pread(int(handle.value), into + done, std::size_t(step), off_t(offset + done));
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                return Moved{done, errno};
            if (got == 0)
                break; // the file became shorter since it was opened
            done += got;
        }
        return Moved{done, 0};
    }

    Moved write(Handle handle, std::int64_t offset, const std::byte* from,
                std::int64_t length) override
    {
        std::int64_t done = 0;
        while (done < length) {
            const std::int64_t step = std::min(Chunk, length - done);
            const ssize_t put =
                ::pwrite(int(handle.value), from + done, std::size_t(step), off_t(offset + done));
            if (put < 0 && errno == EINTR)
                continue;
            // A short write is tried again: either the rest goes through or the system says
            // why it cannot (a full disk, a size limit).
            if (put < 0)
                return Moved{done, errno};
            if (put == 0)
                return Moved{done, 0};
            done += put;
        }
        return Moved{done, 0};
    }

    int sync(Handle handle) override
    {
        return retried([&] { return ::fsync(int(handle.value)); });
    }

    int truncate(Handle handle, std::int64_t length) override
    {
        return retried([&] { return ::ftruncate(int(handle.value), off_t(length)); });
    }

    int syncFolder(const Path& folder) override
    {
        // Systems that cannot sync a folder (EINVAL) or do not let it be opened keep names as
        // they keep the rest; only a failing disk is reported.
        const int fd = ::open(folder.c_str(), O_RDONLY | O_CLOEXEC | O_DIRECTORY);
        if (fd < 0)
            return 0;
        const int error = retried([&] { return ::fsync(fd); });
        ::close(fd);
        return error == EIO || error == ENOSPC ? error : 0;
    }

    int rename(const Path& from, const Path& to) override
    {
        struct stat info {};
        if (::lstat(to.c_str(), &info) == 0)
            return EEXIST;
        return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
    }

    int remove(const Path& path) override
    {
        return ::unlink(path.c_str()) == 0 ? 0 : errno;
    }

    int makeFolder(const Path& path) override
    {
        return ::mkdir(path.c_str(), 0777) == 0 ? 0 : errno;
    }
};

} // namespace

SystemCalls& SystemCalls::native()
{
    static PosixCalls calls;
    return calls;
}

SystemCalls::Handle SystemCalls::ofDescriptor(int descriptor)
{
    return descriptor >= 0 ? Handle{descriptor} : Handle{};
}
