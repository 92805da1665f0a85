/*
 * Reads and writes a ledger file as an array of fixed-size records numbered from 1, record n at
 * byte (n - 1) * LedgerRecord::Size, with each call opening the file anew through SystemFile.
 * Counting rounds a cut-off tail to the nearest record, and reads pad a cut-off last record with
 * zeros. Writes refuse any file whose length is not a whole number of records and sync each
 * change. Copies count only once they are read back and compared, and moveFragmentAside() parts a
 * cut-off tail into a file of its own.
 */
#include "core/store/LedgerFile.h"

#include "core/store/FileReason.h"
#include "core/store/SystemFile.h"
#include "core/store/WholeFile.h"

#include <cmath>

namespace {

QString nativeName(const QString& path)
{
    return SystemFile::shown(path);
}

QString noSuchRecord(const QString& path, qint64 n)
{
    return QStringLiteral("ファイル「%1」にレコード%2はありません。").arg(nativeName(path)).arg(n);
}

} // namespace

LedgerFile::LedgerFile(QString path) : m_path(std::move(path)) {}

// Rounds the length to the nearest whole record, with an exact half going to the even count: two
// records and a half count 2, three and a half count 4. More than half rounds up and less rounds
// down, and the result is capped at the largest qint32.
qint32 LedgerFile::countFromLength(qint64 length)
{
    const qint64 whole = length / LedgerRecord::Size;
    const qint64 rest = length % LedgerRecord::Size;
    qint64 count = whole;
    if (2 * rest > LedgerRecord::Size || (2 * rest == LedgerRecord::Size && whole % 2 == 1))
        ++count;
    return static_cast<qint32>(std::min<qint64>(count, std::numeric_limits<qint32>::max()));
}

QString LedgerFile::notWholeMessage(const QString& path, qint64 length)
{
    return QStringLiteral("ファイル「%1」の長さ%2バイトはレコードの長さ%3バイトの倍数ではないため、"
                          "書き込めません。最後のレコードが途中で切れています。")
        .arg(nativeName(path))
        .arg(length)
        .arg(LedgerRecord::Size);
}

QString LedgerFile::tooManyRecordsMessage()
{
    return QStringLiteral("業務処理簿のレコードが%1件を超えているため開けません。").arg(MaxRecords);
}

// With WhenMissing::Fail a missing file is a failure; otherwise it is created here and its size is
// read from the open file. An existing entry that is not a regular file is refused.
Result<qint64> LedgerFile::length(WhenMissing missing) const
{
    const FileKind kind = SystemFile::kindOf(m_path);
    if (kind.type == FileKind::Type::Missing) {
        if (missing == WhenMissing::Fail)
            return Result<qint64>::failure(SystemFile::missing(m_path));
        SystemFile file;
        if (Status created = file.open(m_path, SystemFile::Mode::ReadWriteCreate); !created.ok())
            return Result<qint64>::failure(created);
        return Result<qint64>::success(file.size());
    }
    if (const Status regular = SystemFile::requireRegular(m_path); !regular.ok())
        return Result<qint64>::failure(regular);
    return Result<qint64>::success(kind.size);
}

Result<qint32> LedgerFile::count(WhenMissing missing) const
{
    const Result<qint64> bytes = length(missing);
    if (!bytes.ok())
        return Result<qint32>::failure(bytes.reason());
    return Result<qint32>::success(countFromLength(bytes.value()));
}

Result<LedgerRecord> LedgerFile::read(qint32 n) const
{
    const Result<QList<LedgerRecord>> records = readRecords(n, 1);
    if (!records.ok())
        return Result<LedgerRecord>::failure(records.reason());
    return Result<LedgerRecord>::success(records.value().constFirst());
}

// Needs the whole of record n inside the file, so n = 3 requires at least 3 * Size bytes. Unlike
// readRecords(), a cut-off last record is refused here, as is a read that returns fewer bytes.
Result<QByteArray> LedgerFile::readRecordBytes(qint32 n) const
{
    SystemFile file;
    if (Status opened = file.open(m_path, SystemFile::Mode::Read); !opened.ok())
        return Result<QByteArray>::failure(opened);
    if (n < 1 || qint64(n) * LedgerRecord::Size > file.size())
        return Result<QByteArray>::failure(noSuchRecord(m_path, n));
    Result<QByteArray> bytes = file.read(qint64(n - 1) * LedgerRecord::Size, LedgerRecord::Size);
    if (bytes.ok() && bytes.value().size() != LedgerRecord::Size)
        return Result<QByteArray>::failure(noSuchRecord(m_path, n));
    return bytes;
}

Result<QByteArray> LedgerFile::readAll() const
{
    return SystemFile::readWhole(m_path, ReadLimit);
}

Result<QByteArray> LedgerFile::readRecordsBytes(qint32 first, qint32 count) const
{
    using Bytes = Result<QByteArray>;
    SystemFile file;
    if (Status opened = file.open(m_path, SystemFile::Mode::Read); !opened.ok())
        return Bytes::failure(opened);
    // The range is checked only by where the last record asked for starts, failing when that start
    // is at or past the end, so a record with at least one byte on disk is read. A count of 0
    // passes the check and returns an empty array.
    const qint64 offset = qint64(first - 1) * LedgerRecord::Size;
    const qint64 last = qint64(first - 1 + count) * LedgerRecord::Size;
    if (first < 1 || count < 0 || (count > 0 && last - LedgerRecord::Size >= file.size()))
        return Bytes::failure(noSuchRecord(m_path, qint64(first) + count - 1));
    Result<QByteArray> read = file.read(offset, last - offset);
    if (!read.ok())
        return read;
    QByteArray bytes = std::move(read.value());
    // The file can shrink between size() and read(); when the bytes returned do not reach into the
    // last record, that record is reported missing.
    if (bytes.size() <= (qint64(count) - 1) * LedgerRecord::Size)
        return Bytes::failure(noSuchRecord(m_path, qint64(first) + count - 1));
    // A cut-off last record reads as if its missing bytes were zeros, as a single read does.
    bytes.append(last - offset - bytes.size(), '\0');
    return Bytes::success(std::move(bytes));
}

