/*
 * Wraps the platform's file calls, reached through SystemCalls::current(), into operations whose
 * failures come back as Japanese sentences naming the file and the system's cause. A SystemFile
 * holds one open handle: open() looks at the path before opening and again at what was opened,
 * read, write and truncate keep the size it knows, and close(), also run by the destructor and
 * move assignment, gives the handle back. Static helpers classify paths, convert names between
 * QString and the platform's path type, and rename, remove or create files and folders, then sync
 * the folder so the change to the folder itself reaches the disk. Names that are not valid UTF-8
 * survive the round trip: decodedName turns each stray byte into a lone low surrogate, and
 * encodedName turns it back.
 */
#include "core/store/SystemFile.h"

#include "core/store/FileReason.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <type_traits>

namespace {

QString reasonOf(int error)
{
    return FileReason::fromErrno(error);
}

// The calls are fetched from SystemCalls::current() at each use, so every operation goes through
// whatever it returns at that moment.
SystemCalls& calls()
{
    return SystemCalls::current();
}

FileKind kindFrom(const SystemCalls::Status& status)
{
    FileKind kind;
    kind.type = status.type;
    kind.size = status.size;
    kind.error = status.error;
    return kind;
}

} // namespace

// The word shown in parentheses after a "not a file" sentence; Unknown means the status itself
// could not be read, so it falls through to the cause kept in error.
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

// The moved-from object gets an empty handle, so its destructor's close() does nothing and the
// handle is closed only once.
SystemFile::SystemFile(SystemFile&& other) noexcept
    : m_path(std::move(other.m_path)), m_handle(other.m_handle), m_size(other.m_size),
      m_error(other.m_error)
{
    other.m_handle = SystemCalls::Handle();
}

// The handle held before is closed first so it is not lost; the self-move check keeps close() from
// shutting the very handle being taken over.
SystemFile& SystemFile::operator=(SystemFile&& other) noexcept
{
    if (this != &other) {
        close();
        m_path = std::move(other.m_path);
        m_handle = other.m_handle;
        m_size = other.m_size;
        m_error = other.m_error;
        other.m_handle = SystemCalls::Handle();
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
    return kindFrom(calls().status(systemPath(path), SystemCalls::Links::Follow));
}

FileKind SystemFile::linkKindOf(const QString& path)
{
    return kindFrom(calls().status(systemPath(path), SystemCalls::Links::DoNotFollow));
}

std::optional<FileIdentity> SystemFile::identityOf(const QString& path)
{
    const std::optional<SystemCalls::Identity> identity = calls().identity(systemPath(path));
    if (!identity)
        return std::nullopt;
    return FileIdentity{identity->device, identity->file};
}

QString SystemFile::canonicalPath(const QString& path)
{
    const std::optional<SystemCalls::Path> canonical = calls().canonical(systemPath(path));
    return canonical ? fromSystemPath(*canonical) : QString();
}

// The choice is made at compile time from the path type's character type, so only one branch
// exists on each platform.
SystemCalls::Path SystemFile::systemPath(const QString& path)
{
    // Windows names files in UTF-16; elsewhere names are bytes, kept as they are on disk.
    if constexpr (std::is_same_v<SystemCalls::Path::value_type, wchar_t>)
        return SystemCalls::Path(QDir::toNativeSeparators(path).toStdWString());
    else
        return SystemCalls::Path(encodedName(path).toStdString());
}

QString SystemFile::fromSystemPath(const SystemCalls::Path& path)
{
    if constexpr (std::is_same_v<SystemCalls::Path::value_type, wchar_t>)
        return QDir::fromNativeSeparators(QString::fromStdWString(path.wstring()));
    else
        return decodedName(QByteArray::fromStdString(path.string()));
}

// With no escaped bytes the whole name goes through QFile::encodeName. Otherwise runs of ordinary
// characters are encoded as usual and each lone U+DC80..U+DCFF becomes the byte unit - 0xDC00:
// "a", U+DCFF, "b" gives the bytes 'a', 0xFF, 'b'. A low surrogate that follows a high surrogate
// is half of a real character and stays in the run.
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

// Reads one UTF-8 character at a time: the lead byte sets the length and the smallest code point
// that length may carry. Leads 0x80..0xC1 and 0xF5..0xFF get length 0 and are never valid, and a
// character cut off by the end of bytes is invalid too.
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
        // The mask keeps the lead's payload bits: 0xFF >> 3 = 0x1F for two bytes, 0x0F for three,
        // 0x07 for four.
        char32_t code = length == 1 ? lead : lead & (0xFF >> (length + 1));
        for (int i = 1; valid && i < length; ++i) {
            const auto next = static_cast<unsigned char>(bytes[at + i]);
            valid = (next & 0xC0) == 0x80;
            code = (code << 6) | (next & 0x3F);
        }
        // E0 80 80 decodes to 0, below 0x800, and is rejected as overlong; ED A0 80 decodes to
        // 0xD800, a surrogate, and is rejected as well.
        valid = valid && code >= lowest && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
        if (valid) {
            name += QString::fromUtf8(bytes.constData() + at, length);
            at += length;
        } else {
            // Only the lead byte is escaped and at moves on by one, so the bytes after it are
            // tried as leads of their own. Every ASCII byte is valid, so an escaped lead is at
            // least 0x80 and lands in U+DC80..U+DCFF, the range encodedName turns back.
            name += QChar(char16_t(0xDC00 + lead));
            ++at;
        }
    }
    return name;
}

