/*
 * Keeps the office ledger in a PostgreSQL server, behind the same store operations as the file
 * store. Every read runs through reading(), which reconnects and retries once when the connection
 * was lost. The current period's records are kept in m_kept, and refresh() brings them up to date
 * from the rows whose changed_seq is newer than the last one kept. Every write follows the same
 * order: beginWrite() opens a transaction, lockCurrentPeriod() locks the period row, the read mark
 * is checked, the rows and their derived columns are written, appendChanges() chains the change
 * entries and queues the notices, and commit() or commitFound() ends it. When the connection drops
 * during the commit, the server is asked afterwards whether the write landed, using the write's
 * request id.
 */
#include "core/server/ServerLedgerStore.h"

#include "core/history/ChangeEntry.h"
#include "core/history/RecordHistory.h"
#include "core/maintenance/ReferenceNumbers.h"
#include "core/maintenance/Registration.h"
#include "core/office/OfficeFile.h"
#include "core/search/RecordMatcher.h"
#include "core/server/FolderLedger.h"
#include "core/server/PeriodLayout.h"
#include "core/server/RecordColumns.h"
#include "core/server/ServerConnection.h"
#include "core/server/ServerSchema.h"
#include "core/server/ServerStatements.h"
#include "core/server/ServerTransfer.h"
#include "core/store/FileLedgerStore.h"
#include "core/store/LedgerFile.h"
#include "core/store/SystemFile.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QtEndian>

#include <functional>
#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace {

using Kind = StoreFailure::Kind;
using Written = LedgerStore::Written;

// Byte offsets of the deletion flag and the reference number inside a record's 296 bytes. Both are
// worked out at compile time from the field table. deletionOf() and setDeletion() read and write
// the flag as 16-bit little-endian; registerRecord() writes the reference number as 32-bit
// little-endian.
constexpr int DeletedAt = ledgerField("Deleted").offset;
constexpr int TurnNumAt = ledgerField("TurnNum").offset;

// Sentences used as the "doing" prefix of server failures. NothingWritten is added to the end of a
// reason whenever a write is known to have been taken back whole.
const QString ReadFailed = u"サーバーの台帳を読めませんでした。"_s;
const QString WriteFailed = u"サーバーの台帳に書き込めませんでした。"_s;
const QString NothingWritten = u"何も書き込んでいません。"_s;

// The channel on which every write tells the other programs what it changed, when it commits.
const QString Channel = u"miltona_ledger"_s;

// A read mark: "MSV1" and the current period's number, 0 before the ledger had a period.
constexpr char MarkTag[] = "MSV1";

// Builds the eight mark bytes. For period 3 they are "MSV1" followed by 03 00 00 00. The mark
// names no record and holds no record bytes, so overRecord() does not check a record against it.
ReadMark markOf(qint32 period)
{
    QByteArray bytes(MarkTag, 4);
    char number[4];
    qToLittleEndian<qint32>(period, number);
    bytes.append(number, 4);
    return ReadMark{bytes, 0, QByteArray()};
}

// Gives nullopt for a mark of any other length or tag. samePeriod() then treats the mark as a
// different period, and the write is refused.
std::optional<qint32> periodOf(const ReadMark& mark)
{
    if (mark.ledger.size() != 8 || !mark.ledger.startsWith(MarkTag))
        return std::nullopt;
    return qFromLittleEndian<qint32>(mark.ledger.constData() + 4);
}

// Whether a write in period now may follow a read of asRead: the same period, or the first one
// when the ledger had none at the read.
bool samePeriod(const ReadMark& asRead, qint32 now)
{
    // An empty mark, such as the one markNow() returns when the server could not be read, sets no
    // period to hold the write against.
    if (asRead.isEmpty())
        return true;
    const std::optional<qint32> then = periodOf(asRead);
    // Period 0 followed by 1 covers a read made before any period existed and the first
    // registration, which starts period 1: coalesce(max(period_no), 0) + 1 on an empty table gives
    // 1.
    return then && (*then == now || (*then == 0 && now == 1));
}

template <typename T> StoreResult<T> failed(Kind kind, const QString& reason)
{
    return StoreResult<T>::failure(kind, reason);
}

// The record must be at least DeletedAt + 2 bytes long. A nonzero flag means deleted, and that is
// how amendRecord() and setDeletion() test it.
qint16 deletionOf(const QByteArray& record)
{
    return qFromLittleEndian<qint16>(record.constData() + DeletedAt);
}

// The derived column names, in the same order as RecordColumns::values() gives its values.
// insertRecord(), insertHistory() and the update statements depend on that order lining up.
QString recordColumns()
{
    return RecordColumns::names();
}

// The number a write is sent with, by which it is found when the connection was lost before
// the server confirmed it.
QByteArray newRequestId()
{
    // Sixteen bytes filled as four 32-bit words from the system generator. Each Write draws its
    // own id when it is constructed.
    QByteArray id(16, '\0');
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(id.data()), 4);
    return id;
}

} // namespace

namespace ServerWrites {

// A write under way: its transaction, the current period it locked, the change history's
// entries it makes and what it tells the other programs.
struct Write final {
    // Holds a reference to the connection, so a Write must not outlive the transaction it was made
    // for. period is 0 until the caller stores what lockCurrentPeriod() returned.
    explicit Write(ServerConnection& to) : connection(to) {}

    ServerConnection& connection;
    qint32 period = 0;
    QByteArray requestId = newRequestId();
    // Filled by the operation. appendChanges() later gives each entry its sequence number and its
    // link to the entry before it.
    QList<ChangeEntry> changes;
    // Payloads sent on Channel through pg_notify. The server delivers them to listeners only when
    // the transaction commits.
    QStringList notes;

    // Every statement of a write carries WriteFailed as its prefix. A statement that fails has
    // already rolled back the transaction inside ServerConnection::run().
    Status execute(const QString& sql, const QVariantList& values)
    {
        return connection.execute(sql, values, WriteFailed);
    }
    Result<ServerRows> run(const QString& sql, const QVariantList& values,
                           ServerConnection::Rows rows = ServerConnection::Rows::Text)
    {
        return connection.run(sql, values, WriteFailed, rows);
    }
};

// A record of the period as the write finds it: its bytes and row version.
struct Held final {
    // version is the row_version column. overRecord() compares it with the version this store saw
    // when it last read the record.
    QByteArray bytes;
    qint64 version = 0;
};

} // namespace ServerWrites

