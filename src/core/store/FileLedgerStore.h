#pragma once

#include "core/base/Result.h"
#include "core/history/ChangeAuthor.h"
#include "core/history/ChangeFile.h"
#include "core/store/DataFolder.h"
#include "core/store/LedgerJournal.h"
#include "core/store/LedgerStore.h"
#include "core/store/SystemFile.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

// The ledger in the office's files: the current period in the data file (Vandrel01.dat), the
// history of every period in the history file (Vandrel_Bup.dat), a closed period in the year
// file it was closed into, and the change history in Vandrel_Changes.dat (ChangeFile), which
// the program only ever appends to. Each write first puts its intent on disk in a journal in
// the data folder (LedgerJournal): the records for the ledger files, and the change entries
// with the point of the change history they go to. Then it writes the ledger files, appends the
// entries, and removes the journal. A write that fails is taken back in every file; a crash
// leaves the journal, and recover() - run at program start and at the start of every write
// here - finishes the write or takes it back so that the ledger and the change history agree
// again, and says so in one sentence. A data folder without a change history starts one with
// its first change; nothing is made up for what came before.
//
// Before a write the change history is looked at where it ends (ChangeFile::endOf: its header
// and its last bytes, never the whole file): one that does not end in a whole entry, or that
// is not a regular file, refuses every write (ChangesDamaged), naming the file, until it is put
// right or moved aside (the next change then starts a new one); nothing is appended after
// bytes no reader gets past. Damage further up leaves writes going on; verifyChanges()
// reports it.
//
// A read mark is the data file's identity, its length and its last record, and the bytes of
// the record a write goes over. Every write refuses a file whose length is not a whole number of
// records (findFragment(), moveCutOffAside()) and a file that is not a regular file.
class FileLedgerStore final : public LedgerStore {
public:
    // The change entries are signed by the user the program runs as and the computer
    // (ChangeAuthor::current()), at the local time of the clock.
    explicit FileLedgerStore(DataFolder folder);
    // The same with the author and the clock given, so that entries are made alike each time.
    FileLedgerStore(DataFolder folder, ChangeAuthor author, std::function<QDateTime()> clock);

    QString journalPath() const;
    QString changesPath() const { return m_folder.changesFile(); }

    // Finishes or takes back the write a crash interrupted. Returns the sentence that
    // tells the user what was repaired, or an empty text when nothing was pending (or nothing
    // needed changing). A journal whose writing a crash cut short, and one whose write never
    // reached the files, are removed without a word: nothing was written. A journal that is
    // whole but cannot be used - damaged, not a regular file of the folder, written for
    // another folder or other files, or for bytes the files no longer hold - is renamed
    // (never deleted), reported in the sentence, and nothing is written. A failure means a
    // pending write could not be settled (a file cannot be read or written now); the journal
    // stays, and every write refuses until it can.
    StoreResult<QString> recover() const override;

    // The current period's file is created empty when it is missing; a year file must exist;
    // the history file is created only while the data file holds no record.
    StoreResult<qint32> count(const LedgerView& view) const override;
    StoreResult<QByteArray> readRecords(const LedgerView& view, qint32 first,
                                        qint32 count) const override;
    // A file missing is reported, never made; a record cut off at its end is not read.
    StoreResult<QByteArray> readAll(const LedgerView& view) const override;
    ReadMark markNow() const override;
    StoreResult<QByteArray> recordsForWrite(const ReadMark& asRead) const override;
    StoreFailure changedUnderneath() const override;
    ReadMark rebased(const ReadMark& asRead) const override;

    // A missing history file is created only while the data file holds no record (a first
    // registration); beside records it is refused, since a new one would start the history
    // over (HistoryMissing).
    StoreResult<Written> registerRecord(const NewRecord& entry) const override;
    // After a year-end renewal the history runs ahead of the data file by the records of
    // closed periods, so the history's candidate is record n + (history count - data count),
    // and it is replaced only when it still holds what record n held (the deletion flag
    // aside); otherwise backupRecord is 0 and only the data file is written, so a record of an
    // earlier period is never overwritten. The history's record keeps its own deletion flag.
    StoreResult<Written> amendRecord(qint32 n, const LedgerRecord& record,
                                     const ReadMark& asRead) const override;
    // Only the two bytes of the deletion flag change; the history file is not written.
    StoreResult<Written> markDeleted(qint32 n, const ReadMark& asRead) const override;
    // The same, back to 0; a record that is not deleted is refused (NotDeleted).
    StoreResult<Written> restoreRecord(qint32 n, const ReadMark& asRead) const override;
    // The data file is copied to the year file and read back, and deleted only once the copy
    // holds every byte of it (Renewal). The renewal's change entry names the year file and the
    // SHA-256 of its bytes; it is appended before the data file goes and taken back when the
    // data file stays.
    StoreResult<QString> renew(const QString& yearFile) const override;

