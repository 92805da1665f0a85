/*
 * Turns a LedgerJournal into its on-disk bytes and back, and handles the journal file's life on
 * disk. encode() lays out the header, the ledger entries, the optional change history part, a
 * SHA-256 of all that, and a trailing direction byte. decode() checks every length, range and the
 * checksum before it trusts a field. write() creates and syncs the file. turnBack() flips only the
 * last byte, and directionOf() reads it back through decode(). setAside() renames an unusable
 * journal to a numbered name beside it, folding duplicates and pruning the oldest.
 */
#include "core/store/LedgerJournal.h"

#include "core/store/LedgerRecord.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QtEndian>

#include <algorithm>

namespace {

// Both magics are four bytes and share their first three, which setAside() relies on when it
// recognises journals of either format.
constexpr char Magic[4] = {'M', 'L', 'J', '3'};
constexpr char EarlierMagic[4] = {'M', 'L', 'J', '2'};
// Header layout: bytes 0–3 magic, byte 4 operation, byte 5 entry count, byte 6 parts, byte 7 zero,
// bytes 8–11 total length, then the identities from byte 12.
constexpr qsizetype PartsAt = 6;
constexpr quint8 ChangesPart = 1;
constexpr qsizetype LengthAt = 8;
constexpr qsizetype IdentitiesAt = 12;
constexpr qsizetype IdentitySize = 16;
constexpr qsizetype MostPathBytes = 4096;
constexpr qsizetype EntryHeaderSize = 16;
// The change history part is three integers (8 + 4 + 4 bytes) followed by a fixed-size digest.
constexpr qsizetype ChangesHeaderSize = 16 + ChangeEntry::DigestSize;
constexpr qsizetype ChecksumSize = 32;

// Where the path's length lies, and where the header ends, for a format with that many
// identities (three in "MLJ2", four now).
constexpr qsizetype pathLengthAt(int identities)
{
    // With four identities the path length lies at 12 + 4 × 16 = 76 and the header ends at 80;
    // with the three of "MLJ2" these are 60 and 64.
    return IdentitiesAt + identities * IdentitySize;
}
constexpr qsizetype headerSize(int identities)
{
    return pathLengthAt(identities) + 4;
}

// The checksum covers everything but the final direction byte, so turnBack() can change that byte
// without invalidating it.
QByteArray checksum(QByteArrayView body)
{
    return QCryptographicHash::hash(body, QCryptographicHash::Sha256);
}

// Each identity takes 16 bytes: the device, then the file number, both 64-bit little-endian.
void putIdentity(char* at, const FileIdentity& identity)
{
    qToLittleEndian<quint64>(identity.device, at);
    qToLittleEndian<quint64>(identity.file, at + 8);
}

FileIdentity identityAt(const char* at)
{
    return FileIdentity{qFromLittleEndian<quint64>(at), qFromLittleEndian<quint64>(at + 8)};
}

bool isMagic(QByteArrayView bytes, const char (&magic)[4])
{
    return bytes.startsWith(QByteArrayView(magic, sizeof magic));
}

} // namespace

