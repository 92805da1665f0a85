#pragma once

#include "core/history/ChangeAuthor.h"
#include "core/store/LedgerStore.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class ServerConnection;

// The steps of one write on the server, defined beside the store.
namespace ServerWrites {
struct Write;
struct Held;
} // namespace ServerWrites

// The ledger of one office on a PostgreSQL server (the schema of ServerSchema), which any
// number of programs write at once. It keeps the bytes the file store would keep: what export
// writes after a run of operations here is what the office's files would hold after the same
// operations through FileLedgerStore.
//
// Every write is one transaction that locks the current period's row first, so that writes
// follow one another: registration takes the next record number, the next history number and,
// when the entry leaves it to the store, the next reference number (整理番号) there; the
// change history's entries are written in the same transaction, chained on from the last one.
// A write whose connection was lost before the server confirmed it is looked up by the number
// it was sent with once the connection is back, so the user is told what happened.
//
// The store keeps the current period's records as it last read them, and reads again only the
// records written since (each write of a record takes the next number of a sequence, and
// writes follow one another under the period's lock, so the numbers come in the order the
// writes are committed): 表示 after a registration, and the check of a typed reference number
// among the period's records, read a few records, not the whole period.
//
// A read mark is the current period, so that a window that read a period closed since writes
// nothing. A write over a record goes ahead only while the record holds the bytes the window
// read and, when this store read it too, the row version it read then: otherwise
// ChangedUnderneath, with nothing written. 年度更新 runs only while no other program holds the
// ledger open: each store's connection holds a shared lock on it for as long as it lasts.
//
// The connection is made by the first operation; one that a lost connection failed is told
// with the server's reason, and the next operation connects again. A store is for one thread.
class ServerLedgerStore final : public LedgerStore {
public:
    // conninfo: a libpq connection string or URI; author: whom the change history names.
    explicit ServerLedgerStore(QString conninfo, ChangeAuthor author = ChangeAuthor::current());
    ~ServerLedgerStore() override;
    ServerLedgerStore(const ServerLedgerStore&) = delete;
    ServerLedgerStore& operator=(const ServerLedgerStore&) = delete;

    // Connects now, when not connected yet: the sentence that says why it could not.
    Status connect() const;

    // Nothing is ever left half written on the server: there is nothing to recover.
    StoreResult<QString> recover() const override;

    // A closed period is named by its year file's name: view.year may be a path, of which the
    // file name counts.
    StoreResult<qint32> count(const LedgerView& view) const override;
    StoreResult<QByteArray> readRecords(const LedgerView& view, qint32 first,
                                        qint32 count) const override;
    StoreResult<QByteArray> readAll(const LedgerView& view) const override;
    ReadMark markNow() const override;
    StoreResult<QByteArray> recordsForWrite(const ReadMark& asRead) const override;
    StoreFailure changedUnderneath() const override;
    ReadMark rebased(const ReadMark& asRead) const override;

    StoreResult<Written> registerRecord(const NewRecord& entry) const override;
    StoreResult<Written> amendRecord(qint32 n, const LedgerRecord& record,
                                     const ReadMark& asRead) const override;
    StoreResult<Written> markDeleted(qint32 n, const ReadMark& asRead) const override;
    StoreResult<Written> restoreRecord(qint32 n, const ReadMark& asRead) const override;
    // The current period is closed under the name of yearFile's file name, with the office
    // data of the moment kept beside it, and the next period starts. Refused while another
    // program holds the ledger open, and when a closed period has that name already.
    StoreResult<QString> renew(const QString& yearFile) const override;

    // A server ledger has no cut-off records and no history that can go missing.
    StoreResult<QString> moveCutOffAside(const StoreFailure& cutOff) const override;
    StoreResult<QString> createHistory() const override;
    // One write: the whole history, as export writes Vandrel_Bup.dat, is saved to destination
    // (a local file) and read back; only then does the server copy it to its histories set
    // aside (miltona.set_history_aside) and keep the last min(current period, history)
    // records as the new history. A copy that cannot be made changes nothing on the server.
    StoreResult<QString> setHistoryAside(const QString& destination) const override;
    // The refusal of a registration into a full history, and the question that offers the aside.
    static QString historyFullMessage();
    static QString historyFullQuestion();

    // The view's records as they are now, matched where they are read: the same numbers the
    // file store finds in the same records.
    StoreResult<QList<qint32>> find(const LedgerView& view,
                                    const SearchConditions& conditions) const override;
    // The entries as the file store keeps them (the same kinds, files, record numbers and
    // bytes for the same operations), each read from the bytes its digest covers. A filter
    // reads the entries of that book and record and the 年度更新 entries alone.
    StoreResult<ChangeList> changes(const std::optional<ChangeFilter>& filter) const override;
    // The chain in the order of the entries' sequence numbers: an entry whose bytes are not
    // what its digest says, one that does not follow the entry before it, a number missing
    // (an entry taken out) or an entry under another's number (moved) is a problem; the
    // current period's records are held against their last entries.
    StoreResult<ChangeCheck> verifyChanges() const override;

