#include "core/store/LedgerJournal.h"

#include "core/store/LedgerRecord.h"
#include "core/store/SystemFile.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QtEndian>

namespace {

constexpr char Magic[4] = {'M', 'L', 'J', '1'};
constexpr qsizetype HeaderSize = 8;
constexpr qsizetype EntryHeaderSize = 16;
constexpr qsizetype ChecksumSize = 32;

QByteArray checksum(QByteArrayView body)
{
    return QCryptographicHash::hash(body, QCryptographicHash::Sha256);
}

} // namespace

QByteArray LedgerJournal::encode() const
{
    QByteArray body(Magic, sizeof Magic);
    body.append(char(operation));
    body.append(char(entries.size()));
    body.append(2, '\0');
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
    return body + checksum(body) + char(direction);
}

std::optional<LedgerJournal> LedgerJournal::decode(QByteArrayView bytes)
{
    if (bytes.size() < HeaderSize + ChecksumSize + 1 ||
        bytes.first(sizeof Magic) != QByteArrayView(Magic, sizeof Magic))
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

    const int count = quint8(bytes[5]);
    qsizetype at = HeaderSize;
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
    if (Status created = file.open(path, SystemFile::Mode::CreateNew); !created.ok())
        return created;
    Status written = file.write(0, encode());
    if (written.ok())
        written = file.sync();
    if (!written.ok()) {
        // Nothing of the ledger was written yet; a journal left cut short would only be set
        // aside by the next recovery.
        file.close();
        (void)SystemFile::remove(path);
    }
    return written;
}

Status LedgerJournal::turnBack(const QString& path)
{
    SystemFile file;
    Status turned = file.open(path, SystemFile::Mode::ReadWrite);
    if (turned.ok() && file.size() > 0)
        turned = file.write(file.size() - 1, QByteArray(1, char(Direction::Back)));
    if (turned.ok())
        turned = file.sync();
    return turned;
}

Result<QString> LedgerJournal::setAside(const QString& path)
{
    QString aside;
    for (int n = 1;; ++n) {
        aside = path + QStringLiteral(".damaged-%1").arg(n);
        const QFileInfo info(aside);
        if (!info.exists() && !info.isSymLink())
            break;
    }
    if (Status renamed = SystemFile::rename(path, aside); !renamed.ok())
        return Result<QString>::failure(renamed);
    return Result<QString>::success(aside);
}
