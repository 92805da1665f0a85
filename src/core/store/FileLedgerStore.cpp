#include "core/store/FileLedgerStore.h"

#include "core/history/RecordHistory.h"
#include "core/maintenance/OfficeCopy.h"
#include "core/maintenance/Renewal.h"
#include "core/office/OfficeFile.h"
#include "core/search/RecordMatcher.h"
#include "core/store/LedgerFile.h"
#include "core/store/LedgerJournal.h"
#include "core/store/LedgerReader.h"
#include "core/store/SystemFile.h"
#include "core/store/WholeFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QtEndian>

#include <algorithm>
#include <utility>

using Entry = LedgerJournal::Entry;

namespace {

constexpr int DeletedAt = ledgerField("Deleted").offset;

QString operationName(LedgerJournal::Operation operation)
{
    switch (operation) {
    case LedgerJournal::Operation::Register:
        return QStringLiteral("登録");
    case LedgerJournal::Operation::Amend:
        return QStringLiteral("修正");
    case LedgerJournal::Operation::Delete:
        return QStringLiteral("削除");
    case LedgerJournal::Operation::Restore:
        return QStringLiteral("復元");
    case LedgerJournal::Operation::Renew:
        break;
    }
    return QStringLiteral("年度更新");
}

// How the sentences name the write: "登録（整理番号12）", "年度更新".
QString describe(const LedgerJournal& journal)
{
    if (journal.entries.isEmpty())
        return operationName(journal.operation);
    const QByteArray& bytes = journal.entries.constFirst().newBytes;
    return QStringLiteral("%1（整理番号%2）")
        .arg(operationName(journal.operation))
        .arg(qFromLittleEndian<qint32>(bytes.constData()));
}

QString filesOf(const LedgerJournal& journal)
{
    if (journal.entries.isEmpty())
        return QStringLiteral("変更履歴");
    const bool both = journal.entries.size() > 1;
    if (!journal.changes)
        return both ? QStringLiteral("データファイルと全期間の履歴ファイル")
                    : QStringLiteral("データファイル");
    return both ? QStringLiteral("データファイル、全期間の履歴ファイルと変更履歴")
                : QStringLiteral("データファイルと変更履歴");
}

// Where a file stands in a journaled write.
enum class Progress {
    Untouched, // the old bytes
    Partial,   // some new bytes, some old (a write cut by a crash)
    Done,      // the new bytes
    Foreign,   // neither: the file was changed by something else since
    Unreadable // it cannot be looked at now, which says nothing about what it holds
};

struct Found {
    Progress progress = Progress::Foreign;
    QString reason; // why it is Unreadable
};

Found progressOf(const QString& path, const Entry& entry)
{
    SystemFile file;
    if (Status opened = file.open(path, SystemFile::Mode::Read); !opened.ok())
        return SystemFile::kindOf(path).exists() && file.lastError() != 0
                   ? Found{Progress::Unreadable, opened.reason()}
                   : Found{Progress::Foreign, QString()};
    const qint64 offset = qint64(entry.record - 1) * LedgerRecord::Size;
    const qint64 length = file.size();
    // An append leaves the file at its old length or up to one record longer; a replacement
    // never changes the length.
    if (entry.appends()) {
        if (offset != entry.oldLength || length < offset || length > offset + LedgerRecord::Size)
            return Found{};
    } else if (length != entry.oldLength || length < offset + LedgerRecord::Size) {
        return Found{};
    }
    const Result<QByteArray> read = file.read(offset, LedgerRecord::Size);
    if (!read.ok())
        return Found{Progress::Unreadable, read.reason()};
    const QByteArray& now = read.value();
    // A write cut off by a crash leaves each byte old or new; an append's unwritten bytes read
    // as zeros where a later part reached the disk before an earlier one.
    bool allNew = now.size() == LedgerRecord::Size;
    bool allOld = entry.appends() ? now.isEmpty() : true;
    for (qsizetype i = 0; i < now.size(); ++i) {
        const char was = entry.appends() ? '\0' : entry.oldBytes[i];
        if (now[i] != entry.newBytes[i] && now[i] != was)
            return Found{};
        allNew = allNew && now[i] == entry.newBytes[i];
        allOld = allOld && now[i] == was;
    }
    if (allNew)
        return Found{Progress::Done, QString()};
    return Found{allOld ? Progress::Untouched : Progress::Partial, QString()};
}

Status finish(const QString& path, const Entry& entry)
{
    SystemFile file;
    Status status = file.open(path, SystemFile::Mode::ReadWrite);
    if (status.ok())
        status = file.write(qint64(entry.record - 1) * LedgerRecord::Size, entry.newBytes);
    if (status.ok())
        status = file.sync();
    return status;
}

Status takeBack(const QString& path, const Entry& entry)
{
    if (entry.appends())
        return LedgerFile(path).cutBackTo(
            static_cast<qint32>(entry.oldLength / LedgerRecord::Size));
    return LedgerFile(path).writeBytes(entry.record, entry.oldBytes);
}

QString targetPath(const DataFolder& folder, Entry::Target target)
{
    return target == Entry::Target::BackupFile ? folder.backupFile() : folder.dataFile();
}

// The bytes of two records compared without their deletion flags.
bool sameEngagement(const QByteArray& a, const QByteArray& b)
{
    return a.size() == b.size() && a.first(DeletedAt) == b.first(DeletedAt) &&
           a.sliced(DeletedAt + 2) == b.sliced(DeletedAt + 2);
}

} // namespace

FileLedgerStore::FileLedgerStore(DataFolder folder)
    : FileLedgerStore(std::move(folder), ChangeAuthor::current(),
                      [] { return QDateTime::currentDateTime(); })
{}

FileLedgerStore::FileLedgerStore(DataFolder folder, ChangeAuthor author,
                                 std::function<QDateTime()> clock)
    : m_folder(std::move(folder)), m_author(std::move(author)), m_clock(std::move(clock))
{}

QString FileLedgerStore::journalPath() const
{
    return m_folder.path() + QLatin1Char('/') + LedgerJournal::fileName();
}

bool FileLedgerStore::isStoreFile(const QString& path) const
{
    const QFileInfo chosen(path);
    const QString canonical = chosen.canonicalFilePath();
    for (const QString& own :
         {m_folder.dataFile(), m_folder.backupFile(), m_folder.changesFile()}) {
        const QFileInfo info(own);
        if (chosen.absoluteFilePath() == info.absoluteFilePath())
            return true;
        if (!canonical.isEmpty() && canonical == info.canonicalFilePath())
            return true;
    }
    return false;
}

LedgerJournal::Place FileLedgerStore::place() const
{
    LedgerJournal::Place place;
    place.folder = SystemFile::shown(m_folder.path());
    place.folderIdentity = SystemFile::identityOf(m_folder.path()).value_or(FileIdentity());
    place.dataIdentity = SystemFile::identityOf(m_folder.dataFile()).value_or(FileIdentity());
    place.backupIdentity = SystemFile::identityOf(m_folder.backupFile()).value_or(FileIdentity());
    place.changesIdentity = SystemFile::identityOf(m_folder.changesFile()).value_or(FileIdentity());
    return place;
}