namespace {

using ServerWrites::Held;
using ServerWrites::Write;

// The current period's row, locked until the write ends; 0 when the ledger has none (and may
// not start one).
Result<qint32> lockCurrentPeriod(Write& write, bool mayStart)
{
    // FOR UPDATE holds the current period's row until the transaction ends. Writers therefore run
    // one after another, and a renewal waits for any writes already under way.
    const QString lock = u"SELECT period_no FROM miltona.periods WHERE is_current FOR UPDATE"_s;
    Result<ServerRows> found = write.run(lock, {});
    if (!found.ok())
        return Result<qint32>::failure(found.reason());
    // Only registerRecord() passes mayStart, so an amendment or deletion never creates a period.
    if (found.value().count() == 0 && mayStart) {
        // Two first registrations at once both find no period; the second waits for the first
        // one's row and then leaves it be.
        if (Status started = write.execute(
                u"INSERT INTO miltona.periods (period_no, is_current, file_kept)"
                u" SELECT coalesce(max(period_no), 0) + 1, true, true FROM miltona.periods"
                u" ON CONFLICT DO NOTHING"_s,
                {});
            !started.ok())
            return Result<qint32>::failure(started.reason());
        // The lock query runs again so that the new row, or the other writer's row, is both read
        // and locked.
        found = write.run(lock, {});
        if (!found.ok())
            return Result<qint32>::failure(found.reason());
    }
    // No current period and no permission to start one. Callers read 0 as "no period" and refuse
    // the write.
    if (found.value().count() == 0)
        return Result<qint32>::success(0);
    // The column is an integer type, read through ServerRows::integer and narrowed to 32 bits.
    return Result<qint32>::success(qint32(found.value().integer(0, 0)));
}

// How many records the period and the history hold, in the write's transaction.
struct Counts final {
    qint32 data = 0;
    qint32 history = 0;
};

// Uses max() rather than count(*), because record numbers run from 1 without gaps; refresh()
// treats a gap as damage. With records 1 to 5 the result is data 5, so the next record gets 6. The
// history count covers every period.
Result<Counts> countsOf(Write& write)
{
    const Result<ServerRows> counted = write.run(
        u"SELECT (SELECT coalesce(max(record_no), 0) FROM miltona.records WHERE period_no = $1),"
        u" (SELECT coalesce(max(history_no), 0) FROM miltona.history_records)"_s,
        {write.period});
    if (!counted.ok())
        return Result<Counts>::failure(counted.reason());
    return Result<Counts>::success(
        Counts{qint32(counted.value().integer(0, 0)), qint32(counted.value().integer(0, 1))});
}

// Locks the record's row for the rest of the write and reads it in binary form, so the bytes
// arrive without hex text. Returns nullopt when the period has no such record.
Result<std::optional<Held>> recordOf(Write& write, qint32 n)
{
    using Found = Result<std::optional<Held>>;
    const Result<ServerRows> read =
        write.run(u"SELECT bytes, row_version FROM miltona.records"
                  u" WHERE period_no = $1 AND record_no = $2 FOR UPDATE"_s,
                  {write.period, n}, ServerConnection::Rows::Binary);
    if (!read.ok())
        return Found::failure(read.reason());
    if (read.value().count() == 0)
        return Found::success(std::nullopt);
    return Found::success(Held{read.value().bytes(0, 0), read.value().integer(0, 1)});
}

// Joins the period's records in record order. The sizes are not checked here. renew() hashes the
// result, and verifyChanges() compares it with the replayed history.
Result<QByteArray> periodBytes(ServerConnection& connection, qint32 period, const QString& doing)
{
    const Result<ServerRows> read = connection.run(
        u"SELECT record_no, bytes FROM miltona.records WHERE period_no = $1 ORDER BY record_no"_s,
        {period}, doing, ServerConnection::Rows::Binary);
    if (!read.ok())
        return Result<QByteArray>::failure(read.reason());
    QByteArray bytes;
    bytes.reserve(qsizetype(read.value().count()) * LedgerRecord::Size);
    for (int i = 0; i < read.value().count(); ++i)
        bytes += read.value().bytes(i, 1);
    return Result<QByteArray>::success(std::move(bytes));
}

// The first three parameters are period, number and bytes. The derived columns take the parameters
// after them, so the placeholder count is 3 plus the column count.
Status insertRecord(Write& write, qint32 n, const QByteArray& bytes)
{
    return write.execute(u"INSERT INTO miltona.records (period_no, record_no, bytes, "_s +
                             recordColumns() + u") VALUES ("_s +
                             ServerStatements::placeholders(3 + RecordColumns::count()) + u')',
                         QVariantList{write.period, n, bytes} + RecordColumns::values(bytes));
}

// The history row is keyed by history_no and also stores which period and record it came from. The
// derived column placeholders start after the four fixed ones.
Status insertHistory(Write& write, qint32 h, qint32 n, const QByteArray& bytes)
{
    return write.execute(u"INSERT INTO miltona.history_records (history_no, period_no, record_no,"
                         u" bytes, "_s +
                             recordColumns() + u") VALUES ("_s +
                             ServerStatements::placeholders(4 + RecordColumns::count()) + u')',
                         QVariantList{h, write.period, n, bytes} + RecordColumns::values(bytes));
}

// Raises row_version and takes a new changed_seq from the sequence. The new changed_seq is what
// makes refresh(), in this program or another one, pick the row up. The derived columns are
// assigned from $4 on, and the new version is returned for see(). Reading row 0 relies on
// recordOf() having found and locked the row already.
Result<qint64> updateRecord(Write& write, qint32 n, const QByteArray& bytes)
{
    const Result<ServerRows> updated =
        write.run(u"UPDATE miltona.records SET row_version = row_version + 1,"
                  u" changed_seq = nextval('miltona.record_changes'), bytes = $3, "_s +
                      ServerStatements::assignments(recordColumns(), 4) +
                      u" WHERE period_no = $1 AND record_no = $2 RETURNING row_version"_s,
                  QVariantList{write.period, n, bytes} + RecordColumns::values(bytes));
    if (!updated.ok())
        return Result<qint64>::failure(updated.reason());
    return Result<qint64>::success(updated.value().integer(0, 0));
}

// No changed_seq is set, because refresh() reads only miltona.records. row_version is still
// raised.
Status updateHistory(Write& write, qint32 h, const QByteArray& bytes)
{
    return write.execute(u"UPDATE miltona.history_records SET row_version = row_version + 1,"
                         u" bytes = $2, "_s +
                             ServerStatements::assignments(recordColumns(), 3) +
                             u" WHERE history_no = $1"_s,
                         QVariantList{h, bytes} + RecordColumns::values(bytes));
}

// Appends the write's entries to the change history, chained on from its last entry. The
// current period's row, which every write locks first, keeps two writers from taking the same
// place in the chain.
Status appendChanges(Write& write)
{
    // Reads the newest entry in binary form, since the digest is a bytea column.
    const Result<ServerRows> last = write.run(u"SELECT sequence, digest FROM miltona.change_history"
                                              u" ORDER BY sequence DESC LIMIT 1"_s,
                                              {}, ServerConnection::Rows::Binary);
    if (!last.ok())
        return last.status();
    // An empty history starts at sequence 0 with a zero digest of DigestSize bytes. That is the
    // same start readChain() expects, so the first entry gets sequence 1.
    qint64 sequence = last.value().count() > 0 ? last.value().integer(0, 0) : 0;
    QByteArray previous = last.value().count() > 0 ? last.value().bytes(0, 1)
                                                   : QByteArray(ChangeEntry::DigestSize, '\0');
    for (ChangeEntry& entry : write.changes) {
        // The sequence and the link to the previous entry are set before encoding, so the encoded
        // entry carries them.
        entry.sequence = quint32(sequence + 1);
        entry.previous = previous;
        const Result<QByteArray> encoded = entry.encode();
        if (!encoded.ok()) {
            // Encoding is not a statement, so no failing run() has rolled back yet. The rollback
            // is done here instead.
            write.connection.rollback();
            return Status::failure(WriteFailed + encoded.reason());
        }
        // An empty value is sent as a NULL typed as bytea. parameterOf() sees a null QVariant of
        // type QByteArray and binds it as a bytea NULL.
        const auto orNull = [](const QByteArray& bytes) {
            return bytes.isEmpty() ? QVariant(QMetaType::fromType<QByteArray>()) : QVariant(bytes);
        };
        // made_at is built on the server from milliseconds divided by 1000 as a double-precision
        // number of seconds. The other sixteen values take $3 to $18.
        if (Status added = write.execute(
                u"INSERT INTO miltona.change_history (sequence, made_at, utc_offset_seconds,"
                u" os_user, computer, kind, book, period_no, record_no, timeliness, note,"
                u" request_id, before, after, year_file_digest, previous_digest, digest, entry)"
                u" VALUES ($1, to_timestamp($2::double precision / 1000), "_s +
                    ServerStatements::placeholders(16, 3) + u')',
                {qint64(entry.sequence), entry.utcMilliseconds, entry.offsetSeconds, entry.user,
                 entry.computer, int(entry.kind), int(entry.file), write.period, entry.record,
                 int(entry.timeliness), entry.note, write.requestId, orNull(entry.before),
                 orNull(entry.after), orNull(entry.yearFileDigest), entry.previous, entry.digest,
                 encoded.value()});
            !added.ok())
            return added;
        // The chain continues inside one write. A registration adds two entries: if the last
        // sequence was 41 they get 42 and 43, and 43 links to 42's digest.
        sequence = entry.sequence;
        previous = entry.digest;
    }
    // The notices are queued inside the transaction, so listeners hear of the change only if it
    // commits.
    for (const QString& note : std::as_const(write.notes)) {
        if (Status told = write.execute(u"SELECT pg_notify($1, $2)"_s, {Channel, note}); !told.ok())
            return told;
    }
    return Status::success();
}

} // namespace

// Owns the one open connection. Resetting it closes the connection, and the next session() opens a
// new one.
struct ServerLedgerStore::Session final {
    std::unique_ptr<ServerConnection> connection;
};

ServerLedgerStore::ServerLedgerStore(QString conninfo, ChangeAuthor author)
    : m_conninfo(std::move(conninfo)), m_author(std::move(author))
{}

ServerLedgerStore::~ServerLedgerStore() = default;

// m_ownPids collects the server process of every connection this store has opened and never drops
// any. A notification whose sender is in the list came from this store's own write.
bool ServerLedgerStore::wroteThrough(int serverPid) const
{
    return m_ownPids.contains(serverPid);
}

QString ServerLedgerStore::changedMessage()
{
    return u"他の端末で変更されています。「表示」で読み直してください。"_s;
}

void ServerLedgerStore::setBeforeCommit(std::function<void()> hook)
{
    m_beforeCommit = std::move(hook);
}

// Reuses the connection while libpq still counts it as connected. Otherwise it opens a new one,
// checks the schema version and sets the timeouts. On any failure it sets reason and returns null,
// and m_session stays empty.
ServerLedgerStore::Session* ServerLedgerStore::session(QString& reason) const
{
    if (m_session && m_session->connection->isConnected())
        return m_session.get();
    m_session.reset();
    Result<std::unique_ptr<ServerConnection>> opened = ServerConnection::open(m_conninfo);
    if (!opened.ok()) {
        reason = opened.reason();
        return nullptr;
    }
    ServerConnection& connection = *opened.value();
    // A server whose schema is not the one this program expects is refused before any statement
    // touches the ledger.
    if (Status current = ServerSchema::requireCurrent(connection); !current.ok()) {
        reason = current.reason();
        return nullptr;
    }
    const QString doing = u"サーバーの台帳を使う準備ができませんでした。"_s;
    // A write waits for another one's lock only so long, and a program that stops halfway
    // through a write (a frozen window) does not hold the others up for good.
    for (const QString& statement :
         {u"SET lock_timeout = '15s'"_s, u"SET idle_in_transaction_session_timeout = '60s'"_s}) {
        if (Status done = connection.execute(statement, {}, doing); !done.ok()) {
            reason = done.reason();
            return nullptr;
        }
    }
    // The new process id is recorded before any write can run, so notices from this connection are
    // recognised from its first commit on.
    m_ownPids.append(connection.backendPid());
    m_session = std::make_unique<Session>(Session{std::move(opened.value())});
    return m_session.get();
}

// Drops the session only when libpq marks it lost. A statement that failed on a live connection
// keeps the connection.
void ServerLedgerStore::forgetLostConnection() const
{
    if (m_session && !m_session->connection->isConnected())
        m_session.reset();
}

Status ServerLedgerStore::connect() const
{
    QString reason;
    if (session(reason) == nullptr)
        return Status::failure(reason);
    return Status::success();
}

// Runs a read. A connection the server dropped since the last operation is found by the read's
// first statement; it is made again and the read runs once more, since a read changes nothing.
template <typename T>
StoreResult<T>
ServerLedgerStore::reading(const std::function<StoreResult<T>(ServerConnection&)>& read) const
{
    // A second attempt happens only when the first one failed and the connection was lost. For
    // example, after a server restart the first read fails, the session is dropped, session()
    // reconnects and the read runs again. Whatever the second attempt returns is final.
    for (int attempt = 0;; ++attempt) {
        QString reason;
        Session* s = session(reason);
        if (s == nullptr)
            return failed<T>(Kind::Io, reason);
        StoreResult<T> result = read(*s->connection);
        if (result.ok() || s->connection->isConnected() || attempt > 0) {
            forgetLostConnection();
            return result;
        }
        forgetLostConnection();
    }
}

