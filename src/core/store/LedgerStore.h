#pragma once

#include "core/history/ChangeEntry.h"
#include "core/office/OfficeRecord.h"
#include "core/search/SearchConditions.h"
#include "core/store/LedgerRecord.h"
#include "core/store/StoreResult.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// Which records a window looks at: the current period's, a closed period's, or those of every
// period (the history, 全期間).
struct LedgerView final {
    enum class Kind { Current, Year, History };
    Kind kind = Kind::Current;
    QString year; // the closed period: in the file store, the year file's path

    static LedgerView current() { return {}; }
    static LedgerView closedYear(QString year) { return {Kind::Year, std::move(year)}; }
    static LedgerView history() { return {Kind::History, QString()}; }
};

// What a window read of the current period, handed back with a write: the store writes only
// while the ledger is still as read, so that nothing another program (or another clerk) wrote
// since is written over or taken for what the user chose from. Its users keep it and hand it
// back; only a store fills it.
struct ReadMark final {
    // The ledger as a whole, in the store's own terms: the file store keeps the data file's
    // identity, its length and its last record; a store on a server keeps the ledger's version.
    // Empty: nothing was read, and nothing is compared.
    QByteArray ledger;
    // The record a write goes over (0: none) and its 296 bytes as the window read them. Every
    // store keeps those bytes as the truth, so every store can compare them; one that keeps row
    // versions may compare its own as well.
    qint32 record = 0;
    QByteArray bytes;

    bool isEmpty() const { return ledger.isEmpty(); }
    // The same read, for a write over record n that the window read as asRead.
    ReadMark withRecord(qint32 n, QByteArray asRead) const
    {
        return {ledger, n, std::move(asRead)};
    }

    friend bool operator==(const ReadMark&, const ReadMark&) = default;
};

// What the change history (訂正削除履歴) holds, as far as it can be read.
struct ChangeList final {
    QList<ChangeEntry> entries; // oldest first
    // Empty when the history was read whole; else, in Japanese, that it is damaged and where it
    // first is: the entries are then those that could be read (verifyChanges() tells it all).
    QString damage;
};

// The entries of the change history about one record of a view (see LedgerStore::changes).
struct ChangeFilter final {
    LedgerView view;
    qint32 record = 0;
};

// What the check of the change history found.
struct ChangeCheck final {
    qint32 entries = 0; // the entries read whole
    // The chain: an entry taken out, altered, moved or cut short, each naming the entry by its
    // place in the file and the byte it begins at.
    QStringList problems;
    // The current period's records whose bytes are not what their last entry left: a change
    // made outside the program, or one the history lost.
    QStringList disagreements;

    bool ok() const { return problems.isEmpty() && disagreements.isEmpty(); }
};

// The office data (事務所データ: OfficeReg.csv's values) a view prints with and the office window
// shows, as the store read it.
struct OfficeData final {
    enum class State {
        Missing,    // none is kept (a first start; a closed period closed without a copy)
        Read,       // office holds it
        Unreadable, // something is kept that cannot be read: reason says why
    };
    State state = State::Missing;
    OfficeRecord office;
    // Missing or Unreadable: why there is nothing to use, in Japanese (empty for a current
    // period that has none yet).
    QString reason;
    // The file read, for a dialog that chooses another one; empty on a server.
    QString path;
    // Where the data is kept, as the user is shown it.
    QString place;
    // Unreadable: what a save does with what could not be read, for the user to be told.
    QString onSave;
    // The version read, handed back with a save; 0: none read (and for files, which keep none).
    qint64 version = 0;
};

// What a save of the office data did.
struct OfficeSaved final {
    qint64 version = 0; // the version now kept, for the next save
    QString keptAs;     // where a copy of an unreadable office file was kept before; empty: none
};

// The ledger of one office: the current period's records, the history of every period, the
// closed periods, and the change history of every write. The windows and the tool see it only
// through this interface; FileLedgerStore keeps it in the office's files.
//
// Every write first settles a write that a crash interrupted (what it repaired is the result's
// repaired()), then makes its checks, then writes everything or nothing. Its failures are typed
// (StoreFailure): a caller asks the user only where the kind carries a question, and lifts the
// refusal with the remedy below or, for a reference number, by agreeing to it. No caller checks
// again what the store checks.
//
// Every write that changes a record (登録, 修正, 削除, 復元) and the year-end renewal (年度更新)
// adds its entries to the change history in the same step: after any crash the ledger and the
// change history agree. A change history that cannot take an entry refuses the write
// (ChangesDamaged), so that no change goes unrecorded; one that is damaged further up takes
// entries on, and verifyChanges() reports the damage.
class LedgerStore {
public:
    // What a write did.
    struct Written {
        qint32 dataRecord = 0;   // the record written in the current period
        qint32 backupRecord = 0; // the record written in the history; 0: none
        ReadMark mark;           // the ledger as the write left it, for the next write's check
        // The reference number registration wrote when the store chose it (numberProposed).
        std::optional<qint32> turnNum{};
    };

    // 登録: the record, the read it follows, and the check of its reference number.
    struct NewRecord {
        LedgerRecord record;
        ReadMark asRead{};
        // The question a reference number calls for among the current period's records (whole
        // records back to back), or nothing; unset, the number is not looked at.
        std::function<std::optional<QString>(QByteArrayView records)> numberQuestion{};
        // The question the user has said Yes to: asked again, the registration goes on.
        QString agreed{};
        // The record's reference number is the one proposed for it, not one the user typed. A
        // store that several programs write at once gives the record the period's next number
        // as it writes, so that two registering together never get the same; the file store,
        // which one program writes at a time, writes the record's own, which is that number.
        bool numberProposed = false;
    };

