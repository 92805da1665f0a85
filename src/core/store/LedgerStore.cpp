/*
 * Keeps the ledger's data file and its history file in step through journaled writes. Each
 * registration, amendment or deletion goes through prepare. prepare encodes the record, settles
 * any journal left by an interrupted write (recover) and checks that both files hold whole
 * records. The write then builds a LedgerJournal whose entries carry each target record's old and
 * new bytes, and perform writes the journal before the files. recover compares each target file
 * with its entry and either finishes the interrupted write, takes it back, or leaves the files
 * alone and sets the journal aside. The lengths prepare records are the ones the journal's entries
 * are built from.
 */
#include "core/store/LedgerStore.h"

#include "core/store/LedgerFile.h"
#include "core/store/LedgerJournal.h"
#include "core/store/SystemFile.h"
#include "core/store/WholeFile.h"

#include <QFileInfo>
#include <QtEndian>

#include <algorithm>

using Entry = LedgerJournal::Entry;

namespace {

// Byte offset of the two-byte deletion flag, looked up at compile time. sameEngagement,
// amendRecord and markDeleted use it to read or set the flag inside raw record bytes.
constexpr int DeletedAt = ledgerField("Deleted").offset;

// Delete breaks out of the switch and is named by the return after it.
QString operationName(LedgerJournal::Operation operation)
{
    switch (operation) {
    case LedgerJournal::Operation::Register:
        return QStringLiteral("登録");
    case LedgerJournal::Operation::Amend:
        return QStringLiteral("修正");
    case LedgerJournal::Operation::Delete:
        break;
    }
    return QStringLiteral("削除");
}

// How the sentences name the write: "登録（整理番号12）".
QString describe(const LedgerJournal& journal)
{
    // Reads the number from the first four bytes of the first entry's new bytes, where TurnNum
    // lies little-endian, so the journal must hold at least one entry. For a deletion those bytes
    // are the old record with only the flag changed, so the number is the record's own.
    const QByteArray& bytes = journal.entries.constFirst().newBytes;
    return QStringLiteral("%1（整理番号%2）")
        .arg(operationName(journal.operation))
        .arg(qFromLittleEndian<qint32>(bytes.constData()));
}

// More than one entry means the write also reaches the history file. A deletion, or an amendment
// with no matching history record, has only the data-file entry.
QString filesOf(const LedgerJournal& journal)
{
    return journal.entries.size() > 1 ? QStringLiteral("データファイルと全期間の履歴ファイル")
                                      : QStringLiteral("データファイル");
}

// Where a file stands in a journaled write.
enum class Progress {
    Untouched, // the old bytes
    Partial,   // some new bytes, some old (a write cut by a crash)
    Done,      // the new bytes
    Foreign,   // neither: the file was changed by something else since
    Unreadable // it cannot be looked at now, which says nothing about what it holds
};

// Result of progressOf. Its default is Foreign, so a bare Found{} means the file no longer matches
// the journal.
struct Found {
    Progress progress = Progress::Foreign;
    QString reason; // why it is Unreadable
};

// Classifies a file by its length first, then byte by byte over the record's slot. Example: a
// replacement of record 3 with oldLength 1184 (4 records) needs a length of exactly 1184 and
// compares the 296 bytes at 592. An append of record 5 with oldLength 1184 needs offset 1184 and
// accepts lengths from 1184 to 1480.
Found progressOf(const QString& path, const Entry& entry)
{
    SystemFile file;
    // A failed open counts as Unreadable only when the path exists and an OS error was set. A file
    // that has vanished holds neither old nor new bytes, so it is Foreign.
    if (Status opened = file.open(path, SystemFile::Mode::Read); !opened.ok())
        return SystemFile::kindOf(path).exists() && file.lastError() != 0
                   ? Found{Progress::Unreadable, opened.reason()}
                   : Found{Progress::Foreign, QString()};
    // Record numbers start at 1, so record n lies at (n-1)*296.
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
    // The loop below accepts a read shorter than a record. For an append an empty read counts as
    // Untouched, and a short read can only be Partial, since allNew needs all 296 bytes.
    const Result<QByteArray> read = file.read(offset, LedgerRecord::Size);
    if (!read.ok())
        return Found{Progress::Unreadable, read.reason()};
    const QByteArray& now = read.value();
    // A write cut off by a crash leaves each byte old or new; an append's unwritten bytes read
    // as zeros where a later part reached the disk before an earlier one.
    bool allNew = now.size() == LedgerRecord::Size;
    // For a replacement every byte starts as possibly old. For an append only an empty read is
    // untouched, because any byte present means the file has grown.
    bool allOld = entry.appends() ? now.isEmpty() : true;
    for (qsizetype i = 0; i < now.size(); ++i) {
        // An appended slot had no old bytes, so a zero byte stands for one that is not yet
        // written.
        const char was = entry.appends() ? '\0' : entry.oldBytes[i];
        // A byte equal to neither the old nor the new value means something else wrote here, so
        // the journal must not be applied to this file.
        if (now[i] != entry.newBytes[i] && now[i] != was)
            return Found{};
        allNew = allNew && now[i] == entry.newBytes[i];
        allOld = allOld && now[i] == was;
    }
    // Tested before allOld, so a slot whose old and new bytes are identical counts as Done.
    if (allNew)
        return Found{Progress::Done, QString()};
    return Found{allOld ? Progress::Untouched : Progress::Partial, QString()};
}

// Completes a forward write by writing the whole new record into its slot and syncing, which also
// makes a Partial slot whole. Each step runs only after the one before succeeded, and the first
// failure is returned.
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

// Undoes one entry. An append is removed by cutting the file back to its old record count
// (oldLength / 296), and a replacement by writing the old bytes back.
Status takeBack(const QString& path, const Entry& entry)
{
    if (entry.appends())
        return LedgerFile(path).cutBackTo(
            static_cast<qint32>(entry.oldLength / LedgerRecord::Size));
    return LedgerFile(path).writeBytes(entry.record, entry.oldBytes);
}

// Journal entries name a file by its role, not by a path; the paths come from the current folder.
QString targetPath(const DataFolder& folder, Entry::Target target)
{
    return target == Entry::Target::BackupFile ? folder.backupFile() : folder.dataFile();
}

// The bytes of two records compared without their deletion flags.
bool sameEngagement(const QByteArray& a, const QByteArray& b)
{
    // Compares everything before the flag and everything after its two bytes. Records that differ
    // only in the flag compare equal, and records of different sizes never do.
    return a.size() == b.size() && a.first(DeletedAt) == b.first(DeletedAt) &&
           a.sliced(DeletedAt + 2) == b.sliced(DeletedAt + 2);
}

} // namespace