// Recovering after a failed write leaves nothing to do on the server, so the result is an empty
// string.
StoreResult<QString> ServerLedgerStore::recover() const
{
    return StoreResult<QString>::success(QString());
}

namespace {

// The closed period of that name whose records are kept; 0 when there is none.
Result<qint32> yearPeriod(ServerConnection& connection, const QString& year)
{
    // Matches on the file name part only, ignoring letter case. Only closed periods whose records
    // are kept count, so the current period is never found under a year name.
    const Result<ServerRows> found =
        connection.run(u"SELECT period_no FROM miltona.periods WHERE NOT is_current AND file_kept"
                       u" AND lower(year_file_name) = lower($1)"_s,
                       {QFileInfo(year).fileName()}, ReadFailed);
    if (!found.ok())
        return Result<qint32>::failure(found.reason());
    return Result<qint32>::success(found.value().count() > 0 ? qint32(found.value().integer(0, 0))
                                                             : 0);
}

QString noYearMessage(const QString& year)
{
    return u"サーバーの台帳に年度「%1」の期間はありません。"_s.arg(QFileInfo(year).fileName());
}

QString noRecordMessage(qint64 n)
{
    return u"サーバーの台帳にレコード%1はありません。"_s.arg(n);
}

// Gives NULL when there is no current period. Queries either wrap it in coalesce or match no rows.
const QString CurrentPeriod = u"(SELECT period_no FROM miltona.periods WHERE is_current)"_s;

} // namespace

// With lockedPeriod, refresh() runs inside the write's transaction, which already holds the period
// lock. Without it, refresh() opens its own read-only repeatable-read snapshot, so the period and
// its records come from the same moment. The cache is updated in place.
Status ServerLedgerStore::refresh(ServerConnection& connection,
                                  std::optional<qint32> lockedPeriod) const
{
    const bool ownSnapshot = !lockedPeriod;
    if (ownSnapshot) {
        if (Status begun = connection.begin(ReadFailed); !begun.ok())
            return begun;
        if (Status snapshot = connection.execute(
                u"SET TRANSACTION ISOLATION LEVEL REPEATABLE READ, READ ONLY"_s, {}, ReadFailed);
            !snapshot.ok())
            return snapshot;
    }
    // The snapshot only read, so rolling it back ends it and loses nothing.
    const auto done = [&](Status status) {
        if (ownSnapshot)
            connection.rollback();
        return status;
    };
    qint32 period = lockedPeriod.value_or(0);
    if (ownSnapshot) {
        const Result<QVariant> current =
            connection.single(u"SELECT coalesce("_s + CurrentPeriod + u", 0)"_s, {}, ReadFailed);
        if (!current.ok())
            return current.status();
        period = qint32(current.value().toLongLong());
    }
    // A different period, for example after a renewal, empties the cache. lastChange then becomes
    // 0 and the next pass reads every record.
    if (period != m_kept.period)
        m_kept = Kept{period, 0, {}, {}};

    // Twice at most: kept records that no longer fit what the server holds (a ledger put in
    // the ledger's place) are read whole again.
    for (int pass = 0; pass < 2; ++pass) {
        // The full-read query keeps a $2 that is always true for 0, so both queries take the same
        // two parameters.
        const bool whole = m_kept.lastChange == 0;
        const Result<ServerRows> read = connection.run(
            whole ? u"SELECT record_no, row_version, changed_seq, bytes FROM miltona.records"
                    u" WHERE period_no = $1 AND $2::bigint = 0 ORDER BY record_no"_s
                  : u"SELECT record_no, row_version, changed_seq, bytes FROM miltona.records"
                    u" WHERE period_no = $1 AND changed_seq > $2 ORDER BY record_no"_s,
            {period, m_kept.lastChange}, ReadFailed, ServerConnection::Rows::Binary);
        if (!read.ok())
            return read.status();
        // The highest record number, used below to check that nothing kept or read is missing.
        const Result<QVariant> top = connection.single(
            u"SELECT coalesce(max(record_no), 0) FROM miltona.records WHERE period_no = $1"_s,
            {period}, ReadFailed);
        if (!top.ok())
            return top.status();
        const ServerRows& rows = read.value();
        if (whole) {
            m_kept.bytes.clear();
            m_kept.bytes.reserve(qsizetype(rows.count()) * LedgerRecord::Size);
            m_kept.versions.clear();
            m_kept.versions.reserve(rows.count());
        }
        bool fits = true;
        for (int i = 0; i < rows.count() && fits; ++i) {
            const qint32 n = qint32(rows.integer(i, 0));
            const QByteArray bytes = rows.bytes(i, 3);
            // Each row must be a full record and must either replace a kept one or come right
            // after the last. Rows arrive in record order, so with 10 kept, new records 11 and 12
            // are appended in turn.
            fits = bytes.size() == LedgerRecord::Size && n >= 1 && n <= m_kept.count() + 1;
            if (!fits)
                break;
            if (n == m_kept.count() + 1) {
                m_kept.bytes += bytes;
                m_kept.versions << rows.integer(i, 1);
            } else {
                m_kept.bytes.replace(qsizetype(n - 1) * LedgerRecord::Size, LedgerRecord::Size,
                                     bytes);
                m_kept.versions[n - 1] = rows.integer(i, 1);
            }
            // The next incremental read asks only for rows changed after the highest changed_seq
            // seen so far.
            m_kept.lastChange = std::max(m_kept.lastChange, rows.integer(i, 2));
        }
        // The kept count must equal the server's highest number. For example, 10 kept and new
        // records up to 12, but only 11 read, gives no match. The cache is then cleared and the
        // second pass reads everything.
        if (fits && top.value().toLongLong() == m_kept.count())
            return done(Status::success());
        // After two passes that do not fit, the cache stays empty and the read fails as
        // incomplete.
        m_kept = Kept{period, 0, {}, {}};
    }
    return done(Status::failure(ReadFailed + u"サーバーの台帳の今期のレコードが欠けています。"_s));
}

// Current counts come from the kept records when there are any, and from a max() query otherwise.
// History and Year views are counted on the server.
StoreResult<qint32> ServerLedgerStore::count(const LedgerView& view) const
{
    return reading<qint32>([this, &view](ServerConnection& connection) {
        // A placeholder value; each case of the switch replaces it or returns.
        Result<QVariant> counted = Result<QVariant>::failure(QString());
        switch (view.kind) {
        case LedgerView::Kind::Current:
            // Records kept are brought up to date, cheaply, rather than counted.
            if (m_kept.period >= 0) {
                if (Status fresh = refresh(connection, std::nullopt); !fresh.ok())
                    return failed<qint32>(Kind::Io, fresh.reason());
                return StoreResult<qint32>::success(m_kept.count());
            }
            counted = connection.single(
                u"SELECT coalesce(max(record_no), 0) FROM miltona.records WHERE period_no = "_s +
                    CurrentPeriod,
                {}, ReadFailed);
            break;
        case LedgerView::Kind::History:
            counted = connection.single(
                u"SELECT coalesce(max(history_no), 0) FROM miltona.history_records"_s, {},
                ReadFailed);
            break;
        // A year name with no kept closed period is an Io failure naming the year, not an empty
        // count.
        case LedgerView::Kind::Year: {
            const Result<qint32> period = yearPeriod(connection, view.year);
            if (!period.ok())
                return failed<qint32>(Kind::Io, period.reason());
            if (period.value() == 0)
                return failed<qint32>(Kind::Io, noYearMessage(view.year));
            counted = connection.single(
                u"SELECT coalesce(max(record_no), 0) FROM miltona.records WHERE period_no = $1"_s,
                {period.value()}, ReadFailed);
            break;
        }
        }
        if (!counted.ok())
            return failed<qint32>(Kind::Io, counted.reason());
        return StoreResult<qint32>::success(qint32(counted.value().toLongLong()));
    });
}