Result<QString> FileLedgerStore::settleJournal() const
{
    const QString path = journalPath();
    const FileKind kind = SystemFile::linkKindOf(path);
    if (kind.type == FileKind::Type::Missing)
        return Result<QString>::success(QString());
    const QString shownPath = SystemFile::shown(path);
    if (kind.type == FileKind::Type::Unknown)
        return Result<QString>::failure(
            QStringLiteral("前回の書き込みの記録「%1」を調べられないため、業務処理簿に書き込め"
                           "ません（%2）。")
                .arg(shownPath, kind.name()));

    // lead says why the journal is not used, ending where what happens to it follows.
    const auto setAside = [&](const QString& lead) {
        const Result<QString> aside = LedgerJournal::setAside(path);
        if (!aside.ok())
            return Result<QString>::failure(
                lead + QStringLiteral("記録の名前を変えることもできませんでした。") +
                aside.reason());
        return Result<QString>::success(
            lead +
            QStringLiteral("記録を「%1」として残しました。").arg(SystemFile::shown(aside.value())));
    };
    const auto removeUnused = [&]() {
        if (Status removed = SystemFile::remove(path); !removed.ok())
            return Result<QString>::failure(
                QStringLiteral("使われなかった書き込みの記録を削除できないため、業務処理簿に"
                               "書き込めません。%1")
                    .arg(removed.reason()));
        return Result<QString>::success(QString());
    };

    // A link is never followed: what it leads to lies outside the data folder.
    if (!kind.isRegular())
        return setAside(QStringLiteral("前回の書き込みの記録「%1」はデータフォルダーの中の"
                                       "ファイルではない（%2）ため、業務処理簿のファイルは"
                                       "変更せずに、")
                            .arg(shownPath, kind.name()));
    const Result<QByteArray> bytes =
        SystemFile::readWhole(path, LedgerJournal::MaxSize, SystemFile::Links::DoNotFollow);
    if (!bytes.ok() && kind.size <= LedgerJournal::MaxSize)
        return Result<QString>::failure(
            QStringLiteral("前回の書き込みの記録を読めないため、業務処理簿に書き込めません。%1")
                .arg(bytes.reason()));
    // A crash before the journal was whole on disk: no ledger byte had been written.
    if (bytes.ok() && LedgerJournal::isCutShort(bytes.value()))
        return removeUnused();
    const std::optional<LedgerJournal> journal =
        bytes.ok() ? LedgerJournal::decode(bytes.value()) : std::nullopt;
    if (!journal)
        return setAside(QStringLiteral("前回の書き込みの記録「%1」が壊れていて使えないため、"
                                       "業務処理簿のファイルは変更せずに、")
                            .arg(shownPath));

    // Written for this folder and these very files, not for others of the same length. A
    // change history that was there when the journal was written is the same file still; one
    // that was not may have been made by the write itself.
    const LedgerJournal::Place here = place();
    bool belongs = journal->place.folderIdentity == here.folderIdentity;
    for (const Entry& entry : journal->entries) {
        belongs = belongs && (entry.target == Entry::Target::BackupFile
                                  ? journal->place.backupIdentity == here.backupIdentity
                                  : journal->place.dataIdentity == here.dataIdentity);
    }
    if (journal->changes && journal->changes->point.length > 0)
        belongs = belongs && journal->place.changesIdentity == here.changesIdentity;
    if (!belongs)
        return setAside(QStringLiteral("前回の書き込みの記録「%1」は、このデータフォルダーの"
                                       "業務処理簿のファイルのものではない（記録にあるフォルダー"
                                       "は「%2」です）ため、ファイルは変更せずに、")
                            .arg(shownPath, journal->place.folder));

    const auto unreadable = [&](const QString& reason) {
        return Result<QString>::failure(
            QStringLiteral("前回中断した%1を修復するためのファイルを読めないため、業務処理簿"
                           "に書き込めません。%2\nファイルを読めるようにしてから、もう一度"
                           "操作して下さい。")
                .arg(describe(*journal), reason));
    };
    const auto changedSince = [&](const QString& files) {
        return setAside(QStringLiteral("前回中断した%1の後に%2が変更されているため、"
                                       "ファイルは修復せずに、書き込みの")
                            .arg(describe(*journal), files));
    };

    // The renewal's step that cannot be taken back is the data file's removal: once the data
    // file it closed is gone, the renewal is done and its entry belongs in the change history;
    // while it is there, the renewal is not, whatever the journal's last byte says.
    const bool renewal = journal->operation == LedgerJournal::Operation::Renew;
    bool forward = journal->direction == LedgerJournal::Direction::Forward;
    if (renewal) {
        const FileKind data = SystemFile::kindOf(m_folder.dataFile());
        if (data.type == FileKind::Type::Unknown)
            return unreadable(SystemFile::requireRegular(m_folder.dataFile()).reason());
        forward = !data.exists() ||
                  SystemFile::identityOf(m_folder.dataFile()) != journal->place.dataIdentity;
    }
    const Progress settledState = forward ? Progress::Done : Progress::Untouched;
    QList<Progress> progress;
    for (const Entry& entry : journal->entries) {
        const Found found = progressOf(targetPath(m_folder, entry.target), entry);
        if (found.progress == Progress::Unreadable)
            return unreadable(found.reason);
        if (found.progress == Progress::Foreign)
            return changedSince(QStringLiteral("業務処理簿のファイル"));
        progress << found.progress;
    }
    ChangeFile::Progress changesProgress = ChangeFile::Progress::Untouched;
    if (journal->changes) {
        const Result<ChangeFile::Progress> found =
            ChangeFile::progressOf(changesPath(), journal->changes->point, journal->changes->bytes);
        if (!found.ok())
            return unreadable(found.reason());
        if (found.value() == ChangeFile::Progress::Foreign)
            return changedSince(QStringLiteral("変更履歴のファイル"));
        changesProgress = found.value();
    }
    // A write that reached no file was never told as done: nothing is to be finished. A
    // renewal whose data file is gone reached it.
    if (std::all_of(progress.cbegin(), progress.cend(),
                    [](Progress p) { return p == Progress::Untouched; }) &&
        changesProgress == ChangeFile::Progress::Untouched && !(renewal && forward))
        return removeUnused();

    bool anyToChange = false;
    const auto cannotRepair = [&](const Status& settled) {
        return Result<QString>::failure(
            QStringLiteral("前回中断した%1を修復できないため、業務処理簿に書き込めません。%2")
                .arg(describe(*journal), settled.reason()));
    };
    for (qsizetype i = 0; i < journal->entries.size(); ++i) {
        if (progress[i] == settledState)
            continue;
        anyToChange = true;
        const Entry& entry = journal->entries[i];
        const QString file = targetPath(m_folder, entry.target);
        const Status settled = forward ? finish(file, entry) : takeBack(file, entry);
        if (!settled.ok())
            return cannotRepair(settled);
    }
    // The change entries go after the records they tell of, as in the write itself.
    if (journal->changes && changesProgress != (forward ? ChangeFile::Progress::Done
                                                        : ChangeFile::Progress::Untouched)) {
        anyToChange = true;
        const LedgerJournal::Changes& changes = *journal->changes;
        const Status settled =
            forward ? ChangeFile::append(changesPath(), changes.point, changes.bytes)
                    : ChangeFile::takeBack(changesPath(), changes.point, changes.bytes);
        if (!settled.ok())
            return cannotRepair(settled);
    }
    if (Status removed = SystemFile::remove(path); !removed.ok())
        return Result<QString>::failure(removed);
    if (!anyToChange)
        return Result<QString>::success(QString());
    if (renewal && !forward)
        return Result<QString>::success(
            QStringLiteral("前回中断した年度更新は済んでいないため、変更履歴から年度更新の記録を"
                           "取り除きました。データファイルはそのまま残っています。"));
    if (forward)
        return Result<QString>::success(
            QStringLiteral("前回中断した%1を、%2に最後まで書き込んで完了しました。")
                .arg(describe(*journal), filesOf(*journal)));
    return Result<QString>::success(QStringLiteral("前回失敗した%1を取り消し、%2を元に戻しました。")
                                        .arg(describe(*journal), filesOf(*journal)));
}

