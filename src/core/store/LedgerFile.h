#pragma once

#include "core/store/LedgerRecord.h"
#include "core/store/Result.h"

#include <QList>
#include <QString>

// A ledger file: nothing but 296-byte records, numbered from 1. Every step opens the file,
// does one thing and closes it again, so no handle is kept between user actions.
class LedgerFile final {
public:
    // Record numbers are 16-bit in the windows, so a file never grows past this.
    static constexpr qint32 MaxRecords = 32767;

    enum class WhenMissing { Create, Fail };

    explicit LedgerFile(QString path);

    const QString& path() const { return m_path; }

    // The record count: the length divided by 296, a half rounded to the even number. The
    // data and backup files are created empty when they are missing.
    Result<qint32> count(WhenMissing missing = WhenMissing::Create) const;

    // Record n. A record cut short by the end of the file is read as far as it goes and
    // zero-filled; a number outside the file is an error.
    Result<LedgerRecord> read(qint32 n) const;

    // Every byte of the file, for tools that look at it as it lies on disk. Never creates it.
    Result<QByteArray> readAll() const;

    // Records first to first + count - 1 in one read of the file, for filling the list.
    Result<QList<LedgerRecord>> readRecords(qint32 first, qint32 count) const;

    // Replaces record n when it exists, appends it when n is one past the count. Either way
    // the 296 bytes reach the disk whole or the file is left as it was.
    Status write(qint32 n, const LedgerRecord& record) const;

    // Copies the file to another path, replacing what is there only once the copy is whole.
    Status copyTo(const QString& destination) const;

    Status remove() const;

    // Cuts the file back to its first records, to take back an append that its counterpart
    // file could not take.
    Status cutBackTo(qint32 records) const;

    static qint32 countFromLength(qint64 length);

private:
    QString m_path;
};