StoreResult<QByteArray> ServerLedgerStore::readRecords(const LedgerView& view, qint32 first,
                                                       qint32 count) const
{
    // A count of zero or less reads nothing and succeeds without connecting.
    if (count <= 0)
        return StoreResult<QByteArray>::success(QByteArray());
    // Computed in 64 bits so a large first plus count cannot overflow. For first 5 and count 3,
    // last is 7. For first 0 the message names 0; for a range past MaxRecords it names the last
    // number.
    const qint64 last = qint64(first) + count - 1;
    if (first < 1 || last > LedgerFile::MaxRecords)
        return failed<QByteArray>(Kind::NoSuchRecord, noRecordMessage(first < 1 ? first : last));
    // A read of many records of the current period (the list) keeps them, and once kept they
    // are only brought up to date.
    constexpr qint32 KeepFrom = 64;
    // Reading at least KeepFrom records starts the cache, and once it exists every current read
    // goes through it. Smaller reads before that ask the server for the range alone.
    if (view.kind == LedgerView::Kind::Current && (m_kept.period >= 0 || count >= KeepFrom)) {
        return reading<QByteArray>([&](ServerConnection& connection) {
            if (Status fresh = refresh(connection, std::nullopt); !fresh.ok())
                return failed<QByteArray>(Kind::Io, fresh.reason());
            // Records past the kept count: with 10 kept, first 8 and count 5, the message names
            // record 11, the first that is missing.
            if (last > m_kept.count())
                return failed<QByteArray>(Kind::NoSuchRecord,
                                          noRecordMessage(std::max(first, m_kept.count() + 1)));
            // Records which versions were handed out, so a later write over one of these records
            // can tell that someone else changed it since.
            see(m_kept.period, first, m_kept.versions.mid(first - 1, count));
            return StoreResult<QByteArray>::success(m_kept.bytes.mid(
                qsizetype(first - 1) * LedgerRecord::Size, qsizetype(count) * LedgerRecord::Size));
        });
    }
    return reading<QByteArray>([&](ServerConnection& connection) {
        // A placeholder failure; every kind in the switch assigns a real result.
        Result<ServerRows> read = Result<ServerRows>::failure(QString());
        switch (view.kind) {
        case LedgerView::Kind::Current:
            // period_no comes back with each row, so see() records the period that was actually
            // read even if a renewal happened just before.
            read = connection.run(
                u"SELECT record_no, row_version, bytes, period_no"
                u" FROM miltona.records WHERE period_no = "_s +
                    CurrentPeriod + u" AND record_no BETWEEN $1 AND $2 ORDER BY record_no"_s,
                {first, qint32(last)}, ReadFailed, ServerConnection::Rows::Binary);
            break;
        case LedgerView::Kind::History:
            read =
                connection.run(u"SELECT history_no, row_version, bytes"
                               u" FROM miltona.history_records"
                               u" WHERE history_no BETWEEN $1 AND $2 ORDER BY history_no"_s,
                               {first, qint32(last)}, ReadFailed, ServerConnection::Rows::Binary);
            break;
        case LedgerView::Kind::Year: {
            const Result<qint32> period = yearPeriod(connection, view.year);
            if (!period.ok())
                return failed<QByteArray>(Kind::Io, period.reason());
            if (period.value() == 0)
                return failed<QByteArray>(Kind::Io, noYearMessage(view.year));
            // The period goes in $3 so that $1 and $2 are the range, as in the other two queries.
            read = connection.run(u"SELECT record_no, row_version, bytes FROM miltona.records"
                                  u" WHERE period_no = $3 AND record_no BETWEEN $1 AND $2"
                                  u" ORDER BY record_no"_s,
                                  {first, qint32(last), period.value()}, ReadFailed,
                                  ServerConnection::Rows::Binary);
            break;
        }
        }
        if (!read.ok())
            return failed<QByteArray>(Kind::Io, read.reason());
        const ServerRows& rows = read.value();
        // Fewer rows than asked means a gap or the end of the ledger. The message names the number
        // after the rows received: first 5, count 3 and 2 rows gives 7.
        if (rows.count() != count)
            return failed<QByteArray>(Kind::NoSuchRecord,
                                      noRecordMessage(qint64(first) + rows.count()));
        QByteArray bytes;
        bytes.reserve(qsizetype(count) * LedgerRecord::Size);
        QList<qint64> versions;
        for (int i = 0; i < rows.count(); ++i) {
            bytes += rows.bytes(i, 2);
            versions << rows.integer(i, 1);
        }
        // Only current records take part in write checks. Row 0 exists here because count is
        // positive and the row count matched it.
        if (view.kind == LedgerView::Kind::Current)
            see(qint32(rows.integer(0, 3)), first, versions);
        return StoreResult<QByteArray>::success(std::move(bytes));
    });
}

// A count of 0 ends as an empty read in readRecords(). The cap keeps a damaged count from asking
// for more than a ledger may hold.
StoreResult<QByteArray> ServerLedgerStore::readAll(const LedgerView& view) const
{
    const StoreResult<qint32> counted = count(view);
    if (!counted.ok())
        return StoreResult<QByteArray>::failure(counted.failure());
    return readRecords(view, 1, std::min(counted.value(), LedgerFile::MaxRecords));
}

// Entry n - 1 holds the row version last read of record n in m_seenPeriod, and 0 means not seen.
// With first 3 and versions {7, 2}, the list grows to at least 4 entries and entries 2 and 3
// become 7 and 2.
void ServerLedgerStore::see(qint32 period, qint32 first, const QList<qint64>& versions) const
{
    if (period != m_seenPeriod) {
        m_seenVersions.clear();
        m_seenPeriod = period;
    }
    const qsizetype end = qsizetype(first - 1) + versions.size();
    if (m_seenVersions.size() < end)
        m_seenVersions.resize(end, 0);
    std::copy(versions.cbegin(), versions.cend(), m_seenVersions.begin() + (first - 1));
}

// The mark holds only the current period, or 0 when there is none. A failed read gives an empty
// mark.
ReadMark ServerLedgerStore::markNow() const
{
    const StoreResult<qint32> period =
        reading<qint32>([](ServerConnection& connection) -> StoreResult<qint32> {
            const Result<ServerRows> found = connection.run(
                u"SELECT period_no FROM miltona.periods WHERE is_current"_s, {}, ReadFailed);
            if (!found.ok())
                return failed<qint32>(Kind::Io, found.reason());
            return StoreResult<qint32>::success(
                found.value().count() > 0 ? qint32(found.value().integer(0, 0)) : 0);
        });
    // Without the server there is nothing to hold a write against: the writes check the
    // record itself, and the period when the mark has it.
    return period.ok() ? markOf(period.value()) : ReadMark();
}

StoreFailure ServerLedgerStore::changedUnderneath() const
{
    return StoreFailure::of(Kind::ChangedUnderneath, changedMessage());
}

// The mark holds only a period, so it is handed back unchanged.
ReadMark ServerLedgerStore::rebased(const ReadMark& asRead) const
{
    return asRead;
}

// Returns the kept records of the current period, and refuses when the period has moved on since
// the window read it.
StoreResult<QByteArray> ServerLedgerStore::recordsForWrite(const ReadMark& asRead) const
{
    return reading<QByteArray>([&](ServerConnection& connection) -> StoreResult<QByteArray> {
        // The period and its records from one snapshot.
        if (Status fresh = refresh(connection, std::nullopt); !fresh.ok())
            return failed<QByteArray>(Kind::Io, fresh.reason());
        // For example, a mark of period 3 after a renewal to period 4 is refused, so the user
        // reads the ledger again.
        if (!samePeriod(asRead, m_kept.period))
            return StoreResult<QByteArray>::failure(changedUnderneath());
        return StoreResult<QByteArray>::success(m_kept.bytes);
    });
}

// Begins a write: connects (again, when the server dropped the connection since the last
// operation: nothing was sent on it yet) and begins the transaction.
ServerConnection* ServerLedgerStore::beginWrite(QString& reason) const
{
    // A lost connection gets one new attempt, because a failed BEGIN means nothing of the write
    // was sent. Any other failure, or a second one, returns null with the reason ending in
    // NothingWritten.
    for (int attempt = 0;; ++attempt) {
        Session* s = session(reason);
        if (s == nullptr)
            return nullptr;
        const Status begun = s->connection->begin(WriteFailed);
        if (begun.ok())
            return s->connection.get();
        reason = begun.reason() + NothingWritten;
        const bool lost = !s->connection->isConnected();
        forgetLostConnection();
        if (!lost || attempt > 0)
            return nullptr;
    }
}

// Ends a write whose steps all went through: commits it, and when the connection was lost
// before the server said whether it had, finds out from the server once it is back.
template <typename T>
StoreResult<T> ServerLedgerStore::commit(ServerConnection& connection, const QByteArray& requestId,
                                         T value) const
{
    // appendChanges() stores the request id on every entry of the write. If a matching row is in
    // the change history after a reconnect, the write committed.
    return commitFound<T>(connection, std::move(value), [&requestId](ServerConnection& again) {
        return again.single(
            u"SELECT EXISTS (SELECT 1 FROM miltona.change_history WHERE request_id = $1)"_s,
            {requestId}, ReadFailed);
    });
}

template <typename T>
StoreResult<T> ServerLedgerStore::commitFound(
    ServerConnection& connection, T value,
    const std::function<Result<QVariant>(ServerConnection&)>& written) const
{
    // Runs the hook just before COMMIT is sent.
    if (m_beforeCommit)
        m_beforeCommit();
    const Status committed = connection.commit(WriteFailed);
    if (committed.ok())
        return StoreResult<T>::success(std::move(value));
    // A connection that is still alive got the server's answer, so the write was refused whole.
    if (connection.isConnected())
        return failed<T>(Kind::Io, committed.reason() + NothingWritten);
    // The connection died before an answer came, so the outcome is unknown. A new connection asks
    // the server, and if that fails the user is told to check.
    forgetLostConnection();
    QString reason;
    Session* s = session(reason);
    if (s == nullptr)
        return failed<T>(Kind::Io,
                         committed.reason() +
                             u"書き込みが確定したかどうか分かりません。サーバーに接続できるよう"
                             u"になってから、「表示」で確かめてください。"_s);
    const Result<QVariant> found = written(*s->connection);
    forgetLostConnection();
    if (!found.ok())
        return failed<T>(
            Kind::Io,
            committed.reason() +
                u"書き込みが確定したかどうか分かりません。「表示」で確かめてください。"_s);
    // A true result means the write's rows are on the server, so it counts as done.
    if (found.value().toBool())
        return StoreResult<T>::success(std::move(value));
    return failed<T>(Kind::Io, committed.reason() + NothingWritten);
}

// A step of a write failed: the transaction is gone (the connection took it back, or the
// server did when the connection was lost). The user learns that nothing was written.
template <typename T> StoreResult<T> ServerLedgerStore::abandon(const QString& reason) const
{
    // Rollback does nothing when the connection is gone. The session is dropped only then, so the
    // next write connects again.
    if (m_session)
        m_session->connection->rollback();
    forgetLostConnection();
    return failed<T>(Kind::Io, reason + NothingWritten);
}

// Used for refusals decided by the store itself, such as a changed record or a full ledger. Their
// kind reaches the caller as it is, without NothingWritten added.
template <typename T> StoreResult<T> ServerLedgerStore::refuse(StoreFailure failure) const
{
    if (m_session)
        m_session->connection->rollback();
    forgetLostConnection();
    return StoreResult<T>::failure(std::move(failure));
}