std::optional<FileLedgerStore::Fragment> FileLedgerStore::findFragment() const
{
    for (const QString& path : {m_folder.dataFile(), m_folder.backupFile()}) {
        const FileKind kind = SystemFile::kindOf(path);
        if (kind.isRegular() && !LedgerFile::isWholeLength(kind.size))
            return Fragment{path, kind.size};
    }
    return std::nullopt;
}

QString FileLedgerStore::fragmentQuestion(const Fragment& fragment)
{
    const qint64 rest = fragment.length % LedgerRecord::Size;
    return QStringLiteral("ファイル「%1」の長さ%2バイトはレコードの長さ%3バイトの倍数ではありま"
                          "せん。最後のレコードが途中で切れているため、このままでは書き込めません。"
                          "\n途中で切れた末尾の%4バイトを「%5」に移して、ファイルを修復しますか。"
                          "（移したバイトは削除しません。）")
        .arg(SystemFile::shown(fragment.path))
        .arg(fragment.length)
        .arg(LedgerRecord::Size)
        .arg(rest)
        .arg(SystemFile::shown(LedgerFile(fragment.path).nextFragmentPath()));
}

Result<QString> FileLedgerStore::moveFragmentAside(const Fragment& fragment)
{
    const Result<QString> aside = LedgerFile(fragment.path).moveFragmentAside();
    if (!aside.ok())
        return aside;
    if (aside.value().isEmpty())
        return Result<QString>::success(QString());
    return Result<QString>::success(
        QStringLiteral("ファイル「%1」の末尾の%2バイトを「%3」に移しました。")
            .arg(SystemFile::shown(fragment.path))
            .arg(fragment.length % LedgerRecord::Size)
            .arg(SystemFile::shown(aside.value())));
}

