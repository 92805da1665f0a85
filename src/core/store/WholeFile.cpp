#include "core/store/WholeFile.h"

#include "core/store/FileReason.h"
#include "core/store/SystemFile.h"

#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

#include <cerrno>

namespace WholeFile {

Writer::Writer(QString path) : m_path(std::move(path)) {}

Writer::~Writer()
{
    if (m_file)
        m_file->cancelWriting();
}

Status Writer::failure(const QString& sentence, int savedErrno)
{
    const QString reason = FileReason::fromFileDevice(m_file->error(), savedErrno);
    m_file->cancelWriting();
    m_file.reset();
    return Status::failure(sentence.arg(SystemFile::shown(m_path), reason));
}

Status Writer::open()
{
    if (Status target = checkTarget(m_path); !target.ok())
        return target;
    // Unbuffered, so that a full disk shows in write() itself: buffered bytes reach the disk
    // only when commit() closes the file, and a failure there still puts a cut-short file in
    // place of the old one.
    m_file = std::make_unique<QSaveFile>(m_path);
    errno = 0;
    if (!m_file->open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return failure(QStringLiteral("ファイル「%1」を作成できません（%2）。"), errno);
    return Status::success();
}

Status Writer::write(QByteArrayView bytes)
{
    Q_ASSERT(m_file);
    if (!m_file)
        return Status::failure(QStringLiteral("ファイル「%1」を作成できません（%2）。")
                                   .arg(SystemFile::shown(m_path), FileReason::fromErrno(EBADF)));
    // A short write is tried again, so that the system's reason for it (e.g. a full disk)
    // reaches the message.
    qint64 written = 0;
    while (written < bytes.size()) {
        errno = 0;
        const qint64 step = m_file->write(bytes.data() + written, bytes.size() - written);
        if (step <= 0)
            return failure(QStringLiteral("ファイル「%1」に書き込めません（%2）。"), errno);
        written += step;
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
    QTemporaryFile copy(path + QStringLiteral(".XXXXXX"));
    errno = 0;
    if (!copy.open())
        return Result<QString>::failure(
            QStringLiteral("ファイル「%1」の控えを作成できません（%2）。")
                .arg(shownPath, FileReason::fromFileDevice(copy.error(), errno)));
    errno = 0;
    if (copy.write(bytes.value()) != bytes.value().size() || !copy.flush())
        return Result<QString>::failure(
            QStringLiteral("ファイル「%1」の控えを書き込めません（%2）。")
                .arg(shownPath, FileReason::fromFileDevice(copy.error(), errno)));
    copy.close();
    constexpr int MostCopies = 999;
    for (int n = 1; n <= MostCopies; ++n) {
        const QString name =
            n == 1 ? path + QStringLiteral(".bak") : path + QStringLiteral(".%1.bak").arg(n);
        if (QFileInfo::exists(name) || QFileInfo(name).isSymLink())
            continue;
        errno = 0;
        if (copy.rename(name)) {
            copy.setAutoRemove(false);
            const Status synced = SystemFile::syncFolderOf(name);
            if (!synced.ok())
                return Result<QString>::failure(synced.reason());
            return Result<QString>::success(name);
        }
        if (!QFileInfo::exists(name))
            return Result<QString>::failure(
                QStringLiteral("ファイル「%1」の控え「%2」を作成できません（%3）。")
                    .arg(shownPath, SystemFile::shown(name),
                         FileReason::fromFileDevice(copy.error(), errno)));
    }
    return Result<QString>::failure(
        QStringLiteral("ファイル「%1」の控えが既に%2個あるため、これ以上作成できません。")
            .arg(shownPath)
            .arg(MostCopies));
}

Status Writer::commit()
{
    Q_ASSERT(m_file);
    if (!m_file)
        return Status::failure(QStringLiteral("ファイル「%1」を作成できません（%2）。")
                                   .arg(SystemFile::shown(m_path), FileReason::fromErrno(EBADF)));
    errno = 0;
    if (!m_file->flush() || !m_file->commit())
        return failure(QStringLiteral("ファイル「%1」に書き込めません（%2）。"), errno);
    m_file.reset();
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