LedgerStore::LedgerStore(DataFolder folder) : m_folder(std::move(folder)) {}

// The journal lies beside the ledger files in the data folder.
QString LedgerStore::journalPath() const
{
    return m_folder.path() + QLatin1Char('/') + LedgerJournal::fileName();
}

// A match by absolute path also recognises a file that does not exist yet. A match by canonical
// path resolves links and relative parts. canonicalFilePath is empty for a file that does not
// exist, so that test is skipped then.
bool LedgerStore::isStoreFile(const QString& path) const
{
    const QFileInfo chosen(path);
    const QString canonical = chosen.canonicalFilePath();
    for (const QString& own : {m_folder.dataFile(), m_folder.backupFile()}) {
        const QFileInfo info(own);
        if (chosen.absoluteFilePath() == info.absoluteFilePath())
            return true;
        if (!canonical.isEmpty() && canonical == info.canonicalFilePath())
            return true;
    }
    return false;
}

// Records the identities of the folder and of both files, so that recover can tell a journal
// written for these files from one made for others. An identity that cannot be read is left
// default-constructed.
LedgerJournal::Place LedgerStore::place() const
{
    LedgerJournal::Place place;
    place.folder = SystemFile::shown(m_folder.path());
    place.folderIdentity = SystemFile::identityOf(m_folder.path()).value_or(FileIdentity());
    place.dataIdentity = SystemFile::identityOf(m_folder.dataFile()).value_or(FileIdentity());
    place.backupIdentity = SystemFile::identityOf(m_folder.backupFile()).value_or(FileIdentity());
    return place;
}