namespace {

using Kind = StoreFailure::Kind;
using Written = LedgerStore::Written;

// What the store knows of the data file a window read: which file it was, how long, and its
// last record (the one a registration comes after), so that a file put in its place, grown,
// cut or written over at its end is told apart from it.
struct DataMark {
    FileIdentity identity;
    qint64 length = 0;
    QByteArray last;
};

constexpr char MarkTag[] = "MLM1";

QByteArray encode(const DataMark& mark)
{
    QByteArray bytes(MarkTag, 4);
    for (const quint64 value : {mark.identity.device, mark.identity.file, quint64(mark.length)}) {
        char field[8];
        qToLittleEndian<quint64>(value, field);
        bytes.append(field, 8);
    }
    return bytes + mark.last;
}

std::optional<DataMark> decode(const QByteArray& bytes)
{
    constexpr qsizetype Head = 4 + 3 * 8;
    if (!bytes.startsWith(MarkTag) ||
        (bytes.size() != Head && bytes.size() != Head + LedgerRecord::Size))
        return std::nullopt;
    const auto at = [&](int i) {
        return qFromLittleEndian<quint64>(bytes.constData() + 4 + 8 * i);
    };
    return DataMark{FileIdentity{at(0), at(1)}, qint64(at(2)), bytes.sliced(Head)};
}

// The data file as it is now; nothing when it is missing or not a regular file.
std::optional<DataMark> dataMarkNow(const DataFolder& folder)
{
    const FileKind kind = SystemFile::kindOf(folder.dataFile());
    const std::optional<FileIdentity> identity = SystemFile::identityOf(folder.dataFile());
    if (!kind.isRegular() || !identity)
        return std::nullopt;
    DataMark mark{*identity, kind.size, QByteArray()};
    if (kind.size >= LedgerRecord::Size) {
        const qint32 last = qint32(kind.size / LedgerRecord::Size);
        if (const Result<QByteArray> read = LedgerFile(folder.dataFile()).readRecordBytes(last);
            read.ok())
            mark.last = read.value();
    }
    return mark;
}

// A failure of a step on path: a path that holds something other than a file is no ledger.
StoreFailure failureAt(const QString& path, const QString& reason)
{
    const FileKind kind = SystemFile::kindOf(path);
    const bool other = kind.exists() && !kind.isRegular() && kind.type != FileKind::Type::Unknown;
    return StoreFailure::of(other ? Kind::NotALedger : Kind::Io, reason);
}

// A record number outside the file is the caller's, not the disk's.
StoreFailure recordFailure(qint32 n, qint32 count, const QString& reason)
{
    return StoreFailure::of(n < 1 || n > count ? Kind::NoSuchRecord : Kind::Io, reason);
}

template <typename T> StoreResult<T> fail(StoreFailure failure, const QString& repaired)
{
    return StoreResult<T>::failure(std::move(failure), repaired);
}

// The first steps of every write: a pending journal settled, no file ending in a cut-off
// record, and the data file still as the window read it. After a repair of the store's own the
// file's length is the repair's doing, so only its identity is held against the read; the
// record the write goes over is compared either way.
struct Settled {
    QString repaired;
};

StoreResult<Settled> settle(const FileLedgerStore& store, const DataFolder& folder,
                            const ReadMark& asRead)
{
    const StoreResult<QString> recovered = store.recover();
    if (!recovered.ok())
        return StoreResult<Settled>::failure(recovered.failure());
    const QString& repaired = recovered.value();
    if (const std::optional<FileLedgerStore::Fragment> fragment = store.findFragment()) {
        StoreFailure cutOff = StoreFailure::of(
            Kind::CutOff, LedgerFile::notWholeMessage(fragment->path, fragment->length));
        cutOff.question = FileLedgerStore::fragmentQuestion(*fragment);
        cutOff.subject = fragment->path;
        return fail<Settled>(cutOff, repaired);
    }
    if (!asRead.isEmpty()) {
        const std::optional<DataMark> then = decode(asRead.ledger);
        const std::optional<DataMark> now = dataMarkNow(folder);
        bool same = then && now && now->identity == then->identity;
        if (same && repaired.isEmpty())
            same = now->length == then->length && now->last == then->last;
        if (same && asRead.record > 0 && !asRead.bytes.isEmpty()) {
            const Result<QByteArray> held =
                LedgerFile(folder.dataFile()).readRecordBytes(asRead.record);
            same = held.ok() && held.value() == asRead.bytes;
        }
        if (!same)
            return fail<Settled>(store.changedUnderneath(), repaired);
    }
    return StoreResult<Settled>::success(Settled{repaired});
}

// The lengths of the files a write changes, once settle() has let it go on.
struct Prepared {
    QByteArray bytes; // the record to write, when there is one
    QString repaired;
    FileIdentity dataIdentity;
    qint64 dataLength = 0;
    qint64 backupLength = 0;
    bool backupMissing = false;
    ChangeFile::Point changesEnd; // where the write's change entries go
    qint32 dataCount() const { return qint32(dataLength / LedgerRecord::Size); }
    qint32 backupCount() const { return qint32(backupLength / LedgerRecord::Size); }
};

enum class Files { DataOnly, Both };

struct Write {
    Files files = Files::DataOnly;
    const LedgerRecord* record = nullptr; // checked before anything else; none for a deletion
    ReadMark asRead;
    // A registration may start both files; every other write needs the data file there.
    bool firstStarts = false;
    // The write changes records, and the change history must be able to take its entries.
    bool recorded = false;
    // A missing data file is a period without records, left uncreated: the history is set aside
    // also right after 年度更新, before the new period's first record.
    bool dataMayBeMissing = false;
};

StoreResult<Prepared> prepare(const FileLedgerStore& store, const DataFolder& folder,
                              const Write& write)
{
    Prepared prepared;
    if (write.record != nullptr) {
        const Result<QByteArray> bytes = write.record->toBytes();
        if (!bytes.ok())
            return StoreResult<Prepared>::failure(Kind::NotStorable, bytes.reason());
        prepared.bytes = bytes.value();
    }
    const StoreResult<Settled> settled = settle(store, folder, write.asRead);
    if (!settled.ok())
        return fail<Prepared>(settled.failure(), settled.repaired());
    prepared.repaired = settled.value().repaired;
    const auto failed = [&](const QString& path, const QString& reason) {
        return fail<Prepared>(failureAt(path, reason), prepared.repaired);
    };
    if (!write.dataMayBeMissing ||
        SystemFile::kindOf(folder.dataFile()).type != FileKind::Type::Missing) {
        const Result<qint64> data = LedgerFile(folder.dataFile())
                                        .length(write.firstStarts ? LedgerFile::WhenMissing::Create
                                                                  : LedgerFile::WhenMissing::Fail);
        if (!data.ok())
            return failed(folder.dataFile(), data.reason());
        prepared.dataLength = data.value();
        prepared.dataIdentity = SystemFile::identityOf(folder.dataFile()).value_or(FileIdentity());
    }
    if (write.files == Files::Both) {
        prepared.backupMissing =
            SystemFile::kindOf(folder.backupFile()).type == FileKind::Type::Missing;
        if (!prepared.backupMissing || (write.firstStarts && prepared.dataLength == 0)) {
            const Result<qint64> backup = LedgerFile(folder.backupFile()).length();
            if (!backup.ok())
                return failed(folder.backupFile(), backup.reason());
            prepared.backupLength = backup.value();
            prepared.backupMissing = false;
        }
    }
    // A file cut off since settle() looked is still never written to.
    for (const auto& [path, length] : {std::pair{folder.dataFile(), prepared.dataLength},
                                       std::pair{folder.backupFile(), prepared.backupLength}}) {
        if (!LedgerFile::isWholeLength(length))
            return failed(path, LedgerFile::notWholeMessage(path, length));
    }
    if (write.recorded) {
        const StoreResult<ChangeFile::Point> end = store.changesEnd();
        if (!end.ok())
            return fail<Prepared>(end.failure(), prepared.repaired);
        prepared.changesEnd = end.value();
    }
    return StoreResult<Prepared>::success(prepared, prepared.repaired);
}

// Takes back the change entries of a write whose append failed. Bytes another program put
// after the point are none of the write's: they stay, and nothing of the write is there.
Status takeBackChanges(const QString& path, const LedgerJournal::Changes& changes)
{
    const Result<ChangeFile::Progress> progress =
        ChangeFile::progressOf(path, changes.point, changes.bytes);
    if (progress.ok() && progress.value() == ChangeFile::Progress::Foreign)
        return Status::success();
    return ChangeFile::takeBack(path, changes.point, changes.bytes);
}

// Writes the journal, then every ledger entry in turn, then appends the change entries. A
// failure takes back what was written; the journal is turned back first, so that whatever else
// fails, no later recovery finishes a write the user was told had failed.
Status perform(const LedgerJournal& journal, const QString& journalPath, const DataFolder& folder)
{
    if (Status written = journal.write(journalPath); !written.ok()) {
        return Status::failure(
            QStringLiteral("書き込みの準備ができないため、何も書き込みませんでした。%1")
                .arg(written.reason()));
    }
    // Takes back the ledger entries up to last (that one only when it was touched) and, when
    // their append was begun, the change entries.
    const auto undo = [&](const QString& reason, qsizetype last, bool lastTouched,
                          bool changesBegun) {
        (void)LedgerJournal::turnBack(journalPath);
        QStringList undoFailures;
        if (changesBegun) {
            if (Status undone = takeBackChanges(folder.changesFile(), *journal.changes);
                !undone.ok())
                undoFailures << undone.reason();
        }
        for (qsizetype j = last; j >= 0; --j) {
            // A file that could not even be opened for the write holds its old bytes.
            if (j == last && !lastTouched)
                continue;
            const Entry& done = journal.entries[j];
            if (Status undone = takeBack(targetPath(folder, done.target), done); !undone.ok())
                undoFailures << undone.reason();
        }
        if (undoFailures.isEmpty()) {
            // Every file holds its old bytes again. A journal that cannot be removed now is
            // removed by the next recovery, which finds nothing to change.
            (void)SystemFile::remove(journalPath);
            return Status::failure(
                QStringLiteral("%1\n%2は書き込む前のままです。").arg(reason, filesOf(journal)));
        }
        // What the next recovery does is what the journal on disk says now.
        const bool back = LedgerJournal::directionOf(journalPath) == LedgerJournal::Direction::Back;
        return Status::failure(
            QStringLiteral("%1\n書き込んだ分を元に戻せませんでした。%2\n%3")
                .arg(reason, undoFailures.join(QLatin1Char('\n')),
                     back ? QStringLiteral("次の書き込みの前か次回の起動時に元に戻します。")
                          : QStringLiteral("次の書き込みの前か次回の起動時に、%1を最後まで"
                                           "書き込んで完了します。")
                                .arg(describe(journal))));
    };
    for (qsizetype i = 0; i < journal.entries.size(); ++i) {
        const Entry& entry = journal.entries[i];
        bool touched = false;
        const Status written = LedgerFile(targetPath(folder, entry.target))
                                   .writeBytes(entry.record, entry.newBytes, &touched);
        if (!written.ok())
            return undo(written.reason(), i, touched, false);
    }
    if (journal.changes) {
        const Status appended = ChangeFile::append(folder.changesFile(), journal.changes->point,
                                                   journal.changes->bytes);
        if (!appended.ok())
            return undo(appended.reason(), journal.entries.size() - 1, true, true);
    }
    // Every file holds the new bytes; a journal that cannot be removed is settled by the next
    // recovery without changing anything.
    (void)SystemFile::remove(journalPath);
    return Status::success();
}

// The change entries of a write, chained on from where the change history ends.
Result<LedgerJournal::Changes> changesAt(const ChangeFile::Point& end, QList<ChangeEntry> entries)
{
    const Result<ChangeFile::Chained> chained = ChangeFile::chain(end, std::move(entries));
    if (!chained.ok())
        return Result<LedgerJournal::Changes>::failure(chained.reason());
    return Result<LedgerJournal::Changes>::success(
        LedgerJournal::Changes{end, chained.value().bytes});
}

// Writes the journal's entries and the change entries about them (perform) and says what was
// written, or why not.
StoreResult<Written> carryOut(LedgerJournal journal, const QString& journalPath,
                              const DataFolder& folder, const Prepared& prepared,
                              QList<ChangeEntry> changes, Written written)
{
    const Result<LedgerJournal::Changes> chained =
        changesAt(prepared.changesEnd, std::move(changes));
    if (!chained.ok())
        return fail<Written>(StoreFailure::of(Kind::Io, chained.reason()), prepared.repaired);
    journal.changes = chained.value();
    if (const Status status = perform(journal, journalPath, folder); !status.ok())
        return fail<Written>(StoreFailure::of(Kind::Io, status.reason()), prepared.repaired);
    return StoreResult<Written>::success(std::move(written), prepared.repaired);
}

// The read a write leaves behind: the same file, at its new length, with its last record.
ReadMark markAfter(const DataFolder& folder, const Prepared& prepared, qint64 length,
                   qint32 written, const QByteArray& bytes)
{
    const qint32 last = qint32(length / LedgerRecord::Size);
    QByteArray lastBytes = bytes;
    if (written != last) {
        const Result<QByteArray> read = LedgerFile(folder.dataFile()).readRecordBytes(last);
        lastBytes = read.ok() ? read.value() : QByteArray();
    }
    return ReadMark{encode(DataMark{prepared.dataIdentity, length, lastBytes}), 0, QByteArray()};
}

} // namespace

