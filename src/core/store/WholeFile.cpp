#include "core/store/WholeFile.h"

#include "core/store/FileReason.h"
#include "core/store/SystemFile.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSaveFile>

#include <cerrno>

namespace {

// The record of the temporaries made in a folder: their names, one to a line, written to disk
// before each temporary is created. Only a name listed here, of the form only this program
// gives (a fixed prefix and sixteen random hexadecimal digits), is ever removed as a leftover.
const QString TemporariesRecord = QStringLiteral("miltona.temporaries");

QString newTemporaryName()
{
    return QStringLiteral(".miltona-%1.tmp")
        .arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'));
}

bool isTemporaryName(const QString& name)
{
    static const QRegularExpression form(QStringLiteral("^\\.miltona-[0-9a-f]{16}\\.tmp$"));
    return form.match(name).hasMatch();
}

Status recordTemporary(const QString& folder, const QString& name)
{
    SystemFile record;
    Status status = record.open(QDir(folder).filePath(TemporariesRecord),
                                SystemFile::Mode::ReadWriteCreate, SystemFile::Links::DoNotFollow);
    if (status.ok())
        status = record.write(record.size(), name.toUtf8() + '\n');
    if (status.ok())
        status = record.sync();
    return status;
}

} // namespace

namespace WholeFile {

Writer::Writer(QString path) : m_path(std::move(path)) {}

Writer::~Writer()
{
    if (m_file)
        m_file->cancelWriting();
}

Status Writer::failure(const QString& sentence, const QString& reason)
{
    if (m_file) {
        // The temporary goes; the old file was never touched.
        m_file->cancelWriting();
        m_file.reset();
    }
    m_handle = SystemCalls::Handle{};
    return Status::failure(sentence.arg(SystemFile::shown(m_path), reason));
}

Status Writer::open()
{
    if (Status target = checkTarget(m_path); !target.ok())
        return target;
    m_written = 0;
    m_file = std::make_unique<QSaveFile>(m_path);
    errno = 0;
    if (!m_file->open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        const int error = errno;
        return failure(QStringLiteral("ファイル「%1」を作成できません（%2）。"),
                       FileReason::fromFileDevice(m_file->error(), error));
    }
    m_handle = SystemCalls::ofDescriptor(m_file->handle());
    if (!m_handle.valid())
        return failure(QStringLiteral("ファイル「%1」を作成できません（%2）。"),
                       FileReason::fromErrno(EBADF));
    return Status::success();
}

Status Writer::write(QByteArrayView bytes)
{
    if (!m_file)
        return Status::failure(QStringLiteral("ファイル「%1」を作成できません（%2）。")
                                   .arg(SystemFile::shown(m_path), FileReason::fromErrno(EBADF)));
    // Straight to the temporary at its end: QSaveFile holds no byte of it back, so what the
    // system refuses (a full disk, a size limit) is told here with its reason.
    const SystemCalls::Moved moved = SystemCalls::current().write(
        m_handle, m_written, reinterpret_cast<const std::byte*>(bytes.data()), bytes.size());
    m_written += moved.count;
    if (moved.error != 0 || moved.count < bytes.size()) {
        const QString writeFailed = QStringLiteral("ファイル「%1」に書き込めません（%2）。");
        return failure(writeFailed, moved.error != 0 ? FileReason::fromErrno(moved.error)
                                                     : FileReason::shortWrite());
    }
    return Status::success();
}

Result<QString> keepCopy(const QString& path)
{
    const QString shownPath = SystemFile::shown(path);
    // An office file is a few hundred bytes; anything near this is not one.
    constexpr qint64 MostBytes = 64 * 1024 * 1024;
    const Result<QByteArray> bytes = SystemFile::readWhole(path, MostBytes);
    if (!bytes.ok())
        return Result<QString>::failure(bytes.reason());

    // Written under a temporary name first and then renamed, which never replaces a file that
    // is there: a copy made meanwhile under the same name is kept and the next name is taken.
    // The temporary's name is on record before it exists, so that a start after a crash
    // removes it and nothing else.
    const QString folder = QFileInfo(path).absolutePath();
    const QString temporary = QDir(folder).filePath(newTemporaryName());
    const auto failed = [&](const QString& reason) {
        (void)SystemFile::remove(temporary);
        (void)SystemFile::remove(QDir(folder).filePath(TemporariesRecord));
        return Result<QString>::failure(
            QStringLiteral("ファイル「%1」の控えを作成できません。%2").arg(shownPath, reason));
    };
    if (Status recorded = recordTemporary(folder, QFileInfo(temporary).fileName()); !recorded.ok())
        return Result<QString>::failure(QStringLiteral("ファイル「%1」の控えを作成できません。%2")
                                            .arg(shownPath, recorded.reason()));
    {
        SystemFile copy;
        Status written =
            copy.open(temporary, SystemFile::Mode::CreateNew, SystemFile::Links::DoNotFollow);
        if (written.ok())
            written = copy.write(0, bytes.value());
        if (written.ok())
            written = copy.sync();
        if (!written.ok())
            return failed(written.reason());
    }
    constexpr int MostCopies = 999;
    for (int n = 1; n <= MostCopies; ++n) {
        const QString name =
            n == 1 ? path + QStringLiteral(".bak") : path + QStringLiteral(".%1.bak").arg(n);
        if (SystemFile::linkKindOf(name).exists())
            continue;
        if (Status renamed = SystemFile::rename(temporary, name); !renamed.ok()) {
            // Taken meanwhile by another copy: the next name.
            if (SystemFile::linkKindOf(temporary).exists() && SystemFile::linkKindOf(name).exists())
                continue;
            return failed(renamed.reason());
        }
        (void)SystemFile::remove(QDir(folder).filePath(TemporariesRecord));
        return Result<QString>::success(name);
    }
    return failed(
        QStringLiteral("控えが既に%1個あるため、これ以上作成できません。").arg(MostCopies));
}

int removeRecordedTemporaries(const QString& folder)
{
    const QString recordPath = QDir(folder).filePath(TemporariesRecord);
    if (SystemFile::linkKindOf(recordPath).type != FileKind::Type::Regular)
        return 0;
    constexpr qint64 MostRecorded = 64 * 1024;
    const Result<QByteArray> record =
        SystemFile::readWhole(recordPath, MostRecorded, SystemFile::Links::DoNotFollow);
    if (!record.ok())
        return 0;
    int removed = 0;
    for (const QByteArray& line : record.value().split('\n')) {
        const QString name = QString::fromUtf8(line);
        if (!isTemporaryName(name))
            continue;
        const QString temporary = QDir(folder).filePath(name);
        if (SystemFile::linkKindOf(temporary).type == FileKind::Type::Regular &&
            SystemFile::remove(temporary).ok())
            ++removed;
    }
    (void)SystemFile::remove(recordPath);
    return removed;
}

Status Writer::commit()
{
    if (!m_file)
        return Status::failure(QStringLiteral("ファイル「%1」を作成できません（%2）。")
                                   .arg(SystemFile::shown(m_path), FileReason::fromErrno(EBADF)));
    // The new bytes must be on the disk before they take the old file's place. QSaveFile's
    // commit() syncs too, but goes on to the rename when that fails (EIO, ENOSPC) and reports
    // success: after a power cut a cut-short file would stand where the old one was.
    if (const int error = SystemCalls::current().sync(m_handle); error != 0)
        return failure(QStringLiteral("ファイル「%1」をディスクに書き込めません（%2）。"),
                       FileReason::fromErrno(error));
    QFileDevice::FileError qtError = QFileDevice::NoError;
    int systemError = 0;
    const int error = SystemCalls::current().commitReplacement([&] {
        errno = 0;
        if (m_file->commit())
            return 0;
        qtError = m_file->error();
        systemError = errno;
        return systemError != 0 ? systemError : EIO;
    });
    if (error != 0) {
        // A commit that ran and failed is told by what Qt saw; one that never ran, by the
        // step's own error.
        const QString reason = qtError != QFileDevice::NoError
                                   ? FileReason::fromFileDevice(qtError, systemError)
                                   : FileReason::fromErrno(error);
        return failure(QStringLiteral("ファイル「%1」に書き込めません（%2）。"), reason);
    }
    m_file.reset();
    m_handle = SystemCalls::Handle{};
    // The new name is in place; the folder is synced so that it stays there after a power cut.
    return SystemFile::syncFolderOf(m_path);
}

Status replace(const QString& path, const QByteArray& bytes)
{
    Writer writer(path);
    Status status = writer.open();
    if (status.ok())
        status = writer.write(bytes);
    if (status.ok())
        status = writer.commit();
    return status;
}

Status checkTarget(const QString& path)
{
    const FileKind kind = SystemFile::kindOf(path);
    if (kind.type == FileKind::Type::Missing || kind.isRegular())
        return Status::success();
    if (kind.type == FileKind::Type::Unknown)
        return Status::failure(
            QStringLiteral("ファイル「%1」を作成できません（%2）。")
                .arg(SystemFile::shown(path), FileReason::fromErrno(kind.error)));
    return Status::failure(SystemFile::notAFile(path, kind));
}

} // namespace WholeFile
