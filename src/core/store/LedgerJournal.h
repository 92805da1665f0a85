#pragma once

#include "core/store/Result.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>

// The intent of one pair write (registration, amendment, deletion), kept on disk in the data
// folder from before the first ledger byte is written until the last one is: which record of
// which file gets which 296 bytes, and what stood there before. A crash leaves it behind, and
// it is enough to finish the write, or to take it back, so that the data file and the history
// file agree again.
//
// On disk: "MLJ1", the operation, the number of entries, two zero bytes, then per entry the
// file (0 data, 1 history), whether old bytes follow, two zero bytes, the record number (32
// bits), the file's length before the write (64 bits), the new 296 bytes and, for a
// replacement, the old 296 bytes; integers little-endian. A SHA-256 of all that follows, and
// last one byte, 'F' (finish the write) or 'B' (take it back), which is left out of the
// checksum so that it can be turned in place without new space on a full disk.
struct LedgerJournal final {
    enum class Operation : quint8 { Register = 1, Amend = 2, Delete = 3 };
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

    Operation operation = Operation::Register;
    Direction direction = Direction::Forward;
    QList<Entry> entries;

    QByteArray encode() const;
    // Nothing when the bytes are not a whole journal whose checksum matches.
    static std::optional<LedgerJournal> decode(QByteArrayView bytes);

    // The file of the data folder that holds it.
    static QString fileName() { return QStringLiteral("miltona.journal"); }
    // A journal is never longer than this (two replacements take 1,257 bytes).
    static constexpr qint64 MaxSize = 4096;

    // Creates the journal file (it must not exist) and waits until it is on disk. A journal
    // that cannot be written whole is removed again.
    Status write(const QString& path) const;
    // Turns a written journal to Back in place.
    static Status turnBack(const QString& path);
    // Renames a journal that cannot be used to path.damaged-<n>, never over another file;
    // returns the new name.
    static Result<QString> setAside(const QString& path);
};
