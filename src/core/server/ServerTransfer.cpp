/*
 * Copies a folder ledger onto the server and reads it back. importLedger() works in one
 * transaction under the ledger's advisory lock: it checks the schema's version, then clears or
 * refuses a ledger that is not empty. It then inserts the periods, the office data, each kept
 * period's records and the whole history, sending rows in blocks through insertRows().
 * exportLedger() reads in one read-only, repeatable-read transaction: readLedger() lists the
 * periods and rebuilds each kept file with readFile(), which insists on record numbers from 1
 * without a gap, then adds the history and the office bytes. Any failure rolls the transaction
 * back.
 */
#include "core/server/ServerTransfer.h"

#include "core/office/OfficeFile.h"
#include "core/server/PeriodLayout.h"
#include "core/server/RecordColumns.h"
#include "core/server/ServerConnection.h"
#include "core/server/ServerSchema.h"
#include "core/server/ServerStatements.h"
#include "core/store/LedgerFile.h"
#include "core/store/LedgerRecord.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Every import or export failure sentence opens with one of these; NothingWritten is appended once
// an import's transaction has been rolled back.
const QString ImportFailed = u"サーバーの台帳に取り込めませんでした。"_s;
const QString ExportFailed = u"サーバーの台帳を読み出せませんでした。"_s;
const QString NothingWritten = u"サーバーの台帳には何も書き込んでいません。"_s;

// Rows go to the server a block at a time: few round trips, statements of a bounded size.
constexpr int RowsPerStatement = 100;

// A null QVariant that still carries its type, used to bind NULL to an integer column; nullBytes()
// does the same for bytea.
QVariant nullInt()
{
    return QVariant(QMetaType::fromType<int>());
}

QVariant nullBytes()
{
    return QVariant(QMetaType::fromType<QByteArray>());
}

QByteArrayView recordOf(const QByteArray& file, qsizetype n)
{
    // n counts from 1: record 1 starts at byte 0, record 3 at 2 * Size, and each slice is Size
    // bytes long.
    return QByteArrayView(file).sliced((n - 1) * LedgerRecord::Size, LedgerRecord::Size);
}

// Inserts count rows of columns values each (row(i) for i from 0), a block per statement.
Status insertRows(ServerConnection& connection, const QString& table, const QString& columns,
                  int columnCount, qsizetype count,
                  const std::function<QVariantList(qsizetype)>& row,
                  const std::function<void()>& afterStep)
{
    // Example: 250 rows go as statements of 100, 100 and 50 rows, each followed by afterStep. With
    // 0 rows no statement runs and afterStep is not called.
    for (qsizetype first = 0; first < count; first += RowsPerStatement) {
        const qsizetype rows = std::min<qsizetype>(RowsPerStatement, count - first);
        QVariantList values;
        values.reserve(rows * columnCount);
        for (qsizetype i = first; i < first + rows; ++i)
            values << row(i);
        // The table and column names come from the callers' constants; only the values are bound,
        // numbered from $1 in each statement.
        const QString sql = u"INSERT INTO "_s + table + u" ("_s + columns + u") VALUES "_s +
                            ServerStatements::valueRows(rows, columnCount);
        if (Status done = connection.execute(sql, values, ImportFailed); !done.ok())
            return done;
        if (afterStep)
            afterStep();
    }
    return Status::success();
}

struct Counts final {
    qint64 periods = 0;
    qint64 records = 0;
    qint64 history = 0;
    qint64 office = 0;
    qint64 changes = 0;
    // True only when all five tables are empty.
    bool empty() const { return periods + records + history + office + changes == 0; }
};

