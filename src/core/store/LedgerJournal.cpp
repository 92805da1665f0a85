#include "core/store/LedgerJournal.h"

#include "core/store/LedgerRecord.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QtEndian>

#include <algorithm>

namespace {

constexpr char Magic[4] = {'M', 'L', 'J', '2'};
constexpr qsizetype LengthAt = 8;
constexpr qsizetype IdentitiesAt = 12;
constexpr qsizetype IdentitySize = 16;
constexpr qsizetype PathLengthAt = IdentitiesAt + 3 * IdentitySize;
constexpr qsizetype HeaderSize = PathLengthAt + 4;
constexpr qsizetype MostPathBytes = 4096;
constexpr qsizetype EntryHeaderSize = 16;
constexpr qsizetype ChecksumSize = 32;

QByteArray checksum(QByteArrayView body)
{
    return QCryptographicHash::hash(body, QCryptographicHash::Sha256);
}

void putIdentity(char* at, const FileIdentity& identity)
{
    qToLittleEndian<quint64>(identity.device, at);
    qToLittleEndian<quint64>(identity.file, at + 8);
}

FileIdentity identityAt(const char* at)
{
    return FileIdentity{qFromLittleEndian<quint64>(at), qFromLittleEndian<quint64>(at + 8)};
}

} // namespace

QByteArray LedgerJournal::encode() const
{
    const QByteArray path = place.folder.toUtf8().left(MostPathBytes);
    QByteArray body(HeaderSize, '\0');
    std::copy(std::begin(Magic), std::end(Magic), body.begin());
    body[4] = char(operation);
    body[5] = char(entries.size());
    putIdentity(body.data() + IdentitiesAt, place.folderIdentity);
    putIdentity(body.data() + IdentitiesAt + IdentitySize, place.dataIdentity);
    putIdentity(body.data() + IdentitiesAt + 2 * IdentitySize, place.backupIdentity);
    qToLittleEndian<quint16>(quint16(path.size()), body.data() + PathLengthAt);
    body.append(path);
    for (const Entry& entry : entries) {
        char header[EntryHeaderSize] = {};
        header[0] = char(entry.target);
        header[1] = entry.appends() ? 0 : 1;
        qToLittleEndian<qint32>(entry.record, header + 4);
        qToLittleEndian<qint64>(entry.oldLength, header + 8);
        body.append(header, EntryHeaderSize);
        body.append(entry.newBytes);
        body.append(entry.oldBytes);
    }
    qToLittleEndian<quint32>(quint32(body.size() + ChecksumSize + 1), body.data() + LengthAt);
    return body + checksum(body) + char(direction);
}

bool LedgerJournal::isCutShort(QByteArrayView bytes)
{
    const QByteArrayView magic(Magic, sizeof Magic);
    if (bytes.size() < magic.size())
        return magic.startsWith(bytes);
    if (!bytes.startsWith(magic))
        return false;
    if (bytes.size() < LengthAt + 4)
        return true;
    const quint32 whole = qFromLittleEndian<quint32>(bytes.data() + LengthAt);
    return whole <= MaxSize && bytes.size() < qsizetype(whole);
}

std::optional<LedgerJournal> LedgerJournal::decode(QByteArrayView bytes)
{
    if (bytes.size() < HeaderSize + ChecksumSize + 1 ||
        bytes.first(sizeof Magic) != QByteArrayView(Magic, sizeof Magic) ||
        qFromLittleEndian<quint32>(bytes.data() + LengthAt) != quint32(bytes.size()))
        return std::nullopt;
    const qsizetype bodySize = bytes.size() - ChecksumSize - 1;
    const QByteArrayView body = bytes.first(bodySize);
    if (checksum(body) != bytes.sliced(bodySize, ChecksumSize))
        return std::nullopt;

    LedgerJournal journal;
    const auto operation = quint8(bytes[4]);
    if (operation < quint8(Operation::Register) || operation > quint8(Operation::Delete))
        return std::nullopt;
    journal.operation = Operation(operation);
    const char direction = bytes[bytes.size() - 1];
    if (direction != char(Direction::Forward) && direction != char(Direction::Back))
        return std::nullopt;
    journal.direction = Direction(direction);
    journal.place.folderIdentity = identityAt(body.data() + IdentitiesAt);
    journal.place.dataIdentity = identityAt(body.data() + IdentitiesAt + IdentitySize);
    journal.place.backupIdentity = identityAt(body.data() + IdentitiesAt + 2 * IdentitySize);
    const qsizetype pathSize = qFromLittleEndian<quint16>(body.data() + PathLengthAt);
    if (HeaderSize + pathSize > bodySize)
        return std::nullopt;
    journal.place.folder = QString::fromUtf8(body.sliced(HeaderSize, pathSize));

    const int count = quint8(bytes[5]);
    qsizetype at = HeaderSize + pathSize;
    for (int i = 0; i < count; ++i) {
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
        if (entry.record < 1 || entry.oldLength < 0)
            return std::nullopt;
        journal.entries.append(entry);
    }
    if (at != bodySize || journal.entries.isEmpty())
        return std::nullopt;
    return journal;
}

Status LedgerJournal::write(const QString& path) const
{
    SystemFile file;
    if (Status created =
            file.open(path, SystemFile::Mode::CreateNew, SystemFile::Links::DoNotFollow);
        !created.ok())
        return created;
    Status written = file.write(0, encode());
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

Status LedgerJournal::turnBack(const QString& path)
{
    SystemFile file;
    Status turned = file.open(path, SystemFile::Mode::ReadWrite, SystemFile::Links::DoNotFollow);
    if (turned.ok() && file.size() > 0)
        turned = file.write(file.size() - 1, QByteArray(1, char(Direction::Back)));
    if (turned.ok())
        turned = file.sync();
    return turned;
}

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
    std::optional<int> ours; // the oldest set-aside journal this program wrote
    for (const int n : std::as_const(numbers)) {
        const QString aside = asideName(n);
        if (SystemFile::linkKindOf(aside).type != FileKind::Type::Regular)
            continue;
        const Result<QByteArray> earlier =
            SystemFile::readWhole(aside, MaxSize, SystemFile::Links::DoNotFollow);
        if (!earlier.ok())
            continue;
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

    int next = numbers.isEmpty() ? 1 : numbers.constLast() + 1;
    while (SystemFile::linkKindOf(asideName(next)).exists())
        ++next;
    if (Status renamed = SystemFile::rename(path, asideName(next)); !renamed.ok())
        return Result<QString>::failure(renamed);
    return Result<QString>::success(asideName(next));
}
