#include "core/os/SystemCalls.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <random>
#include <string>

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

int closed(int fd)
{
    return ::close(fd) != 0 ? errno : 0;
}

// Six letters and digits after the target's name, as Qt's own save files have; a name taken
// meanwhile is never used, another is drawn.
Path nameBeside(const Path& target)
{
    static constexpr char Letters[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937_64 draw{std::random_device{}()};
    std::string suffix = ".";
    for (int i = 0; i < 6; ++i)
        suffix += Letters[draw() % (sizeof(Letters) - 1)];
    Path name = target;
    name += suffix;
    return name;
}

// The file a link at path leads to, through every link on the way; a link that leads nowhere
// still names the file that will be made.
Path followLinks(Path path)
{
    constexpr int MostLinks = 128;
    for (int i = 0; i < MostLinks; ++i) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return path;
        std::string target(PATH_MAX, '\0');
        const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
        if (length < 0 || std::size_t(length) >= target.size())
            return path;
        target.resize(std::size_t(length));
        const Path next(target);
        path = next.is_absolute() ? next : path.parent_path() / next;
    }
    return path;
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

    Temporary createTemporary(const Path& target) override
    {
        Temporary temporary;
        temporary.target = followLinks(target);
        const Path folder =
            temporary.target.has_parent_path() ? temporary.target.parent_path() : Path(".");
        struct stat existing {};
        const bool exists = ::stat(temporary.target.c_str(), &existing) == 0;
        // Nobody else may read the new bytes before they have the old file's permissions.
        const mode_t mode = exists ? 0600 : 0666;
        int fd = -1;
#ifdef O_TMPFILE
        do {
            fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
        } while (fd < 0 && errno == EINTR);
        if (fd < 0 && errno != EOPNOTSUPP && errno != EISDIR) {
            temporary.error = errno;
            return temporary;
        }
#endif
        // Where the system has no files without a name, the temporary gets one, as Qt's save
        // files do.
        for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
            const Path name = nameBeside(temporary.target);
            do {
                fd = ::open(name.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, mode);
            } while (fd < 0 && errno == EINTR);
            if (fd < 0 && errno != EEXIST) {
                temporary.error = errno;
                return temporary;
            }
            if (fd >= 0)
                temporary.name = name;
        }
        if (fd < 0) {
            temporary.error = EEXIST;
            return temporary;
        }
        if (exists)
            ::fchmod(fd, existing.st_mode & 07777);
        temporary.handle = Handle{fd};
        return temporary;
    }

    int replace(Temporary& temporary) override
    {
        const int fd = int(temporary.handle.value);
        temporary.handle = Handle{};
        if (!temporary.name.empty()) {
            int error = closed(fd);
            if (error == 0)
                error = ::rename(temporary.name.c_str(), temporary.target.c_str()) == 0 ? 0 : errno;
            if (error != 0)
                ::unlink(temporary.name.c_str());
            return error;
        }
        // A file without a name gets one beside the target first; renaming that over the
        // target is the one step that puts the new file in place.
        const std::string self = "/proc/self/fd/" + std::to_string(fd);
        int error = EEXIST;
        Path linked;
        for (int attempt = 0; error == EEXIST && attempt < 100; ++attempt) {
            linked = nameBeside(temporary.target);
            error =
                ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, linked.c_str(), AT_SYMLINK_FOLLOW) == 0
                    ? 0
                    : errno;
        }
        if (error == 0 && ::rename(linked.c_str(), temporary.target.c_str()) != 0) {
            error = errno;
            ::unlink(linked.c_str());
        }
        // The bytes were synced before; once renamed, the new file is in place whatever the
        // closing says.
        ::close(fd);
        return error;
    }

    void discard(Temporary& temporary) override
    {
        close(temporary.handle);
        temporary.handle = Handle{};
        if (!temporary.name.empty())
            ::unlink(temporary.name.c_str());
        temporary.name.clear();
    }
};

} // namespace

SystemCalls& SystemCalls::native()
{
    static PosixCalls calls;
    return calls;
}
