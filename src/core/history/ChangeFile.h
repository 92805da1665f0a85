#pragma once

#include "core/base/Result.h"
#include "core/history/ChangeEntry.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>

// The change history file of a data folder (Vandrel_Changes.dat): a header, then entries
// (ChangeEntry) one after another, only ever appended. The ledger's own three files are not
// touched by it. A folder that has none has no history yet: the file begins with the first
// change, and nothing is made up for what came before.
//
// Header, 16 bytes: "MLCH", the format's version (16 bits, 1), the header's length (16 bits,
// 16), eight zero bytes.
//
// Appending is a step of its own that a journal can repeat after a crash: the bytes to append
// are made once (chain) for the place they go (a Point: the file's length and the digest of its
// last entry), and append() finds out on its own whether they are there already, partly or not
// at all, so running it again never writes an entry twice; takeBack() removes them again.
namespace ChangeFile {

QString fileName();

constexpr int HeaderSize = 16;
constexpr quint16 Version = 1;
QByteArray header();

// A file of the change history is never read whole past this length.
constexpr qint64 ReadLimit = qint64(1) << 30;

// Where the next entry goes.
struct Point final {
    qint64 length = 0;                                                 // 0: no file yet
    QByteArray lastDigest = QByteArray(ChangeEntry::DigestSize, '\0'); // zeros before the first
    quint32 lastSequence = 0;

    bool operator==(const Point&) const = default;
};

struct Chained final {
    QByteArray bytes;           // the header first when the file is new
    QList<ChangeEntry> entries; // with their sequence numbers and digests
    Point end;                  // where the entry after them goes
};
// The entries made ready to be appended at point: numbered on from its last entry, each
// chained to the one before.
Result<Chained> chain(const Point& point, QList<ChangeEntry> entries);

struct Problem final {
    qint64 offset = 0; // the byte where the trouble begins
    QString message;   // Japanese, naming the entry by its place in the file
};

struct Checked final {
    QList<ChangeEntry> entries; // every entry that could be read whole, in the file's order
    QList<Problem> problems;    // by offset
    Point end;                  // after the last entry that could be read
    // Whether the bytes end where an entry can follow: nothing at all, the header alone, or an
    // entry that is whole by its own digest with nothing after it. Damage further up (an entry
    // altered, taken out or moved) leaves this true: new entries still chain on from the last
    // one, and the damage stays where check finds it. Damage at the end (an entry cut short,
    // bytes that are no entry, a header of another format) makes it false: what is appended
    // there would be lost behind bytes no reader gets past.
    bool endsWhole = false;
    bool ok() const { return problems.isEmpty(); }
};
// Reads and verifies the bytes of a change history: the header; each entry whole, with its own
// digest; each chained to the entry before it and numbered one more, so that an entry taken
// out, altered, moved or cut short is reported where it is found. Taking whole entries off the
// end leaves a shorter chain that is whole: known, a point the file was known to reach (kept
// elsewhere), finds that too.
Checked check(QByteArrayView bytes, const std::optional<Point>& known = std::nullopt);
// The same for the file at path; a missing file is an empty history. Fails when the file cannot
// be read.
Result<Checked> checkFile(const QString& path, const std::optional<Point>& known = std::nullopt);

// Where the next entry goes in the file at path, found from its header and its last bytes
// alone, so that a write does not read the whole history (the chain further up is check()'s):
// after the last entry when that entry is whole by its own digest, after the header, or at the
// start of a file that is missing or empty. Wherever check() says endsWhole, this finds the same
// point. Otherwise damage says, in Japanese, why no entry may follow: an entry cut short or
// altered at the end, bytes that are no entry, a header cut short or of another format.
struct End final {
    Point point;
    QString damage; // empty when an entry can follow
};
// Fails when the file cannot be read (or is no regular file).
Result<End> endOf(const QString& path);

// Where the file stands for bytes to be appended at point.
enum class Progress {
    Untouched, // the file ends at point
    Partial,   // part of the bytes are there (the rest as zeros or missing): a cut write
    Done,      // all of them are there
    Foreign,   // the file does not end at point, nor in a part of these bytes
};
Result<Progress> progressOf(const QString& path, const Point& point, QByteArrayView bytes);

// Makes the file end with bytes after point, whether they were written before, in part or not
// at all, and waits until they are on the disk. A file that is not at point (changed by
// something else) is left alone, and the reason says so.
Status append(const QString& path, const Point& point, QByteArrayView bytes);
// Makes the file end at point again when it holds these bytes after it, in whole or in part.
Status takeBack(const QString& path, const Point& point, QByteArrayView bytes);

} // namespace ChangeFile