// Returns an empty string when nothing needed doing, a message for the user when a journal was
// applied or set aside, and a failure when writing must not go on. The journal is removed only
// after every file is settled, so a crash during settling means recovery runs again before the
// next write.
Result<QString> LedgerStore::recover() const
{
    const QString path = journalPath();
    const FileKind kind = SystemFile::linkKindOf(path);
    // No journal: no write was interrupted.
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
    // Used when no ledger byte can have been written. Failing to remove the journal fails the
    // write, since the journal would otherwise be met again.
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
    // A read failure stops everything only for a journal within the size limit. A larger one gets
    // no journal from decoding and is set aside below as unusable.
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

    // Written for this folder and these very files, not for others of the same length.
    const LedgerJournal::Place here = place();
    // The folder identity must match, and so must the recorded identity of each file an entry
    // targets; a file that no entry touches is not compared.
    bool belongs = journal->place.folderIdentity == here.folderIdentity;
    for (const Entry& entry : journal->entries) {
        belongs = belongs && (entry.target == Entry::Target::BackupFile
                                  ? journal->place.backupIdentity == here.backupIdentity
                                  : journal->place.dataIdentity == here.dataIdentity);
    }
    if (!belongs)
        return setAside(QStringLiteral("前回の書き込みの記録「%1」は、このデータフォルダーの"
                                       "業務処理簿のファイルのものではない（記録にあるフォルダー"
                                       "は「%2」です）ため、ファイルは変更せずに、")
                            .arg(shownPath, journal->place.folder));

    // A Forward journal is settled by writing the new bytes, and a Back journal, one that perform
    // turned back, by restoring the old ones. A file already in that state is left as it is.
    const bool forward = journal->direction == LedgerJournal::Direction::Forward;
    const Progress settledState = forward ? Progress::Done : Progress::Untouched;
    QList<Progress> progress;
    // Every file is classified before any is changed, so an Unreadable or Foreign file stops
    // recovery with nothing written.
    for (const Entry& entry : journal->entries) {
        const Found found = progressOf(targetPath(m_folder, entry.target), entry);
        if (found.progress == Progress::Unreadable)
            return Result<QString>::failure(
                QStringLiteral("前回中断した%1を修復するためのファイルを読めないため、業務処理簿"
                               "に書き込めません。%2\nファイルを読めるようにしてから、もう一度"
                               "操作して下さい。")
                    .arg(describe(*journal), found.reason));
        if (found.progress == Progress::Foreign)
            return setAside(
                QStringLiteral("前回中断した%1の後に業務処理簿のファイルが変更されているため、"
                               "ファイルは修復せずに、書き込みの")
                    .arg(describe(*journal)));
        progress << found.progress;
    }
    // A write that reached neither file was never told as done: nothing is to be finished.
    if (std::all_of(progress.cbegin(), progress.cend(),
                    [](Progress p) { return p == Progress::Untouched; }))
        return removeUnused();

    // Separates a silent cleanup from a repair the user is told about.
    bool anyToChange = false;
    for (qsizetype i = 0; i < journal->entries.size(); ++i) {
        if (progress[i] == settledState)
            continue;
        anyToChange = true;
        const Entry& entry = journal->entries[i];
        const QString file = targetPath(m_folder, entry.target);
        const Status settled = forward ? finish(file, entry) : takeBack(file, entry);
        if (!settled.ok())
            return Result<QString>::failure(
                QStringLiteral("前回中断した%1を修復できないため、業務処理簿に書き込めません。%2")
                    .arg(describe(*journal), settled.reason()));
    }
    // If removal fails here, the next recovery finds every file settled and changes nothing.
    if (Status removed = SystemFile::remove(path); !removed.ok())
        return Result<QString>::failure(removed);
    if (!anyToChange)
        return Result<QString>::success(QString());
    if (forward)
        return Result<QString>::success(
            QStringLiteral("前回中断した%1を、%2に最後まで書き込んで完了しました。")
                .arg(describe(*journal), filesOf(*journal)));
    return Result<QString>::success(QStringLiteral("前回失敗した%1を取り消し、%2を元に戻しました。")
                                        .arg(describe(*journal), filesOf(*journal)));
}