StoreResult<QString> FileLedgerStore::recover() const
{
    const Result<QString> settled = settleJournal();
    if (!settled.ok())
        return StoreResult<QString>::failure(Kind::Io, settled.reason());
    return StoreResult<QString>::success(settled.value());
}

QString FileLedgerStore::pathOf(const LedgerView& view) const
{
    switch (view.kind) {
    case LedgerView::Kind::Current:
        return m_folder.dataFile();
    case LedgerView::Kind::Year:
        return view.year;
    case LedgerView::Kind::History:
        break;
    }
    return m_folder.backupFile();
}

StoreResult<qint32> FileLedgerStore::count(const LedgerView& view) const
{
    // A history that has gone beside the data file's records is reported, not made anew
    // empty behind the user's back (registration asks before it starts one).
    const bool historyGone = view.kind == LedgerView::Kind::History && historyMissing().value();
    const QString path = pathOf(view);
    const Result<qint32> counted = LedgerFile(path).count(
        view.kind == LedgerView::Kind::Year || historyGone ? LedgerFile::WhenMissing::Fail
                                                           : LedgerFile::WhenMissing::Create);
    if (!counted.ok())
        return StoreResult<qint32>::failure(
            historyGone ? StoreFailure::of(Kind::HistoryMissing, counted.reason())
                        : failureAt(path, counted.reason()));
    // Record and row numbers are 16-bit: a longer file is outside what a window can show.
    if (counted.value() > LedgerFile::MaxRecords)
        return StoreResult<qint32>::failure(Kind::NotALedger, LedgerFile::tooManyRecordsMessage());
    return StoreResult<qint32>::success(counted.value());
}

StoreResult<QByteArray> FileLedgerStore::readRecords(const LedgerView& view, qint32 first,
                                                     qint32 count) const
{
    const QString path = pathOf(view);
    const Result<QByteArray> read = LedgerFile(path).readRecordsBytes(first, count);
    if (!read.ok())
        return StoreResult<QByteArray>::failure(failureAt(path, read.reason()));
    return StoreResult<QByteArray>::success(read.value());
}

StoreResult<QByteArray> FileLedgerStore::readAll(const LedgerView& view) const
{
    const QString path = pathOf(view);
    const LedgerFile file(path);
    const Result<qint32> counted = file.count(LedgerFile::WhenMissing::Fail);
    if (!counted.ok())
        return StoreResult<QByteArray>::failure(failureAt(path, counted.reason()));
    const Result<QByteArray> read =
        file.readRecordsBytes(1, std::min(counted.value(), LedgerFile::MaxRecords));
    if (!read.ok())
        return StoreResult<QByteArray>::failure(failureAt(path, read.reason()));
    return StoreResult<QByteArray>::success(read.value());
}

ReadMark FileLedgerStore::markNow() const
{
    const std::optional<DataMark> now = dataMarkNow(m_folder);
    return now ? ReadMark{encode(*now), 0, QByteArray()} : ReadMark();
}

StoreFailure FileLedgerStore::changedUnderneath() const
{
    return StoreFailure::of(
        Kind::ChangedUnderneath,
        QStringLiteral("データファイル「%1」は、この画面で読み込んだ後に他のプログラムなどで"
                       "変更されています。何も書き込んでいません。")
            .arg(SystemFile::shown(m_folder.dataFile())));
}

StoreResult<QByteArray> FileLedgerStore::recordsForWrite(const ReadMark& asRead) const
{
    const StoreResult<Prepared> prepared =
        prepare(*this, m_folder, Write{Files::DataOnly, nullptr, asRead, false});
    if (!prepared.ok())
        return fail<QByteArray>(prepared.failure(), prepared.repaired());
    const Prepared& p = prepared.value();
    const Result<QByteArray> records =
        p.dataCount() > 0 ? LedgerFile(m_folder.dataFile()).readRecordsBytes(1, p.dataCount())
                          : Result<QByteArray>::success(QByteArray());
    if (!records.ok())
        return fail<QByteArray>(failureAt(m_folder.dataFile(), records.reason()), p.repaired);
    return StoreResult<QByteArray>::success(records.value(), p.repaired);
}

StoreResult<Written> FileLedgerStore::registerRecord(const NewRecord& entry) const
{
    const StoreResult<Prepared> prepared =
        prepare(*this, m_folder, Write{Files::Both, &entry.record, entry.asRead, true, true});
    if (!prepared.ok())
        return fail<Written>(prepared.failure(), prepared.repaired());
    const Prepared& p = prepared.value();
    const auto refuse = [&](Kind kind, const QString& reason, const QString& question) {
        StoreFailure failure = StoreFailure::of(kind, reason);
        failure.question = question;
        return fail<Written>(failure, p.repaired);
    };
    if (p.backupMissing)
        return refuse(Kind::HistoryMissing,
                      historyMissingQuestion().section(QLatin1Char('\n'), 0, 0) +
                          QStringLiteral("登録しませんでした。"),
                      historyMissingQuestion());
    // Both files take the record or neither does, so a full one stops the registration before
    // anything is written.
    if (p.dataCount() >= LedgerFile::MaxRecords)
        return refuse(
            Kind::DataFull,
            QStringLiteral("業務処理簿のレコードが上限の%1件に達しているため、登録できません。")
                .arg(LedgerFile::MaxRecords),
            QString());
    if (entry.numberQuestion) {
        const Result<QByteArray> records =
            p.dataCount() > 0 ? LedgerFile(m_folder.dataFile()).readRecordsBytes(1, p.dataCount())
                              : Result<QByteArray>::success(QByteArray());
        if (!records.ok())
            return fail<Written>(failureAt(m_folder.dataFile(), records.reason()), p.repaired);
        const std::optional<QString> question = entry.numberQuestion(records.value());
        if (question && *question != entry.agreed)
            return refuse(Kind::NumberQuestion, *question, *question);
    }
    if (p.backupCount() >= LedgerFile::MaxRecords)
        return refuse(Kind::HistoryFull, historyFullMessage(),
                      historyFullMessage() +
                          QStringLiteral("\n全期間の履歴ファイルを別の名前で保存して取り分け、"
                                         "今期のレコードから新しい履歴ファイルを始めますか。\n"
                                         "取り分けた履歴は「読　込 (一期間)」で見ることが"
                                         "できます。"));

    LedgerJournal journal;
    journal.operation = LedgerJournal::Operation::Register;
    journal.place = place();
    journal.entries = {
        Entry{Entry::Target::DataFile, p.dataCount() + 1, p.dataLength, p.bytes, QByteArray()},
        Entry{Entry::Target::BackupFile, p.backupCount() + 1, p.backupLength, p.bytes,
              QByteArray()}};
    const qint64 length = p.dataLength + LedgerRecord::Size;
    const QDateTime now = m_clock();
    using K = ChangeEntry::Kind;
    using F = ChangeEntry::File;
    QList<ChangeEntry> changes{ChangeEntry::change(K::Registration, F::Data, p.dataCount() + 1,
                                                   QByteArray(), p.bytes, now, m_author),
                               ChangeEntry::change(K::Registration, F::History, p.backupCount() + 1,
                                                   QByteArray(), p.bytes, now, m_author)};
    return carryOut(journal, journalPath(), m_folder, p, std::move(changes),
                    Written{p.dataCount() + 1, p.backupCount() + 1,
                            markAfter(m_folder, p, length, p.dataCount() + 1, p.bytes)});
}

