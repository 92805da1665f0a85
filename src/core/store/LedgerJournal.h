#pragma once

#include "core/base/Result.h"
#include "core/history/ChangeFile.h"
#include "core/store/SystemFile.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>

// The intent of one write of the ledger (registration, amendment, deletion, restoration, the
// year-end renewal), kept on disk in the data folder from before the first byte is written
// until the last one is: which record of which ledger file gets which 296 bytes and what stood
// there before, and the entries the change history (ChangeFile) takes with it, with the point
// of that file they go to. A crash leaves it behind, and it is enough to finish the write, or to
// take it back, so that the data file, the history file and the change history agree again. It
// names the data folder and the files it was written for by their identity, so that a journal
// copied from elsewhere, or one that was made up, is never applied to files it does not belong
// to.
//
// On disk: "MLJ3", the operation, the number of ledger entries, the parts (1: a change history
// append follows the ledger entries), a zero byte, the journal's whole length (32 bits), the
// identities of the folder, the data file, the history file and the change history (device and
// file number, 64 bits each), the length of the folder's path, two zero bytes and the path in
// UTF-8; then per ledger entry the file (0 data, 1 history), whether old bytes follow, two zero
// bytes, the record number (32 bits), the file's length before the write (64 bits), the new 296
// bytes and, for a replacement, the old 296 bytes; then, when present, the change history's
// point (its length, 64 bits; the sequence number of its last entry, 32 bits), the length of the
// bytes to append (32 bits), the digest of its last entry (32 bytes) and the bytes; integers
// little-endian. A SHA-256 of all that follows, and last one byte, 'F' (finish the write) or 'B'
// (take it back), which is left out of the checksum so that it can be turned in place without
// new space on a full disk. A journal of the earlier format "MLJ2" (three identities, no change
// history) is still read, so that a write a crash cut short under an earlier version of the
// program is settled as it was meant.
//
// The year-end renewal has no ledger entry: its step is the data file's removal, which cannot
// be taken back. Its journal carries the renewal's change entry only, and whether the data file
// (by its identity) is still there says which way it is settled: gone, the entry is finished;
// there, the entry is taken back, whatever the last byte says.
struct LedgerJournal final {
    enum class Operation : quint8 { Register = 1, Amend = 2, Delete = 3, Restore = 4, Renew = 5 };
    enum class Direction : char { Forward = 'F', Back = 'B' };

    struct Entry {
        enum class Target : quint8 { DataFile = 0, BackupFile = 1 };
        Target target = Target::DataFile;
        qint32 record = 0;
        qint64 oldLength = 0;
        QByteArray newBytes;
        QByteArray oldBytes; // empty for an append

        bool appends() const { return oldBytes.isEmpty(); }
    };

    // The change history's part of the write: bytes made by ChangeFile::chain for the point
    // where the file ended.
    struct Changes {
        ChangeFile::Point point;
        QByteArray bytes;
    };

    // The data folder and the files a journal belongs to. A file the write does not touch may
    // go without an identity, and so may a change history that did not exist yet.
    struct Place {
        QString folder; // the path when written, for the messages
        FileIdentity folderIdentity;
        FileIdentity dataIdentity;
        FileIdentity backupIdentity;
        FileIdentity changesIdentity;
    };

    Operation operation = Operation::Register;
    Direction direction = Direction::Forward;
    Place place;
    QList<Entry> entries;
    std::optional<Changes> changes;

    QByteArray encode() const;
    // Nothing when the bytes are not a whole journal whose checksum matches.
    static std::optional<LedgerJournal> decode(QByteArrayView bytes);
    // Whether the bytes are the beginning of a journal whose writing stopped before it was
    // whole (nothing at all, or less than the length its own header gives): no ledger byte is
    // written before the journal is whole on disk, so such a journal stands for nothing.
    static bool isCutShort(QByteArrayView bytes);

    // The file of the data folder that holds it.
    static QString fileName() { return QStringLiteral("miltona.journal"); }
    // A journal is never longer than this. The longest the store writes: the longest folder
    // path (4096 bytes) with two replacements and their two change entries under the longest
    // names (about 7,900 bytes), or with a renewal's entry naming the longest year file path
    // (about 9,000 bytes).
    static constexpr qint64 MaxSize = 16384;

    // Creates the journal file (it must not exist) and waits until it is on disk. A journal
    // that cannot be written whole is removed again; one longer than MaxSize is not written.
    Status write(const QString& path) const;
    // Turns a written journal to Back in place.
    static Status turnBack(const QString& path);
    // Which way the journal at path points now; nothing when it cannot be read.
    static std::optional<Direction> directionOf(const QString& path);
    // Renames a journal that cannot be used to path.damaged-<n>, never over another file, and
    // returns the new name. One that is the same as a journal set aside before is not kept
    // twice, and of the journals set aside only the last few are kept.
    static Result<QString> setAside(const QString& path);
    static constexpr int MostSetAside = 3;
};
