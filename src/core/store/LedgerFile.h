#pragma once

#include "core/base/Result.h"
#include "core/store/LedgerRecord.h"

#include <QList>
#include <QString>

// A ledger file: nothing but 296-byte records, numbered from 1. Every step opens the file,
// does one thing and closes it again, so no handle is kept between user actions. Only regular
// files are used (a link to one is followed): a named pipe, a device or a folder at the path is
// refused by its kind, and no read goes past the length the file had when it was opened.
class LedgerFile final {
public:
    // Record numbers are 16-bit in the windows, so a file never grows past this.
    static constexpr qint32 MaxRecords = 32767;
    // Files are read whole only up to this length; a ledger that large is long past its limit.
    static constexpr qint64 ReadLimit = qint64(64) * 1024 * 1024;

    enum class WhenMissing { Create, Fail };

    explicit LedgerFile(QString path);

    const QString& path() const { return m_path; }

    // The record count: the length divided by 296, a half rounded to the even number. The
    // data and backup files are created empty when they are missing.
    Result<qint32> count(WhenMissing missing = WhenMissing::Create) const;

    // The length in bytes, with the same treatment of a missing file as count().
    Result<qint64> length(WhenMissing missing = WhenMissing::Create) const;

    // Record n. A record cut short by the end of the file is read as far as it goes and
    // zero-filled; a number outside the file is an error.
    Result<LedgerRecord> read(qint32 n) const;

    // The 296 bytes of record n exactly as they lie on disk; the record must be whole.
    Result<QByteArray> readRecordBytes(qint32 n) const;

    // Every byte of the file, for tools that look at it as it lies on disk. Never creates it.
    Result<QByteArray> readAll() const;

    // Records first to first + count - 1 in one read of the file, for filling the list.
    Result<QList<LedgerRecord>> readRecords(qint32 first, qint32 count) const;
    // The bytes of those records, count * 296 of them; a cut-off last record is filled with
    // zeros, as readRecords() reads it.
    Result<QByteArray> readRecordsBytes(qint32 first, qint32 count) const;

    // Replaces record n when it exists, appends it when n is one past the count. Either way
    // the 296 bytes reach the disk whole or the file is left as it was. A file whose length is
    // not a whole number of records is never written to (see moveFragmentAside()).
    // touched, when given, tells whether any byte of the file may have changed, so that a
    // failure before the write (a file that cannot be opened) needs nothing taken back.
    Status write(qint32 n, const LedgerRecord& record) const;
    Status writeBytes(qint32 n, QByteArrayView bytes, bool* touched = nullptr) const;

    // Copies the file to another path, replacing what is there only once the copy is whole,
    // then reads the copy back and compares it with the file.
    Status copyTo(const QString& destination) const;
    // Writes bytes read from elsewhere (a ledger on the server) to destination the same way:
    // replaced only once whole, then read back and compared; source names where they came from.
    static Status writeCopy(const QString& destination, const QByteArray& bytes,
                            const QString& source);

    Status remove() const;

    // Cuts the file back to its first records, to take back an append that its counterpart
    // file could not take.
    Status cutBackTo(qint32 records) const;

    // Moves the bytes after the last whole record into a new file FILE.fragment-<n> beside it
    // (never over an existing one) and cuts the file back to its whole records. The bytes are
    // on disk in their new file before the file is cut. Returns the new file's path, or an
    // empty text when the file was whole already.
    Result<QString> moveFragmentAside() const;
    // The name moveFragmentAside() would give the fragment now.
    QString nextFragmentPath() const;

    static qint32 countFromLength(qint64 length);
    static bool isWholeLength(qint64 length) { return length % LedgerRecord::Size == 0; }
    // Why a file that is not a whole number of records is not written to.
    static QString notWholeMessage(const QString& path, qint64 length);
    // Why a file of more than MaxRecords records is not opened.
    static QString tooManyRecordsMessage();

private:
    QString m_path;
};
