#pragma once

#include "core/base/Result.h"
#include "core/history/ChangeAuthor.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QDateTime>
#include <QString>

// One change to the ledger as the change history (訂正削除履歴) keeps it: when, by whom, which
// record of which file, what kind of change, and the record's 296 bytes before and after.
// Entries are chained: each carries the digest of the entry before it, and its own digest last,
// so that an entry taken out, altered or moved is found (ChangeFile::check).
//
// On disk, integers little-endian:
//
//   offset size
//        0    4  "MLCE"
//        4    4  the entry's whole length L
//        8    4  sequence number: 1 for the first entry of the file, then one more each
//       12    1  kind: 1 登録, 2 修正, 3 削除, 4 復元, 5 年度更新
//       13    1  file: 1 data file, 2 history file (all periods), 3 year file
//       14    1  timeliness: 0 in time, 1 late, 2 the processing date is no date, 3 none (年度更新)
//       15    1  parts that follow: 1 before, 2 after, 4 the year file's digest
//       16    4  record number (0 for 年度更新)
//       20    8  when: milliseconds since 1970-01-01 00:00 UTC
//       28    4  the local time's offset from UTC then, in seconds
//       32    2  U, the user's name in UTF-8 bytes
//       34    2  C, the computer's name in UTF-8 bytes
//       36    2  N, the note in UTF-8 bytes (年度更新: the year file's path)
//       38    2  zero
//       40   32  the previous entry's digest (32 zero bytes before the first entry)
//       72    U  user, then C computer, then N note
//               296 bytes before, 296 bytes after, 32 bytes SHA-256 of the year file, as present
//     L-32   32  digest: SHA-256 of the entry's bytes 0 .. L-33
//
// 登録 carries the record after; 修正, 削除 and 復元 before and after; 年度更新 neither, and
// names the year file the data file was copied to (its path when it was written and the SHA-256
// of its bytes, which a year file keeps for good): the data file starts again at record 1 after
// it, so an entry about the data file belongs to the period its last 年度更新 began.
//
// Late entries: an entry is late when it is made (its local date) after the last day of the
// month following the month of the record's processing date (業務処理日付): a record processed
// on 平成30年4月15日 is in time up to 平成30年5月31日 and late from 6月1日. The date is taken
// from the record after the change (before, when there is none after); numbers that are no date
// (Era::isPossibleDate) make the timeliness NoDate, never "in time".
struct ChangeEntry final {
    enum class Kind : quint8 {
        Registration = 1, // 登録
        Amendment = 2,    // 修正
        Deletion = 3,     // 削除
        Restoration = 4,  // 復元
        Renewal = 5,      // 年度更新
    };
    enum class File : quint8 { Data = 1, History = 2, Year = 3 };
    enum class Timeliness : quint8 { InTime = 0, Late = 1, NoDate = 2, None = 3 };

    static constexpr int FixedSize = 72;
    static constexpr int DigestSize = 32;
    static constexpr int MaxNameBytes = 256;
    static constexpr int MaxNoteBytes = 4096;
    static constexpr qint64 MaxSize =
        FixedSize + 2 * MaxNameBytes + MaxNoteBytes + 2 * 296 + 2 * DigestSize;

    quint32 sequence = 0;
    Kind kind = Kind::Registration;
    File file = File::Data;
    Timeliness timeliness = Timeliness::None;
    qint32 record = 0;
    qint64 utcMilliseconds = 0;
    qint32 offsetSeconds = 0;
    QString user;
    QString computer;
    QString note;
    QByteArray before;         // 296 bytes or none
    QByteArray after;          // 296 bytes or none
    QByteArray yearFileDigest; // 32 bytes or none
    QByteArray previous;       // the digest of the entry before (32 bytes)
    QByteArray digest;         // this entry's, set by encode() and decode()

    // A change to one record, made now by author. Names longer than their room are cut where a
    // character ends.
    static ChangeEntry change(Kind kind, File file, qint32 record, QByteArray before,
                              QByteArray after, const QDateTime& now, const ChangeAuthor& author);
    // The data file copied to a year file and started again.
    static ChangeEntry renewal(const QString& yearFilePath, QByteArray yearFileDigest,
                               const QDateTime& now, const ChangeAuthor& author);

    // The timeliness of a change made on the local date madeOn to a record (296 bytes).
    static Timeliness timelinessOf(QDate madeOn, QByteArrayView record);
    // The last day on which a change to a record processed on that date is in time; an invalid
    // date when the numbers are no date.
    static QDate lastDayInTime(qint16 heiseiYear, qint16 month, qint16 day);

    // When, as the local time of the computer that made it, with its offset.
    QDateTime when() const;

    // The entry's bytes, its digest set from them. sequence and previous are set by
    // ChangeFile::chain. Fails when the parts are not those of the kind (296 bytes each).
    Result<QByteArray> encode();
    // One whole entry; fails with the reason in Japanese (wrong start, length, kind, parts,
    // digest) when the bytes are not one.
    static Result<ChangeEntry> decode(QByteArrayView bytes);
    // The length an entry beginning at bytes says it has, or 0 when the bytes do not begin an
    // entry (too few to tell, another start, a length out of bounds).
    static qint64 lengthAt(QByteArrayView bytes);

    static QString kindName(Kind kind);
    static QString fileName(File file);
    static QString timelinessName(Timeliness timeliness);
};