    // miltona.office, which holds OfficeReg.csv's bytes as the truth; a closed period's is the
    // copy its 年度更新 kept (periods.office_copy). The version is the office row's.
    StoreResult<OfficeData> officeData(const LedgerView& view) const override;
    // One transaction: the office row (its bytes those OfficeFile::saveBytes gives, and its
    // values as import fills them) and the twelve accountants' rows. It is inserted when the
    // read found none (asRead 0), else updated, and only while it is still the version read: a
    // row another program inserted or saved since refuses the save (ChangedUnderneath). The
    // other programs are told on the ledger's channel ("office"); the change history is for
    // the records and takes no entry.
    StoreResult<OfficeSaved> saveOffice(const OfficeRecord& office, qint64 asRead) const override;
    bool keepsClosedYears() const override { return true; }

    // The names of the closed periods whose records are kept, oldest first.
    StoreResult<QStringList> closedYears() const override;
    // The office data (OfficeReg.csv's bytes); nothing when the ledger has none yet.
    StoreResult<std::optional<QByteArray>> officeFile() const;

    static QString changedMessage();

    // Whether serverPid is the server process of a connection this store has written through,
    // so that a notification of its own write is told from another program's.
    bool wroteThrough(int serverPid) const;

    // For tests: runs inside every write's transaction just before it is committed, where a
    // test stops the server or the program.
    void setBeforeCommit(std::function<void()> hook);

private:
    struct Session;
    using Write = ServerWrites::Write;
    using Held = ServerWrites::Held;

    // The session, connected; nullptr with the reason when the server cannot be reached.
    Session* session(QString& reason) const;
    // Drops a connection that was lost, so that the next operation connects again.
    void forgetLostConnection() const;
    template <typename T>
    StoreResult<T> reading(const std::function<StoreResult<T>(ServerConnection&)>& read) const;
    ServerConnection* beginWrite(QString& reason) const;
    template <typename T>
    StoreResult<T> commit(ServerConnection& connection, const QByteArray& requestId, T value) const;
    // The same, where written tells, on a new connection, whether the write went through.
    template <typename T>
    StoreResult<T>
    commitFound(ServerConnection& connection, T value,
                const std::function<Result<QVariant>(ServerConnection&)>& written) const;
    template <typename T> StoreResult<T> abandon(const QString& reason) const;
    template <typename T> StoreResult<T> refuse(StoreFailure failure) const;
    // 修正, 削除 and 復元: change writes over record n once the checks have let it.
    StoreResult<Written>
    overwrite(qint32 n, const ReadMark& asRead,
              const std::function<StoreResult<Written>(Write&, const Held&)>& change) const;
    // 削除 and 復元: the record's deletion flag set or cleared, with its entry.
    StoreResult<Written> setDeletion(qint32 n, const ReadMark& asRead, bool deleted) const;
    std::optional<StoreFailure> overRecord(const ReadMark& asRead, qint32 period, qint32 n,
                                           const Held& held) const;
    // Brings the kept records up to the current period as the server holds it now: in a
    // snapshot of its own, or inside a write that holds lockedPeriod's lock.
    Status refresh(ServerConnection& connection, std::optional<qint32> lockedPeriod) const;

    QString m_conninfo;
    ChangeAuthor m_author;
    mutable std::unique_ptr<Session> m_session;
    // The current period's records as last read: which period (-1: none kept), the highest
    // write number among them, their bytes back to back and each one's row version.
    struct Kept final {
        qint32 period = -1;
        qint64 lastChange = 0;
        QByteArray bytes;
        QList<qint64> versions;
        qint32 count() const { return qint32(bytes.size() / LedgerRecord::Size); }
    };
    mutable Kept m_kept;
    // The row version of each record of the current period as this store last handed it out
    // (at index n - 1; 0: not read), which a write over the record must still find.
    void see(qint32 period, qint32 first, const QList<qint64>& versions) const;
    mutable qint32 m_seenPeriod = 0;
    mutable QList<qint64> m_seenVersions;
    // The row version an overwrite leaves, for m_seenVersions once it is committed.
    mutable qint64 m_pendingVersion = 0;
    std::function<void()> m_beforeCommit;
    // The server processes of every connection this store opened, the lost ones included: a
    // notification of a write may come in after its connection was replaced.
    mutable QList<int> m_ownPids;
};
