/*
 * Keeps the change history file: a header, then ChangeEntry records, each linked by digest to the
 * one before. A Point (length, last digest, last sequence) marks where the file ends. chain()
 * encodes entries onto a Point and returns the bytes and the new Point; append() writes them only
 * after progressOf() finds the file still at that Point, and takeBack() cuts the file back to it.
 * check() reads a whole file, reports each damaged, cut, missing, reordered or repeated entry with
 * its byte offset, and returns the entries that read whole. endOf() finds the end Point from the
 * header and the last bytes alone.
 */
#include "core/history/ChangeFile.h"

#include "core/store/SystemFile.h"

#include <QSet>
#include <QtEndian>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

// The file's start; EntryMagic is the same four bytes ChangeEntry begins each entry with, used
// here to search for entry starts.
constexpr char Magic[4] = {'M', 'L', 'C', 'H'};
constexpr char EntryMagic[4] = {'M', 'L', 'C', 'E'};

// "3番目の記録（1234バイト目から）": entries by their place in the file, bytes from 1 as
// a clerk counts them.
QString entryAt(qsizetype index, qint64 offset)
{
    return u"%1番目の記録（%2バイト目から）"_s.arg(index + 1).arg(offset + 1);
}

QString shown(const QString& path)
{
    return SystemFile::shown(path);
}

// One entry met while reading; a broken one keeps only what its raw bytes give (sequence, previous
// and its stored digest), so the chain can be followed past it.
struct Read final {
    qint64 offset;
    qsizetype index; // the entry's place in the file, counting every entry met
    ChangeEntry entry;
    QByteArray storedDigest; // the digest the bytes carry, for an entry that does not match it
    bool whole = true;       // its own digest matches its bytes
};

// The next place from `from` on where an entry that is whole begins; -1 when there is none.
qint64 nextEntry(QByteArrayView bytes, qint64 from)
{
    const QByteArrayView magic(EntryMagic, sizeof EntryMagic);
    // Every occurrence of the entry start is tried, and only one whose length fits and whose whole
    // entry decodes is taken, so the same four bytes inside a name or a record are passed over.
    for (qint64 at = bytes.indexOf(magic, from); at >= 0; at = bytes.indexOf(magic, at + 1)) {
        const qint64 length = ChangeEntry::lengthAt(bytes.sliced(at));
        if (length > 0 && at + length <= bytes.size() &&
            ChangeEntry::decode(bytes.sliced(at, length)).ok())
            return at;
    }
    return -1;
}

} // namespace

