#include "core/store/SystemFile.h"

#include "core/store/FileReason.h"
#include "core/store/WriteFaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>

#ifdef Q_OS_WIN
#include <windows.h>

#include <direct.h>
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#include <sys/types.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif
#ifdef Q_OS_LINUX
#include <linux/fs.h>
#include <sys/ioctl.h>
#endif

namespace {

// One read or write call moves at most this much, so that the count fits every system's type.
constexpr qint64 Chunk = qint64(1) << 30;

#ifdef Q_OS_WIN
using StatBuffer = struct _stat64;

const wchar_t* wide(const QString& path)
{
    return reinterpret_cast<const wchar_t*>(path.utf16());
}

int statPath(const QString& path, StatBuffer& info)
{
    return _wstat64(wide(QDir::toNativeSeparators(path)), &info);
}

// Windows has no lstat; a link is told apart by Qt, before its target is looked at.
int lstatPath(const QString& path, StatBuffer& info)
{
    return _wstat64(wide(QDir::toNativeSeparators(path)), &info);
}

FileKind::Type typeOf(unsigned short mode)
{
    switch (mode & _S_IFMT) {
    case _S_IFREG:
        return FileKind::Type::Regular;
    case _S_IFDIR:
        return FileKind::Type::Folder;
    case _S_IFCHR:
        return FileKind::Type::CharDevice;
#ifdef _S_IFIFO
    case _S_IFIFO:
        return FileKind::Type::Fifo;
#endif
    default:
        return FileKind::Type::Other;
    }
}
#else
using StatBuffer = struct stat;

int statPath(const QString& path, StatBuffer& info)
{
    return ::stat(SystemFile::encodedName(path).constData(), &info);
}

int lstatPath(const QString& path, StatBuffer& info)
{
    return ::lstat(SystemFile::encodedName(path).constData(), &info);
}

FileKind::Type typeOf(mode_t mode)
{
    if (S_ISREG(mode))
        return FileKind::Type::Regular;
    if (S_ISDIR(mode))
        return FileKind::Type::Folder;
    if (S_ISFIFO(mode))
        return FileKind::Type::Fifo;
    if (S_ISCHR(mode))
        return FileKind::Type::CharDevice;
    if (S_ISBLK(mode))
        return FileKind::Type::BlockDevice;
    if (S_ISSOCK(mode))
        return FileKind::Type::Socket;
    if (S_ISLNK(mode))
        return FileKind::Type::SymLink;
    return FileKind::Type::Other;
}
#endif

QString reasonOf(int error)
{
    return FileReason::fromErrno(error);
}

} // namespace

QString FileKind::name() const
{
    switch (type) {
    case Type::Missing:
        return QStringLiteral("ありません");
    case Type::Regular:
        return QStringLiteral("ファイル");
    case Type::Folder:
        return QStringLiteral("フォルダー");
    case Type::Fifo:
        return QStringLiteral("名前付きパイプ");
    case Type::CharDevice:
        return QStringLiteral("デバイス");
    case Type::BlockDevice:
        return QStringLiteral("ブロックデバイス");
    case Type::Socket:
        return QStringLiteral("ソケット");
    case Type::SymLink:
        return QStringLiteral("シンボリックリンク");
    case Type::Other:
        return QStringLiteral("特殊なファイル");
    case Type::Unknown:
        break;
    }
    return FileReason::fromErrno(error);
}

SystemFile::~SystemFile()
{
    close();
}

SystemFile::SystemFile(SystemFile&& other) noexcept
    : m_path(std::move(other.m_path)), m_fd(other.m_fd), m_size(other.m_size),
      m_error(other.m_error)
{
    other.m_fd = -1;
}

SystemFile& SystemFile::operator=(SystemFile&& other) noexcept
{
    if (this != &other) {
        close();
        m_path = std::move(other.m_path);
        m_fd = other.m_fd;
        m_size = other.m_size;
        m_error = other.m_error;
        other.m_fd = -1;
    }
    return *this;
}