QString FileLedgerStore::deletedNotAmendable()
{
    return QStringLiteral("削除されたデータは修正できません。");
}

StoreResult<Written> FileLedgerStore::amendRecord(qint32 n, const LedgerRecord& record,
                                                  const ReadMark& asRead) const
{
    // A missing history is left missing: the amendment then writes the data file alone.
    const StoreResult<Prepared> prepared =
        prepare(*this, m_folder, Write{Files::Both, &record, asRead, false, true});
    if (!prepared.ok())
        return fail<Written>(prepared.failure(), prepared.repaired());
    const Prepared& p = prepared.value();
    const LedgerFile data(m_folder.dataFile());
    const Result<QByteArray> old = data.readRecordBytes(n);
    if (!old.ok())
        return fail<Written>(recordFailure(n, p.dataCount(), old.reason()), p.repaired);
    // A deleted record is out of the ledger; writing it would bring its text back into the
    // history as if it were current.
    if (qFromLittleEndian<qint16>(old.value().constData() + DeletedAt) != 0)
        return fail<Written>(StoreFailure::of(Kind::DeletedNotAmendable, deletedNotAmendable()),
                             p.repaired);

    LedgerJournal journal;
    journal.operation = LedgerJournal::Operation::Amend;
    journal.place = place();
    journal.entries = {Entry{Entry::Target::DataFile, n, p.dataLength, p.bytes, old.value()}};
    const QDateTime now = m_clock();
    QList<ChangeEntry> changes{ChangeEntry::change(ChangeEntry::Kind::Amendment,
                                                   ChangeEntry::File::Data, n, old.value(), p.bytes,
                                                   now, m_author)};
    const qint32 candidate = n + (p.backupCount() - p.dataCount());
    qint32 backupRecord = 0;
    if (!p.backupMissing && candidate >= 1 && candidate <= p.backupCount()) {
        const Result<QByteArray> held =
            LedgerFile(m_folder.backupFile()).readRecordBytes(candidate);
        if (!held.ok())
            return fail<Written>(failureAt(m_folder.backupFile(), held.reason()), p.repaired);
        if (sameEngagement(held.value(), old.value())) {
            backupRecord = candidate;
            // The history never takes a deletion mark: it keeps the flag it holds.
            QByteArray history = p.bytes;
            history.replace(DeletedAt, 2, held.value().sliced(DeletedAt, 2));
            journal.entries.append(
                Entry{Entry::Target::BackupFile, candidate, p.backupLength, history, held.value()});
            changes.append(ChangeEntry::change(ChangeEntry::Kind::Amendment,
                                               ChangeEntry::File::History, candidate, held.value(),
                                               history, now, m_author));
        }
    }
    return carryOut(journal, journalPath(), m_folder, p, std::move(changes),
                    Written{n, backupRecord, markAfter(m_folder, p, p.dataLength, n, p.bytes)});
}

StoreResult<Written> FileLedgerStore::markDeleted(qint32 n, const ReadMark& asRead) const
{
    return setDeletionFlag(n, asRead, true);
}

StoreResult<Written> FileLedgerStore::restoreRecord(qint32 n, const ReadMark& asRead) const
{
    return setDeletionFlag(n, asRead, false);
}

QString FileLedgerStore::notDeletedMessage()
{
    return QStringLiteral("削除されていないデータは復元できません。");
}

StoreResult<Written> FileLedgerStore::setDeletionFlag(qint32 n, const ReadMark& asRead,
                                                      bool deleted) const
{
    const StoreResult<Prepared> prepared =
        prepare(*this, m_folder, Write{Files::DataOnly, nullptr, asRead, false, true});
    if (!prepared.ok())
        return fail<Written>(prepared.failure(), prepared.repaired());
    const Prepared& p = prepared.value();
    const Result<QByteArray> old = LedgerFile(m_folder.dataFile()).readRecordBytes(n);
    if (!old.ok())
        return fail<Written>(recordFailure(n, p.dataCount(), old.reason()), p.repaired);
    // Only a deleted record comes back; a live one would be told as restored for nothing.
    if (!deleted && qFromLittleEndian<qint16>(old.value().constData() + DeletedAt) == 0)
        return fail<Written>(StoreFailure::of(Kind::NotDeleted, notDeletedMessage()), p.repaired);
    QByteArray flagged = old.value();
    qToLittleEndian<qint16>(deleted ? 1 : 0, flagged.data() + DeletedAt);

    LedgerJournal journal;
    journal.operation =
        deleted ? LedgerJournal::Operation::Delete : LedgerJournal::Operation::Restore;
    journal.place = place();
    journal.entries = {Entry{Entry::Target::DataFile, n, p.dataLength, flagged, old.value()}};
    QList<ChangeEntry> changes{
        ChangeEntry::change(deleted ? ChangeEntry::Kind::Deletion : ChangeEntry::Kind::Restoration,
                            ChangeEntry::File::Data, n, old.value(), flagged, m_clock(), m_author)};
    return carryOut(journal, journalPath(), m_folder, p, std::move(changes),
                    Written{n, 0, markAfter(m_folder, p, p.dataLength, n, flagged)});
}

