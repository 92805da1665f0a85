#pragma once

#include "core/base/Result.h"
#include "core/store/SystemFile.h"

#include <QByteArray>
#include <QString>

// A ledger file read from the first record to the last a block of records at a time, so that a
// tool going through a whole file holds one block, whatever the file's length. The records are
// those LedgerFile counts: the length rounded to whole records, the last one possibly cut short
// by the end of the file. Only a regular file is read, and a missing one is not created; a file
// longer than LedgerFile::ReadLimit is refused, as a whole-file read refuses it.
class LedgerReader final {
public:
    static constexpr qint32 BlockRecords = 1024;

    explicit LedgerReader(QString path);

    Status open();
    qint32 count() const { return m_count; }
    // The file's length when opened.
    qint64 size() const { return m_file.size(); }

    // The next records, up to BlockRecords of them, their bytes back to back: record n of the
    // file is the one after those handed out before. Empty after the last record. A file that
    // has become shorter since it was opened is a failure.
    Result<QByteArray> next();

private:
    QString m_path;
    SystemFile m_file;
    qint32 m_count = 0;
    qint64 m_end = 0;  // where the last record ends: past the count, bytes are not read
    qint64 m_read = 0; // how far the file has been handed out
};
