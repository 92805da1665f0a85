#pragma once

#include "core/store/DataFolder.h"
#include "core/store/LedgerRecord.h"
#include "core/store/Result.h"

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
    // needed changing). A journal that cannot be read is renamed (never deleted) and reported
    // in the sentence. A failure means a pending write could not be settled; every write
    // then refuses until it can.
    Result<QString> recover() const;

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

    // 登録: appends the record to the data file and to the history file.
    Result<Written> registerRecord(const LedgerRecord& record) const;

    // 修正: replaces record n of the data file, and the history file's record of the same
    // engagement. After a year-end renewal the history runs ahead of the data file by the
    // records of closed periods, so the candidate is record n + (history count - data count),
    // and it is replaced only when it still holds what record n held (the deletion flag aside);
    // otherwise backupRecord is 0 and only the data file is written, so a record of an earlier
    // period is never overwritten. The history's record keeps its own deletion flag, and a
    // record deleted in the data file is refused (deletedNotAmendable()).
    Result<Written> amendRecord(qint32 n, const LedgerRecord& record) const;
    static QString deletedNotAmendable();

    // 削除: sets the deletion flag of record k of the data file to 1. Only those two bytes
    // change; the history file is not written. k must be a record of the data file.
    Result<Written> markDeleted(qint32 k) const;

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