    StoreResult<QString> moveCutOffAside(const StoreFailure& cutOff) const override;
    StoreResult<QString> createHistory() const override;
    // Copies the history file to destination, reads the copy back and compares it, and only
    // then replaces the history file with one that holds the current period's records (its
    // last records, as many as the data file has), so that amendments keep finding them.
    StoreResult<QString> setHistoryAside(const QString& destination) const override;

    // The view's file read a block at a time with RecordMatcher.
    StoreResult<QList<qint32>> find(const LedgerView& view,
                                    const SearchConditions& conditions) const override;
    // A year file's period is found by the SHA-256 of its bytes. A missing change history is an
    // empty one.
    StoreResult<ChangeList> changes(const std::optional<ChangeFilter>& filter) const override;
    // The data file is compared with its period's entries. The history file is not: when it is
    // set aside it starts again with other record numbers, which its entries do not follow.
    StoreResult<ChangeCheck> verifyChanges() const override;

    // OfficeReg.csv in the data folder; a closed year's is the copy its 年度更新 put beside the
    // year file (OfficeCopy). A missing file is Missing; any other file that cannot be read is
    // Unreadable and left as it is.
    StoreResult<OfficeData> officeData(const LedgerView& view) const override;
    // Creates the data folder when needed and replaces OfficeReg.csv whole (asRead is not
    // used: one program writes a data folder at a time). A file there that cannot be read is
    // first copied beside it (keptAs), since it may hold data in a form this program does not
    // know; without that copy nothing is written.
    StoreResult<OfficeSaved> saveOffice(const OfficeRecord& office, qint64 asRead) const override;
    // The ledger window writes the copy beside the year file.
    bool keepsClosedYears() const override { return false; }
    StoreResult<QStringList> closedYears() const override
    {
        return StoreResult<QStringList>::success({});
    }

    // Where the next change entry goes: the end of the change history, or why nothing may be
    // appended there (ChangesDamaged; Io when it cannot be read now).
    StoreResult<ChangeFile::Point> changesEnd() const;
    static QString notDeletedMessage();

    // The folder and the files a journal written now belongs to.
    LedgerJournal::Place place() const;

    // A data or history file whose last record is cut off.
    struct Fragment {
        QString path;
        qint64 length = 0;
    };
    // The first of the data file and the history file whose length is not a whole number of
    // records; nothing when both are whole (or missing, or not files: the writes report those).
    std::optional<Fragment> findFragment() const;
    // The question that offers the repair, naming the file and its length.
    static QString fragmentQuestion(const Fragment& fragment);
    // Moves the cut-off bytes to FILE.fragment-<n> (see LedgerFile::moveFragmentAside()) and
    // returns the sentence that says where they went.
    static Result<QString> moveFragmentAside(const Fragment& fragment);

    // Whether the history file is missing while the data file holds records: the history of
    // every period is gone.
    Result<bool> historyMissing() const;
    QString historyMissingQuestion() const;
    // Whether the history file holds the most records a ledger file can (32,767), so that
    // registration cannot append to it.
    Result<bool> historyFull() const;
    static QString historyFullMessage();
    static QString deletedNotAmendable();

    // The time a write's change entries carry, and who they name.
    QDateTime now() const { return m_clock(); }
    const ChangeAuthor& author() const { return m_author; }

private:
    // recover() over the file steps: the sentence, or why the journal could not be settled.
    Result<QString> settleJournal() const;
    // 削除 (deleted) and 復元: the flag of record n set, with its change entry.
    StoreResult<Written> setDeletionFlag(qint32 n, const ReadMark& asRead, bool deleted) const;
    bool isStoreFile(const QString& path) const;
    QString pathOf(const LedgerView& view) const;

    DataFolder m_folder;
    ChangeAuthor m_author;
    std::function<QDateTime()> m_clock;
};
