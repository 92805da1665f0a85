/*
 * Maps a Windows error code from GetLastError onto the error number of the same cause, so
 * SystemReason::of words a Windows failure as it would a POSIX one. Codes that show the user one
 * cause share a number: every not-found code becomes ENOENT, and every code where another program
 * holds the file becomes EBUSY. A code with no counterpart is moved above WindowsBase, where it
 * stays recognisable.
 */
#include "core/os/SystemReason.h"

#include <cerrno>

#include <windows.h>

namespace {

// Not in every version of the headers.
constexpr unsigned long DiskQuotaExceeded = 1295;

} // namespace

namespace SystemReason {

int fromWindows(unsigned long code)
{
    switch (code) {
    case ERROR_SUCCESS:
        return 0;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_BAD_PATHNAME:
        return ENOENT;
    case ERROR_DIRECTORY:
        return ENOTDIR;
    case ERROR_ACCESS_DENIED:
    case ERROR_CANNOT_MAKE:
    case ERROR_CANT_ACCESS_FILE:
        return EACCES;
    case ERROR_PRIVILEGE_NOT_HELD:
        return EPERM;
    case ERROR_WRITE_PROTECT:
        return EROFS;
    // Another program holds the file: an antivirus scanner, a backup, an editor that has it open.
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_USER_MAPPED_FILE:
    case ERROR_DELETE_PENDING:
    case ERROR_BUSY:
        return EBUSY;
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_DISK_FULL:
        return ENOSPC;
    // Where the C library has EDQUOT, the quota keeps its own wording; otherwise it reads as a
    // full disk.
    case DiskQuotaExceeded:
#ifdef EDQUOT
        return EDQUOT;
#else
        return ENOSPC;
#endif
    case ERROR_FILE_TOO_LARGE:
        return EFBIG;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return EEXIST;
    case ERROR_TOO_MANY_OPEN_FILES:
        return EMFILE;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
    case ERROR_NOT_ENOUGH_QUOTA:
        return ENOMEM;
    case ERROR_INVALID_HANDLE:
        return EBADF;
    case ERROR_FILENAME_EXCED_RANGE:
        return ENAMETOOLONG;
    case ERROR_NOT_SAME_DEVICE:
        return EXDEV;
    case ERROR_CRC:
    case ERROR_SEEK:
    case ERROR_SECTOR_NOT_FOUND:
    case ERROR_WRITE_FAULT:
    case ERROR_READ_FAULT:
    case ERROR_GEN_FAILURE:
    case ERROR_IO_DEVICE:
    // A network failure partway through a step is reported as a read or write error.
    case ERROR_UNEXP_NET_ERR:
        return EIO;
    case ERROR_NOT_READY:
        return ENXIO;
    case ERROR_DEV_NOT_EXIST:
        return ENODEV;
    case ERROR_NETNAME_DELETED:
        return NetworkFileGone;
    case ERROR_INVALID_PARAMETER:
    case ERROR_INVALID_NAME:
    case ERROR_INVALID_FUNCTION:
        return EINVAL;
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
        return EPIPE;
#ifdef ELOOP
    // Without ELOOP or ETIMEDOUT in the C library, these codes fall to the default and are shown
    // by their Windows number.
    case ERROR_CANT_RESOLVE_FILENAME:
        return ELOOP;
#endif
#ifdef ETIMEDOUT
    case ERROR_TIMEOUT:
    case ERROR_SEM_TIMEOUT:
        return ETIMEDOUT;
#endif
    default:
        // Only the low 24 bits are kept, so the sum stays inside int: code 1234 becomes 0x10000 +
        // 1234 = 66770, which of() shows as 1234.
        return WindowsBase + int(code & 0xFFFFFF);
    }
}

} // namespace SystemReason