// The bytes are built before connecting, so a record that cannot be stored never opens a
// transaction.
StoreResult<Written> ServerLedgerStore::registerRecord(const NewRecord& entry) const
{
    const Result<QByteArray> made = entry.record.toBytes();
    if (!made.ok())
        return failed<Written>(Kind::NotStorable, made.reason());
    QByteArray bytes = made.value();

    QString reason;
    ServerConnection* connection = beginWrite(reason);
    if (connection == nullptr)
        return failed<Written>(Kind::Io, reason);
    Write write(*connection);
    // The only write allowed to start the first period.
    const Result<qint32> period = lockCurrentPeriod(write, true);
    if (!period.ok())
        return abandon<Written>(period.reason());
    write.period = period.value();
    if (!samePeriod(entry.asRead, write.period))
        return refuse<Written>(changedUnderneath());
    const Result<Counts> counts = countsOf(write);
    if (!counts.ok())
        return abandon<Written>(counts.reason());
    const Counts& c = counts.value();

    // The same refusals, in the same order, as the file store's.
    if (c.data >= LedgerFile::MaxRecords)
        return refuse<Written>(StoreFailure::of(
            Kind::DataFull,
            u"業務処理簿のレコードが上限の%1件に達しているため、登録できません。"_s.arg(
                LedgerFile::MaxRecords)));
    // chosen is the proposed number when one was given. question is whatever number question the
    // user must answer before the record is written.
    std::optional<qint32> chosen;
    std::optional<QString> question;
    // A number is proposed only when the period already has records, working from record 1's
    // number and the record count.
    if (entry.numberProposed && c.data > 0) {
        const Result<QVariant> first = connection->single(
            u"SELECT turn_num FROM miltona.records WHERE period_no = $1 AND record_no = 1"_s,
            {write.period}, WriteFailed);
        if (!first.ok())
            return abandon<Written>(first.reason());
        // turn_num is a derived column, read here as the first record's reference number and
        // narrowed to 16 bits for Registration::proposal.
        chosen = Registration::proposal(static_cast<qint16>(first.value().toLongLong()), c.data);
        // The chosen number goes into the bytes before insertRecord(), so the derived columns
        // written with the row carry it too.
        qToLittleEndian<qint32>(*chosen, bytes.data() + TurnNumAt);
        // Numbers typed over proposals before may have taken it.
        const Result<ServerRows> taken =
            write.run(u"SELECT bytes FROM miltona.records WHERE period_no = $1 AND turn_num = $2"
                      u" AND deleted = 0"_s,
                      {write.period, *chosen}, ServerConnection::Rows::Binary);
        if (!taken.ok())
            return abandon<Written>(taken.reason());
        // Every live record that already holds the number, joined as bytes, for
        // registrationQuestion().
        QByteArray holders;
        for (int i = 0; i < taken.value().count(); ++i)
            holders += taken.value().bytes(i, 0);
        question = ReferenceNumbers::registrationQuestion(holders, *chosen, *chosen);
    } else if (entry.numberQuestion && !entry.numberProposed) {
        // The period as the write finds it, under its lock: the records kept and those written
        // since.
        if (Status fresh = refresh(*connection, write.period); !fresh.ok())
            return abandon<Written>(fresh.reason());
        question = entry.numberQuestion(m_kept.bytes);
    }
    // The write goes on only when the caller's agreed answer is this same question. Otherwise the
    // question comes back, to be asked and retried with agreed set to it.
    if (question && *question != entry.agreed) {
        StoreFailure asked = StoreFailure::of(Kind::NumberQuestion, *question);
        asked.question = *question;
        return refuse<Written>(asked);
    }
    // The data limit is checked first and the history limit last, after the number question.
    // full.question lets the caller offer setHistoryAside().
    if (c.history >= LedgerFile::MaxRecords) {
        StoreFailure full = StoreFailure::of(Kind::HistoryFull, historyFullMessage());
        full.question = historyFullQuestion();
        return refuse<Written>(full);
    }

    // Both numbers come right after the maxima read under the period lock, so two writers cannot
    // take the same ones.
    const qint32 n = c.data + 1;
    const qint32 h = c.history + 1;
    if (Status added = insertRecord(write, n, bytes); !added.ok())
        return abandon<Written>(added.reason());
    if (Status added = insertHistory(write, h, n, bytes); !added.ok())
        return abandon<Written>(added.reason());
    const QDateTime now = QDateTime::currentDateTime();
    // One entry for the data record and one for the history record, with the same time and author.
    write.changes = {ChangeEntry::change(ChangeEntry::Kind::Registration, ChangeEntry::File::Data,
                                         n, QByteArray(), bytes, now, m_author),
                     ChangeEntry::change(ChangeEntry::Kind::Registration,
                                         ChangeEntry::File::History, h, QByteArray(), bytes, now,
                                         m_author)};
    // For example, "register 3 42" for record 42 of period 3.
    write.notes = {u"register %1 %2"_s.arg(write.period).arg(n)};
    if (Status appended = appendChanges(write); !appended.ok())
        return abandon<Written>(appended.reason());
    StoreResult<Written> done =
        commit<Written>(*connection, write.requestId, Written{n, h, markOf(write.period), chosen});
    // Notes version 1 for the new record as the version seen, so a write over it straight after
    // passes the version check.
    if (done.ok())
        see(write.period, n, {1});
    return done;
}

// The checks of a write over record n of the current period: the record must be there, hold
// what the window read, and be the version this store last read of it.
std::optional<StoreFailure> ServerLedgerStore::overRecord(const ReadMark& asRead, qint32 period,
                                                          qint32 n, const Held& held) const
{
    // The checks apply only when the mark names record n. A mark from markOf() names no record and
    // passes.
    if (asRead.isEmpty() || asRead.record != n)
        return std::nullopt;
    // The record's bytes as the window read them must still be the record's bytes, byte for byte.
    if (!asRead.bytes.isEmpty() && held.bytes != asRead.bytes)
        return changedUnderneath();
    // A version of 0 means this store has not read the record in this period, so only the byte
    // check applies. For example, seen 4 and held 5 is refused.
    const qint64 seen = period == m_seenPeriod ? m_seenVersions.value(n - 1, 0) : 0;
    if (seen != 0 && seen != held.version)
        return changedUnderneath();
    return std::nullopt;
}

// The new bytes are built before the write begins. overwrite() does the locking and checks, and
// the lambda makes the change.
StoreResult<Written> ServerLedgerStore::amendRecord(qint32 n, const LedgerRecord& record,
                                                    const ReadMark& asRead) const
{
    const Result<QByteArray> made = record.toBytes();
    if (!made.ok())
        return failed<Written>(Kind::NotStorable, made.reason());
    const QByteArray& bytes = made.value();
    return overwrite(n, asRead, [&](Write& write, const Held& old) -> StoreResult<Written> {
        // A deleted record is out of the ledger; writing it would bring its text back into the
        // history as if it were current.
        if (deletionOf(old.bytes) != 0)
            return StoreResult<Written>::failure(Kind::DeletedNotAmendable,
                                                 FileLedgerStore::deletedNotAmendable());
        // The updated row's new version is kept in m_pendingVersion, which overwrite() passes to
        // see() after the commit.
        const Result<qint64> version = updateRecord(write, n, bytes);
        if (!version.ok())
            return failed<Written>(Kind::Io, version.reason());
        const QDateTime now = QDateTime::currentDateTime();
        write.changes << ChangeEntry::change(ChangeEntry::Kind::Amendment, ChangeEntry::File::Data,
                                             n, old.bytes, bytes, now, m_author);

        // The history's record of the same engagement, where the file store finds it: as many
        // records on as the history runs ahead of the period, and only while it still holds
        // what record n held (the deletion flag aside). It keeps its own deletion flag.
        const Result<Counts> counts = countsOf(write);
        if (!counts.ok())
            return failed<Written>(Kind::Io, counts.reason());
        // For example, with history 120, data 100 and n 7 the candidate is history record 27.
        // Outside 1 to the history count, only the data record changes and backupRecord stays 0.
        const qint32 candidate = n + (counts.value().history - counts.value().data);
        qint32 backupRecord = 0;
        if (candidate >= 1 && candidate <= counts.value().history) {
            const Result<ServerRows> held = write.run(
                u"SELECT bytes FROM miltona.history_records WHERE history_no = $1 FOR UPDATE"_s,
                {candidate}, ServerConnection::Rows::Binary);
            if (!held.ok())
                return failed<Written>(Kind::Io, held.reason());
            const QByteArray history =
                held.value().count() > 0 ? held.value().bytes(0, 0) : QByteArray();
            // Written only while the history still holds what record n held. A history record
            // edited on its own stays as it is.
            if (PeriodLayout::sameButDeletion(history, old.bytes)) {
                QByteArray replaced = bytes;
                // The new bytes keep the history record's own deletion flag.
                replaced.replace(DeletedAt, 2, history.sliced(DeletedAt, 2));
                if (Status updated = updateHistory(write, candidate, replaced); !updated.ok())
                    return failed<Written>(Kind::Io, updated.reason());
                write.changes << ChangeEntry::change(ChangeEntry::Kind::Amendment,
                                                     ChangeEntry::File::History, candidate, history,
                                                     replaced, now, m_author);
                backupRecord = candidate;
            }
        }
        write.notes = {u"amend %1 %2"_s.arg(write.period).arg(n)};
        if (Status appended = appendChanges(write); !appended.ok())
            return failed<Written>(Kind::Io, appended.reason());
        // Hands the new version to overwrite(), which reset it to 0 before calling this lambda.
        m_pendingVersion = version.value();
        return StoreResult<Written>::success(Written{n, backupRecord, markOf(write.period)});
    });
}

StoreResult<Written> ServerLedgerStore::markDeleted(qint32 n, const ReadMark& asRead) const
{
    // Deleting only flips the flag. The record keeps its number and bytes, and restoreRecord()
    // sets the flag back.
    return setDeletion(n, asRead, true);
}