// Always writes the current "MLJ3" layout; the earlier format is only read. The length field is
// filled in last, once the body's size is known.
QByteArray LedgerJournal::encode() const
{
    constexpr int Identities = 4;
    // The path is cut to at most 4096 UTF-8 bytes so that its length fits the 16-bit field.
    const QByteArray path = place.folder.toUtf8().left(MostPathBytes);
    QByteArray body(headerSize(Identities), '\0');
    std::copy(std::begin(Magic), std::end(Magic), body.begin());
    body[4] = char(operation);
    body[5] = char(entries.size());
    body[PartsAt] = char(changes ? ChangesPart : 0);
    const FileIdentity identities[Identities] = {place.folderIdentity, place.dataIdentity,
                                                 place.backupIdentity, place.changesIdentity};
    for (int i = 0; i < Identities; ++i)
        putIdentity(body.data() + IdentitiesAt + i * IdentitySize, identities[i]);
    qToLittleEndian<quint16>(quint16(path.size()), body.data() + pathLengthAt(Identities));
    body.append(path);
    for (const Entry& entry : entries) {
        char header[EntryHeaderSize] = {};
        header[0] = char(entry.target);
        // The flag byte is 1 when old bytes follow, so decode() knows whether to read a second
        // 296-byte block.
        header[1] = entry.appends() ? 0 : 1;
        qToLittleEndian<qint32>(entry.record, header + 4);
        qToLittleEndian<qint64>(entry.oldLength, header + 8);
        body.append(header, EntryHeaderSize);
        body.append(entry.newBytes);
        body.append(entry.oldBytes);
    }
    if (changes) {
        char header[16] = {};
        qToLittleEndian<qint64>(changes->point.length, header);
        qToLittleEndian<quint32>(changes->point.lastSequence, header + 8);
        qToLittleEndian<quint32>(quint32(changes->bytes.size()), header + 12);
        body.append(header, sizeof header);
        // The digest is padded with zeros or cut to exactly DigestSize, so decode() can read it at
        // a fixed offset.
        body.append(changes->point.lastDigest.leftJustified(ChangeEntry::DigestSize, '\0', true));
        body.append(changes->bytes);
    }
    // The stored length counts the whole file: body, 32-byte checksum and direction byte. One
    // append entry with an empty path gives 80 + 16 + 296 = 392 body bytes and a length of 425.
    qToLittleEndian<quint32>(quint32(body.size() + ChecksumSize + 1), body.data() + LengthAt);
    return body + checksum(body) + char(direction);
}

// Tells a journal whose writing was interrupted apart from one that is damaged. Only the former
// may be dropped silently.
bool LedgerJournal::isCutShort(QByteArrayView bytes)
{
    const QByteArrayView magic(Magic, sizeof Magic);
    const QByteArrayView earlier(EarlierMagic, sizeof EarlierMagic);
    // With fewer than four bytes, any prefix of either magic still counts as cut short.
    if (bytes.size() < magic.size())
        return magic.startsWith(bytes) || earlier.startsWith(bytes);
    if (!bytes.startsWith(magic) && !bytes.startsWith(earlier))
        return false;
    // The length field is not there yet, so nothing says how long the journal should be.
    if (bytes.size() < LengthAt + 4)
        return true;
    const quint32 whole = qFromLittleEndian<quint32>(bytes.data() + LengthAt);
    // A stated length above MaxSize was never written by write(), so such bytes are treated as
    // damaged rather than as cut short.
    return whole <= MaxSize && bytes.size() < qsizetype(whole);
}