// Returns the first of the two files whose length is not a whole number of records. A missing file
// or one that is not regular is not reported.
std::optional<LedgerStore::Fragment> LedgerStore::findFragment() const
{
    for (const QString& path : {m_folder.dataFile(), m_folder.backupFile()}) {
        const FileKind kind = SystemFile::kindOf(path);
        if (kind.isRegular() && !LedgerFile::isWholeLength(kind.size))
            return Fragment{path, kind.size};
    }
    return std::nullopt;
}

// Example: a 1000-byte file holds 3 whole records (888 bytes) and a 112-byte tail, which is the
// number the question offers to move.
QString LedgerStore::fragmentQuestion(const Fragment& fragment)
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

// An empty path from the move is passed on as success with no message.
Result<QString> LedgerStore::moveFragmentAside(const Fragment& fragment)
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

// The steps every write shares: settle a pending journal, then make sure both files are whole
// regular files, and learn their lengths.
struct Prepared {
    QByteArray bytes; // the record to write, when there is one
    // The message recover returned. It is put before every later message, so the user learns of a
    // repair even when the write then fails.
    QString repaired;
    qint64 dataLength = 0;
    qint64 backupLength = 0;
    // True only when the history file is absent and prepare did not create it; both of its lengths
    // then stay 0.
    bool backupMissing = false;
    // The division is exact, because prepare keeps only lengths that wholeLength accepted.
    qint32 dataCount() const { return qint32(dataLength / LedgerRecord::Size); }
    qint32 backupCount() const { return qint32(backupLength / LedgerRecord::Size); }
};

// Refuses a length that is not a multiple of 296, since every slot is placed at (n-1)*296.
Result<qint64> wholeLength(const QString& path,
                           LedgerFile::WhenMissing missing = LedgerFile::WhenMissing::Create)
{
    const Result<qint64> length = LedgerFile(path).length(missing);
    if (length.ok() && !LedgerFile::isWholeLength(length.value()))
        return Result<qint64>::failure(LedgerFile::notWholeMessage(path, length.value()));
    return length;
}