StoreResult<Written> ServerLedgerStore::restoreRecord(qint32 n, const ReadMark& asRead) const
{
    return setDeletion(n, asRead, false);
}

StoreResult<Written> ServerLedgerStore::setDeletion(qint32 n, const ReadMark& asRead,
                                                    bool deleted) const
{
    return overwrite(n, asRead, [&](Write& write, const Held& old) -> StoreResult<Written> {
        // Only a deleted record comes back; a live one would be told as restored for nothing.
        if (!deleted && deletionOf(old.bytes) == 0)
            return StoreResult<Written>::failure(Kind::NotDeleted,
                                                 FileLedgerStore::notDeletedMessage());
        QByteArray flagged = old.bytes;
        // Only the flag changes. The derived columns are written again from the flagged bytes.
        qToLittleEndian<qint16>(deleted ? 1 : 0, flagged.data() + DeletedAt);
        const Result<qint64> version = updateRecord(write, n, flagged);
        if (!version.ok())
            return failed<Written>(Kind::Io, version.reason());
        write.changes << ChangeEntry::change(
            deleted ? ChangeEntry::Kind::Deletion : ChangeEntry::Kind::Restoration,
            ChangeEntry::File::Data, n, old.bytes, flagged, QDateTime::currentDateTime(), m_author);
        // For example, "delete 3 7" or "restore 3 7".
        write.notes = {(deleted ? u"delete %1 %2"_s : u"restore %1 %2"_s).arg(write.period).arg(n)};
        if (Status appended = appendChanges(write); !appended.ok())
            return failed<Written>(Kind::Io, appended.reason());
        m_pendingVersion = version.value();
        return StoreResult<Written>::success(Written{n, 0, markOf(write.period)});
    });
}

// Shared by amending, deleting and restoring. It locks the period and the record, applies the
// checks, runs change, and commits. With no current period there is no record, so the answer is
// NoSuchRecord.
StoreResult<Written> ServerLedgerStore::overwrite(
    qint32 n, const ReadMark& asRead,
    const std::function<StoreResult<Written>(Write&, const Held&)>& change) const
{
    QString reason;
    ServerConnection* connection = beginWrite(reason);
    if (connection == nullptr)
        return failed<Written>(Kind::Io, reason);
    Write write(*connection);
    const Result<qint32> period = lockCurrentPeriod(write, false);
    if (!period.ok())
        return abandon<Written>(period.reason());
    write.period = period.value();
    if (!samePeriod(asRead, write.period))
        return refuse<Written>(changedUnderneath());
    Result<std::optional<Held>> held = Result<std::optional<Held>>::success(std::nullopt);
    if (write.period > 0) {
        held = recordOf(write, n);
        if (!held.ok())
            return abandon<Written>(held.reason());
    }
    if (!held.value())
        return refuse<Written>(StoreFailure::of(Kind::NoSuchRecord, noRecordMessage(n)));
    if (const std::optional<StoreFailure> refusal =
            overRecord(asRead, write.period, n, *held.value()))
        return refuse<Written>(*refusal);

    // Reset so a change lambda that fails cannot leave an earlier write's version behind.
    m_pendingVersion = 0;
    StoreResult<Written> changed = change(write, *held.value());
    if (!changed.ok()) {
        // An Io failure means a statement failed and the transaction is gone, so the user hears
        // that nothing was written. Other kinds are the lambda's own refusals.
        if (changed.kind() == Kind::Io)
            return abandon<Written>(changed.reason());
        return refuse<Written>(changed.failure());
    }
    const qint64 version = m_pendingVersion;
    StoreResult<Written> done = commit<Written>(*connection, write.requestId, changed.value());
    if (done.ok())
        see(write.period, n, {version});
    return done;
}

StoreResult<QString> ServerLedgerStore::renew(const QString& yearFile) const
{
    // Only the file name part is kept and checked, and it becomes the closed period's name.
    const QString name = QFileInfo(yearFile).fileName();
    if (const std::optional<QString> problem = FolderFiles::yearNameProblem(name))
        return failed<QString>(Kind::Io, *problem);

    QString reason;
    ServerConnection* connection = beginWrite(reason);
    if (connection == nullptr)
        return failed<QString>(Kind::Io, reason);
    const QString doing = u"年度更新できませんでした。"_s;
    Write write(*connection);
    // A transaction-level advisory lock on the ledger key, released at commit or rollback, taken
    // before the period lock.
    if (Status locked = connection->execute(
            u"SELECT pg_advisory_xact_lock(%1)"_s.arg(ServerSchema::LedgerLockKey), {}, doing);
        !locked.ok())
        return abandon<QString>(locked.reason());
    // Every write holds the current period's row until it commits: the year is closed once the
    // writes under way are done, and a write after it finds its period closed and is refused.
    // Other programs may keep the ledger open; the notice of the commit sends them back.
    const Result<qint32> period = lockCurrentPeriod(write, false);
    if (!period.ok())
        return abandon<QString>(period.reason());
    write.period = period.value();
    if (write.period == 0)
        return refuse<QString>(StoreFailure::of(
            Kind::Io, doing + u"サーバーの台帳にはまだ今期の期間がありません。"_s));
    // A name is taken if any period has it, closed or not, ignoring letter case.
    const Result<ServerRows> taken = write.run(
        u"SELECT 1 FROM miltona.periods WHERE lower(year_file_name) = lower($1)"_s, {name});
    if (!taken.ok())
        return abandon<QString>(taken.reason());
    if (taken.value().count() > 0)
        return refuse<QString>(StoreFailure::of(
            Kind::Io, doing + u"年度「%1」はサーバーの台帳に既にあります。別の名前を指定して"
                              u"ください。"_s.arg(name)));
    const Result<ServerRows> office =
        write.run(u"SELECT file_bytes FROM miltona.office WHERE id = 1"_s, {},
                  ServerConnection::Rows::Binary);
    if (!office.ok())
        return abandon<QString>(office.reason());
    // Without an office row, the closed period stores a NULL copy. officeData() later reports that
    // the year has no copy.
    const QVariant officeCopy = office.value().count() > 0
                                    ? QVariant(office.value().bytes(0, 0))
                                    : QVariant(QMetaType::fromType<QByteArray>());
    // The closing period's records, joined in order. Their SHA-256 goes into the renewal entry,
    // and changes() finds a year's entries by that digest.
    const Result<QByteArray> year = periodBytes(*connection, write.period, WriteFailed);
    if (!year.ok())
        return abandon<QString>(year.reason());

    if (Status closed = write.execute(
            u"UPDATE miltona.periods SET is_current = false, year_file_name = $2,"
            u" office_copy = $3, row_version = row_version + 1 WHERE period_no = $1"_s,
            {write.period, name, officeCopy});
        !closed.ok())
        return abandon<QString>(closed.reason());
    // The new current period takes the next number, so period 3 is followed by period 4.
    if (Status opened = write.execute(u"INSERT INTO miltona.periods (period_no, is_current,"
                                      u" file_kept) VALUES ($1, true, true)"_s,
                                      {write.period + 1});
        !opened.ok())
        return abandon<QString>(opened.reason());
    const QDateTime now = QDateTime::currentDateTime();
    write.changes = {ChangeEntry::renewal(
        name, QCryptographicHash::hash(year.value(), QCryptographicHash::Sha256), now, m_author)};
    // For example, "renew 3 4", naming the closed period and the new one.
    write.notes = {u"renew %1 %2"_s.arg(write.period).arg(write.period + 1)};
    if (Status appended = appendChanges(write); !appended.ok())
        return abandon<QString>(appended.reason());
    // The renewal's change entry holds the request id, so commit() can find it after a lost
    // connection.
    return commit<QString>(*connection, write.requestId, QString());
}

StoreResult<QString> ServerLedgerStore::moveCutOffAside(const StoreFailure&) const
{
    // Nothing is moved aside on the server, so this succeeds with an empty string.
    return StoreResult<QString>::success(QString());
}

StoreResult<QString> ServerLedgerStore::createHistory() const
{
    // The server's history already exists, so this succeeds with an empty string.
    return StoreResult<QString>::success(QString());
}

QString ServerLedgerStore::historyFullMessage()
{
    return u"サーバーの台帳の全期間の履歴は上限の%1件に達しているため、これ以上登録できません。"_s
        .arg(LedgerFile::MaxRecords);
}

QString ServerLedgerStore::historyFullQuestion()
{
    // The question that goes with historyFullMessage() on a HistoryFull refusal. Answering it
    // leads to setHistoryAside().
    return historyFullMessage() +
           u"\n全期間の履歴を別の名前のファイルに保存して取り分け、今期のレコードから新しい履歴を"
           u"始めますか。\n取り分けた履歴はサーバーにも残します。"_s;
}