namespace ChangeFile {

QString fileName()
{
    return u"Vandrel_Changes.dat"_s;
}

// Four start bytes, version and header size as 16-bit little-endian, then 8 zero bytes: 16 bytes.
// check() compares a file's header to this whole, so another version or a nonzero reserved byte is
// refused.
QByteArray header()
{
    QByteArray bytes(Magic, sizeof Magic);
    char number[2];
    qToLittleEndian<quint16>(Version, number);
    bytes.append(number, 2);
    qToLittleEndian<quint16>(quint16(HeaderSize), number);
    bytes.append(number, 2);
    bytes.append(8, '\0');
    return bytes;
}

Result<Chained> chain(const Point& point, QList<ChangeEntry> entries)
{
    Chained chained;
    chained.end = point;
    // Length 0 means there is no file yet: the header goes first, and the length counts from its
    // end.
    if (point.length == 0) {
        chained.bytes = header();
        chained.end.length = HeaderSize;
    }
    for (ChangeEntry& entry : entries) {
        // Numbers and links continue from the point: from {L, D, 7} the first entry gets sequence
        // 8 and previous D, the next 9 and the first's digest.
        entry.sequence = chained.end.lastSequence + 1;
        entry.previous = chained.end.lastDigest;
        const Result<QByteArray> encoded = entry.encode();
        // One entry that fails to encode fails the whole chain; no bytes are returned.
        if (!encoded.ok())
            return Result<Chained>::failure(encoded.reason());
        chained.bytes += encoded.value();
        chained.end.length += encoded.value().size();
        chained.end.lastDigest = entry.digest;
        chained.end.lastSequence = entry.sequence;
    }
    chained.entries = std::move(entries);
    return Result<Chained>::success(std::move(chained));
}

Checked check(QByteArrayView bytes, const std::optional<Point>& known)
{
    Checked checked;
    const auto problem = [&checked](qint64 offset, const QString& message) {
        checked.problems.append(Problem{offset, message});
    };
    // An empty file ends whole; it is a problem only when a known point says bytes were there.
    checked.endsWhole = bytes.isEmpty();
    if (bytes.isEmpty()) {
        if (known && known->length > 0)
            problem(
                0, u"変更履歴が空になっています。%1バイトあったはずの記録がすべて失われています。"_s
                       .arg(known->length));
        return checked;
    }
    if (bytes.size() < HeaderSize || !bytes.startsWith(QByteArrayView(Magic, sizeof Magic))) {
        // Fewer bytes than the header that match its start are a cut header; anything else is
        // another file.
        problem(0, bytes.size() < HeaderSize && header().startsWith(bytes)
                       ? u"ファイルの先頭が途中で切れています。"_s
                       : u"変更履歴のファイルではありません（先頭の印が違います）。"_s);
        return checked;
    }
    if (bytes.first(HeaderSize) != header()) {
        // The version is read from bytes 4 and 5 to name it in the message.
        problem(0, u"この版の変更履歴は読めません（版 %1）。"_s.arg(
                       qFromLittleEndian<quint16>(bytes.data() + 4)));
        return checked;
    }

    // First every entry that can be read; then the chain through them.
    QList<Read> read;
    qsizetype index = 0;
    qint64 at = HeaderSize;
    bool readToTheEnd = true;
    while (at < bytes.size()) {
        const QByteArrayView rest = bytes.sliced(at);
        const qint64 length = ChangeEntry::lengthAt(rest);
        // The length is known but runs past the file: the last entry was cut, and reading stops.
        if (length > 0 && length > rest.size()) {
            problem(at, u"%1が途中で切れています（%2バイトのうち%3バイトしかありません）。"_s
                            .arg(entryAt(index, at))
                            .arg(length)
                            .arg(rest.size()));
            readToTheEnd = false;
            break;
        }
        if (length == 0) {
            // Fewer than 8 bytes that begin like an entry start are a cut entry at the end of the
            // file, not damage.
            const bool cut =
                rest.size() < 8 && QByteArrayView(EntryMagic, 4)
                                       .startsWith(rest.first(std::min<qsizetype>(rest.size(), 4)));
            if (cut) {
                problem(at, u"%1が途中で切れています。"_s.arg(entryAt(index, at)));
                readToTheEnd = false;
                break;
            }
            // Otherwise reading resumes at the next whole entry; the stretch skipped takes no
            // index, so numbering counts only entries.
            const qint64 next = nextEntry(bytes, at + 1);
            problem(at, u"%1は記録として読めません（始まりの印か長さが壊れています）。%2"_s.arg(
                            entryAt(index, at),
                            next < 0 ? u"この後ろは読めません。"_s
                                     : u"%1バイト目から読み続けます。"_s.arg(next + 1)));
            if (next < 0) {
                readToTheEnd = false;
                break;
            }
            at = next;
            continue;
        }
        const QByteArrayView entryBytes = rest.first(length);
        Result<ChangeEntry> decoded = ChangeEntry::decode(entryBytes);
        if (decoded.ok()) {
            read.append(Read{at, index, decoded.value(), decoded.value().digest, true});
        } else {
            problem(at, entryAt(index, at) + u"が壊れています："_s + decoded.reason() + u"。"_s);
            // Its stored digest still links the chain on, so one altered entry is one problem.
            Read broken{at, index, ChangeEntry(),
                        entryBytes.last(ChangeEntry::DigestSize).toByteArray(), false};
            if (length >= ChangeEntry::FixedSize + ChangeEntry::DigestSize) {
                broken.entry.sequence = qFromLittleEndian<quint32>(entryBytes.data() + 8);
                broken.entry.previous =
                    entryBytes.sliced(40, ChangeEntry::DigestSize).toByteArray();
            }
            read.append(broken);
        }
        ++index;
        at += length;
    }

    // Sequence numbers still ahead: an entry whose number jumps is told apart as moved (the
    // skipped numbers come later) or removed.
    QSet<quint32> later; // the sequence numbers from here to the end
    for (const Read& r : read)
        later.insert(r.entry.sequence);
    // The chain starts from 32 zero bytes and number 1, as the first entry carries.
    QByteArray lastDigest(ChangeEntry::DigestSize, '\0');
    quint32 expected = 1;
    qint64 end = HeaderSize;
    for (const Read& r : read) {
        const quint32 sequence = r.entry.sequence;
        // Only whole entries are judged; a broken one was reported when read. With expected 5 and
        // sequence 8, numbers 5 to 7 all later means moved, else "通し番号 5〜7" are named as removed.
        if (r.whole && r.entry.previous != lastDigest) {
            QString cause;
            if (sequence > expected) {
                bool moved = true;
                for (quint32 s = expected; s < sequence && moved; ++s)
                    moved = later.contains(s);
                const QString missing = sequence - 1 == expected
                                            ? QString::number(expected)
                                            : u"%1〜%2"_s.arg(expected).arg(sequence - 1);
                cause = moved ? u"記録の順序が入れ替えられています。"_s
                              : u"通し番号 %1 の記録が取り除かれています。"_s.arg(missing);
            } else if (sequence < expected) {
                cause = u"記録の順序が入れ替えられているか、同じ記録が重ねられています。"_s;
            } else {
                cause = u"前の記録が書き換えられています。"_s;
            }
            problem(r.offset,
                    u"%1番目の記録（通し番号 %2、%3バイト目から）が前の記録とつながっていません。"_s
                            .arg(r.index + 1)
                            .arg(sequence)
                            .arg(r.offset + 1) +
                        cause);
        } else if (r.whole && sequence != expected) {
            problem(r.offset,
                    u"%1の通し番号 %2 が、つながりから見て %3 であるはずの番号と違います。"_s
                        .arg(entryAt(r.index, r.offset))
                        .arg(sequence)
                        .arg(expected));
        }
        later.remove(sequence);
        if (r.whole)
            checked.entries.append(r.entry);
        lastDigest = r.storedDigest;
        expected = sequence + 1;
        // The end moves past each entry read, whole or broken, using the length its own bytes
        // give.
        end = r.offset + ChangeEntry::lengthAt(bytes.sliced(r.offset));
    }
    // Where the next entry would chain: after the last entry read, with its digest and number.
    checked.end = Point{end, lastDigest, expected - 1};
    // Whole only when reading reached the end with no gap and the last entry read decoded.
    checked.endsWhole =
        readToTheEnd && end == bytes.size() && (read.isEmpty() || read.constLast().whole);

    // A known point must still be in the file: the file at least that long, and the 32 bytes
    // ending there equal to its last digest.
    if (known && known->length > HeaderSize) {
        if (known->length > bytes.size())
            problem(
                bytes.size(),
                u"変更履歴が短くなっています。%1バイトまであったはずの記録が、%2バイト目から後ろで失われています。"_s
                    .arg(known->length)
                    .arg(bytes.size() + 1));
        else if (bytes.sliced(known->length - ChangeEntry::DigestSize, ChangeEntry::DigestSize) !=
                 known->lastDigest)
            problem(known->length,
                    u"変更履歴の%1バイト目までの記録が、知られている内容と違います。"_s.arg(
                        known->length));
    }
    // Problems are shown in file order; the stable sort keeps, at one offset, a read problem
    // before a chain problem.
    std::stable_sort(checked.problems.begin(), checked.problems.end(),
                     [](const Problem& a, const Problem& b) { return a.offset < b.offset; });
    return checked;
}

Result<Checked> checkFile(const QString& path, const std::optional<Point>& known)
{
    const FileKind kind = SystemFile::kindOf(path);
    // A missing file is checked as empty, so a known point still reports the loss.
    if (kind.type == FileKind::Type::Missing)
        return Result<Checked>::success(check(QByteArrayView(), known));
    const Result<QByteArray> bytes = SystemFile::readWhole(path, ReadLimit);
    if (!bytes.ok())
        return Result<Checked>::failure(bytes.reason());
    return Result<Checked>::success(check(bytes.value(), known));
}

Result<End> endOf(const QString& path)
{
    if (SystemFile::kindOf(path).type == FileKind::Type::Missing)
        return Result<End>::success(End{});
    SystemFile file;
    if (Status opened = file.open(path, SystemFile::Mode::Read); !opened.ok())
        return Result<End>::failure(opened.reason());
    const qint64 length = file.size();
    End end;
    // An empty file gives the default End, a point at length 0 as if there were no file.
    if (length == 0)
        return Result<End>::success(end);
    const Result<QByteArray> head = file.read(0, std::min<qint64>(length, HeaderSize));
    if (!head.ok())
        return Result<End>::failure(head.reason());
    // The header is judged as check() judges it, and told in its words.
    if (length < HeaderSize || head.value() != header()) {
        // The header is judged as check() judges it, and told in its words.
        const Checked checked = check(head.value());
        end.damage = checked.problems.isEmpty() ? u"ファイルの先頭が途中で切れています。"_s
                                                : checked.problems.constFirst().message;
        return Result<End>::success(end);
    }
    end.point.length = HeaderSize;
    if (length == HeaderSize)
        return Result<End>::success(end);

    // The last entry ends with the file: of the places in the last bytes where an entry
    // begins, the one whose length reaches the end and whose digest matches its bytes.
    const qint64 from = std::max<qint64>(HeaderSize, length - ChangeEntry::MaxSize);
    const Result<QByteArray> tail = file.read(from, length - from);
    if (!tail.ok())
        return Result<End>::failure(tail.reason());
    const QByteArrayView last(tail.value());
    const QByteArrayView magic(EntryMagic, sizeof EntryMagic);
    for (qsizetype at = last.lastIndexOf(magic); at >= 0;
         at = at > 0 ? last.lastIndexOf(magic, at - 1) : -1) {
        const QByteArrayView candidate = last.sliced(at);
        // A candidate must reach exactly to the end of the file and decode whole.
        if (ChangeEntry::lengthAt(candidate) != candidate.size())
            continue;
        const Result<ChangeEntry> entry = ChangeEntry::decode(candidate);
        if (!entry.ok())
            continue;
        end.point = Point{length, entry.value().digest, entry.value().sequence};
        return Result<End>::success(end);
    }
    // Damage is reported inside a success, with the point cleared, so a caller can tell an
    // unreadable end from a failed read.
    end.point = Point{};
    end.damage = u"ファイルの終わり（%1バイト目まで）が、最後まで揃った記録で終わっていません。"
                 u"最後の記録が途中で切れているか、書き換えられています。"_s.arg(length);
    return Result<End>::success(end);
}

Result<Progress> progressOf(const QString& path, const Point& point, QByteArrayView bytes)
{
    const FileKind kind = SystemFile::kindOf(path);
    // A missing file is untouched only when the bytes were to create it.
    if (kind.type == FileKind::Type::Missing)
        return Result<Progress>::success(point.length == 0 ? Progress::Untouched
                                                           : Progress::Foreign);
    SystemFile file;
    if (Status opened = file.open(path, SystemFile::Mode::Read); !opened.ok())
        return Result<Progress>::failure(opened.reason());
    const qint64 length = file.size();
    // A point is the start of a file, the end of its header or the end of an entry.
    const bool pointIsPlace =
        point.length == 0 || point.length == HeaderSize ||
        point.length >= HeaderSize + ChangeEntry::FixedSize + ChangeEntry::DigestSize;
    // A file shorter than the point, or longer than the point plus the bytes, was not written from
    // this point.
    if (!pointIsPlace || length < point.length || length > point.length + bytes.size())
        return Result<Progress>::success(Progress::Foreign);
    // The file must end at point where the bytes were made to go: after the header, or after
    // the entry whose digest they chain to.
    if (point.length > 0) {
        const bool atHeader = point.length == HeaderSize;
        // An entry ends with its digest, so the 32 bytes before the point must be the point's last
        // digest; at the header's end, the whole header.
        const qint64 from = atHeader ? 0 : point.length - ChangeEntry::DigestSize;
        const Result<QByteArray> tail = file.read(from, point.length - from);
        if (!tail.ok())
            return Result<Progress>::failure(tail.reason());
        if (tail.value() != (atHeader ? header() : point.lastDigest))
            return Result<Progress>::success(Progress::Foreign);
    }
    if (length == point.length)
        return Result<Progress>::success(Progress::Untouched);
    const Result<QByteArray> written = file.read(point.length, length - point.length);
    if (!written.ok())
        return Result<Progress>::failure(written.reason());
    // A write cut by a crash leaves each byte new or, where a later part reached the disk
    // before an earlier one, zero.
    bool allNew = length == point.length + bytes.size();
    const QByteArray& now = written.value();
    for (qsizetype i = 0; i < now.size(); ++i) {
        // Index i stays within bytes, since the file is no longer than the point plus the bytes.
        if (now[i] != bytes[i] && now[i] != '\0')
            return Result<Progress>::success(Progress::Foreign);
        allNew = allNew && now[i] == bytes[i];
    }
    return Result<Progress>::success(allNew ? Progress::Done : Progress::Partial);
}

namespace {

QString notAtPoint(const QString& path)
{
    return u"変更履歴「%1」の終わりが、書き込みを始めたときと違っているため、そのままにしました。"_s
        .arg(shown(path));
}

} // namespace

// Writes from the point after a Partial as after Untouched, overwriting what reached the disk;
// after Done only the sync is repeated.
Status append(const QString& path, const Point& point, QByteArrayView bytes)
{
    const Result<Progress> progress = progressOf(path, point, bytes);
    if (!progress.ok())
        return progress.status();
    if (progress.value() == Progress::Foreign)
        return Status::failure(u"変更履歴に書き込めません。"_s + notAtPoint(path));
    const bool create = point.length == 0;
    SystemFile file;
    Status status =
        file.open(path, create ? SystemFile::Mode::ReadWriteCreate : SystemFile::Mode::ReadWrite);
    if (status.ok() && progress.value() != Progress::Done)
        status = file.write(point.length, bytes);
    if (status.ok())
        status = file.sync();
    file.close();
    // A newly made file's folder is synced too, so the file's name lasts along with its bytes.
    if (status.ok() && create)
        status = SystemFile::syncFolderOf(path);
    return status;
}

// Cuts the file back to the point after a Partial or Done write; Untouched needs nothing, and a
// file not at the point is left alone.
Status takeBack(const QString& path, const Point& point, QByteArrayView bytes)
{
    const Result<Progress> progress = progressOf(path, point, bytes);
    if (!progress.ok())
        return progress.status();
    switch (progress.value()) {
    case Progress::Untouched:
        return Status::success();
    case Progress::Foreign:
        return Status::failure(u"変更履歴の書き込みを取り消せません。"_s + notAtPoint(path));
    case Progress::Partial:
    case Progress::Done:
        break;
    }
    SystemFile file;
    Status status = file.open(path, SystemFile::Mode::ReadWrite);
    if (status.ok())
        status = file.truncate(point.length);
    if (status.ok())
        status = file.sync();
    return status;
}

} // namespace ChangeFile