// The same test as encodedName's, so the fast path is taken exactly when no byte would be
// restored.
bool SystemFile::hasUndecodedBytes(const QString& path)
{
    for (qsizetype i = 0; i < path.size(); ++i) {
        const char16_t unit = path[i].unicode();
        if (unit >= 0xDC80 && unit <= 0xDCFF && (i == 0 || !path[i - 1].isHighSurrogate()))
            return true;
    }
    return false;
}

// Removing a file needs write access to its folder, so that is checked first; heldAgainstRemoval
// then reports a nonzero errno for anything else that blocks it.
Status SystemFile::requireRemovable(const QString& path)
{
    if (Status folder = requireWritableFolder(QFileInfo(path).absolutePath()); !folder.ok())
        return folder;
    if (const int held = calls().heldAgainstRemoval(systemPath(path)); held != 0)
        return Status::failure(QStringLiteral("ファイル「%1」を削除できません（%2）。")
                                   .arg(shown(path), reasonOf(held)));
    return Status::success();
}

Status SystemFile::requireWritableFolder(const QString& folder)
{
    const int error = calls().writableFolder(systemPath(folder));
    if (error == 0)
        return Status::success();
    return Status::failure(QStringLiteral("フォルダー「%1」に書き込めません（%2）。")
                               .arg(shown(folder), reasonOf(error)));
}

// A missing path, an unreadable status and an existing non-file each get their own sentence.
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

// The sentence needs two placeholders: %1 takes the path shown natively, %2 the cause of error,
// which is also kept in m_error.
Status SystemFile::fail(const QString& sentence, int error)
{
    m_error = error;
    return Status::failure(sentence.arg(shown(m_path), reasonOf(error)));
}

Status SystemFile::open(const QString& path, Mode mode, Links links)
{
    // Closing first means a failed open leaves the object with no handle, and m_path names the
    // path that failed.
    close();
    m_path = path;
    m_error = 0;
    const QString openFailed = QStringLiteral("ファイル「%1」を開けません（%2）。");

    // Looked at before opening, so that opening never waits on a pipe or touches a device.
    const FileKind kind = links == Links::Follow ? kindOf(path) : linkKindOf(path);
    const bool creates = mode == Mode::CreateNew || mode == Mode::ReadWriteCreate;
    // Unknown: the status could not be read. Missing fails unless the mode creates, and CreateNew
    // on anything existing fails with EEXIST.
    if (kind.type == FileKind::Type::Unknown)
        return fail(openFailed, kind.error);
    if (kind.type == FileKind::Type::Missing && !creates)
        return fail(openFailed, kind.error);
    if (kind.exists() && mode == Mode::CreateNew)
        return fail(openFailed, EEXIST);
    if (kind.exists() && !kind.isRegular()) {
        // Something that is not a file is no system error, so m_error stays 0.
        m_error = 0;
        return Status::failure(notAFile(path, kind));
    }

    const SystemCalls::Opened opened = calls().open(systemPath(path), mode, links);
    if (opened.error != 0)
        return fail(openFailed, opened.error);
    // What was opened may not be what was looked at a moment before.
    if (opened.type != FileKind::Type::Regular) {
        FileKind found;
        found.type = opened.type;
        return Status::failure(notAFile(path, found));
    }
    m_handle = opened.handle;
    m_size = opened.size;
    // Only a file this call created has its folder synced, so the new name lasts a crash; if that
    // sync fails the handle is closed and the sync failure returned.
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
    if (!m_handle.valid())
        return;
    calls().close(m_handle);
    m_handle = SystemCalls::Handle();
}