Result<Counts> countRows(ServerConnection& connection)
{
    // One statement counts all five tables, so every count comes from the same snapshot.
    const Result<ServerRows> query = connection.run(
        u"SELECT (SELECT count(*) FROM miltona.periods), (SELECT count(*) FROM miltona.records),"
        u" (SELECT count(*) FROM miltona.history_records), (SELECT count(*) FROM miltona.office),"
        u" (SELECT count(*) FROM miltona.change_history)"_s,
        {}, ImportFailed);
    if (!query.ok())
        return Result<Counts>::failure(query.reason());
    if (query.value().count() != 1)
        return Result<Counts>::failure(connection.failure(ImportFailed));
    const ServerRows& row = query.value();
    Counts counts;
    counts.periods = row.integer(0, 0);
    counts.records = row.integer(0, 1);
    counts.history = row.integer(0, 2);
    counts.office = row.integer(0, 3);
    counts.changes = row.integer(0, 4);
    return Result<Counts>::success(counts);
}

// Makes room for the import: an empty ledger as it is, a filled one only when the user said so.
Status makeRoom(ServerConnection& connection, bool replace)
{
    const Result<Counts> counts = countRows(connection);
    if (!counts.ok())
        return counts.status();
    const Counts& c = counts.value();
    if (c.empty())
        return Status::success();
    // A change history means the ledger has been worked on. It is refused even with replace, and
    // its trigger would raise on DELETE in any case.
    if (c.changes > 0)
        return Status::failure(
            u"サーバーの台帳には変更履歴が%1件あり、事務所で使われている台帳です。取り込みで"
            u"置き換えることはできません。新しいデータベースに取り込んでください。"_s.arg(
                c.changes));
    if (!replace)
        return Status::failure(
            u"サーバーの台帳は空ではありません（期間%1、レコード%2件、全期間の履歴%3件、"
            u"事務所データ%4件）。置き換えるときは --replace を付けてください。"_s.arg(c.periods)
                .arg(c.records)
                .arg(c.history)
                .arg(c.office));
    // Rows that refer to others go first: history_records refers to records and periods, and
    // records refers to periods, so periods goes last. These DELETEs need a role allowed to
    // delete, which miltona_clerk is not granted.
    for (const QString& table :
         {u"miltona.history_records"_s, u"miltona.records"_s, u"miltona.office_accountants"_s,
          u"miltona.office"_s, u"miltona.periods"_s}) {
        if (Status removed = connection.execute(u"DELETE FROM "_s + table, {}, ImportFailed);
            !removed.ok())
            return removed;
    }
    return Status::success();
}

Status insertOffice(ServerConnection& connection, const QByteArray& bytes)
{
    // The bytes are parsed only to fill the columns; file_bytes stores them as given.
    const Result<OfficeRecord> parsed = OfficeFile::parse(bytes);
    if (!parsed.ok())
        return Status::failure(u"事務所データを読めません。"_s + parsed.reason());
    const OfficeRecord& o = parsed.value();
    if (Status done = connection.execute(
            u"INSERT INTO miltona.office (file_bytes, period_from_year, period_to_year,"
            u" period_from_month, period_to_month, period_from_day, period_to_day, corporation,"
            u" office_address, office_name) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10)"_s,
            RecordColumns::officeValues(bytes, o), ImportFailed);
        !done.ok())
        return done;
    // One row per accountant name, in slots numbered from 1; the table's check allows slots 1 to
    // 12.
    return insertRows(connection, u"miltona.office_accountants"_s, u"slot, name, retire_text"_s, 3,
                      qsizetype(o.AccountantName.size()),
                      [&o](qsizetype i) { return RecordColumns::accountantValues(o, int(i + 1)); },
                      {});
}

} // namespace