StoreResult<QString> FileLedgerStore::renew(const QString& yearFile) const
{
    // A write a crash interrupted is settled first, so the year file takes the whole year.
    const StoreResult<Settled> settled = settle(*this, m_folder, ReadMark());
    if (!settled.ok())
        return fail<QString>(settled.failure(), settled.repaired());
    const QString& repaired = settled.value().repaired;
    const StoreResult<ChangeFile::Point> end = changesEnd();
    if (!end.ok())
        return fail<QString>(end.failure(), repaired);
    const auto failed = [&](const QString& reason) {
        return fail<QString>(StoreFailure::of(Kind::Io, reason), repaired);
    };
    const auto stopped = [&](const QString& reason) {
        return failed(QStringLiteral("年度更新を中止しました。データファイルはそのまま残って"
                                     "います。\n%1")
                          .arg(reason));
    };
    // The data file goes only once the year file holds every byte of it.
    const LedgerFile data(m_folder.dataFile());
    if (const Status copied = Renewal::copyYear(data, yearFile); !copied.ok())
        return failed(copied.reason());
    // The entry names the year file by its bytes, which a year file keeps for good.
    const Result<QByteArray> year = LedgerFile(yearFile).readAll();
    if (!year.ok())
        return stopped(year.reason());
    const Result<LedgerJournal::Changes> changes = changesAt(
        end.value(),
        {ChangeEntry::renewal(QFileInfo(yearFile).absoluteFilePath(),
                              QCryptographicHash::hash(year.value(), QCryptographicHash::Sha256),
                              m_clock(), m_author)});
    if (!changes.ok())
        return stopped(changes.reason());

    // The journal holds the entry from before it is appended until the data file is gone, so
    // that a crash in between leaves the entry exactly when the data file went.
    LedgerJournal journal;
    journal.operation = LedgerJournal::Operation::Renew;
    journal.place = place();
    journal.changes = changes.value();
    const QString journalFile = journalPath();
    if (Status written = journal.write(journalFile); !written.ok())
        return stopped(written.reason());
    const auto undo = [&](const QString& reason) {
        (void)LedgerJournal::turnBack(journalFile);
        if (Status undone = takeBackChanges(changesPath(), *journal.changes); !undone.ok())
            return failed(QStringLiteral("%1\n変更履歴に書き込んだ年度更新の記録を取り除けません"
                                         "でした。%2\n次の書き込みの前か次回の起動時に取り除き"
                                         "ます。")
                              .arg(reason, undone.reason()));
        (void)SystemFile::remove(journalFile);
        return failed(reason);
    };
    if (Status appended =
            ChangeFile::append(changesPath(), journal.changes->point, journal.changes->bytes);
        !appended.ok())
        return undo(QStringLiteral("年度更新を中止しました。データファイルはそのまま残って"
                                   "います。\n%1")
                        .arg(appended.reason()));
    const Result<QString> removed = Renewal::removeDataFile(data, yearFile);
    if (!removed.ok())
        return undo(removed.reason());
    // The data file is gone: a journal that cannot be removed now is settled by the next
    // recovery, which finds the entry there and changes nothing.
    (void)SystemFile::remove(journalFile);
    return StoreResult<QString>::success(removed.value(), repaired);
}

StoreResult<QString> FileLedgerStore::moveCutOffAside(const StoreFailure& cutOff) const
{
    const std::optional<Fragment> fragment = findFragment();
    if (!fragment || fragment->path != cutOff.subject)
        return StoreResult<QString>::success(QString());
    const Result<QString> moved = moveFragmentAside(*fragment);
    if (!moved.ok())
        return StoreResult<QString>::failure(failureAt(fragment->path, moved.reason()));
    return StoreResult<QString>::success(moved.value());
}

ReadMark FileLedgerStore::rebased(const ReadMark& asRead) const
{
    const std::optional<DataMark> then = decode(asRead.ledger);
    const std::optional<DataMark> now = dataMarkNow(m_folder);
    if (!then || !now || then->identity != now->identity)
        return asRead;
    return ReadMark{encode(*now), asRead.record, asRead.bytes};
}

Result<bool> FileLedgerStore::historyMissing() const
{
    if (SystemFile::kindOf(m_folder.backupFile()).type != FileKind::Type::Missing)
        return Result<bool>::success(false);
    const FileKind data = SystemFile::kindOf(m_folder.dataFile());
    return Result<bool>::success(data.isRegular() && data.size >= LedgerRecord::Size);
}

QString FileLedgerStore::historyMissingQuestion() const
{
    return QStringLiteral("全期間の履歴ファイル「%1」がありません。データファイルにはレコードが"
                          "ありますが、これまでの履歴はどこにも残っていません。\n"
                          "移したり名前を変えたりした場合は、元に戻してから登録して下さい。\n"
                          "履歴ファイルを新しく作りますか（これまでの履歴は入りません）。")
        .arg(SystemFile::shown(m_folder.backupFile()));
}

StoreResult<QString> FileLedgerStore::createHistory() const
{
    const Result<qint64> created = LedgerFile(m_folder.backupFile()).length();
    if (!created.ok())
        return StoreResult<QString>::failure(failureAt(m_folder.backupFile(), created.reason()));
    return StoreResult<QString>::success(QString());
}

Result<bool> FileLedgerStore::historyFull() const
{
    const Result<qint32> count = LedgerFile(m_folder.backupFile()).count();
    if (!count.ok())
        return Result<bool>::failure(count.reason());
    return Result<bool>::success(count.value() >= LedgerFile::MaxRecords);
}

QString FileLedgerStore::historyFullMessage()
{
    return QStringLiteral("全期間の履歴ファイル（Vandrel_Bup.dat）は上限の%1件に達しているため、"
                          "これ以上登録できません。")
        .arg(LedgerFile::MaxRecords);
}

StoreResult<QString> FileLedgerStore::setHistoryAside(const QString& destination) const
{
    const StoreResult<Prepared> prepared =
        prepare(*this, m_folder, Write{Files::Both, nullptr, ReadMark(), false, false, true});
    if (!prepared.ok())
        return fail<QString>(prepared.failure(), prepared.repaired());
    const Prepared& p = prepared.value();
    if (isStoreFile(destination))
        return fail<QString>(
            StoreFailure::of(Kind::OwnFile,
                             QStringLiteral("「%1」は業務処理簿のデータファイルか全期間の履歴"
                                            "ファイルです。別の名前を指定して下さい。")
                                 .arg(SystemFile::shown(destination))),
            p.repaired);
    const LedgerFile backup(m_folder.backupFile());
    const Result<QByteArray> history = backup.readAll();
    if (!history.ok())
        return fail<QString>(failureAt(m_folder.backupFile(), history.reason()), p.repaired);
    // The copy is read back and compared before the history file is touched.
    if (Status copied = backup.copyTo(destination); !copied.ok())
        return fail<QString>(StoreFailure::of(Kind::Io, copied.reason()), p.repaired);

    const qint32 kept = qMin(p.dataCount(), p.backupCount());
    const QByteArray current = history.value().right(qint64(kept) * LedgerRecord::Size);
    if (Status replaced = WholeFile::replace(m_folder.backupFile(), current); !replaced.ok())
        return fail<QString>(StoreFailure::of(Kind::Io, replaced.reason()), p.repaired);
    return StoreResult<QString>::success(
        QStringLiteral("全期間の履歴（%1件）を「%2」に保存し、今期の%3件から新しい履歴ファイルを"
                       "始めました。保存した履歴は「読　込 (一期間)」で見ることができます。")
            .arg(p.backupCount())
            .arg(SystemFile::shown(destination))
            .arg(kept),
        p.repaired);
}