Result<QByteArray> SystemFile::read(qint64 offset, qint64 length)
{
    const QString readFailed = QStringLiteral("ファイル「%1」を読めません（%2）。");
    // The length is clamped to what lies between offset and the known size: with size 100, offset
    // 90 and length 20 it reads 10; at offset 120 it reads 0.
    const qint64 wanted = qBound<qint64>(0, qMin(length, m_size - offset), m_size);
    QByteArray bytes(wanted, Qt::Uninitialized);
    const SystemCalls::Moved moved =
        calls().read(m_handle, offset, reinterpret_cast<std::byte*>(bytes.data()), wanted);
    if (moved.error != 0)
        return Result<QByteArray>::failure(fail(readFailed, moved.error));
    // Fewer bytes: the file became shorter since it was opened.
    bytes.truncate(moved.count);
    return Result<QByteArray>::success(bytes);
}

Status SystemFile::write(qint64 offset, QByteArrayView bytes)
{
    const QString writeFailed = QStringLiteral("ファイル「%1」に書き込めません（%2）。");
    const SystemCalls::Moved moved = calls().write(
        m_handle, offset, reinterpret_cast<const std::byte*>(bytes.data()), bytes.size());
    // The known size grows by what was written even when the write then fails, so it matches a
    // partly written file.
    m_size = qMax(m_size, offset + moved.count);
    if (moved.error != 0)
        return fail(writeFailed, moved.error);
    if (moved.count < bytes.size()) {
        // A short write carries no system error, so EIO is recorded for callers reading m_error.
        m_error = EIO;
        return Status::failure(writeFailed.arg(shown(m_path), FileReason::shortWrite()));
    }
    return Status::success();
}

Status SystemFile::sync()
{
    if (const int error = calls().sync(m_handle); error != 0)
        return fail(QStringLiteral("ファイル「%1」をディスクに書き込めません（%2）。"), error);
    return Status::success();
}

Status SystemFile::truncate(qint64 length)
{
    if (const int error = calls().truncate(m_handle, length); error != 0)
        return fail(QStringLiteral("ファイル「%1」の長さを変えられません（%2）。"), error);
    // The known size changes only once the truncation succeeded.
    m_size = length;
    return Status::success();
}

Result<QByteArray> SystemFile::readWhole(const QString& path, qint64 limit, Links links)
{
    SystemFile file;
    if (Status opened = file.open(path, Mode::Read, links); !opened.ok())
        return Result<QByteArray>::failure(opened);
    // The limit is checked against the size at opening, before any buffer is allocated; the read
    // may still return fewer bytes if the file shrank.
    if (file.size() > limit)
        return Result<QByteArray>::failure(tooLarge(path, file.size(), limit));
    return file.read(0, file.size());
}

Status SystemFile::syncFolder(const QString& folder)
{
    if (const int error = calls().syncFolder(systemPath(folder)); error != 0)
        return Status::failure(
            QStringLiteral("フォルダー「%1」の変更をディスクに書き込めません（%2）。")
                .arg(shown(folder), reasonOf(error)));
    return Status::success();
}

Status SystemFile::syncFolderOf(const QString& path)
{
    return syncFolder(QFileInfo(path).absolutePath());
}

Status SystemFile::rename(const QString& from, const QString& to)
{
    if (const int error = calls().rename(systemPath(from), systemPath(to)); error != 0)
        return Status::failure(
            QStringLiteral("ファイル「%1」の名前を「%2」に変えられません（%3）。")
                .arg(shown(from), shown(to), reasonOf(error)));
    // After the rename the destination's folder is synced so the new name reaches the disk.
    return syncFolderOf(to);
}

Status SystemFile::remove(const QString& path)
{
    const FileKind kind = kindOf(path);
    // Nothing at the path counts as removed, and ENOENT from the call below is treated the same
    // way.
    if (kind.type == FileKind::Type::Missing)
        return Status::success();
    const QString failed = QStringLiteral("ファイル「%1」を削除できません（%2）。");
    if (kind.type == FileKind::Type::Unknown)
        return Status::failure(failed.arg(shown(path), reasonOf(kind.error)));
    if (!kind.isRegular())
        return Status::failure(notAFile(path, kind));
    // Gone meanwhile is as good as removed.
    if (const int error = calls().remove(systemPath(path)); error != 0 && error != ENOENT)
        return Status::failure(failed.arg(shown(path), reasonOf(error)));
    return syncFolderOf(path);
}

Status SystemFile::makeFolder(const QString& path)
{
    const QString failed = QStringLiteral("フォルダー「%1」を作成できません（%2）。");
    // The path is made absolute and cleaned so that taking its parent climbs one real level; the
    // recursion stops at the root, where the parent is the path itself.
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
    const int result = calls().makeFolder(systemPath(absolute));
    // EEXIST is accepted: the folder may have appeared between the look and the call. The parent
    // is then synced so the new folder's entry lasts.
    if (result != 0 && result != EEXIST)
        return Status::failure(failed.arg(shown(path), reasonOf(result)));
    return syncFolder(parent);
}