namespace ServerTransfer {

Result<Imported> importLedger(ServerConnection& connection, const FolderLedger& ledger,
                              bool replace, const std::function<void()>& afterStep)
{
    const Result<PeriodLayout> laid = PeriodLayout::of(ledger);
    if (!laid.ok())
        return Result<Imported>::failure(laid.reason());
    const PeriodLayout& layout = laid.value();

    if (Status begun = connection.begin(ImportFailed); !begun.ok())
        return Result<Imported>::failure(begun.reason());
    const auto failed = [&connection](const QString& reason) {
        connection.rollback();
        return Result<Imported>::failure(reason + NothingWritten);
    };
    // The same key as init(), so an import never overlaps an init or another import; the lock is
    // held until commit or rollback.
    if (Status locked = connection.execute(
            u"SELECT pg_advisory_xact_lock(%1)"_s.arg(ServerSchema::LedgerLockKey), {},
            ImportFailed);
        !locked.ok())
        return failed(locked.reason());
    // The version is checked inside the lock, so an init cannot change it between the check and
    // the inserts.
    if (Status current = ServerSchema::requireCurrent(connection); !current.ok())
        return failed(current.reason());
    if (Status room = makeRoom(connection, replace); !room.ok())
        return failed(room.reason());

    Imported imported;
    // Only a current period or a year period has a file in the folder; any other kind gets
    // file_kept false and no records.
    const auto fileOf = [&ledger](const PeriodLayout::Period& period) -> const QByteArray* {
        if (period.kind == PeriodLayout::Period::Kind::Current)
            return &ledger.data;
        if (period.kind == PeriodLayout::Period::Kind::Year)
            return &ledger.years[period.yearIndex].bytes;
        return nullptr;
    };
    for (qsizetype i = 0; i < layout.periods.size(); ++i) {
        const PeriodLayout::Period& period = layout.periods[i];
        const bool year = period.kind == PeriodLayout::Period::Kind::Year;
        const FolderLedger::YearFile* yearFile = year ? &ledger.years[period.yearIndex] : nullptr;
        // period_no is the position in the layout plus 1. A current period gets file_kept true and
        // no name or office copy, as the table's checks require. A year period gets its file's
        // name, and its office copy or NULL when it has none.
        if (Status done = connection.execute(
                u"INSERT INTO miltona.periods (period_no, is_current, file_kept, year_file_name,"
                u" office_copy) VALUES ($1, $2, $3, $4, $5)"_s,
                {int(i + 1), period.kind == PeriodLayout::Period::Kind::Current,
                 fileOf(period) != nullptr,
                 yearFile ? QVariant(yearFile->name) : QVariant(QMetaType::fromType<QString>()),
                 yearFile && yearFile->officeCopy ? QVariant(*yearFile->officeCopy) : nullBytes()},
                ImportFailed);
            !done.ok())
            return failed(done.reason());
        imported.yearFiles += year ? 1 : 0;
    }
    imported.periods = int(layout.periods.size());

    if (ledger.office) {
        if (Status done = insertOffice(connection, *ledger.office); !done.ok())
            return failed(done.reason());
        imported.office = true;
    }

    const QString recordColumns = u"period_no, record_no, bytes, "_s + RecordColumns::names();
    // Records are inserted after every period row, which their foreign key needs. The count is an
    // integer division, so trailing bytes short of a whole record are not sent.
    for (qsizetype i = 0; i < layout.periods.size(); ++i) {
        const QByteArray* file = fileOf(layout.periods[i]);
        if (file == nullptr)
            continue;
        const int periodNo = int(i + 1);
        if (Status done = insertRows(
                connection, u"miltona.records"_s, recordColumns, 3 + RecordColumns::count(),
                file->size() / LedgerRecord::Size,
                [file, periodNo](qsizetype n) {
                    const QByteArrayView bytes = recordOf(*file, n + 1);
                    return QVariantList{periodNo, int(n + 1), bytes.toByteArray()} +
                           RecordColumns::values(bytes);
                },
                afterStep);
            !done.ok())
            return failed(done.reason());
    }
    // Counts the current file only; the year files' records are inserted but not counted here.
    imported.dataRecords = qint32(ledger.data.size() / LedgerRecord::Size);

    const QString historyColumns =
        u"history_no, period_no, record_no, bytes, "_s + RecordColumns::names();
    // history_no is the record's position from 1. historyPeriod holds a 0-based period index, so
    // adding 1 gives its period_no. A paired number of 0 or less becomes NULL, which leaves the
    // foreign key to records unchecked.
    if (Status done = insertRows(
            connection, u"miltona.history_records"_s, historyColumns, 4 + RecordColumns::count(),
            ledger.history.size() / LedgerRecord::Size,
            [&ledger, &layout](qsizetype n) {
                const QByteArrayView bytes = recordOf(ledger.history, n + 1);
                const qint32 paired = layout.historyPairedRecord[n];
                return QVariantList{int(n + 1), layout.historyPeriod[n] + 1,
                                    paired > 0 ? QVariant(paired) : nullInt(),
                                    bytes.toByteArray()} +
                       RecordColumns::values(bytes);
            },
            afterStep);
        !done.ok())
        return failed(done.reason());
    imported.historyRecords = qint32(ledger.history.size() / LedgerRecord::Size);

    // If the connection died during the commit, the server may still have committed. Rolling back
    // says nothing then, so the reason states that the outcome is unknown instead of adding
    // NothingWritten.
    if (Status committed = connection.commit(ImportFailed); !committed.ok()) {
        if (!connection.isConnected())
            return Result<Imported>::failure(
                committed.reason() +
                u"取り込みが確定したかどうかは分かりません。もう一度取り込むと、確定していれば"
                u"「空ではありません」と断られます。"_s);
        return failed(committed.reason());
    }
    // Freshly loaded rows are read faster once the server has looked them over (their
    // visibility settled, the planner's statistics taken); clerks would otherwise wait for
    // it on their first reads. Whether it could be done changes nothing of the import.
    (void)connection.execute(
        u"VACUUM (ANALYZE) miltona.records, miltona.history_records, miltona.periods"_s, {},
        ImportFailed);
    return Result<Imported>::success(imported);
}

} // namespace ServerTransfer