// Writes the journal, then every entry in turn. A failure takes back what was written; the
// journal is turned back first, so that whatever else fails, no later recovery finishes a
// write the user was told had failed.
Status perform(const LedgerJournal& journal, const QString& journalPath, const DataFolder& folder)
{
    // If the journal cannot be written, neither can anything else, so both files stay as they
    // were.
    if (Status written = journal.write(journalPath); !written.ok()) {
        return Status::failure(
            QStringLiteral("書き込みの準備ができないため、何も書き込みませんでした。%1")
                .arg(written.reason()));
    }
    // Entries are written in journal order: for a registration or an amendment, the data file
    // first and the history second.
    for (qsizetype i = 0; i < journal.entries.size(); ++i) {
        const Entry& entry = journal.entries[i];
        bool touched = false;
        const Status written = LedgerFile(targetPath(folder, entry.target))
                                   .writeBytes(entry.record, entry.newBytes, &touched);
        if (written.ok())
            continue;
        (void)LedgerJournal::turnBack(journalPath);
        QStringList undoFailures;
        // Undoing runs from the failed entry back to the first, so the history's change is taken
        // back before the data file's.
        for (qsizetype j = i; j >= 0; --j) {
            // A file that could not even be opened for the write holds its old bytes.
            if (j == i && !touched)
                continue;
            const Entry& done = journal.entries[j];
            if (Status undone = takeBack(targetPath(folder, done.target), done); !undone.ok())
                undoFailures << undone.reason();
        }
        if (undoFailures.isEmpty()) {
            // Both files hold their old bytes again. A journal that cannot be removed now is
            // removed by the next recovery, which finds nothing to change.
            (void)SystemFile::remove(journalPath);
            return Status::failure(QStringLiteral("%1\n%2は書き込む前のままです。")
                                       .arg(written.reason(), filesOf(journal)));
        }
        // What the next recovery does is what the journal on disk says now.
        const bool back = LedgerJournal::directionOf(journalPath) == LedgerJournal::Direction::Back;
        return Status::failure(
            QStringLiteral("%1\n書き込んだ分を元に戻せませんでした。%2\n%3")
                .arg(written.reason(), undoFailures.join(QLatin1Char('\n')),
                     back ? QStringLiteral("次の書き込みの前か次回の起動時に元に戻します。")
                          : QStringLiteral("次の書き込みの前か次回の起動時に、%1を最後まで"
                                           "書き込んで完了します。")
                                .arg(describe(journal))));
    }
    // The files hold the new bytes; a journal that cannot be removed is settled by the next
    // recovery without changing anything.
    (void)SystemFile::remove(journalPath);
    return Status::success();
}

// DataOnly serves a deletion, which never touches the history.
enum class Files { DataOnly, Both };

// record: the record the write stores, checked before anything else; nothing for a deletion.
// A missing history file is created only for a first record (firstStarts), when the data file
// holds none either.
Result<Prepared> prepare(const LedgerStore& store, const DataFolder& folder, Files files,
                         const LedgerRecord* record = nullptr, bool firstStarts = false)
{
    // The record is encoded before recovery, so a text that code page 932 cannot hold fails with
    // no file opened or changed.
    Prepared prepared;
    if (record != nullptr) {
        const Result<QByteArray> bytes = record->toBytes();
        if (!bytes.ok())
            return Result<Prepared>::failure(bytes.reason());
        prepared.bytes = bytes.value();
    }
    const Result<QString> recovered = store.recover();
    if (!recovered.ok())
        return Result<Prepared>::failure(recovered.reason());
    prepared.repaired = recovered.value();
    const auto withRepair = [&](const QString& reason) {
        return prepared.repaired.isEmpty() ? reason
                                           : prepared.repaired + QLatin1Char('\n') + reason;
    };
    const Result<qint64> data = wholeLength(folder.dataFile());
    if (!data.ok())
        return Result<Prepared>::failure(withRepair(data.reason()));
    prepared.dataLength = data.value();
    if (files == Files::Both) {
        // An absent history is created only for a first registration into an empty data file. In
        // any other case the lengths stay 0 and registerRecord then refuses to register. Example:
        // registering into an empty data file creates the history, while registering into a data
        // file of 4 records with no history fails.
        prepared.backupMissing =
            SystemFile::kindOf(folder.backupFile()).type == FileKind::Type::Missing;
        if (!prepared.backupMissing || (firstStarts && prepared.dataLength == 0)) {
            const Result<qint64> backup = wholeLength(folder.backupFile());
            if (!backup.ok())
                return Result<Prepared>::failure(withRepair(backup.reason()));
            prepared.backupLength = backup.value();
            prepared.backupMissing = false;
        }
    }
    return Result<Prepared>::success(prepared);
}

// Puts the repair message before reason, as withRepair does inside prepare.
template <typename T> Result<T> failWith(const Prepared& prepared, const QString& reason)
{
    return Result<T>::failure(
        prepared.repaired.isEmpty() ? reason : prepared.repaired + QLatin1Char('\n') + reason);
}