QString SystemFile::shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

QString SystemFile::tooLarge(const QString& path, qint64 size, qint64 limit)
{
    return QStringLiteral("ファイル「%1」は%2バイトあり、読み込める大きさ（%3バイト）を超えて"
                          "います。")
        .arg(shown(path))
        .arg(size)
        .arg(limit);
}

QString SystemFile::notAFile(const QString& path, const FileKind& kind)
{
    return QStringLiteral("「%1」はファイルではありません（%2）。").arg(shown(path), kind.name());
}

QString SystemFile::missing(const QString& path)
{
    return QStringLiteral("ファイル「%1」がありません。").arg(shown(path));
}

FileKind SystemFile::kindOf(const QString& path)
{
    FileKind kind;
    StatBuffer info{};
    if (statPath(path, info) != 0) {
        kind.error = errno;
        // A part of the path that is not a folder means there is no such file either; a link
        // loop or a folder that may not be read says nothing about the file and is reported.
        kind.type = kind.error == ENOENT || kind.error == ENOTDIR ? FileKind::Type::Missing
                                                                  : FileKind::Type::Unknown;
        return kind;
    }
    kind.type = typeOf(info.st_mode);
    kind.size = info.st_size;
    return kind;
}

FileKind SystemFile::linkKindOf(const QString& path)
{
#ifdef Q_OS_WIN
    if (QFileInfo(path).isSymLink()) {
        FileKind kind;
        kind.type = FileKind::Type::SymLink;
        return kind;
    }
#endif
    FileKind kind;
    StatBuffer info{};
    if (lstatPath(path, info) != 0) {
        kind.error = errno;
        kind.type = kind.error == ENOENT || kind.error == ENOTDIR ? FileKind::Type::Missing
                                                                  : FileKind::Type::Unknown;
        return kind;
    }
    kind.type = typeOf(info.st_mode);
    kind.size = info.st_size;
    return kind;
}