namespace {

// The records of one file, numbered from 1 without a gap, put back one after the other.
Result<QByteArray> readFile(ServerConnection& connection, const QString& sql,
                            const QVariantList& values, const QString& what)
{
    // Binary rows, so the bytea column arrives as raw bytes: column 0 holds the number and column
    // 1 the record.
    const Result<ServerRows> query =
        connection.run(sql, values, ExportFailed, ServerConnection::Rows::Binary);
    if (!query.ok())
        return Result<QByteArray>::failure(query.reason());
    const ServerRows& rows = query.value();
    QByteArray bytes;
    bytes.reserve(qsizetype(rows.count()) * LedgerRecord::Size);
    // Example: numbers 1, 2, 4 fail at the third row, with expected 3. A record of the wrong size
    // fails the same way. No rows at all give an empty file.
    qint64 expected = 1;
    for (int i = 0; i < rows.count(); ++i) {
        const qint64 number = rows.integer(i, 0);
        const QByteArray record = rows.bytes(i, 1);
        if (number != expected || record.size() != LedgerRecord::Size)
            return Result<QByteArray>::failure(
                ExportFailed +
                u"サーバーの台帳の%1でレコード%2が欠けているか壊れています。"_s.arg(what).arg(
                    expected));
        bytes += record;
        ++expected;
    }
    // Checked once every row is read, when expected - 1 is the record count.
    if (expected - 1 > LedgerFile::MaxRecords)
        return Result<QByteArray>::failure(
            ExportFailed +
            u"%1のレコードは%2件あり、ファイルに書ける%3件を超えています。"_s.arg(what)
                .arg(expected - 1)
                .arg(LedgerFile::MaxRecords));
    return Result<QByteArray>::success(std::move(bytes));
}

// One row of miltona.periods as read back; officeCopy stays empty when the column is NULL.
struct StoredPeriod final {
    int number = 0;
    bool current = false;
    bool fileKept = false;
    QString yearFileName;
    std::optional<QByteArray> officeCopy;
};

Result<FolderLedger> readLedger(ServerConnection& connection)
{
    using Read = Result<FolderLedger>;
    // This runs inside exportLedger's snapshot, so the version checked is the one the rows are
    // read at.
    if (Status current = ServerSchema::requireCurrent(connection); !current.ok())
        return Read::failure(current.reason());

    QList<StoredPeriod> periods;
    {
        const Result<ServerRows> query =
            connection.run(u"SELECT period_no, is_current, file_kept, year_file_name, office_copy"
                           u" FROM miltona.periods ORDER BY period_no"_s,
                           {}, ExportFailed);
        if (!query.ok())
            return Read::failure(query.reason());
        const ServerRows& rows = query.value();
        for (int i = 0; i < rows.count(); ++i) {
            StoredPeriod period;
            period.number = int(rows.integer(i, 0));
            period.current = rows.boolean(i, 1);
            period.fileKept = rows.boolean(i, 2);
            period.yearFileName = rows.text(i, 3);
            if (!rows.isNull(i, 4))
                period.officeCopy = rows.bytes(i, 4);
            periods << period;
        }
    }

    FolderLedger ledger;
    int currents = 0;
    // Periods without a kept file are skipped. Year files keep the period_no order, oldest first.
    for (const StoredPeriod& period : std::as_const(periods)) {
        if (!period.fileKept)
            continue;
        Result<QByteArray> file =
            readFile(connection,
                     u"SELECT record_no, bytes FROM miltona.records WHERE period_no = $1"
                     u" ORDER BY record_no"_s,
                     {period.number},
                     period.current ? u"データファイル"_s
                                    : u"年度ファイル「%1」"_s.arg(period.yearFileName));
        if (!file.ok())
            return Read::failure(file.reason());
        if (period.current) {
            ledger.data = std::move(file.value());
            ++currents;
        } else {
            ledger.years << FolderLedger::YearFile{period.yearFileName, std::move(file.value()),
                                                   period.officeCopy};
        }
    }
    // No periods at all is a valid empty ledger. Otherwise exactly one current period must have
    // supplied the data file.
    if (!periods.isEmpty() && currents != 1)
        return Read::failure(ExportFailed + u"サーバーの台帳に現在の期間がありません。"_s);

    Result<QByteArray> history = ServerTransfer::historyFile(connection);
    if (!history.ok())
        return Read::failure(history.reason());
    ledger.history = std::move(history.value());

    const Result<ServerRows> office =
        connection.run(u"SELECT file_bytes FROM miltona.office WHERE id = 1"_s, {}, ExportFailed);
    if (!office.ok())
        return Read::failure(office.reason());
    // office holds one row at most, as its id must be 1; no row leaves ledger.office unset.
    if (office.value().count() > 0)
        ledger.office = office.value().bytes(0, 0);
    return Read::success(std::move(ledger));
}

} // namespace

namespace ServerTransfer {

// The whole history, under the same gap and size checks as a period's file; readLedger() uses it
// too.
Result<QByteArray> historyFile(ServerConnection& connection)
{
    return readFile(connection,
                    u"SELECT history_no, bytes FROM miltona.history_records ORDER BY history_no"_s,
                    {}, u"全期間の履歴"_s);
}

Result<FolderLedger> exportLedger(ServerConnection& connection)
{
    // SET TRANSACTION must be the transaction's first statement, so it comes right after begin().
    if (Status begun = connection.begin(ExportFailed); !begun.ok())
        return Result<FolderLedger>::failure(begun.reason());
    // One snapshot: a clerk's registration meanwhile is either wholly in it or not at all.
    if (Status snapshot = connection.execute(
            u"SET TRANSACTION ISOLATION LEVEL REPEATABLE READ, READ ONLY"_s, {}, ExportFailed);
        !snapshot.ok()) {
        connection.rollback();
        return Result<FolderLedger>::failure(snapshot.reason());
    }
    Result<FolderLedger> read = readLedger(connection);
    // Nothing was written, so the transaction is rolled back whether the read succeeded or not;
    // the result is already built.
    connection.rollback();
    return read;
}

} // namespace ServerTransfer