// Every check that fails returns nothing; no partly filled journal is ever returned.
std::optional<LedgerJournal> LedgerJournal::decode(QByteArrayView bytes)
{
    const bool earlier = isMagic(bytes, EarlierMagic);
    if (!earlier && !isMagic(bytes, Magic))
        return std::nullopt;
    const int identities = earlier ? 3 : 4;
    const qsizetype header = headerSize(identities);
    // The length field must match the bytes exactly, so both trailing and missing bytes are
    // rejected before the checksum is computed.
    if (bytes.size() < header + ChecksumSize + 1 ||
        qFromLittleEndian<quint32>(bytes.data() + LengthAt) != quint32(bytes.size()))
        return std::nullopt;
    const qsizetype bodySize = bytes.size() - ChecksumSize - 1;
    const QByteArrayView body = bytes.first(bodySize);
    // The checksum is compared before any field is interpreted.
    if (checksum(body) != bytes.sliced(bodySize, ChecksumSize))
        return std::nullopt;

    LedgerJournal journal;
    const auto operation = quint8(bytes[4]);
    // "MLJ2" knows operations 1 to 3 only, so Restore and Renew are accepted just in the current
    // format.
    const auto last = quint8(earlier ? Operation::Delete : Operation::Renew);
    if (operation < quint8(Operation::Register) || operation > last)
        return std::nullopt;
    journal.operation = Operation(operation);
    // The direction is the last byte, outside the checksum, so it is checked on its own.
    const char direction = bytes[bytes.size() - 1];
    if (direction != char(Direction::Forward) && direction != char(Direction::Back))
        return std::nullopt;
    journal.direction = Direction(direction);
    // The earlier format has no parts byte. An unknown bit in the current one rejects the journal
    // rather than ignoring data it cannot read.
    const auto parts = earlier ? quint8(0) : quint8(body[PartsAt]);
    if ((parts & ~ChangesPart) != 0)
        return std::nullopt;
    journal.place.folderIdentity = identityAt(body.data() + IdentitiesAt);
    journal.place.dataIdentity = identityAt(body.data() + IdentitiesAt + IdentitySize);
    journal.place.backupIdentity = identityAt(body.data() + IdentitiesAt + 2 * IdentitySize);
    if (!earlier)
        journal.place.changesIdentity = identityAt(body.data() + IdentitiesAt + 3 * IdentitySize);
    // The path must fit in the body before it is sliced, so a large stated length cannot reach
    // past the checksum.
    const qsizetype pathSize = qFromLittleEndian<quint16>(body.data() + pathLengthAt(identities));
    if (header + pathSize > bodySize)
        return std::nullopt;
    journal.place.folder = QString::fromUtf8(body.sliced(header, pathSize));

    const int count = quint8(bytes[5]);
    qsizetype at = header + pathSize;
    for (int i = 0; i < count; ++i) {
        // Each entry is bounds-checked before its header and new bytes are read. The old bytes get
        // their own check below, since they are optional.
        if (at + EntryHeaderSize + LedgerRecord::Size > bodySize)
            return std::nullopt;
        Entry entry;
        const auto target = quint8(body[at]);
        const bool hasOld = body[at + 1] != 0;
        if (target > quint8(Entry::Target::BackupFile))
            return std::nullopt;
        entry.target = Entry::Target(target);
        entry.record = qFromLittleEndian<qint32>(body.data() + at + 4);
        entry.oldLength = qFromLittleEndian<qint64>(body.data() + at + 8);
        at += EntryHeaderSize;
        entry.newBytes = body.sliced(at, LedgerRecord::Size).toByteArray();
        at += LedgerRecord::Size;
        if (hasOld) {
            if (at + LedgerRecord::Size > bodySize)
                return std::nullopt;
            entry.oldBytes = body.sliced(at, LedgerRecord::Size).toByteArray();
            at += LedgerRecord::Size;
        }
        // Record numbers start at 1, and a negative old length cannot be a file length.
        if (entry.record < 1 || entry.oldLength < 0)
            return std::nullopt;
        journal.entries.append(entry);
    }
    if ((parts & ChangesPart) != 0) {
        if (at + ChangesHeaderSize > bodySize)
            return std::nullopt;
        Changes changes;
        changes.point.length = qFromLittleEndian<qint64>(body.data() + at);
        changes.point.lastSequence = qFromLittleEndian<quint32>(body.data() + at + 8);
        const qsizetype size = qFromLittleEndian<quint32>(body.data() + at + 12);
        changes.point.lastDigest = body.sliced(at + 16, ChangeEntry::DigestSize).toByteArray();
        at += ChangesHeaderSize;
        // The change bytes must be non-empty and fit in what is left of the body.
        if (changes.point.length < 0 || size < 1 || size > bodySize - at)
            return std::nullopt;
        changes.bytes = body.sliced(at, size).toByteArray();
        at += size;
        journal.changes = std::move(changes);
    }
    // Every write but the renewal changes a record; the renewal's only step to settle is its
    // change entry.
    const bool renewal = journal.operation == Operation::Renew;
    if (at != bodySize || journal.entries.isEmpty() != renewal || (renewal && !journal.changes))
        return std::nullopt;
    return journal;
}

// The journal has to be whole and synced before the caller writes any ledger byte, because
// isCutShort() treats an incomplete journal as standing for nothing.
Status LedgerJournal::write(const QString& path) const
{
    const QByteArray bytes = encode();
    if (bytes.size() > MaxSize)
        return Status::failure(
            QStringLiteral("書き込みの記録「%1」が長すぎるため（%2バイト）、書き込めません。")
                .arg(SystemFile::shown(path))
                .arg(bytes.size()));
    // CreateNew fails when a journal already exists, so an unsettled journal is never overwritten.
    // DoNotFollow keeps a link at the path from being written through.
    SystemFile file;
    if (Status created =
            file.open(path, SystemFile::Mode::CreateNew, SystemFile::Links::DoNotFollow);
        !created.ok())
        return created;
    // Synced before returning, so the journal is on disk ahead of the ledger write it describes.
    Status written = file.write(0, bytes);
    if (written.ok())
        written = file.sync();
    if (!written.ok()) {
        // Nothing of the ledger was written yet; a journal left cut short is removed by the
        // next recovery without a word.
        file.close();
        (void)SystemFile::remove(path);
    }
    return written;
}