std::optional<FileIdentity> SystemFile::identityOf(const QString& path)
{
#ifdef Q_OS_WIN
    // The C library has no file number on Windows; the volume and the file index are it.
    const HANDLE handle = CreateFileW(wide(QDir::toNativeSeparators(path)), 0,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = GetFileInformationByHandle(handle, &info) != 0;
    CloseHandle(handle);
    if (!known)
        return std::nullopt;
    return FileIdentity{info.dwVolumeSerialNumber,
                        (quint64(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
#else
    StatBuffer info{};
    if (statPath(path, info) != 0)
        return std::nullopt;
    return FileIdentity{quint64(info.st_dev), quint64(info.st_ino)};
#endif
}

QString SystemFile::canonicalPath(const QString& path)
{
#ifdef Q_OS_WIN
    return QFileInfo(path).canonicalFilePath();
#else
    char* resolved = ::realpath(encodedName(path).constData(), nullptr);
    if (resolved == nullptr)
        return QString();
    const QString canonical = decodedName(QByteArray(resolved));
    ::free(resolved);
    return canonical;
#endif
}

QByteArray SystemFile::encodedName(const QString& path)
{
    if (!hasUndecodedBytes(path))
        return QFile::encodeName(path);
    QByteArray bytes;
    QString run;
    for (qsizetype i = 0; i < path.size(); ++i) {
        const char16_t unit = path[i].unicode();
        const bool escaped =
            unit >= 0xDC80 && unit <= 0xDCFF && (i == 0 || !path[i - 1].isHighSurrogate());
        if (!escaped) {
            run += path[i];
            continue;
        }
        bytes += QFile::encodeName(run);
        run.clear();
        bytes += char(unit - 0xDC00);
    }
    return bytes + QFile::encodeName(run);
}

QString SystemFile::decodedName(const QByteArray& bytes)
{
    QString name;
    name.reserve(bytes.size());
    qsizetype at = 0;
    while (at < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[at]);
        int length = 0;
        char32_t lowest = 0;
        if (lead < 0x80) {
            length = 1;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            lowest = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            lowest = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            lowest = 0x10000;
        }
        // A whole UTF-8 character: no overlong form, no surrogate, nothing past U+10FFFF.
        bool valid = length > 0 && at + length <= bytes.size();
        char32_t code = length == 1 ? lead : lead & (0xFF >> (length + 1));
        for (int i = 1; valid && i < length; ++i) {
            const auto next = static_cast<unsigned char>(bytes[at + i]);
            valid = (next & 0xC0) == 0x80;
            code = (code << 6) | (next & 0x3F);
        }
        valid = valid && code >= lowest && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
        if (valid) {
            name += QString::fromUtf8(bytes.constData() + at, length);
            at += length;
        } else {
            name += QChar(char16_t(0xDC00 + lead));
            ++at;
        }
    }
    return name;
}

bool SystemFile::hasUndecodedBytes(const QString& path)
{
    for (qsizetype i = 0; i < path.size(); ++i) {
        const char16_t unit = path[i].unicode();
        if (unit >= 0xDC80 && unit <= 0xDCFF && (i == 0 || !path[i - 1].isHighSurrogate()))
            return true;
    }
    return false;
}

Status SystemFile::requireRemovable(const QString& path)
{
    if (Status folder = requireWritableFolder(QFileInfo(path).absolutePath()); !folder.ok())
        return folder;
    const QString held = QStringLiteral("ファイル「%1」を削除できません（%2）。");
#ifdef Q_OS_WIN
    if (_waccess(wide(QDir::toNativeSeparators(path)), 2) != 0 && errno == EACCES)
        return Status::failure(held.arg(shown(path), reasonOf(EACCES)));
#elif defined(Q_OS_LINUX)
    const int fd = ::open(encodedName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
        int flags = 0;
        const bool known = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        ::close(fd);
        if (known && (flags & (FS_IMMUTABLE_FL | FS_APPEND_FL)) != 0)
            return Status::failure(held.arg(shown(path), reasonOf(EPERM)));
    }
#endif
    return Status::success();
}

Status SystemFile::requireWritableFolder(const QString& folder)
{
#ifdef Q_OS_WIN
    const int result = _waccess(wide(QDir::toNativeSeparators(folder)), 2);
#else
    const int result = ::access(encodedName(folder).constData(), W_OK | X_OK);
#endif
    if (result == 0)
        return Status::success();
    return Status::failure(QStringLiteral("フォルダー「%1」に書き込めません（%2）。")
                               .arg(shown(folder), reasonOf(errno)));
}

Status SystemFile::requireRegular(const QString& path)
{
    const FileKind kind = kindOf(path);
    if (kind.isRegular())
        return Status::success();
    if (kind.type == FileKind::Type::Missing)
        return Status::failure(missing(path));
    if (kind.type == FileKind::Type::Unknown)
        return Status::failure(QStringLiteral("ファイル「%1」を開けません（%2）。")
                                   .arg(shown(path), reasonOf(kind.error)));
    return Status::failure(notAFile(path, kind));
}

Status SystemFile::fail(const QString& sentence, int error)
{
    m_error = error;
    return Status::failure(sentence.arg(shown(m_path), reasonOf(error)));
}

Status SystemFile::open(const QString& path, Mode mode, Links links)
{
    close();
    m_path = path;
    m_error = 0;
    const QString openFailed = QStringLiteral("ファイル「%1」を開けません（%2）。");

    // Looked at before opening, so that opening never waits on a pipe or touches a device.
    const FileKind kind = links == Links::Follow ? kindOf(path) : linkKindOf(path);
    const bool creates = mode == Mode::CreateNew || mode == Mode::ReadWriteCreate;
    if (kind.type == FileKind::Type::Unknown)
        return fail(openFailed, kind.error);
    if (kind.type == FileKind::Type::Missing && !creates)
        return fail(openFailed, kind.error);
    if (kind.exists() && mode == Mode::CreateNew)
        return fail(openFailed, EEXIST);
    if (kind.exists() && !kind.isRegular()) {
        m_error = 0;
        return Status::failure(notAFile(path, kind));
    }
    if (!kind.exists()) {
        const WriteFaults::Verdict verdict = WriteFaults::step(WriteFaults::Kind::Create);
        if (!verdict.proceed)
            return fail(openFailed, verdict.error);
    }

#ifdef Q_OS_WIN
    int flags = _O_BINARY | _O_NOINHERIT | (mode == Mode::Read ? _O_RDONLY : _O_RDWR);
    if (creates)
        flags |= _O_CREAT;
    if (mode == Mode::CreateNew)
        flags |= _O_EXCL;
    int fd = -1;
    const errno_t opened = _wsopen_s(&fd, wide(QDir::toNativeSeparators(path)), flags, _SH_DENYNO,
                                     _S_IREAD | _S_IWRITE);
    if (opened != 0)
        return fail(openFailed, opened);
    StatBuffer info{};
    if (_fstat64(fd, &info) != 0) {
        const int error = errno;
        _close(fd);
        return fail(openFailed, error);
    }
#else
    int flags = O_CLOEXEC | O_NONBLOCK | (mode == Mode::Read ? O_RDONLY : O_RDWR);
    if (creates)
        flags |= O_CREAT;
    if (mode == Mode::CreateNew)
        flags |= O_EXCL;
    if (links == Links::DoNotFollow)
        flags |= O_NOFOLLOW;
    int fd = -1;
    do {
        fd = ::open(encodedName(path).constData(), flags, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return fail(openFailed, errno);
    StatBuffer info{};
    if (::fstat(fd, &info) != 0) {
        const int error = errno;
        ::close(fd);
        return fail(openFailed, error);
    }
#endif
    // What was opened may not be what was looked at a moment before.
    const FileKind::Type type = typeOf(info.st_mode);
    if (type != FileKind::Type::Regular) {
#ifdef Q_OS_WIN
        _close(fd);
#else
        ::close(fd);
#endif
        FileKind opened;
        opened.type = type;
        return Status::failure(notAFile(path, opened));
    }
#ifndef Q_OS_WIN
    // Non-blocking was only for the open; reads and writes of a file wait as they should.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
#endif
    m_fd = fd;
    m_size = info.st_size;
    if (creates && !kind.exists()) {
        if (Status synced = syncFolderOf(path); !synced.ok()) {
            close();
            return synced;
        }
    }
    return Status::success();
}

void SystemFile::close()
{
    if (m_fd < 0)
        return;
#ifdef Q_OS_WIN
    _close(m_fd);
#else
    ::close(m_fd);
#endif
    m_fd = -1;
}

Result<QByteArray> SystemFile::read(qint64 offset, qint64 length)
{
    const QString readFailed = QStringLiteral("ファイル「%1」を読めません（%2）。");
    const qint64 wanted = qBound<qint64>(0, qMin(length, m_size - offset), m_size);
    QByteArray bytes(wanted, Qt::Uninitialized);
    qint64 done = 0;
    while (done < wanted) {
        const qint64 step = qMin(Chunk, wanted - done);
#ifdef Q_OS_WIN
        qint64 got = -1;
        if (_lseeki64(m_fd, offset + done, SEEK_SET) >= 0)
            got = _read(m_fd, bytes.data() + done, static_cast<unsigned int>(step));
#else
        const ssize_t got = ::pread(m_fd, bytes.data() + done, static_cast<size_t>(step),
                                    static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
#endif
        if (got < 0)
            return Result<QByteArray>::failure(fail(readFailed, errno));
        if (got == 0)
            break; // the file became shorter since it was opened
        done += got;
    }
    bytes.truncate(done);
    return Result<QByteArray>::success(bytes);
}

Status SystemFile::write(qint64 offset, QByteArrayView bytes)
{
    const QString writeFailed = QStringLiteral("ファイル「%1」に書き込めません（%2）。");
    const WriteFaults::Verdict verdict = WriteFaults::step(WriteFaults::Kind::Write, bytes.size());
    const qint64 total = verdict.proceed ? bytes.size() : verdict.allowed;
    qint64 done = 0;
    while (done < total) {
        const qint64 step = qMin(Chunk, total - done);
#ifdef Q_OS_WIN
        qint64 put = -1;
        if (_lseeki64(m_fd, offset + done, SEEK_SET) >= 0)
            put = _write(m_fd, bytes.data() + done, static_cast<unsigned int>(step));
#else
        const ssize_t put = ::pwrite(m_fd, bytes.data() + done, static_cast<size_t>(step),
                                     static_cast<off_t>(offset + done));
        if (put < 0 && errno == EINTR)
            continue;
#endif
        // A short write is tried again: either the rest goes through or the system says why
        // it cannot (a full disk, a size limit), and that reason reaches the message.
        if (put < 0) {
            m_size = qMax(m_size, offset + done);
            return fail(writeFailed, errno);
        }
        if (put == 0) {
            m_size = qMax(m_size, offset + done);
            m_error = EIO;
            return Status::failure(writeFailed.arg(shown(m_path), FileReason::shortWrite()));
        }
        done += put;
    }
    m_size = qMax(m_size, offset + done);
    if (!verdict.proceed)
        return fail(writeFailed, verdict.error);
    return Status::success();
}

Status SystemFile::sync()
{
    const QString syncFailed = QStringLiteral("ファイル「%1」をディスクに書き込めません（%2）。");
    const WriteFaults::Verdict verdict = WriteFaults::step(WriteFaults::Kind::Sync);
    if (!verdict.proceed)
        return fail(syncFailed, verdict.error);
#ifdef Q_OS_WIN
    if (_commit(m_fd) != 0)
        return fail(syncFailed, errno);
#else
    int result = 0;
    do {
        result = ::fsync(m_fd);
    } while (result != 0 && errno == EINTR);
    if (result != 0)
        return fail(syncFailed, errno);
#endif
    return Status::success();
}

Status SystemFile::truncate(qint64 length)
{
    const QString cutFailed = QStringLiteral("ファイル「%1」の長さを変えられません（%2）。");
    const WriteFaults::Verdict verdict = WriteFaults::step(WriteFaults::Kind::Truncate);
    if (!verdict.proceed)
        return fail(cutFailed, verdict.error);
#ifdef Q_OS_WIN
    if (const errno_t error = _chsize_s(m_fd, length); error != 0)
        return fail(cutFailed, error);
#else
    int result = 0;
    do {
        result = ::ftruncate(m_fd, static_cast<off_t>(length));
    } while (result != 0 && errno == EINTR);
    if (result != 0)
        return fail(cutFailed, errno);
#endif
    m_size = length;
    return Status::success();
}

Result<QByteArray> SystemFile::readWhole(const QString& path, qint64 limit, Links links)
{
    SystemFile file;
    if (Status opened = file.open(path, Mode::Read, links); !opened.ok())
        return Result<QByteArray>::failure(opened);
    if (file.size() > limit)
        return Result<QByteArray>::failure(tooLarge(path, file.size(), limit));
    return file.read(0, file.size());
}

Status SystemFile::syncFolder(const QString& folder)
{
    const WriteFaults::Verdict verdict = WriteFaults::step(WriteFaults::Kind::FolderSync);
    const QString failed =
        QStringLiteral("フォルダー「%1」の変更をディスクに書き込めません（%2）。");
    if (!verdict.proceed)
        return Status::failure(failed.arg(shown(folder), reasonOf(verdict.error)));
#ifndef Q_OS_WIN
    // Windows writes a folder's names through on its own; elsewhere the folder is synced like
    // a file. Systems that cannot sync a folder (EINVAL) or do not let it be opened keep
    // names as they keep the rest; only a failing disk is reported.
    const int fd = ::open(encodedName(folder).constData(), O_RDONLY | O_CLOEXEC | O_DIRECTORY);
    if (fd < 0)
        return Status::success();
    int result = 0;
    do {
        result = ::fsync(fd);
    } while (result != 0 && errno == EINTR);
    const int error = errno;
    ::close(fd);
    if (result != 0 && (error == EIO || error == ENOSPC))
        return Status::failure(failed.arg(shown(folder), reasonOf(error)));
#endif
    return Status::success();
}

Status SystemFile::syncFolderOf(const QString& path)
{
    return syncFolder(QFileInfo(path).absolutePath());
}

Status SystemFile::rename(const QString& from, const QString& to)
{
    const QString failed = QStringLiteral("ファイル「%1」の名前を「%2」に変えられません（%3）。");
    const WriteFaults::Verdict verdict = WriteFaults::step(WriteFaults::Kind::Rename);
    if (!verdict.proceed)
        return Status::failure(failed.arg(shown(from), shown(to), reasonOf(verdict.error)));
    if (QFileInfo::exists(to) || QFileInfo(to).isSymLink())
        return Status::failure(failed.arg(shown(from), shown(to), reasonOf(EEXIST)));
#ifdef Q_OS_WIN
    const int result =
        _wrename(wide(QDir::toNativeSeparators(from)), wide(QDir::toNativeSeparators(to)));
#else
    const int result = ::rename(encodedName(from).constData(), encodedName(to).constData());
#endif
    if (result != 0)
        return Status::failure(failed.arg(shown(from), shown(to), reasonOf(errno)));
    return syncFolderOf(to);
}

Status SystemFile::remove(const QString& path)
{
    const FileKind kind = kindOf(path);
    if (kind.type == FileKind::Type::Missing)
        return Status::success();
    const QString failed = QStringLiteral("ファイル「%1」を削除できません（%2）。");
    if (kind.type == FileKind::Type::Unknown)
        return Status::failure(failed.arg(shown(path), reasonOf(kind.error)));
    if (!kind.isRegular())
        return Status::failure(notAFile(path, kind));
    const WriteFaults::Verdict verdict = WriteFaults::step(WriteFaults::Kind::Remove);
    if (!verdict.proceed)
        return Status::failure(failed.arg(shown(path), reasonOf(verdict.error)));
#ifdef Q_OS_WIN
    const int result = _wunlink(wide(QDir::toNativeSeparators(path)));
#else
    const int result = ::unlink(encodedName(path).constData());
#endif
    if (result != 0 && errno != ENOENT)
        return Status::failure(failed.arg(shown(path), reasonOf(errno)));
    return syncFolderOf(path);
}

Status SystemFile::makeFolder(const QString& path)
{
    const QString failed = QStringLiteral("フォルダー「%1」を作成できません（%2）。");
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const FileKind kind = kindOf(absolute);
    if (kind.type == FileKind::Type::Folder)
        return Status::success();
    if (kind.type == FileKind::Type::Unknown)
        return Status::failure(failed.arg(shown(path), reasonOf(kind.error)));
    if (kind.exists())
        return Status::failure(failed.arg(shown(path), reasonOf(EEXIST)));
    const QString parent = QFileInfo(absolute).absolutePath();
    if (parent != absolute) {
        if (Status made = makeFolder(parent); !made.ok())
            return made;
    }
#ifdef Q_OS_WIN
    const int result = _wmkdir(wide(QDir::toNativeSeparators(absolute)));
#else
    const int result = ::mkdir(encodedName(absolute).constData(), 0777);
#endif
    if (result != 0 && errno != EEXIST)
        return Status::failure(failed.arg(shown(path), reasonOf(errno)));
    return syncFolder(parent);
}