// Writes the journal's entries (perform) and says what was written, or why not.
Result<LedgerStore::Written> carryOut(const LedgerJournal& journal, const QString& journalPath,
                                      const DataFolder& folder, const Prepared& prepared,
                                      LedgerStore::Written written)
{
    // On success the caller's Written gets the repair message.
    if (const Status status = perform(journal, journalPath, folder); !status.ok())
        return failWith<LedgerStore::Written>(prepared, status.reason());
    written.repaired = prepared.repaired;
    return Result<LedgerStore::Written>::success(written);
}

} // namespace

// A snapshot of the data file's identity and length, with no record bytes. Gives nothing when the
// file is not regular or its identity cannot be read.
std::optional<LedgerStore::AsRead> LedgerStore::dataFileNow() const
{
    const FileKind kind = SystemFile::kindOf(m_folder.dataFile());
    const std::optional<FileIdentity> identity = SystemFile::identityOf(m_folder.dataFile());
    if (!kind.isRegular() || !identity)
        return std::nullopt;
    return AsRead{*identity, kind.size, QByteArray()};
}

// Compares identity and length. With n > 0 and record bytes held, it also compares record n byte
// for byte, which catches a change that kept the length. Any mismatch, including a data file that
// has since gone, gives the same message.
Status LedgerStore::checkAsRead(const AsRead& asRead, qint32 n) const
{
    const std::optional<AsRead> now = dataFileNow();
    bool same = now && now->identity == asRead.identity && now->length == asRead.length;
    if (same && n > 0 && !asRead.record.isEmpty()) {
        const Result<QByteArray> held = LedgerFile(m_folder.dataFile()).readRecordBytes(n);
        same = held.ok() && held.value() == asRead.record;
    }
    return same ? Status::success() : Status::failure(changedSinceRead());
}

QString LedgerStore::changedSinceRead() const
{
    return QStringLiteral("データファイル「%1」は、この画面で読み込んだ後に他のプログラムなどで"
                          "変更されています。何も書き込んでいません。")
        .arg(SystemFile::shown(m_folder.dataFile()));
}

Result<LedgerStore::Written> LedgerStore::registerRecord(const LedgerRecord& record,
                                                         const std::optional<AsRead>& asRead) const
{
    // A first registration starts both files; beside records a missing history is not made
    // anew unasked.
    const Result<Prepared> prepared = prepare(*this, m_folder, Files::Both, &record, true);
    if (!prepared.ok())
        return Result<Written>::failure(prepared.reason());
    const Prepared& p = prepared.value();
    if (p.backupMissing)
        return failWith<Written>(p, historyMissingQuestion().section(QLatin1Char('\n'), 0, 0) +
                                        QStringLiteral("登録しませんでした。"));
    if (asRead) {
        // The last record as read is compared, so a change to the file's last record is caught
        // even when its length is unchanged.
        const qint32 last = qint32(asRead->length / LedgerRecord::Size);
        if (Status unchanged = checkAsRead(*asRead, last); !unchanged.ok())
            return failWith<Written>(p, unchanged.reason());
    }
    // Both limits are checked before the journal is written, so a full file stops the registration
    // with neither file changed.
    if (p.dataCount() >= LedgerFile::MaxRecords)
        return failWith<Written>(
            p, QStringLiteral("業務処理簿のレコードが上限の%1件に達しているため、登録できません。")
                   .arg(LedgerFile::MaxRecords));
    if (p.backupCount() >= LedgerFile::MaxRecords)
        return failWith<Written>(p, historyFullMessage());

    LedgerJournal journal;
    journal.operation = LedgerJournal::Operation::Register;
    journal.place = place();
    journal.entries = {
        Entry{Entry::Target::DataFile, p.dataCount() + 1, p.dataLength, p.bytes, QByteArray()},
        Entry{Entry::Target::BackupFile, p.backupCount() + 1, p.backupLength, p.bytes,
              QByteArray()}};
    return carryOut(journal, journalPath(), m_folder, p,
                    Written{QString(), p.dataCount() + 1, p.backupCount() + 1});
}

QString LedgerStore::deletedNotAmendable()
{
    return QStringLiteral("削除されたデータは修正できません。");
}