// Keeps the period lock for the whole operation, so no registration can grow the history while it
// is copied and set aside.
StoreResult<QString> ServerLedgerStore::setHistoryAside(const QString& destination) const
{
    const QString doing = u"全期間の履歴を取り分けられませんでした。"_s;
    QString reason;
    ServerConnection* connection = beginWrite(reason);
    if (connection == nullptr)
        return failed<QString>(Kind::Io, doing + reason);
    Write write(*connection);
    const auto abandoned = [this, &doing](const QString& why) {
        return abandon<QString>(doing + why);
    };
    const Result<qint32> period = lockCurrentPeriod(write, false);
    if (!period.ok())
        return abandoned(period.reason());
    write.period = period.value();
    const Result<Counts> counts = countsOf(write);
    if (!counts.ok())
        return abandoned(counts.reason());
    // The new history starts with as many records as the smaller of the two counts. For example,
    // data 80 and history 500 keep 80.
    const qint32 kept = std::min(counts.value().data, counts.value().history);
    // The bytes export would write as Vandrel_Bup.dat, on the user's disk and read back before
    // anything on the server changes: a copy that cannot be made leaves the history as it was.
    const Result<QByteArray> history = ServerTransfer::historyFile(*connection);
    // Reading the history runs inside the write's transaction, under the period lock.
    if (!history.ok())
        return abandoned(history.reason());
    // The copy is written before anything changes on the server. If it fails, the transaction is
    // taken back and the server's history stays as it was.
    if (Status copied =
            LedgerFile::writeCopy(destination, history.value(), u"サーバーの全期間の履歴"_s);
        !copied.ok())
        return refuse<QString>(
            StoreFailure::of(Kind::Io, doing + copied.reason() + NothingWritten));

    // From here the copy is on the disk: a failure says so, and that the server kept its history.
    const auto uncopied = [&](const QString& why) {
        if (m_session)
            m_session->connection->rollback();
        forgetLostConnection();
        return failed<QString>(
            Kind::Io, doing + why +
                          u"サーバーの全期間の履歴は元のままです（「%1」に保存した写しは残って"
                          u"います）。"_s.arg(SystemFile::shown(destination)));
    };
    // The server-side function receives the count to keep and the request id, which it stores on
    // the rows it sets aside.
    const Result<QVariant> aside = connection->single(u"SELECT miltona.set_history_aside($1, $2)"_s,
                                                      {kept, write.requestId}, WriteFailed);
    if (!aside.ok())
        return uncopied(aside.reason());
    if (Status told = write.execute(u"SELECT pg_notify($1, $2)"_s, {Channel, u"aside"_s});
        !told.ok())
        return uncopied(told.reason());
    const QString done =
        u"全期間の履歴（%1件）を「%2」に保存し、今期の%3件から新しい履歴を始めました。"
        u"取り分けた履歴はサーバーにも残しています。"_s.arg(counts.value().history)
            .arg(SystemFile::shown(destination))
            .arg(kept);
    // The aside takes no entry in the change history (nor does the file store's): a lost
    // connection's write is found by the request number its rows were set aside with.
    const QByteArray requestId = write.requestId;
    // The lookup runs on a new connection only if the commit's answer was lost.
    StoreResult<QString> committed =
        commitFound<QString>(*connection, done, [&requestId](ServerConnection& again) {
            return again.single(u"SELECT EXISTS (SELECT 1 FROM miltona.history_set_aside"
                                u" WHERE request_id = $1)"_s,
                                {requestId}, ReadFailed);
        });
    // Any failure after the copy was made reminds the user that the saved copy on disk is still
    // there.
    if (!committed.ok())
        return failed<QString>(Kind::Io, doing + committed.reason() +
                                             u"「%1」に保存した写しは残っています。"_s.arg(
                                                 SystemFile::shown(destination)));
    return committed;
}

StoreResult<std::optional<QByteArray>> ServerLedgerStore::officeFile() const
{
    using Office = std::optional<QByteArray>;
    // No office row yields an empty optional rather than a failure.
    return reading<Office>([](ServerConnection& connection) -> StoreResult<Office> {
        const Result<ServerRows> found =
            connection.run(u"SELECT file_bytes FROM miltona.office WHERE id = 1"_s, {}, ReadFailed,
                           ServerConnection::Rows::Binary);
        if (!found.ok())
            return failed<Office>(Kind::Io, found.reason());
        if (found.value().count() == 0)
            return StoreResult<Office>::success(std::nullopt);
        return StoreResult<Office>::success(found.value().bytes(0, 0));
    });
}

namespace {

const QString OfficeSaveFailed = u"事務所データを保存できませんでした。\n"_s;

// The office data in bytes as read: its values, or why they cannot be read.
OfficeData officeOf(const QByteArray& bytes, OfficeData data)
{
    // Parsing failure marks the data unreadable and builds the reason from data.place. Success
    // stores the parsed record.
    const Result<OfficeRecord> parsed = OfficeFile::parse(bytes);
    if (!parsed.ok()) {
        data.state = OfficeData::State::Unreadable;
        data.reason = u"%1を読み込めません。%2"_s.arg(data.place, parsed.reason());
        return data;
    }
    data.state = OfficeData::State::Read;
    data.office = parsed.value();
    return data;
}

} // namespace

StoreResult<OfficeData> ServerLedgerStore::officeData(const LedgerView& view) const
{
    return reading<OfficeData>([&view](ServerConnection& connection) -> StoreResult<OfficeData> {
        OfficeData data;
        // A closed year's data comes from the copy stored at renewal. It has no version, because
        // closed years are not saved to.
        if (view.kind == LedgerView::Kind::Year) {
            const QString name = QFileInfo(view.year).fileName();
            data.place = u"サーバーの年度「%1」の事務所データ"_s.arg(name);
            const Result<ServerRows> found =
                connection.run(u"SELECT office_copy FROM miltona.periods WHERE NOT is_current"
                               u" AND lower(year_file_name) = lower($1)"_s,
                               {name}, ReadFailed, ServerConnection::Rows::Binary);
            if (!found.ok())
                return failed<OfficeData>(Kind::Io, found.reason());
            if (found.value().count() == 0)
                return failed<OfficeData>(Kind::Io, noYearMessage(view.year));
            // A year closed while there was no office row carries a reason but keeps the default
            // state.
            if (found.value().isNull(0, 0)) {
                data.reason = u"サーバーの台帳にはこの年度の事務所データの写しがありません。"_s;
                return StoreResult<OfficeData>::success(data);
            }
            return StoreResult<OfficeData>::success(officeOf(found.value().bytes(0, 0), data));
        }
        data.place = u"サーバーの事務所データ"_s;
        const Result<ServerRows> found =
            connection.run(u"SELECT row_version, file_bytes FROM miltona.office WHERE id = 1"_s, {},
                           ReadFailed, ServerConnection::Rows::Binary);
        if (!found.ok())
            return failed<OfficeData>(Kind::Io, found.reason());
        // No office row leaves the version unset. saveOffice() then inserts with asRead 0.
        if (found.value().count() == 0)
            return StoreResult<OfficeData>::success(data);
        // This version is what the window later passes to saveOffice() as asRead.
        data.version = found.value().integer(0, 0);
        data = officeOf(found.value().bytes(0, 1), data);
        // onSave tells the user that saving will overwrite the unreadable server copy.
        if (data.state == OfficeData::State::Unreadable)
            data.onSave = u"サーバーの事務所データは変更していません。保存すると、サーバーの事務所"
                          u"データを入力した内容で置き換えます。"_s;
        return StoreResult<OfficeData>::success(data);
    });
}

StoreResult<OfficeSaved> ServerLedgerStore::saveOffice(const OfficeRecord& office,
                                                       qint64 asRead) const
{
    // The file bytes are built first, so a record that cannot be stored never reaches the server.
    const Result<QByteArray> made = OfficeFile::saveBytes(office);
    if (!made.ok())
        return failed<OfficeSaved>(Kind::NotStorable, OfficeSaveFailed + made.reason());
    const QByteArray& bytes = made.value();

    QString reason;
    ServerConnection* connection = beginWrite(reason);
    if (connection == nullptr)
        return failed<OfficeSaved>(Kind::Io, OfficeSaveFailed + reason);
    Write write(*connection);
    const auto abandoned = [this](const QString& why) {
        return abandon<OfficeSaved>(OfficeSaveFailed + why);
    };
    const auto changed = [this] {
        return refuse<OfficeSaved>(
            StoreFailure::of(Kind::ChangedUnderneath,
                             u"他の端末で事務所データが変更されています。"_s + NothingWritten));
    };
    const Result<ServerRows> held =
        write.run(u"SELECT row_version FROM miltona.office WHERE id = 1 FOR UPDATE"_s, {});
    if (!held.ok())
        return abandoned(held.reason());
    // A missing row counts as version 0. For example, asRead 3 and found 4 means another terminal
    // saved in between.
    const qint64 found = held.value().count() > 0 ? held.value().integer(0, 0) : 0;
    if (found != asRead)
        return changed();

    const QVariantList values = RecordColumns::officeValues(bytes, office);
    // Two first saves at once both find no row: the second one's insert waits for the first
    // one's and then inserts nothing, which counts as a change.
    const Result<ServerRows> written =
        asRead == 0
            ? write.run(u"INSERT INTO miltona.office (file_bytes, period_from_year,"
                        u" period_to_year, period_from_month, period_to_month, period_from_day,"
                        u" period_to_day, corporation, office_address, office_name)"
                        u" VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10)"
                        u" ON CONFLICT (id) DO NOTHING RETURNING row_version"_s,
                        values)
            : write.run(u"UPDATE miltona.office SET row_version = row_version + 1,"
                        u" file_bytes = $1, period_from_year = $2, period_to_year = $3,"
                        u" period_from_month = $4, period_to_month = $5, period_from_day = $6,"
                        u" period_to_day = $7, corporation = $8, office_address = $9,"
                        u" office_name = $10 WHERE id = 1 RETURNING row_version"_s,
                        values);
    if (!written.ok())
        return abandoned(written.reason());
    // No row back means the insert met another save's row, or the update found none, and both
    // count as a change by someone else.
    if (written.value().count() == 0)
        return changed();
    const qint64 version = written.value().integer(0, 0);
    // Every accountant slot is upserted, from 1 to the number of names, so a slot that already has
    // a row is overwritten.
    for (int slot = 1; slot <= int(office.AccountantName.size()); ++slot) {
        if (Status done =
                write.execute(u"INSERT INTO miltona.office_accountants (slot, name, retire_text)"
                              u" VALUES ($1, $2, $3) ON CONFLICT (slot) DO UPDATE"
                              u" SET name = EXCLUDED.name, retire_text = EXCLUDED.retire_text"_s,
                              RecordColumns::accountantValues(office, slot));
            !done.ok())
            return abandoned(done.reason());
    }
    if (Status told = write.execute(u"SELECT pg_notify($1, $2)"_s, {Channel, u"office"_s});
        !told.ok())
        return abandoned(told.reason());
    // After a lost connection, the save counts as committed only if the row has both this version
    // and these bytes.
    StoreResult<OfficeSaved> committed = commitFound<OfficeSaved>(
        *connection, OfficeSaved{version, QString()}, [&bytes, version](ServerConnection& again) {
            return again.single(u"SELECT EXISTS (SELECT 1 FROM miltona.office WHERE id = 1"
                                u" AND row_version = $1 AND file_bytes = $2)"_s,
                                {version, bytes}, ReadFailed);
        });
    if (!committed.ok())
        return failed<OfficeSaved>(Kind::Io, OfficeSaveFailed + committed.reason());
    return committed;
}

