#include "core/store/LedgerFile.h"

#include "core/store/WholeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

QString nativeName(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

QString openFailure(const QFile& file)
{
    return QStringLiteral("ファイル「%1」を開けません（%2）。")
        .arg(nativeName(file.fileName()), file.errorString());
}

// flush() only hands the bytes to the system; a record counts as written once it is on disk.
bool syncToDisk(QFile& file)
{
    if (!file.flush())
        return false;
#ifdef Q_OS_WIN
    return _commit(file.handle()) == 0;
#else
    return ::fsync(file.handle()) == 0;
#endif
}

} // namespace

LedgerFile::LedgerFile(QString path) : m_path(std::move(path)) {}

qint32 LedgerFile::countFromLength(qint64 length)
{
    const qint64 whole = length / LedgerRecord::Size;
    const qint64 rest = length % LedgerRecord::Size;
    qint64 count = whole;
    if (2 * rest > LedgerRecord::Size || (2 * rest == LedgerRecord::Size && whole % 2 == 1))
        ++count;
    return static_cast<qint32>(std::min<qint64>(count, std::numeric_limits<qint32>::max()));
}

Result<qint32> LedgerFile::count(WhenMissing missing) const
{
    QFileInfo info(m_path);
    if (!info.exists()) {
        if (missing == WhenMissing::Fail)
            return Result<qint32>::failure(
                QStringLiteral("ファイル「%1」がありません。").arg(nativeName(m_path)));
        QFile file(m_path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
            return Result<qint32>::failure(openFailure(file));
        return Result<qint32>::success(0);
    }
    if (info.isDir())
        return Result<qint32>::failure(
            QStringLiteral("「%1」はフォルダーです。").arg(nativeName(m_path)));
    return Result<qint32>::success(countFromLength(info.size()));
}

Result<LedgerRecord> LedgerFile::read(qint32 n) const
{
    const Result<QList<LedgerRecord>> records = readRecords(n, 1);
    if (!records.ok())
        return Result<LedgerRecord>::failure(records.reason());
    return Result<LedgerRecord>::success(records.value().constFirst());
}

Result<QByteArray> LedgerFile::readAll() const
{
    // Asked with Fail, the count reports a missing file or a folder instead of creating it.
    const Result<qint32> present = count(WhenMissing::Fail);
    if (!present.ok())
        return Result<QByteArray>::failure(present.reason());
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return Result<QByteArray>::failure(openFailure(file));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return Result<QByteArray>::failure(QStringLiteral("ファイル「%1」を読めません（%2）。")
                                               .arg(nativeName(m_path), file.errorString()));
    return Result<QByteArray>::success(bytes);
}

Result<QList<LedgerRecord>> LedgerFile::readRecords(qint32 first, qint32 count) const
{
    using Records = Result<QList<LedgerRecord>>;
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return Records::failure(openFailure(file));
    const qint64 offset = qint64(first - 1) * LedgerRecord::Size;
    const qint64 last = qint64(first - 1 + count) * LedgerRecord::Size;
    if (first < 1 || count < 0 || (count > 0 && last - LedgerRecord::Size >= file.size()))
        return Records::failure(QStringLiteral("ファイル「%1」にレコード%2はありません。")
                                    .arg(nativeName(m_path))
                                    .arg(first + count - 1));
    if (!file.seek(offset))
        return Records::failure(QStringLiteral("ファイル「%1」を読めません（%2）。")
                                    .arg(nativeName(m_path), file.errorString()));
    const QByteArray bytes = file.read(last - offset);
    if (bytes.size() <= (qint64(count) - 1) * LedgerRecord::Size)
        return Records::failure(QStringLiteral("ファイル「%1」を読めません（%2）。")
                                    .arg(nativeName(m_path), file.errorString()));
    QList<LedgerRecord> records;
    records.reserve(count);
    for (qint32 i = 0; i < count; ++i)
        records.append(
            LedgerRecord::fromBytes(QByteArrayView(bytes).sliced(qint64(i) * LedgerRecord::Size)));
    return Records::success(records);
}

Status LedgerFile::write(qint32 n, const LedgerRecord& record) const
{
    const Result<QByteArray> bytes = record.toBytes();
    if (!bytes.ok())
        return Status::failure(bytes.reason());

    QFile file(m_path);
    // Unbuffered, so that after a failed write no bytes wait in a buffer that would block
    // cutting the file back.
    if (!file.open(QIODevice::ReadWrite | QIODevice::Unbuffered))
        return Status::failure(openFailure(file));
    const qint64 oldLength = file.size();
    const qint32 existing = countFromLength(oldLength);
    if (n < 1 || n > existing + 1)
        return Status::failure(QStringLiteral("ファイル「%1」にはレコード%2を書けません"
                                              "（登録件数は%3件です）。")
                                   .arg(nativeName(m_path))
                                   .arg(n)
                                   .arg(existing));
    const bool appending = n == existing + 1;
    if (appending && existing >= MaxRecords)
        return Status::failure(
            QStringLiteral("ファイル「%1」は%2件で満杯のため、これ以上登録できません。")
                .arg(nativeName(m_path))
                .arg(MaxRecords));

    const qint64 offset = qint64(n - 1) * LedgerRecord::Size;
    const bool written =
        file.seek(offset) && file.write(bytes.value()) == LedgerRecord::Size && syncToDisk(file);
    if (written)
        return Status::success();

    const QString reason = file.errorString();
    // A failed append must not leave part of a record behind.
    if (appending)
        file.resize(oldLength);
    return Status::failure(QStringLiteral("ファイル「%1」のレコード%2を書き込めません（%3）。")
                               .arg(nativeName(m_path))
                               .arg(n)
                               .arg(reason));
}

Status LedgerFile::copyTo(const QString& destination) const
{
    QFile source(m_path);
    if (!source.open(QIODevice::ReadOnly))
        return Status::failure(openFailure(source));
    const QByteArray bytes = source.readAll();
    if (bytes.size() != source.size())
        return Status::failure(QStringLiteral("ファイル「%1」を読めません（%2）。")
                                   .arg(nativeName(m_path), source.errorString()));
    return WholeFile::replace(destination, bytes);
}

Status LedgerFile::remove() const
{
    QFile file(m_path);
    if (!file.exists() || file.remove())
        return Status::success();
    return Status::failure(QStringLiteral("ファイル「%1」を削除できません（%2）。")
                               .arg(nativeName(m_path), file.errorString()));
}

Status LedgerFile::cutBackTo(qint32 records) const
{
    QFile file(m_path);
    if (file.resize(qint64(records) * LedgerRecord::Size))
        return Status::success();
    return Status::failure(QStringLiteral("ファイル「%1」を元に戻せません（%2）。")
                               .arg(nativeName(m_path), file.errorString()));
}