Result<QList<LedgerRecord>> LedgerFile::readRecords(qint32 first, qint32 count) const
{
    using Records = Result<QList<LedgerRecord>>;
    const Result<QByteArray> read = readRecordsBytes(first, count);
    if (!read.ok())
        return Records::failure(read.reason());
    const QByteArray& bytes = read.value();
    QList<LedgerRecord> records;
    records.reserve(count);
    // The buffer is already padded to count whole records, so each slice starts inside it.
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
    return writeBytes(n, bytes.value());
}

// touched stays false for every refusal before the write and turns true just before it, so the
// caller can tell whether the file may have changed.
Status LedgerFile::writeBytes(qint32 n, QByteArrayView bytes, bool* touched) const
{
    Q_ASSERT(bytes.size() == LedgerRecord::Size);
    if (touched != nullptr)
        *touched = false;
    SystemFile file;
    if (Status opened = file.open(m_path, SystemFile::Mode::ReadWriteCreate); !opened.ok())
        return opened;
    const qint64 oldLength = file.size();
    // A cut-off record at the end would be taken for a whole one, or be overwritten unseen.
    if (!isWholeLength(oldLength))
        return Status::failure(notWholeMessage(m_path, oldLength));
    // n may name an existing record or the one just past the end: with 5 records, n = 6 appends
    // and n = 7 is refused.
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
    if (touched != nullptr)
        *touched = true;
    Status written = file.write(offset, bytes);
    if (written.ok())
        written = file.sync();
    if (written.ok())
        return Status::success();

    // The error number is taken before truncate(), so the reason given is the failed write's. Only
    // an append is cut back to the old length.
    const int error = file.lastError();
    // A failed append must not leave part of a record behind.
    if (appending && file.truncate(oldLength).ok())
        (void)file.sync();
    return Status::failure(QStringLiteral("ファイル「%1」のレコード%2を書き込めません（%3）。")
                               .arg(nativeName(m_path))
                               .arg(n)
                               .arg(FileReason::fromErrno(error)));
}

Status LedgerFile::copyTo(const QString& destination) const
{
    const Result<QByteArray> bytes = readAll();
    if (!bytes.ok())
        return bytes.status();
    return writeCopy(destination, bytes.value(),
                     QStringLiteral("元のファイル「%1」").arg(nativeName(m_path)));
}

// The copy counts only when the destination, read back whole, matches bytes exactly; source names
// the original in the mismatch message.
Status LedgerFile::writeCopy(const QString& destination, const QByteArray& bytes,
                             const QString& source)
{
    if (Status written = WholeFile::replace(destination, bytes); !written.ok())
        return written;
    const Result<QByteArray> copy = SystemFile::readWhole(destination, ReadLimit);
    if (!copy.ok())
        return copy.status();
    if (copy.value() != bytes)
        return Status::failure(QStringLiteral("写し「%1」を読み返したところ、%2と一致しません。")
                                   .arg(nativeName(destination), source));
    return Status::success();
}

Status LedgerFile::remove() const
{
    return SystemFile::remove(m_path);
}

// Truncates to exactly records * Size bytes and syncs, so records = 4 leaves 4 * Size bytes
// whatever followed. Any failed step reports the file's last error.
Status LedgerFile::cutBackTo(qint32 records) const
{
    SystemFile file;
    Status cut = file.open(m_path, SystemFile::Mode::ReadWrite);
    if (cut.ok())
        cut = file.truncate(qint64(records) * LedgerRecord::Size);
    if (cut.ok())
        cut = file.sync();
    if (cut.ok())
        return Status::success();
    return Status::failure(QStringLiteral("ファイル「%1」を元に戻せません（%2）。")
                               .arg(nativeName(m_path), FileReason::fromErrno(file.lastError())));
}

QString LedgerFile::nextFragmentPath() const
{
    // Tries .fragment-1, then .fragment-2 and so on, taking the first name where linkKindOf finds
    // nothing, so an earlier fragment is never written over.
    for (int n = 1;; ++n) {
        const QString aside = m_path + QStringLiteral(".fragment-%1").arg(n);
        if (!SystemFile::linkKindOf(aside).exists())
            return aside;
    }
}

Result<QString> LedgerFile::moveFragmentAside() const
{
    SystemFile file;
    if (Status opened = file.open(m_path, SystemFile::Mode::ReadWrite); !opened.ok())
        return Result<QString>::failure(opened);
    const qint64 total = file.size();
    const qint64 rest = total % LedgerRecord::Size;
    // A file that is already whole gives an empty text, and nothing is written.
    if (rest == 0)
        return Result<QString>::success(QString());
    const Result<QByteArray> fragment = file.read(total - rest, rest);
    if (!fragment.ok())
        return Result<QString>::failure(fragment.reason());

    const QString aside = nextFragmentPath();
    SystemFile out;
    // The cut-off bytes go to a new file (CreateNew) and are synced before the original is
    // truncated, so a failure part-way leaves them in both places rather than in neither.
    Status moved = out.open(aside, SystemFile::Mode::CreateNew);
    if (moved.ok())
        moved = out.write(0, fragment.value());
    if (moved.ok())
        moved = out.sync();
    if (moved.ok())
        moved = file.truncate(total - rest);
    if (moved.ok())
        moved = file.sync();
    if (!moved.ok())
        return Result<QString>::failure(moved);
    return Result<QString>::success(aside);
}