Result<LedgerStore::Written> LedgerStore::amendRecord(qint32 n, const LedgerRecord& record,
                                                      const std::optional<AsRead>& asRead) const
{
    // A missing history is left missing: the amendment then writes the data file alone.
    const Result<Prepared> prepared = prepare(*this, m_folder, Files::Both, &record);
    if (!prepared.ok())
        return Result<Written>::failure(prepared.reason());
    const Prepared& p = prepared.value();
    if (asRead) {
        if (Status unchanged = checkAsRead(*asRead, n); !unchanged.ok())
            return failWith<Written>(p, unchanged.reason());
    }
    const LedgerFile data(m_folder.dataFile());
    const Result<QByteArray> old = data.readRecordBytes(n);
    if (!old.ok())
        return failWith<Written>(p, old.reason());
    // A deleted record is out of the ledger; writing it would bring its text back into the
    // history as if it were current.
    if (qFromLittleEndian<qint16>(old.value().constData() + DeletedAt) != 0)
        return failWith<Written>(p, deletedNotAmendable());

    LedgerJournal journal;
    journal.operation = LedgerJournal::Operation::Amend;
    journal.place = place();
    journal.entries = {Entry{Entry::Target::DataFile, n, p.dataLength, p.bytes, old.value()}};
    // Registrations append to both files, so record n of the data file is looked for at n plus the
    // difference in counts in the history. Example: with 4 data and 10 history records, data
    // record 2 maps to history record 8. With a history of 2 records, data record 1 maps to -1 and
    // only the data file is amended.
    const qint32 candidate = n + (p.backupCount() - p.dataCount());
    qint32 backupRecord = 0;
    if (!p.backupMissing && candidate >= 1 && candidate <= p.backupCount()) {
        const Result<QByteArray> held =
            LedgerFile(m_folder.backupFile()).readRecordBytes(candidate);
        if (!held.ok())
            return failWith<Written>(p, held.reason());
        // Only a history record that matches the old data bytes, flag aside, is amended. Otherwise
        // the amendment writes the data file alone, and Written carries 0 for the history.
        if (sameEngagement(held.value(), old.value())) {
            backupRecord = candidate;
            // The history never takes a deletion mark: it keeps the flag it holds.
            QByteArray history = p.bytes;
            // The encoded record carries the flag of the caller's record; the history record keeps
            // the flag it already has.
            history.replace(DeletedAt, 2, held.value().sliced(DeletedAt, 2));
            journal.entries.append(
                Entry{Entry::Target::BackupFile, candidate, p.backupLength, history, held.value()});
        }
    }
    return carryOut(journal, journalPath(), m_folder, p, Written{QString(), n, backupRecord});
}

Result<LedgerStore::Written> LedgerStore::markDeleted(qint32 k,
                                                      const std::optional<AsRead>& asRead) const
{
    const Result<Prepared> prepared = prepare(*this, m_folder, Files::DataOnly);
    if (!prepared.ok())
        return Result<Written>::failure(prepared.reason());
    const Prepared& p = prepared.value();
    if (asRead) {
        if (Status unchanged = checkAsRead(*asRead, k); !unchanged.ok())
            return failWith<Written>(p, unchanged.reason());
    }
    // The record is read as it stands, and only its flag is changed below, so every other byte is
    // written back unchanged.
    const Result<QByteArray> old = LedgerFile(m_folder.dataFile()).readRecordBytes(k);
    if (!old.ok())
        return failWith<Written>(p, old.reason());
    QByteArray deleted = old.value();
    // Writes 1 as a little-endian 16-bit value at the flag's offset. An already deleted record is
    // written again with the same bytes.
    qToLittleEndian<qint16>(1, deleted.data() + DeletedAt);

    LedgerJournal journal;
    journal.operation = LedgerJournal::Operation::Delete;
    journal.place = place();
    journal.entries = {Entry{Entry::Target::DataFile, k, p.dataLength, deleted, old.value()}};
    return carryOut(journal, journalPath(), m_folder, p, Written{QString(), k, 0});
}