StoreResult<QStringList> ServerLedgerStore::closedYears() const
{
    // The names in period order, oldest first. Only closed periods whose records are kept are
    // listed.
    return reading<QStringList>([](ServerConnection& connection) -> StoreResult<QStringList> {
        const Result<ServerRows> found =
            connection.run(u"SELECT year_file_name FROM miltona.periods"
                           u" WHERE NOT is_current AND file_kept ORDER BY period_no"_s,
                           {}, ReadFailed);
        if (!found.ok())
            return failed<QStringList>(Kind::Io, found.reason());
        QStringList names;
        for (int i = 0; i < found.value().count(); ++i)
            names << found.value().text(i, 0);
        return StoreResult<QStringList>::success(names);
    });
}

namespace {

// The change history as read: the entries that could be read, oldest first, and what is wrong
// with them.
struct ChainRead final {
    QList<ChangeEntry> entries;
    QStringList problems;
};

// rows: each entry's sequence number and bytes, in the order of the numbers. whole: every entry
// of the history, so that each must follow the one before it under the next number; else a part
// of it, whose entries are each read by their own digests alone.
ChainRead readChain(const ServerRows& rows, bool whole)
{
    // Starts at sequence 1 with a zero digest, the same start appendChanges() uses for the first
    // entry.
    ChainRead read;
    qint64 expected = 1;
    std::optional<QByteArray> previous = QByteArray(ChangeEntry::DigestSize, '\0');
    for (int i = 0; i < rows.count(); ++i) {
        const qint64 sequence = rows.integer(i, 0);
        const Result<ChangeEntry> decoded = ChangeEntry::decode(rows.bytes(i, 1));
        // A broken entry is skipped. Its successor's link cannot be checked, but numbering
        // continues after it.
        if (!decoded.ok()) {
            read.problems << u"変更履歴の通し番号 %1 の記録が壊れています：%2。"_s.arg(sequence)
                                 .arg(decoded.reason());
            // What the next entry should follow is not known.
            previous.reset();
            expected = sequence + 1;
            continue;
        }
        const ChangeEntry& entry = decoded.value();
        // Only the first problem per entry is reported. Whole reads with sequences 1, 2, 5 report
        // 3 to 4 as removed.
        if (qint64(entry.sequence) != sequence)
            read.problems << u"変更履歴の通し番号 %1 の所に、通し番号 %2 の記録があります。"
                             u"記録の順序が入れ替えられています。"_s.arg(sequence)
                                 .arg(entry.sequence);
        else if (whole && sequence != expected)
            read.problems
                << (sequence == expected + 1
                        ? u"変更履歴の通し番号 %1 の記録が取り除かれています。"_s.arg(expected)
                        : u"変更履歴の通し番号 %1〜%2 の記録が取り除かれています。"_s.arg(expected)
                              .arg(sequence - 1));
        else if (whole && previous && entry.previous != *previous)
            read.problems << u"変更履歴の通し番号 %1 の記録が前の記録とつながっていません。"
                             u"前の記録が書き換えられています。"_s.arg(sequence);
        // The entry's digest is what the next one must link to, and the entry goes into the list
        // even when it had a problem.
        previous = entry.digest;
        expected = sequence + 1;
        read.entries << entry;
    }
    return read;
}

// Every entry of the change history, oldest first, with only the sequence number and the encoded
// entry.
const QString ChangesRead =
    u"SELECT sequence, entry FROM miltona.change_history ORDER BY sequence"_s;

} // namespace

StoreResult<QList<qint32>> ServerLedgerStore::find(const LedgerView& view,
                                                   const SearchConditions& conditions) const
{
    // The records are matched by their bytes, as the file store matches them: the columns
    // derived from them fold texts otherwise than the clerk's search does.
    const StoreResult<QByteArray> records = readAll(view);
    if (!records.ok())
        return StoreResult<QList<qint32>>::failure(records.failure());
    // Matches across every record of the view, and the result lists the numbers of the records
    // that match.
    RecordMatcher matcher(conditions);
    return StoreResult<QList<qint32>>::success(matcher.matchingRecords(records.value()));
}

StoreResult<ChangeList> ServerLedgerStore::changes(const std::optional<ChangeFilter>& filter) const
{
    // A closed period's entries are those before the 年度更新 that names its records' digest.
    QByteArray yearDigest;
    // A year view reads the closed period's records to hash them, the same way renew() hashed them
    // when it closed the year.
    if (filter && filter->view.kind == LedgerView::Kind::Year) {
        const StoreResult<QByteArray> year = readAll(filter->view);
        if (!year.ok())
            return StoreResult<ChangeList>::failure(year.failure());
        yearDigest = QCryptographicHash::hash(year.value(), QCryptographicHash::Sha256);
    }
    const StoreResult<ServerRows> rows =
        reading<ServerRows>([&](ServerConnection& connection) -> StoreResult<ServerRows> {
            const ChangeEntry::File book = filter && filter->view.kind == LedgerView::Kind::History
                                               ? ChangeEntry::File::History
                                               : ChangeEntry::File::Data;
            // With a filter, only renewal entries and entries of that book and record number are
            // read; the link check is then skipped. RecordHistory narrows the result further.
            const Result<ServerRows> read =
                filter
                    ? connection.run(u"SELECT sequence, entry FROM miltona.change_history"
                                     u" WHERE kind = $1 OR (book = $2 AND record_no = $3)"
                                     u" ORDER BY sequence"_s,
                                     {int(ChangeEntry::Kind::Renewal), int(book), filter->record},
                                     ReadFailed, ServerConnection::Rows::Binary)
                    : connection.run(ChangesRead, {}, ReadFailed, ServerConnection::Rows::Binary);
            if (!read.ok())
                return failed<ServerRows>(Kind::Io, read.reason());
            return StoreResult<ServerRows>::success(read.value());
        });
    if (!rows.ok())
        return StoreResult<ChangeList>::failure(rows.failure());
    const ChainRead read = readChain(rows.value(), !filter);
    ChangeList list;
    // Only the first problem is shown in the damage notice, with the entries that could be read.
    if (!read.problems.isEmpty())
        list.damage =
            u"サーバーの台帳の変更履歴が壊れています。%1読み取れた記録だけを示します。"_s.arg(
                read.problems.constFirst());
    if (!filter) {
        list.entries = read.entries;
        return StoreResult<ChangeList>::success(list);
    }
    switch (filter->view.kind) {
    case LedgerView::Kind::Current:
        list.entries = RecordHistory::ofDataRecord(read.entries, filter->record);
        break;
    case LedgerView::Kind::History:
        list.entries = RecordHistory::ofHistoryRecord(read.entries, filter->record);
        break;
    case LedgerView::Kind::Year:
        list.entries = RecordHistory::ofYearRecord(read.entries, yearDigest, filter->record);
        break;
    }
    return StoreResult<ChangeList>::success(list);
}

StoreResult<ChangeCheck> ServerLedgerStore::verifyChanges() const
{
    struct Read final {
        ServerRows entries;
        QByteArray current;
    };
    // The history and the period's records in one snapshot, so that a write committed between
    // the two reads is not taken for a disagreement.
    const StoreResult<Read> read = reading<Read>([](ServerConnection& connection) {
        const auto fail = [&connection](const QString& reason) {
            connection.rollback();
            return failed<Read>(Kind::Io, reason);
        };
        if (Status begun = connection.begin(ReadFailed); !begun.ok())
            return failed<Read>(Kind::Io, begun.reason());
        if (Status snapshot = connection.execute(
                u"SET TRANSACTION ISOLATION LEVEL REPEATABLE READ, READ ONLY"_s, {}, ReadFailed);
            !snapshot.ok())
            return fail(snapshot.reason());
        const Result<ServerRows> entries =
            connection.run(ChangesRead, {}, ReadFailed, ServerConnection::Rows::Binary);
        if (!entries.ok())
            return fail(entries.reason());
        const Result<QVariant> period =
            connection.single(u"SELECT coalesce("_s + CurrentPeriod + u", 0)"_s, {}, ReadFailed);
        if (!period.ok())
            return fail(period.reason());
        const Result<QByteArray> records =
            periodBytes(connection, qint32(period.value().toLongLong()), ReadFailed);
        if (!records.ok())
            return fail(records.reason());
        // Ends the read-only snapshot; nothing in it needs to be kept.
        connection.rollback();
        return StoreResult<Read>::success(Read{entries.value(), records.value()});
    });
    if (!read.ok())
        return StoreResult<ChangeCheck>::failure(read.failure());
    const ChainRead chain = readChain(read.value().entries, true);
    ChangeCheck check;
    check.entries = qint32(chain.entries.size());
    check.problems = chain.problems;
    // Replays the data entries and compares the result with the current period's records from the
    // same snapshot. Each difference becomes one message.
    const QList<RecordHistory::Disagreement> found = RecordHistory::compareWithFile(
        RecordHistory::ofData(chain.entries), read.value().current, u"サーバーの今期の台帳"_s);
    for (const RecordHistory::Disagreement& disagreement : found)
        check.disagreements << disagreement.message;
    return StoreResult<ChangeCheck>::success(check);
}