    virtual ~LedgerStore() = default;

    // Finishes or takes back a write that a crash interrupted: the sentence that tells the user
    // what was repaired, empty when nothing was pending.
    virtual StoreResult<QString> recover() const = 0;

    // Opens a view and counts its records. The current period starts empty when it has no file
    // yet; a closed year must exist; a history that has gone beside the current period's
    // records is refused (HistoryMissing), never made anew unasked.
    virtual StoreResult<qint32> count(const LedgerView& view) const = 0;
    // The bytes of records first to first + count - 1 of a view, back to back.
    virtual StoreResult<QByteArray> readRecords(const LedgerView& view, qint32 first,
                                                qint32 count) const = 0;
    // Every record of a view as it is now, for a command that takes the view whole (印刷), not
    // as a window last counted it: no more than a ledger holds, and nothing is started where
    // there is nothing to read.
    virtual StoreResult<QByteArray> readAll(const LedgerView& view) const = 0;
    // The current period as it is now, for the check of a later write; empty when there is
    // nothing to read.
    virtual ReadMark markNow() const = 0;
    // The current period's records for a write that chooses among them (削除), once a write a
    // crash interrupted is settled, refused unless the ledger is still as read.
    virtual StoreResult<QByteArray> recordsForWrite(const ReadMark& asRead) const = 0;
    // The refusal of a write whose ledger is no longer as read, for a change the window finds
    // in what it shows.
    virtual StoreFailure changedUnderneath() const = 0;
    // The read brought up to date after a repair of the store's own (a write a crash
    // interrupted, a cut-off record moved aside): a repair changes the ledger's length, not
    // which ledger it is. A ledger another has put in its place keeps the read as it was, so
    // that the next write is refused.
    virtual ReadMark rebased(const ReadMark& asRead) const = 0;

    // 登録: appends the record to the current period and to the history.
    virtual StoreResult<Written> registerRecord(const NewRecord& entry) const = 0;
    // 修正: replaces record n of the current period, and the history's record of the same
    // engagement when the history still holds it. A deleted record is refused.
    virtual StoreResult<Written> amendRecord(qint32 n, const LedgerRecord& record,
                                             const ReadMark& asRead) const = 0;
    // 削除: marks record n of the current period deleted; nothing else changes.
    virtual StoreResult<Written> markDeleted(qint32 n, const ReadMark& asRead) const = 0;
    // 復元: marks deleted record n of the current period live again; nothing else changes. A
    // record that is not deleted is refused (NotDeleted).
    virtual StoreResult<Written> restoreRecord(qint32 n, const ReadMark& asRead) const = 0;
    // 年度更新: the current period is closed into the year file and the next one starts empty.
    // A sentence to tell when the closing is done but could not be made sure of.
    virtual StoreResult<QString> renew(const QString& yearFile) const = 0;

    // The remedies of the refusals that ask. CutOff: the cut-off bytes go to a file of their
    // own. HistoryMissing: a new, empty history. HistoryFull: the history is copied to
    // destination and starts again with the current period's records. Each says what it did.
    virtual StoreResult<QString> moveCutOffAside(const StoreFailure& cutOff) const = 0;
    virtual StoreResult<QString> createHistory() const = 0;
    virtual StoreResult<QString> setHistoryAside(const QString& destination) const = 0;

    // 絞込: the numbers of the view's records that meet the conditions, in order. The caller
    // checks the conditions first (SearchConditions::problem()); a range whose ends are reversed
    // finds nothing. The view is opened as count() opens it.
    virtual StoreResult<QList<qint32>> find(const LedgerView& view,
                                            const SearchConditions& conditions) const = 0;

    // The change history, oldest first: every entry, or, with a filter, those about one record
    // of a view - of the current period since its last 年度更新, of the history of every period,
    // or of the closed period that the 年度更新 naming it closed (none for a year closed before
    // the change history began).
    virtual StoreResult<ChangeList> changes(const std::optional<ChangeFilter>& filter) const = 0;
    // Checks the whole change history: every entry whole and chained to the one before, and the
    // current period's records as their last entries left them. Fails only when the history
    // cannot be read at all.
    virtual StoreResult<ChangeCheck> verifyChanges() const = 0;

    // The office data a view belongs with: the current period's for the current period and
    // for the history of every period, and for a closed period the copy its 年度更新 kept
    // (Missing, with the reason, when it kept none). A failure: it cannot be reached now.
    virtual StoreResult<OfficeData> officeData(const LedgerView& view) const = 0;
    // Saves the current office data whole, or leaves what was kept as it was. A store that
    // several programs write refuses (ChangedUnderneath) while the kept data is no longer the
    // version read (asRead: OfficeData::version), and writes nothing. Failures are whole
    // sentences for the user.
    virtual StoreResult<OfficeSaved> saveOffice(const OfficeRecord& office,
                                                qint64 asRead) const = 0;
    // Whether the store keeps each closed period, with its office data, itself (a server), so
    // that 年度更新 writes no local office copy beside the year, and the year file the user
    // chose is a copy of what the store keeps rather than the store's own file.
    virtual bool keepsClosedYears() const = 0;
    // The names of the closed periods a store that keeps them holds, oldest first: what a year
    // view is opened by there. A store that does not keep them knows none (its year files are
    // opened by path).
    virtual StoreResult<QStringList> closedYears() const = 0;

protected:
    LedgerStore() = default;
    LedgerStore(const LedgerStore&) = default;
    LedgerStore& operator=(const LedgerStore&) = default;
};
