#pragma once

#include "core/store/DataFolder.h"
#include "core/store/LedgerJournal.h"
#include "core/store/LedgerRecord.h"
#include "core/store/Result.h"
#include "core/store/SystemFile.h"

#include <QString>

#include <optional>

// The writes that keep the data file (Vandrel01.dat) and the history file of all periods
// (Vandrel_Bup.dat) in step. Each pair write first puts its intent on disk in a journal in the
// data folder (LedgerJournal), then writes the files, then removes the journal. A write that
// fails is taken back in both files; a crash leaves the journal, and recover() - run at
// program start and at the start of every write here - finishes the write or takes it back so
// that both files agree again, and says so in one sentence.
//
// Every write refuses a file whose length is not a whole number of records (findFragment(),
// moveFragmentAside()) and a file that is not a regular file.
class LedgerStore final {
public:
    explicit LedgerStore(DataFolder folder);

    QString journalPath() const;

    // Finishes or takes back the pair write a crash interrupted. Returns the sentence that
    // tells the user what was repaired, or an empty text when nothing was pending (or nothing
    // needed changing). A journal whose writing a crash cut short, and one whose write never
    // reached the files, are removed without a word: nothing was written. A journal that is
    // whole but cannot be used - damaged, not a regular file of the folder, written for
    // another folder or other files, or for bytes the files no longer hold - is renamed
    // (never deleted), reported in the sentence, and nothing is written. A failure means a
    // pending write could not be settled (a file cannot be read or written now); the journal
    // stays, and every write refuses until it can.
    Result<QString> recover() const;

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

    // What a write did. repaired is recover()'s sentence when it had something to repair
    // first, to be shown before anything else.
    struct Written {
        QString repaired;
        qint32 dataRecord = 0;   // the record written in the data file
        qint32 backupRecord = 0; // the record written in the history file; 0: none
    };

    // What the window read of the data file, for the check before it writes: a write is
    // refused, with nothing written, when the data file is no longer that file or no longer
    // that long, or the record to be written over (for a registration, the last one) no longer
    // holds what the window read.
    struct AsRead {
        FileIdentity identity;
        qint64 length = 0;
        QByteArray record; // the bytes of that record as read; empty: not compared
    };
    // The data file as it is now; nothing when it is missing or not a regular file.
    std::optional<AsRead> dataFileNow() const;
    // Whether the data file is still as read, and record n of it (when asRead.record holds
    // bytes) still holds them; otherwise the sentence that says it changed.
    Status checkAsRead(const AsRead& asRead, qint32 n = 0) const;
    // The sentence that says so.
    QString changedSinceRead() const;

    // 登録: appends the record to the data file and to the history file. A missing history
    // file is created only while the data file holds no record (a first registration); beside
    // records it is refused, since a new one would start the history over (historyMissing()).
    Result<Written> registerRecord(const LedgerRecord& record,
                                   const std::optional<AsRead>& asRead = std::nullopt) const;

    // 修正: replaces record n of the data file, and the history file's record of the same
    // engagement. After a year-end renewal the history runs ahead of the data file by the
    // records of closed periods, so the candidate is record n + (history count - data count),
    // and it is replaced only when it still holds what record n held (the deletion flag aside);
    // otherwise backupRecord is 0 and only the data file is written, so a record of an earlier
    // period is never overwritten. The history's record keeps its own deletion flag, and a
    // record deleted in the data file is refused (deletedNotAmendable()).
    Result<Written> amendRecord(qint32 n, const LedgerRecord& record,
                                const std::optional<AsRead>& asRead = std::nullopt) const;
    static QString deletedNotAmendable();

    // 削除: sets the deletion flag of record k of the data file to 1. Only those two bytes
    // change; the history file is not written. k must be a record of the data file.
    Result<Written> markDeleted(qint32 k, const std::optional<AsRead>& asRead = std::nullopt) const;

    // Whether the history file is missing while the data file holds records: the history of
    // every period is gone, and the user is asked (historyMissingQuestion()) before a new,
    // empty one is made (createHistory()).
    Result<bool> historyMissing() const;
    QString historyMissingQuestion() const;
    Status createHistory() const;

    // Whether the history file holds the most records a ledger file can (32,767), so that
    // registration cannot append to it.
    Result<bool> historyFull() const;
    static QString historyFullMessage();
    // Sets a full history file aside: copies it to destination, reads the copy back and
    // compares it, and only then replaces the history file with one that holds the current
    // period's records (its last records, as many as the data file has), so that amendments
    // keep finding them. Returns the sentence that says what was done.
    Result<QString> setHistoryAside(const QString& destination) const;

private:
    bool isStoreFile(const QString& path) const;

    DataFolder m_folder;
};
