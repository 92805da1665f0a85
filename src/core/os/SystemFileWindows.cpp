#include "core/os/SystemCalls.h"
#include "core/os/SystemReason.h"

#include <algorithm>
#include <cerrno>
#include <string>

#include <io.h>
#include <windows.h>

namespace {

using Path = SystemCalls::Path;
using Type = SystemCalls::Type;

// One ReadFile or WriteFile moves at most this much, so that the count fits a DWORD.
constexpr std::int64_t Chunk = std::int64_t(1) << 30;

int lastError()
{
    return SystemReason::fromWindows(GetLastError());
}

HANDLE handleOf(SystemCalls::Handle handle)
{
    return reinterpret_cast<HANDLE>(handle.value);
}

SystemCalls::Handle fromHandle(HANDLE handle)
{
    return SystemCalls::Handle{reinterpret_cast<std::intptr_t>(handle)};
}

// The path as the wide calls take it. A path longer than the old limit of MAX_PATH characters
// (248 for a folder) is made absolute and given the \\?\ prefix, so that a deep folder on a
// file server works as a short one does.
std::wstring wide(const Path& path)
{
    std::wstring text = path.native();
    std::replace(text.begin(), text.end(), L'/', L'\\');
    constexpr std::size_t ShortEnough = 240;
    if (text.size() < ShortEnough || text.starts_with(L"\\\\?\\"))
        return text;
    const DWORD needed = GetFullPathNameW(text.c_str(), 0, nullptr, nullptr);
    if (needed == 0)
        return text;
    std::wstring full(needed, L'\0');
    const DWORD got = GetFullPathNameW(text.c_str(), needed, full.data(), nullptr);
    if (got == 0 || got >= needed)
        return text;
    full.resize(got);
    if (full.starts_with(L"\\\\"))
        return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

// The path the system gives back, without the prefix that only long paths need.
Path unprefixed(std::wstring text)
{
    if (text.starts_with(L"\\\\?\\UNC\\"))
        return Path(L"\\\\" + text.substr(8));
    if (text.starts_with(L"\\\\?\\"))
        return Path(text.substr(4));
    return Path(text);
}

// Opens what lies at a path only to look at it: no access to its bytes, so that no other
// program's sharing is in the way, and nothing changes.
HANDLE openToLook(const Path& path, bool followLinks)
{
    DWORD flags = FILE_FLAG_BACKUP_SEMANTICS;
    if (!followLinks)
        flags |= FILE_FLAG_OPEN_REPARSE_POINT;
    return CreateFileW(wide(path).c_str(), FILE_READ_ATTRIBUTES,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, flags, nullptr);
}

bool isLinkTag(DWORD tag)
{
    return tag == IO_REPARSE_TAG_SYMLINK || tag == IO_REPARSE_TAG_MOUNT_POINT;
}

// What an open handle is, and its length.
SystemCalls::Status statusOf(HANDLE handle, bool linkItself)
{
    switch (GetFileType(handle)) {
    case FILE_TYPE_CHAR:
        return SystemCalls::Status{Type::CharDevice, 0, 0};
    case FILE_TYPE_PIPE:
        return SystemCalls::Status{Type::Fifo, 0, 0};
    case FILE_TYPE_DISK:
        break;
    default:
        return SystemCalls::Status{Type::Other, 0, 0};
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(handle, &info))
        return SystemCalls::Status{Type::Unknown, 0, lastError()};
    if (linkItself && (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        FILE_ATTRIBUTE_TAG_INFO tag{};
        if (GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag, sizeof tag) &&
            isLinkTag(tag.ReparseTag))
            return SystemCalls::Status{Type::SymLink, 0, 0};
    }
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return SystemCalls::Status{Type::Folder, 0, 0};
    const std::int64_t size =
        std::int64_t((std::uint64_t(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
    return SystemCalls::Status{Type::Regular, size, 0};
}

// A scanner or a backup that opens a file the moment it is closed holds it for a moment; the
// step is tried again for a little while before its failure is told. A name that another
// program holds open is refused as a sharing violation or, for a rename over it or a removal,
// as access denied.
template <typename Call> BOOL heldForAMoment(Call call)
{
    constexpr int Tries = 10;
    BOOL done = call();
    for (int i = 1; i < Tries && !done; ++i) {
        const DWORD code = GetLastError();
        if (code != ERROR_SHARING_VIOLATION && code != ERROR_LOCK_VIOLATION &&
            code != ERROR_ACCESS_DENIED)
            break;
        Sleep(50);
        done = call();
    }
    return done;
}

class WindowsCalls final : public SystemCalls {
public:
    Status status(const Path& path, Links links) override
    {
        const HANDLE handle = openToLook(path, links == Links::Follow);
        if (handle == INVALID_HANDLE_VALUE) {
            const int error = lastError();
            return Status{error == ENOENT || error == ENOTDIR ? Type::Missing : Type::Unknown, 0,
                          error};
        }
        const Status status = statusOf(handle, links == Links::DoNotFollow);
        CloseHandle(handle);
        return status;
    }

    std::optional<Identity> identity(const Path& path) override
    {
        // The C library has no file number on Windows; the volume and the file index are it.
        const HANDLE handle = openToLook(path, true);
        if (handle == INVALID_HANDLE_VALUE)
            return std::nullopt;
        BY_HANDLE_FILE_INFORMATION info{};
        const bool known = GetFileInformationByHandle(handle, &info) != 0;
        CloseHandle(handle);
        if (!known)
            return std::nullopt;
        return Identity{info.dwVolumeSerialNumber,
                        (std::uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
    }

    std::optional<Path> canonical(const Path& path) override
    {
        const HANDLE handle = openToLook(path, true);
        if (handle == INVALID_HANDLE_VALUE)
            return std::nullopt;
        std::wstring text(MAX_PATH, L'\0');
        DWORD length = GetFinalPathNameByHandleW(handle, text.data(), DWORD(text.size()),
                                                 FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (length >= text.size()) {
            text.resize(length + 1);
            length = GetFinalPathNameByHandleW(handle, text.data(), DWORD(text.size()),
                                               FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        }
        CloseHandle(handle);
        if (length == 0 || length >= text.size())
            return std::nullopt;
        text.resize(length);
        return unprefixed(text);
    }

    int writableFolder(const Path& folder) override
    {
        // The folder's read-only attribute means nothing on Windows; its access list says
        // whether files may be added.
        const HANDLE handle =
            CreateFileW(wide(folder).c_str(), FILE_ADD_FILE,
                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (handle == INVALID_HANDLE_VALUE)
            return lastError();
        CloseHandle(handle);
        return 0;
    }

    int heldAgainstRemoval(const Path& path) override
    {
        const DWORD attributes = GetFileAttributesW(wide(path).c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0)
            return EACCES;
        return 0;
    }

    Opened open(const Path& path, Mode mode, Links links) override
    {
        DWORD access = GENERIC_READ;
        if (mode != Mode::Read)
            access |= GENERIC_WRITE;
        DWORD disposition = OPEN_EXISTING;
        if (mode == Mode::ReadWriteCreate)
            disposition = OPEN_ALWAYS;
        else if (mode == Mode::CreateNew)
            disposition = CREATE_NEW;
        DWORD flags = FILE_ATTRIBUTE_NORMAL;
        if (links == Links::DoNotFollow)
            flags |= FILE_FLAG_OPEN_REPARSE_POINT;
        // Shared for reading and writing, as the files always were; never inherited by the
        // programs this one starts (no security attributes).
        const HANDLE handle =
            CreateFileW(wide(path).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                        disposition, flags, nullptr);
        if (handle == INVALID_HANDLE_VALUE)
            return Opened{{}, Type::Unknown, 0, lastError()};
        // What was opened may not be what was looked at a moment before.
        const Status status = statusOf(handle, links == Links::DoNotFollow);
        if (status.type != Type::Regular) {
            CloseHandle(handle);
            return Opened{{}, status.type, 0, status.error};
        }
        return Opened{fromHandle(handle), Type::Regular, status.size, 0};
    }

    void close(Handle handle) override
    {
        if (handle.valid())
            CloseHandle(handleOf(handle));
    }

    Moved read(Handle handle, std::int64_t offset, std::byte* into, std::int64_t length) override
    {
        std::int64_t done = 0;
        while (done < length) {
            const DWORD step = DWORD(std::min(Chunk, length - done));
            OVERLAPPED at{};
            at.Offset = DWORD(std::uint64_t(offset + done) & 0xFFFFFFFF);
            at.OffsetHigh = DWORD(std::uint64_t(offset + done) >> 32);
            DWORD got = 0;
            if (!ReadFile(handleOf(handle), into + done, step, &got, &at)) {
                if (GetLastError() == ERROR_HANDLE_EOF)
                    break;
                return Moved{done, lastError()};
            }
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
            const DWORD step = DWORD(std::min(Chunk, length - done));
            OVERLAPPED at{};
            at.Offset = DWORD(std::uint64_t(offset + done) & 0xFFFFFFFF);
            at.OffsetHigh = DWORD(std::uint64_t(offset + done) >> 32);
            DWORD put = 0;
            if (!WriteFile(handleOf(handle), from + done, step, &put, &at))
                return Moved{done, lastError()};
            if (put == 0)
                return Moved{done, 0};
            done += put;
        }
        return Moved{done, 0};
    }

    int sync(Handle handle) override
    {
        return FlushFileBuffers(handleOf(handle)) ? 0 : lastError();
    }

    int truncate(Handle handle, std::int64_t length) override
    {
        FILE_END_OF_FILE_INFO end{};
        end.EndOfFile.QuadPart = length;
        return SetFileInformationByHandle(handleOf(handle), FileEndOfFileInfo, &end, sizeof end)
                   ? 0
                   : lastError();
    }

    int syncFolder(const Path&) override
    {
        // A folder cannot be flushed on Windows: its names are the file system's journal's, and
        // renames are written through before they return (MOVEFILE_WRITE_THROUGH).
        return 0;
    }

    int rename(const Path& from, const Path& to) override
    {
        // Without MOVEFILE_REPLACE_EXISTING the system itself refuses a name that is taken.
        const std::wstring source = wide(from);
        const std::wstring target = wide(to);
        return heldForAMoment([&] {
            return MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH);
        })
                   ? 0
                   : lastError();
    }

    int remove(const Path& path) override
    {
        const std::wstring name = wide(path);
        return heldForAMoment([&] { return DeleteFileW(name.c_str()); }) ? 0 : lastError();
    }

    int makeFolder(const Path& path) override
    {
        return CreateDirectoryW(wide(path).c_str(), nullptr) ? 0 : lastError();
    }
};

} // namespace

SystemCalls& SystemCalls::native()
{
    static WindowsCalls calls;
    return calls;
}

SystemCalls::Handle SystemCalls::ofDescriptor(int descriptor)
{
    if (descriptor < 0)
        return Handle{};
    // -2 for a descriptor without a file behind it (a console program's missing output).
    const std::intptr_t handle = _get_osfhandle(descriptor);
    return handle >= 0 ? Handle{handle} : Handle{};
}