StoreResult<ChangeFile::Point> FileLedgerStore::changesEnd() const
{
    const QString path = changesPath();
    const auto damaged = [&](const QString& why) {
        return StoreResult<ChangeFile::Point>::failure(
            Kind::ChangesDamaged,
            QStringLiteral("変更履歴「%1」に記録を書き足せないため、業務処理簿に書き込めません。"
                           "何も書き込んでいません。\n%2\n変更履歴のファイルを直すか、別の場所に"
                           "移して下さい（移すと、次の書き込みから新しい変更履歴が始まります）。")
                .arg(SystemFile::shown(path), why));
    };
    const FileKind kind = SystemFile::kindOf(path);
    if (kind.exists() && !kind.isRegular() && kind.type != FileKind::Type::Unknown)
        return damaged(SystemFile::notAFile(path, kind));
    const Result<ChangeFile::End> end = ChangeFile::endOf(path);
    if (!end.ok())
        return StoreResult<ChangeFile::Point>::failure(
            Kind::Io, QStringLiteral("変更履歴を読めないため、業務処理簿に書き込めません。何も"
                                     "書き込んでいません。%1")
                          .arg(end.reason()));
    if (!end.value().damage.isEmpty())
        return damaged(end.value().damage);
    return StoreResult<ChangeFile::Point>::success(end.value().point);
}

StoreResult<QList<qint32>> FileLedgerStore::find(const LedgerView& view,
                                                 const SearchConditions& conditions) const
{
    const StoreResult<qint32> counted = count(view);
    if (!counted.ok())
        return StoreResult<QList<qint32>>::failure(counted.failure());
    const QString path = pathOf(view);
    LedgerReader reader(path);
    if (Status opened = reader.open(); !opened.ok())
        return StoreResult<QList<qint32>>::failure(failureAt(path, opened.reason()));
    RecordMatcher matcher(conditions);
    QList<qint32> found;
    qint32 first = 1;
    for (;;) {
        const Result<QByteArray> block = reader.next();
        if (!block.ok())
            return StoreResult<QList<qint32>>::failure(failureAt(path, block.reason()));
        if (block.value().isEmpty())
            break;
        matcher.collect(block.value(), first, found);
        first += qint32(block.value().size() / LedgerRecord::Size);
    }
    return StoreResult<QList<qint32>>::success(found);
}

StoreResult<ChangeList> FileLedgerStore::changes(const std::optional<ChangeFilter>& filter) const
{
    const QString path = changesPath();
    const Result<ChangeFile::Checked> checked = ChangeFile::checkFile(path);
    if (!checked.ok())
        return StoreResult<ChangeList>::failure(Kind::Io, checked.reason());
    ChangeList list;
    if (!checked.value().ok())
        list.damage =
            QStringLiteral("変更履歴「%1」が壊れています。%2読み取れた記録だけを示します。")
                .arg(SystemFile::shown(path), checked.value().problems.constFirst().message);
    const QList<ChangeEntry>& all = checked.value().entries;
    if (!filter) {
        list.entries = all;
        return StoreResult<ChangeList>::success(list);
    }
    switch (filter->view.kind) {
    case LedgerView::Kind::Current:
        list.entries = RecordHistory::ofDataRecord(all, filter->record);
        break;
    case LedgerView::Kind::History:
        list.entries = RecordHistory::ofHistoryRecord(all, filter->record);
        break;
    case LedgerView::Kind::Year: {
        const Result<QByteArray> year = LedgerFile(filter->view.year).readAll();
        if (!year.ok())
            return StoreResult<ChangeList>::failure(failureAt(filter->view.year, year.reason()));
        list.entries = RecordHistory::ofYearRecord(
            all, QCryptographicHash::hash(year.value(), QCryptographicHash::Sha256),
            filter->record);
        break;
    }
    }
    return StoreResult<ChangeList>::success(list);
}

StoreResult<ChangeCheck> FileLedgerStore::verifyChanges() const
{
    const Result<ChangeFile::Checked> checked = ChangeFile::checkFile(changesPath());
    if (!checked.ok())
        return StoreResult<ChangeCheck>::failure(Kind::Io, checked.reason());
    ChangeCheck result;
    result.entries = qint32(checked.value().entries.size());
    for (const ChangeFile::Problem& problem : checked.value().problems)
        result.problems << problem.message;
    const QString dataFile = m_folder.dataFile();
    if (SystemFile::kindOf(dataFile).exists()) {
        const Result<QByteArray> data = LedgerFile(dataFile).readAll();
        if (!data.ok())
            return StoreResult<ChangeCheck>::failure(failureAt(dataFile, data.reason()));
        const QList<RecordHistory::Disagreement> found =
            RecordHistory::compareWithFile(RecordHistory::ofData(checked.value().entries),
                                           data.value(), QStringLiteral("データファイル"));
        for (const RecordHistory::Disagreement& disagreement : found)
            result.disagreements << disagreement.message;
    }
    return StoreResult<ChangeCheck>::success(result);
}

using namespace Qt::Literals::StringLiterals;

StoreResult<OfficeData> FileLedgerStore::officeData(const LedgerView& view) const
{
    OfficeData data;
    if (view.kind == LedgerView::Kind::Year) {
        data.path = OfficeCopy::pathFor(view.year);
        data.place = QDir::toNativeSeparators(data.path);
        const QFileInfo info(data.path);
        if (!info.exists() && !info.isSymLink()) {
            data.reason = u"年度ファイルの横に事務所データの写しがありません。"_s;
            return StoreResult<OfficeData>::success(data);
        }
    } else {
        data.path = m_folder.officeFile();
        data.place = QDir::toNativeSeparators(data.path);
        // Only a missing file means a first start; anything else at the path (a folder, a link
        // that leads nowhere readable) is reported by the load with its reason.
        if (SystemFile::kindOf(data.path).type == FileKind::Type::Missing)
            return StoreResult<OfficeData>::success(data);
    }
    const Result<OfficeRecord> read = OfficeFile::load(data.path);
    if (!read.ok()) {
        data.state = OfficeData::State::Unreadable;
        data.reason = read.reason();
        // saveOffice keeps a copy of the current office file it cannot read; a year's copy is
        // never saved over.
        if (view.kind != LedgerView::Kind::Year)
            data.onSave =
                u"読み込めなかったファイルは変更していません。保存すると、元のファイルは控え"
                u"（%1など）として同じフォルダーに残します。"_s.arg(
                    QFileInfo(data.path).fileName() + u".bak"_s);
        return StoreResult<OfficeData>::success(data);
    }
    data.state = OfficeData::State::Read;
    data.office = read.value();
    return StoreResult<OfficeData>::success(data);
}

StoreResult<OfficeSaved> FileLedgerStore::saveOffice(const OfficeRecord& office, qint64) const
{
    using Saved = StoreResult<OfficeSaved>;
    if (const Status made = m_folder.create(); !made.ok())
        return Saved::failure(
            Kind::Io,
            u"データフォルダー「%1」を作成できないため、事務所データを保存できません。\n%2"_s.arg(
                QDir::toNativeSeparators(m_folder.path()), made.reason()));

    const QString path = m_folder.officeFile();
    OfficeSaved saved;
    if (QFileInfo(path).isFile() && !OfficeFile::load(path).ok()) {
        const Result<QString> kept = WholeFile::keepCopy(path);
        if (!kept.ok())
            return Saved::failure(Kind::Io, u"読み込めなかった事務所データの控えを残せないため、"
                                            u"保存しませんでした。\n%1"_s.arg(kept.reason()));
        saved.keptAs = kept.value();
    }
    // The file is replaced as a whole; after a failure the old file is still there.
    if (const Status written = OfficeFile::save(path, office); !written.ok())
        return Saved::failure(Kind::Io,
                              u"事務所データを保存できませんでした。\n%1"_s.arg(written.reason()));
    return Saved::success(saved);
}