// True only when the history is absent and the data file already holds at least one record. With
// an empty data file, the first registration creates the history itself.
Result<bool> LedgerStore::historyMissing() const
{
    if (SystemFile::kindOf(m_folder.backupFile()).type != FileKind::Type::Missing)
        return Result<bool>::success(false);
    const FileKind data = SystemFile::kindOf(m_folder.dataFile());
    return Result<bool>::success(data.isRegular() && data.size >= LedgerRecord::Size);
}

QString LedgerStore::historyMissingQuestion() const
{
    return QStringLiteral("全期間の履歴ファイル「%1」がありません。データファイルにはレコードが"
                          "ありますが、これまでの履歴はどこにも残っていません。\n"
                          "移したり名前を変えたりした場合は、元に戻してから登録して下さい。\n"
                          "履歴ファイルを新しく作りますか（これまでの履歴は入りません）。")
        .arg(SystemFile::shown(m_folder.backupFile()));
}

Status LedgerStore::createHistory() const
{
    const Result<qint64> created = LedgerFile(m_folder.backupFile()).length();
    return created.ok() ? Status::success() : created.status();
}

Result<bool> LedgerStore::historyFull() const
{
    const Result<qint32> count = LedgerFile(m_folder.backupFile()).count();
    if (!count.ok())
        return Result<bool>::failure(count.reason());
    // Full at MaxRecords, the same limit registerRecord applies to the history.
    return Result<bool>::success(count.value() >= LedgerFile::MaxRecords);
}

QString LedgerStore::historyFullMessage()
{
    return QStringLiteral("全期間の履歴ファイル（Vandrel_Bup.dat）は上限の%1件に達しているため、"
                          "これ以上登録できません。")
        .arg(LedgerFile::MaxRecords);
}

// Settles any journal first, refuses a destination that is one of the two ledger files, reads the
// whole history, copies it, and then replaces the history with its last records. Example: with 4
// data records and 10 history records the history becomes its last 4 records, 1184 bytes.
Result<QString> LedgerStore::setHistoryAside(const QString& destination) const
{
    const Result<Prepared> prepared = prepare(*this, m_folder, Files::Both);
    if (!prepared.ok())
        return Result<QString>::failure(prepared.reason());
    const Prepared& p = prepared.value();
    // A copy onto either ledger file would overwrite what is about to be kept.
    if (isStoreFile(destination))
        return failWith<QString>(
            p, QStringLiteral("「%1」は業務処理簿のデータファイルか全期間の履歴ファイルです。"
                              "別の名前を指定して下さい。")
                   .arg(SystemFile::shown(destination)));
    const LedgerFile backup(m_folder.backupFile());
    const Result<QByteArray> history = backup.readAll();
    if (!history.ok())
        return failWith<QString>(p, history.reason());
    // The copy is read back and compared before the history file is touched.
    if (Status copied = backup.copyTo(destination); !copied.ok())
        return failWith<QString>(p, copied.reason());

    // The newest records of the history are kept, as many as the data file holds, but never more
    // than the history has.
    const qint32 kept = qMin(p.dataCount(), p.backupCount());
    const QByteArray current = history.value().right(qint64(kept) * LedgerRecord::Size);
    if (Status replaced = WholeFile::replace(m_folder.backupFile(), current); !replaced.ok())
        return failWith<QString>(p, replaced.reason());
    QString done = QStringLiteral("全期間の履歴（%1件）を「%2」に保存し、今期の%3件から新しい"
                                  "履歴ファイルを始めました。保存した履歴は「読　込 (一期間)」"
                                  "で見ることができます。")
                       .arg(p.backupCount())
                       .arg(SystemFile::shown(destination))
                       .arg(kept);
    return Result<QString>::success(p.repaired.isEmpty() ? done
                                                         : p.repaired + QLatin1Char('\n') + done);
}