// Writes only the final byte, in place, so no new disk space is needed to reverse a write.
Status LedgerJournal::turnBack(const QString& path)
{
    SystemFile file;
    Status turned = file.open(path, SystemFile::Mode::ReadWrite, SystemFile::Links::DoNotFollow);
    // An empty file has no direction byte to turn, so only the sync is attempted.
    if (turned.ok() && file.size() > 0)
        turned = file.write(file.size() - 1, QByteArray(1, char(Direction::Back)));
    if (turned.ok())
        turned = file.sync();
    return turned;
}

// A missing, unreadable or invalid journal, including one cut short, all give nothing.
std::optional<LedgerJournal::Direction> LedgerJournal::directionOf(const QString& path)
{
    const Result<QByteArray> bytes =
        SystemFile::readWhole(path, MaxSize, SystemFile::Links::DoNotFollow);
    if (!bytes.ok())
        return std::nullopt;
    const std::optional<LedgerJournal> journal = decode(bytes.value());
    if (!journal)
        return std::nullopt;
    return journal->direction;
}

// Numbers are taken from the existing ".damaged-<n>" names; names whose suffix is not a positive
// integer are ignored.
Result<QString> LedgerJournal::setAside(const QString& path)
{
    const QFileInfo info(path);
    const QString prefix = info.fileName() + QStringLiteral(".damaged-");
    // The journals set aside before, by number.
    QList<int> numbers;
    const QStringList names =
        QDir(info.absolutePath())
            .entryList({prefix + QLatin1Char('*')}, QDir::Files | QDir::System | QDir::Hidden);
    for (const QString& name : names) {
        bool isNumber = false;
        const int n = name.mid(prefix.size()).toInt(&isNumber);
        if (isNumber && n > 0)
            numbers << n;
    }
    std::sort(numbers.begin(), numbers.end());
    const auto asideName = [&path](int n) {
        return path + QStringLiteral(".damaged-%1").arg(n);
    };

    const FileKind kind = SystemFile::linkKindOf(path);
    const Result<QByteArray> bytes =
        kind.isRegular() ? SystemFile::readWhole(path, MaxSize, SystemFile::Links::DoNotFollow)
                         : Result<QByteArray>::failure(QString());
    // Because the numbers are sorted, this is the lowest-numbered set-aside file whose bytes start
    // with "MLJ", the prefix both formats share.
    std::optional<int> ours; // the oldest set-aside journal this program wrote
    for (const int n : std::as_const(numbers)) {
        const QString aside = asideName(n);
        if (SystemFile::linkKindOf(aside).type != FileKind::Type::Regular)
            continue;
        const Result<QByteArray> earlier =
            SystemFile::readWhole(aside, MaxSize, SystemFile::Links::DoNotFollow);
        if (!earlier.ok())
            continue;
        // The same bytes are already set aside, so the journal is removed and the earlier name is
        // returned instead of keeping a second copy.
        if (bytes.ok() && earlier.value() == bytes.value()) {
            if (Status removed = SystemFile::remove(path); !removed.ok())
                return Result<QString>::failure(removed);
            return Result<QString>::success(aside);
        }
        if (!ours && earlier.value().startsWith(QByteArrayView(Magic, 3)))
            ours = n;
    }
    // Only a journal that carries this program's header is ever removed to make room.
    if (numbers.size() >= MostSetAside && ours)
        (void)SystemFile::remove(asideName(*ours));

    // The new number follows the highest in use and skips any name already taken, even by a link
    // or another kind of file. With -1, -2 and -5 present it is 6, or 7 if -6 exists.
    int next = numbers.isEmpty() ? 1 : numbers.constLast() + 1;
    while (SystemFile::linkKindOf(asideName(next)).exists())
        ++next;
    if (Status renamed = SystemFile::rename(path, asideName(next)); !renamed.ok())
        return Result<QString>::failure(renamed);
    return Result<QString>::success(asideName(next));
}
