// The ledger store on a real PostgreSQL server, used as the office's clerks use it: the same
// operations give the same files, change history and search results as the file store, clerks
// registering at once get numbers of their own, two clerks amending one record are told apart, and
// a clerk's program killed or a server stopped in the middle of a write leaves nothing half
// written.

#include "ServerFixtures.h"
#include "ServerTestCase.h"
#include "core/history/ChangeFile.h"
#include "core/maintenance/OfficeCopy.h"
#include "core/maintenance/Registration.h"
#include "core/search/SearchConditions.h"
#include "core/server/ServerLedgerStore.h"
#include "core/store/DataFolder.h"
#include "core/store/FileLedgerStore.h"
#include "core/store/LedgerRecord.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <atomic>
#include <barrier>
#include <thread>

using namespace Qt::Literals::StringLiterals;
using namespace ServerFixtures;
using namespace ServerTestCase;
using Kind = StoreFailure::Kind;

namespace {

// One step of a clerk's work, done on both stores.
struct Op final {
    enum class Kind { Register, RegisterProposed, Amend, Delete, Restore, Renew, SetAside };
    Kind kind = Kind::Register;
    qint32 n = 0;      // the record amended or deleted
    QByteArray record; // what is registered or written over record n
    QString year;      // the closed period's name
};

Op registering(const QByteArray& record)
{
    return Op{Op::Kind::Register, 0, record, {}};
}
Op registeringProposed(const QByteArray& record)
{
    return Op{Op::Kind::RegisterProposed, 0, record, {}};
}
Op amending(qint32 n, const QByteArray& record)
{
    return Op{Op::Kind::Amend, n, record, {}};
}
Op deleting(qint32 n)
{
    return Op{Op::Kind::Delete, n, {}, {}};
}
Op restoring(qint32 n)
{
    return Op{Op::Kind::Restore, n, {}, {}};
}
Op renewing(const QString& year)
{
    return Op{Op::Kind::Renew, 0, {}, year};
}

// The full history saved as the file name and started again from the current period's records.
Op settingAside(const QString& file)
{
    return Op{Op::Kind::SetAside, 0, {}, file};
}

QByteArray named(qint32 turnNum, const QByteArray& name)
{
    Rec r;
    r.TurnNum = turnNum;
    r.EntrustName = name;
    return record(r);
}

LedgerRecord ledgerRecord(const QByteArray& bytes)
{
    return LedgerRecord::fromBytes(bytes);
}

// What an operation came to: "ok" with the numbers written, or the failure's kind.
QString outcome(const StoreResult<LedgerStore::Written>& written)
{
    if (!written.ok())
        return u"failed %1"_s.arg(int(written.kind()));
    return u"ok %1 %2"_s.arg(written.value().dataRecord).arg(written.value().backupRecord);
}

// Does op on store as a window does: reads what it writes over, then writes with that read.
QString apply(const LedgerStore& store, const Op& op, const QString& yearFolder)
{
    const ReadMark mark = store.markNow();
    switch (op.kind) {
    case Op::Kind::Register:
        return outcome(store.registerRecord({ledgerRecord(op.record), mark}));
    case Op::Kind::RegisterProposed: {
        // The proposal as the window makes it: the first record's number on by the count.
        const StoreResult<qint32> count = store.count(LedgerView::current());
        if (!count.ok())
            return count.reason();
        QByteArray bytes = op.record;
        if (count.value() > 0) {
            const StoreResult<QByteArray> first = store.readRecords(LedgerView::current(), 1, 1);
            if (!first.ok())
                return first.reason();
            const qint32 proposal = Registration::proposal(
                static_cast<qint16>(LedgerRecord::fromBytes(first.value()).TurnNum), count.value());
            qToLittleEndian<qint32>(proposal, bytes.data());
        }
        LedgerStore::NewRecord entry{ledgerRecord(bytes), mark};
        entry.numberProposed = true;
        const StoreResult<LedgerStore::Written> written = store.registerRecord(entry);
        if (written.ok() && written.value().turnNum &&
            *written.value().turnNum != qFromLittleEndian<qint32>(bytes.constData()))
            return u"proposed %1, wrote %2"_s.arg(qFromLittleEndian<qint32>(bytes.constData()))
                .arg(*written.value().turnNum);
        return outcome(written);
    }
    case Op::Kind::Amend:
    case Op::Kind::Delete:
    case Op::Kind::Restore: {
        const StoreResult<QByteArray> shown = store.readRecords(LedgerView::current(), op.n, 1);
        const ReadMark asRead = mark.withRecord(op.n, shown.ok() ? shown.value() : QByteArray());
        if (op.kind == Op::Kind::Amend)
            return outcome(store.amendRecord(op.n, ledgerRecord(op.record), asRead));
        return outcome(op.kind == Op::Kind::Delete ? store.markDeleted(op.n, asRead)
                                                   : store.restoreRecord(op.n, asRead));
    }
    case Op::Kind::Renew: {
        const StoreResult<QString> renewed = store.renew(QDir(yearFolder).filePath(op.year));
        return renewed.ok() ? u"renewed"_s : u"failed %1"_s.arg(int(renewed.kind()));
    }
    case Op::Kind::SetAside: {
        const StoreResult<QString> setAside =
            store.setHistoryAside(QDir(yearFolder).filePath(op.year));
        return setAside.ok() ? u"set aside"_s : u"failed %1"_s.arg(int(setAside.kind()));
    }
    }
    return {};
}

// Every view's records as a store reads them.
QByteArray allOf(const LedgerStore& store, const LedgerView& view)
{
    const StoreResult<qint32> count = store.count(view);
    if (!count.ok())
        return "(no count) " + count.reason().toUtf8();
    const StoreResult<QByteArray> read = store.readRecords(view, 1, count.value());
    return read.ok() ? read.value() : "(no records) " + read.reason().toUtf8();
}

// The change history's entries as a store gives them, one line each with what both stores
// record alike: the time and the entry's chain are each store's own, and a 年度更新 names its
// year by the file's name (the file store keeps the path it was written to).
QStringList entriesOf(const StoreResult<ChangeList>& list)
{
    if (!list.ok())
        return {u"(no entries) "_s + list.reason()};
    QStringList lines;
    if (!list.value().damage.isEmpty())
        lines << u"(damaged) "_s + list.value().damage;
    for (const ChangeEntry& e : list.value().entries)
        lines << u"%1 %2 %3 %4 %5 %6/%7 before %8 after %9 year %10"_s.arg(e.sequence)
                     .arg(ChangeEntry::kindName(e.kind), ChangeEntry::fileName(e.file))
                     .arg(e.record)
                     .arg(ChangeEntry::timelinessName(e.timeliness), e.user, e.computer,
                          QString::fromLatin1(e.before.toHex()),
                          QString::fromLatin1(e.after.toHex()))
                     .arg(QFileInfo(e.note).fileName() + u' ' +
                          QString::fromLatin1(e.yearFileDigest.toHex()));
    return lines;
}

// What a store finds for each of the conditions below, a line each.
QStringList foundBy(const LedgerStore& store, const LedgerView& view)
{
    SearchConditions all;
    SearchConditions withDeleted;
    withDeleted.includeDeleted = true;
    SearchConditions amended; // named() writes the client's name
    amended.client.text = u"ＡＭＥＮＤＥＤ"_s;
    amended.includeDeleted = true;
    SearchConditions blankAddress;
    blankAddress.address.blank = true;
    SearchConditions doneIn;
    doneIn.doneFrom = StoredDate{1, 1, 1};
    doneIn.doneTo = StoredDate{99, 12, 31};
    QStringList lines;
    for (const SearchConditions& conditions : {all, withDeleted, amended, blankAddress, doneIn}) {
        const StoreResult<QList<qint32>> found = store.find(view, conditions);
        QStringList numbers;
        for (qint32 n : found.ok() ? found.value() : QList<qint32>())
            numbers << QString::number(n);
        lines << (found.ok() ? numbers.join(u' ') : u"failed %1"_s.arg(int(found.kind())));
    }
    return lines;
}

} // namespace

Q_DECLARE_METATYPE(ServerFixtures::OfficeFiles)
Q_DECLARE_METATYPE(QList<Op>)

class ServerStoreTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { MILTONA_REQUIRE_SERVER(m_server); }

    // The same operations through the file store and through the server give the same bytes:
    // each view read back, and the files export writes.
    void sameAsFileStore_data()
    {
        QTest::addColumn<OfficeFiles>("start");
        QTest::addColumn<QList<Op>>("ops");
        QTest::addColumn<QStringList>("outcomes");

        const QByteArray a = records(1, 2, "A");
        const QByteArray b = records(1, 3, "B");
        const QByteArray c = records(1, 4, "C");

        QTest::newRow("registrations into an empty ledger")
            << OfficeFiles{std::nullopt, std::nullopt, officeFile(), {}}
            << QList<Op>{registering(named(1, "first")), registering(named(2, "second")),
                         registeringProposed(named(0, "proposed")),
                         registering(named(9, "typed over"))}
            << QStringList{u"ok 1 1"_s, u"ok 2 2"_s, u"ok 3 3"_s, u"ok 4 4"_s};
        QTest::newRow("amend and delete beside closed years")
            << OfficeFiles{c,
                           a + b + c,
                           officeFile(),
                           {{u"処理簿_平成30年度.dat"_s, withDeleted(b, 3), officeFile(Chiyoda)},
                            {u"処理簿_平成29年度.dat"_s, a, std::nullopt}}}
            << QList<Op>{amending(2, named(2, "amended")),
                         deleting(3),
                         amending(4, named(4, "amended too")),
                         registeringProposed(named(0, "new")),
                         amending(5, named(5, "new, amended")),
                         amending(3, named(3, "deleted"))}
            << QStringList{u"ok 2 7"_s,  u"ok 3 0"_s,
                           u"ok 4 9"_s,  u"ok 5 10"_s,
                           u"ok 5 10"_s, u"failed %1"_s.arg(int(Kind::DeletedNotAmendable))};
        QTest::newRow("renewal, then the next period")
            << OfficeFiles{c, c, officeFile(), {}}
            << QList<Op>{renewing(u"H30.dat"_s),
                         registering(named(1, "next one")),
                         registeringProposed(named(0, "next two")),
                         amending(1, named(1, "next one, amended")),
                         deleting(2),
                         renewing(u"H31.dat"_s),
                         registering(named(100, "third year"))}
            << QStringList{u"renewed"_s, u"ok 1 5"_s,  u"ok 2 6"_s, u"ok 1 5"_s,
                           u"ok 2 0"_s,  u"renewed"_s, u"ok 1 7"_s};
        // The history keeps a record that differs from the period's: it is never written over,
        // and keeps a deletion flag of its own where it has one.
        QByteArray history = withDeleted(c, 3);
        history.replace(3 * 296 + 62, 5, "other");
        QTest::newRow("history that differs from the period")
            << OfficeFiles{c, history, officeFile(), {}}
            << QList<Op>{amending(4, named(4, "amended")), amending(3, named(3, "amended")),
                         amending(4, named(4, "again"))}
            << QStringList{u"ok 4 0"_s, u"ok 3 3"_s, u"ok 4 0"_s};
        // A full history set aside keeps the current period's records (as many as both hold),
        // and registration and amendment go on in the new history as they do in the file's.
        QTest::newRow("history set aside, then written on")
            << OfficeFiles{c, a + b + c, officeFile(), {}}
            << QList<Op>{amending(2, named(2, "before")),
                         settingAside(u"history-1.dat"_s),
                         registering(named(5, "after")),
                         amending(2, named(2, "amended after")),
                         deleting(3),
                         settingAside(u"history-2.dat"_s),
                         amending(5, named(5, "after, amended"))}
            << QStringList{u"ok 2 7"_s, u"set aside"_s, u"ok 5 5"_s, u"ok 2 2"_s,
                           u"ok 3 0"_s, u"set aside"_s, u"ok 5 5"_s};
        QTest::newRow("history shorter than the period, set aside")
            << OfficeFiles{c, b, officeFile(), {}}
            << QList<Op>{settingAside(u"h.dat"_s), registering(named(5, "after")),
                         amending(4, named(4, "amended")), amending(5, named(5, "amended"))}
            << QStringList{u"set aside"_s, u"ok 5 4"_s, u"ok 4 0"_s, u"ok 5 4"_s};
        QTest::newRow("history set aside after a renewal")
            << OfficeFiles{c, a + c, officeFile(), {}}
            << QList<Op>{renewing(u"H30.dat"_s), registering(named(1, "next year")),
                         settingAside(u"h.dat"_s), registering(named(2, "next year, two")),
                         amending(1, named(1, "amended"))}
            << QStringList{u"renewed"_s, u"ok 1 7"_s, u"set aside"_s, u"ok 2 2"_s, u"ok 1 1"_s};
        QTest::newRow("a record that is not there")
            << OfficeFiles{c, c, officeFile(), {}}
            << QList<Op>{amending(5, named(5, "none")), deleting(9), restoring(9)}
            << QStringList{u"failed %1"_s.arg(int(Kind::NoSuchRecord)),
                           u"failed %1"_s.arg(int(Kind::NoSuchRecord)),
                           u"failed %1"_s.arg(int(Kind::NoSuchRecord))};
        // A deleted record comes back, once; one that is live is refused. Restored, it can be
        // amended again, and a restoration before a renewal stays with the year it closed.
        QTest::newRow("delete, restore, amend, across a renewal")
            << OfficeFiles{withDeleted(c, 3), c, officeFile(), {}}
            << QList<Op>{restoring(3),
                         restoring(1),
                         deleting(2),
                         restoring(2),
                         restoring(2),
                         amending(2, named(2, "restored, amended")),
                         deleting(4),
                         renewing(u"H30.dat"_s),
                         registering(named(1, "next")),
                         deleting(1),
                         restoring(1)}
            << QStringList{u"ok 3 0"_s,
                           u"failed %1"_s.arg(int(Kind::NotDeleted)),
                           u"ok 2 0"_s,
                           u"ok 2 0"_s,
                           u"failed %1"_s.arg(int(Kind::NotDeleted)),
                           u"ok 2 2"_s,
                           u"ok 4 0"_s,
                           u"renewed"_s,
                           u"ok 1 5"_s,
                           u"ok 1 0"_s,
                           u"ok 1 0"_s};
    }

    void sameAsFileStore()
    {
        QFETCH(OfficeFiles, start);
        QFETCH(QList<Op>, ops);
        QFETCH(QStringList, outcomes);

        QTemporaryDir dir;
        const QString folder = dir.filePath(u"office"_s);
        const QString years = dir.filePath(u"years"_s);
        const QStringList yearPaths = layOut(start, folder, years);
        const std::unique_ptr<TestServer::Database> db = newLedger(*m_server);
        QVERIFY(db);
        const Result<ServerTransfer::Imported> imported =
            importFolder(db->conninfo(), folder, yearPaths, false);
        QVERIFY2(imported.ok(), qPrintable(imported.reason()));
        const std::unique_ptr<TestServer::Clerk> clerk = m_server->newClerk(m_reason);
        QVERIFY2(clerk, qPrintable(m_reason));

        const DataFolder data(folder);
        const ChangeAuthor author{u"clerk"_s, u"desk"_s};
        const FileLedgerStore files(data, author, [] { return QDateTime::currentDateTime(); });
        const ServerLedgerStore server(db->conninfoAs(clerk->name()), author);
        // Each store saves a history it sets aside in a folder of its own.
        const QString filesAside = dir.filePath(u"aside-files"_s);
        const QString serverAside = dir.filePath(u"aside-server"_s);
        QVERIFY(QDir().mkpath(filesAside) && QDir().mkpath(serverAside));
        for (qsizetype i = 0; i < ops.size(); ++i) {
            const bool aside = ops[i].kind == Op::Kind::SetAside;
            const QByteArray historyBefore = readFile(data.backupFile());
            const QString onFiles = apply(files, ops[i], aside ? filesAside : years);
            const QString onServer = apply(server, ops[i], aside ? serverAside : years);
            QCOMPARE(onServer, onFiles);
            QCOMPARE(onServer, outcomes.value(i));
            if (aside) {
                QCOMPARE(readFile(QDir(serverAside).filePath(ops[i].year)), historyBefore);
                QCOMPARE(readFile(QDir(filesAside).filePath(ops[i].year)), historyBefore);
            }
            // The window keeps the office data of a closed year beside its year file.
            if (ops[i].kind == Op::Kind::Renew)
                QVERIFY(OfficeCopy::write(data, QDir(years).filePath(ops[i].year), false).ok());
        }

        QDir yearDir(years);
        const QStringList yearFiles = yearDir.entryList({u"*.dat"_s}, QDir::Files);
        // Each view of the server beside the same view of the files.
        QList<std::pair<LedgerView, LedgerView>> views{
            {LedgerView::current(), LedgerView::current()},
            {LedgerView::history(), LedgerView::history()}};
        for (const QString& name : yearFiles)
            views.append(
                {LedgerView::closedYear(name), LedgerView::closedYear(yearDir.filePath(name))});
        for (const auto& [onServer, onFiles] : views) {
            QCOMPARE(allOf(server, onServer), allOf(files, onFiles));
            QCOMPARE(foundBy(server, onServer), foundBy(files, onFiles));
            // Each record's own entries, one past the last record too.
            const qint32 count = files.count(onFiles).value();
            for (qint32 n = 1; n <= count + 1; ++n)
                QCOMPARE(entriesOf(server.changes(ChangeFilter{onServer, n})),
                         entriesOf(files.changes(ChangeFilter{onFiles, n})));
        }

        // Every write's entries alike, in the same order, and both chains whole.
        const QStringList entries = entriesOf(files.changes(std::nullopt));
        QCOMPARE(entriesOf(server.changes(std::nullopt)), entries);
        const qsizetype writes =
            std::count_if(outcomes.cbegin(), outcomes.cend(), [](const QString& o) {
                return o.startsWith(u"ok"_s) || o == u"renewed"_s;
            });
        QVERIFY(entries.size() >= writes);
        const StoreResult<ChangeCheck> serverCheck = server.verifyChanges();
        const StoreResult<ChangeCheck> fileCheck = files.verifyChanges();
        QVERIFY2(serverCheck.ok(), qPrintable(serverCheck.reason()));
        QVERIFY2(fileCheck.ok(), qPrintable(fileCheck.reason()));
        QCOMPARE(serverCheck.value().problems, fileCheck.value().problems);
        QCOMPARE(serverCheck.value().disagreements, QStringList());
        QCOMPARE(fileCheck.value().disagreements, QStringList());
        QCOMPARE(serverCheck.value().entries, qint32(entries.size()));

        // Exported, the server's ledger is the folder's files, year files and all.
        const QString back = dir.filePath(u"back"_s);
        const Result<QStringList> exported = exportFolder(db->conninfo(), back, true, false);
        QVERIFY2(exported.ok(), qPrintable(exported.reason()));
        QMap<QString, QByteArray> expected = filesIn(folder);
        // The change history stays on the server: each store keeps its own chain.
        expected.remove(ChangeFile::fileName());
        expected.insert(filesIn(years));
        expected.insert(u"Vandrel01.dat"_s, expected.value(u"Vandrel01.dat"_s)); // none: empty
        QCOMPARE(filesIn(back), expected);
    }

    // What a clerk's aside leaves: the whole history in the chosen file, the current period's
    // records as the new history numbered from 1, and every history record kept on the server
    // under the aside's number, with who set it aside. A second aside takes the next number.
    void historySetAsideOnTheServer()
    {
        const std::unique_ptr<TestServer::Database> db = newLedger(*m_server);
        QVERIFY(db);
        const QByteArray a = records(1, 2, "A");
        const QByteArray c = records(1, 3, "C");
        QTemporaryDir dir;
        layOut(OfficeFiles{c, a + c, officeFile(), {}}, dir.filePath(u"office"_s),
               dir.filePath(u"years"_s));
        const Result<ServerTransfer::Imported> imported =
            importFolder(db->conninfo(), dir.filePath(u"office"_s), {}, false);
        QVERIFY2(imported.ok(), qPrintable(imported.reason()));
        const std::unique_ptr<TestServer::Clerk> clerk = m_server->newClerk(m_reason);
        QVERIFY2(clerk, qPrintable(m_reason));
        const ServerLedgerStore store(db->conninfoAs(clerk->name()));

        const QString first = dir.filePath(u"全期間の履歴_1.dat"_s);
        const StoreResult<QString> setAside = store.setHistoryAside(first);
        QVERIFY2(setAside.ok(), qPrintable(setAside.reason()));
        QCOMPARE(setAside.value(),
                 u"全期間の履歴（5件）を「%1」に保存し、今期の3件から新しい履歴を始めました。"
                 u"取り分けた履歴はサーバーにも残しています。"_s.arg(first));
        QCOMPARE(readFile(first), a + c);
        QCOMPARE(allOf(store, LedgerView::history()), c);
        QCOMPARE(allOf(store, LedgerView::current()), c);
        QCOMPARE(rows(db->conninfo(), u"SELECT history_no, record_no FROM miltona.history_records"
                                      u" ORDER BY history_no"_s),
                 u"1|1 2|2 3|3"_s);
        QCOMPARE(rows(db->conninfo(),
                      u"SELECT aside_no, history_no, coalesce(record_no, 0),"
                      u" set_aside_by = '"_s +
                          clerk->name() +
                          u"', encode(substr(bytes, 63, 3), 'escape')"
                          u" FROM miltona.history_set_aside ORDER BY aside_no, history_no"_s),
                 u"1|1|0|true|A 1 1|2|0|true|A 2 1|3|1|true|C 1 1|4|2|true|C 2 1|5|3|true|C 3"_s);

        // Registration goes on in the new history; the next aside keeps all of it.
        QCOMPARE(apply(store, registering(named(4, "after")), QString()), u"ok 4 4"_s);
        const QString second = dir.filePath(u"全期間の履歴_2.dat"_s);
        QVERIFY(store.setHistoryAside(second).ok());
        QCOMPARE(readFile(second), c + named(4, "after"));
        QCOMPARE(rows(db->conninfo(), u"SELECT aside_no, count(*), max(history_no)"
                                      u" FROM miltona.history_set_aside GROUP BY aside_no"
                                      u" ORDER BY aside_no"_s),
                 u"1|5|5 2|4|4"_s);
        QCOMPARE(allOf(store, LedgerView::history()), c + named(4, "after"));
        const StoreResult<ChangeCheck> check = store.verifyChanges();
        QVERIFY2(check.ok(), qPrintable(check.reason()));
        QCOMPARE(check.value().problems, QStringList());
        QCOMPARE(check.value().disagreements, QStringList());
    }

    // A copy that cannot be written changes nothing on the server, and says why.
    void historySetAsideCopyFails_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("because");
        QTest::newRow("folder missing") << u"missing/h.dat"_s << u"missing"_s;
        QTest::newRow("a folder") << u"folder"_s << u"folder"_s;
    }

    void historySetAsideCopyFails()
    {
        QFETCH(QString, target);
        QFETCH(QString, because);
        const std::unique_ptr<TestServer::Database> db = newLedger(*m_server);
        QVERIFY(db);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(u"folder"_s));
        const ServerLedgerStore store(db->conninfo());
        QCOMPARE(apply(store, registering(named(1, "one")), QString()), u"ok 1 1"_s);
        const QString before = rows(db->conninfo(), u"SELECT history_no, row_version, bytes"
                                                    u" FROM miltona.history_records"_s);

        const StoreResult<QString> refused = store.setHistoryAside(dir.filePath(target));
        QVERIFY(!refused.ok());
        QVERIFY2(refused.reason().startsWith(u"全期間の履歴を取り分けられませんでした。"_s) &&
                     refused.reason().contains(because) &&
                     refused.reason().endsWith(u"何も書き込んでいません。"_s),
                 qPrintable(refused.reason()));
        QCOMPARE(rows(db->conninfo(), u"SELECT history_no, row_version, bytes"
                                      u" FROM miltona.history_records"_s),
                 before);
        QCOMPARE(rows(db->conninfo(), u"SELECT count(*) FROM miltona.history_set_aside"_s), u"0"_s);
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{u"folder"_s});
        QVERIFY(QDir(dir.filePath(u"folder"_s))
                    .isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
        // The write is over: the next one goes through.
        QCOMPARE(apply(store, registering(named(2, "two")), QString()), u"ok 2 2"_s);
    }

    // Eight clerks register 250 records each at the same time, every one on a connection of
    // its own: every record gets a record number, a reference number and a history record of
    // its own, and the change history holds each write once, chained whole.
    void clerksRegisterAtOnce()
    {
        const std::unique_ptr<TestServer::Database> db = newLedger(*m_server);
        QVERIFY(db);
        const std::unique_ptr<TestServer::Clerk> clerk = m_server->newClerk(m_reason);
        QVERIFY2(clerk, qPrintable(m_reason));
        const QString conninfo = db->conninfoAs(clerk->name());

        constexpr int Clerks = 8;
        constexpr int Each = 250;
        std::barrier start(Clerks);
        std::vector<QStringList> failures(Clerks);
        std::vector<QList<qint32>> numbers(Clerks);
        std::vector<std::thread> desks;
        for (int k = 0; k < Clerks; ++k) {
            desks.emplace_back([&, k] {
                const ServerLedgerStore store(conninfo, {u"clerk%1"_s.arg(k), u"desk%1"_s.arg(k)});
                if (Status connected = store.connect(); !connected.ok())
                    failures[k] << connected.reason();
                start.arrive_and_wait();
                for (int i = 0; i < Each; ++i) {
                    LedgerStore::NewRecord entry{
                        ledgerRecord(named(1, "desk " + QByteArray::number(k) + " #" +
                                                  QByteArray::number(i))),
                        store.markNow()};
                    entry.numberProposed = true;
                    const StoreResult<LedgerStore::Written> written = store.registerRecord(entry);
                    if (!written.ok())
                        failures[k] << written.reason();
                    else
                        numbers[k] << written.value().turnNum.value_or(1);
                }
            });
        }
        for (std::thread& desk : desks)
            desk.join();
        for (const QStringList& f : failures)
            QVERIFY2(f.isEmpty(), qPrintable(f.join(u'\n')));

        QList<qint32> all;
        for (const QList<qint32>& n : numbers)
            all += n;
        std::sort(all.begin(), all.end());
        QCOMPARE(all.size(), Clerks * Each);
        QVERIFY(std::adjacent_find(all.begin(), all.end()) == all.end());

        const int total = Clerks * Each;
        QCOMPARE(rows(conninfo, u"SELECT count(*), count(DISTINCT turn_num), min(record_no),"
                                u" max(record_no), min(turn_num), max(turn_num)"
                                u" FROM miltona.records"_s),
                 u"%1|%1|1|%1|1|%1"_s.arg(total));
        // Each record's history record holds its bytes, at the next history number.
        QCOMPARE(rows(conninfo, u"SELECT count(*), min(h.history_no), max(h.history_no)"
                                u" FROM miltona.history_records h JOIN miltona.records r"
                                u" ON r.period_no = h.period_no AND r.record_no = h.record_no"
                                u" AND r.bytes = h.bytes AND r.record_no = h.history_no"_s),
                 u"%1|1|%1"_s.arg(total));
        // Two entries a registration, one for each book, each with the bytes it wrote.
        QCOMPARE(rows(conninfo, u"SELECT count(*) FILTER (WHERE c.book = 1 AND c.after = r.bytes"
                                u" AND c.record_no = r.record_no),"
                                u" count(*) FILTER (WHERE c.book = 2 AND c.after = r.bytes"
                                u" AND c.record_no = r.record_no), count(DISTINCT c.request_id)"
                                u" FROM miltona.change_history c JOIN miltona.records r"
                                u" ON r.record_no = c.record_no WHERE c.kind = 1"_s),
                 u"%1|%1|%1"_s.arg(total));
        QCOMPARE(rows(conninfo, u"SELECT count(*) FROM miltona.change_history"_s),
                 QString::number(2 * total));
        // The entries read in order make a whole chain.
        const std::unique_ptr<ServerConnection> c = connectTo(conninfo);
        const Result<ServerRows> entries =
            c->run(u"SELECT entry FROM miltona.change_history ORDER BY sequence"_s, {}, QString(),
                   ServerConnection::Rows::Binary);
        QVERIFY(entries.ok());
        QByteArray chain = ChangeFile::header();
        for (int i = 0; i < entries.value().count(); ++i)
            chain += entries.value().bytes(i, 0);
        const ChangeFile::Checked checked = ChangeFile::check(chain);
        QVERIFY(checked.ok());
        QCOMPARE(checked.entries.size(), 2 * total);
        QCOMPARE(checked.entries.last().sequence, quint32(2 * total));
    }

    // Two clerks amend (or one deletes) the record both were shown: the first write goes
    // through, the second is told and writes nothing, whether they come one after the other
    // or at the same moment.
    void twoClerksOneRecord_data()
    {
        QTest::addColumn<bool>("atOnce");
        QTest::addColumn<bool>("secondDeletes");
        QTest::newRow("one after the other") << false << false;
        QTest::newRow("at the same moment") << true << false;
        QTest::newRow("a deletion after an amendment") << false << true;
        QTest::newRow("a deletion at the same moment") << true << true;
    }

    void twoClerksOneRecord()
    {
        QFETCH(bool, atOnce);
        QFETCH(bool, secondDeletes);
        const QString conninfo = ledgerWith(records(1, 3, "C"));
        QVERIFY(!conninfo.isEmpty());

        const ServerLedgerStore first(conninfo, {u"first"_s, u"desk1"_s});
        const ServerLedgerStore second(conninfo, {u"second"_s, u"desk2"_s});
        ReadMark marks[2];
        const LedgerStore* stores[2] = {&first, &second};
        for (int i = 0; i < 2; ++i) {
            const StoreResult<QByteArray> shown =
                stores[i]->readRecords(LedgerView::current(), 2, 1);
            QVERIFY(shown.ok());
            marks[i] = stores[i]->markNow().withRecord(2, shown.value());
        }
        StoreResult<LedgerStore::Written> results[2] = {
            StoreResult<LedgerStore::Written>::failure(Kind::Io, u"not run"_s),
            StoreResult<LedgerStore::Written>::failure(Kind::Io, u"not run"_s)};
        const auto write = [&](int i) {
            results[i] =
                i == 1 && secondDeletes
                    ? stores[i]->markDeleted(2, marks[i])
                    : stores[i]->amendRecord(
                          2, ledgerRecord(named(2, "by desk " + QByteArray::number(i))), marks[i]);
        };
        if (atOnce) {
            QVERIFY(first.connect().ok() && second.connect().ok());
            std::barrier together(2);
            std::thread other([&] {
                together.arrive_and_wait();
                write(1);
            });
            together.arrive_and_wait();
            write(0);
            other.join();
        } else {
            write(0);
            write(1);
        }
        QCOMPARE(int(results[0].ok()) + int(results[1].ok()), 1);
        const int loser = results[0].ok() ? 1 : 0;
        QCOMPARE(results[loser].kind(), Kind::ChangedUnderneath);
        QCOMPARE(results[loser].reason(),
                 u"他の端末で変更されています。「表示」で読み直してください。"_s);
        // Only the winner's write is there, and only it is in the change history.
        const QByteArray held = first.readRecords(LedgerView::current(), 2, 1).value();
        QCOMPARE(held, loser == 1 || !secondDeletes
                           ? named(2, "by desk " + QByteArray::number(1 - loser))
                           : withDeleted(records(1, 3, "C"), 2).sliced(296, 296));
        QCOMPARE(rows(conninfo, u"SELECT count(*) FROM miltona.change_history"_s),
                 1 - loser == 1 && secondDeletes ? u"1"_s : u"2"_s);
    }

    // A clerk shown a record that another changed and changed back is still refused: the row
    // version tells, though the bytes are the same again. Shown it anew, the clerk writes.
    void changedAndBack()
    {
        const QString conninfo = ledgerWith(records(1, 3, "C"));
        QVERIFY(!conninfo.isEmpty());
        const ServerLedgerStore mine(conninfo, {u"me"_s, u"desk1"_s});
        const ServerLedgerStore theirs(conninfo, {u"other"_s, u"desk2"_s});
        const QByteArray shown = mine.readRecords(LedgerView::current(), 1, 1).value();
        const ReadMark asRead = mine.markNow().withRecord(1, shown);

        const QByteArray original = theirs.readRecords(LedgerView::current(), 1, 1).value();
        const ReadMark theirRead = theirs.markNow();
        QVERIFY(theirs
                    .amendRecord(1, ledgerRecord(named(1, "changed")),
                                 theirRead.withRecord(1, original))
                    .ok());
        QVERIFY(theirs
                    .amendRecord(1, ledgerRecord(original),
                                 theirRead.withRecord(1, named(1, "changed")))
                    .ok());

        const StoreResult<LedgerStore::Written> refused =
            mine.amendRecord(1, ledgerRecord(named(1, "mine")), asRead);
        QCOMPARE(refused.kind(), Kind::ChangedUnderneath);
        QCOMPARE(mine.readRecords(LedgerView::current(), 1, 1).value(), original);

        const QByteArray again = mine.readRecords(LedgerView::current(), 1, 1).value();
        QVERIFY(
            mine.amendRecord(1, ledgerRecord(named(1, "mine")), mine.markNow().withRecord(1, again))
                .ok());
        QCOMPARE(mine.readRecords(LedgerView::current(), 1, 1).value(), named(1, "mine"));
    }

    // Another clerk's registration does not stand in the way of a write over a record that it
    // did not touch, but a period closed since the window read it does.
    void periodClosedSinceRead()
    {
        const QString conninfo = ledgerWith(records(1, 3, "C"));
        QVERIFY(!conninfo.isEmpty());
        const QByteArray shown = [&] {
            const ServerLedgerStore reader(conninfo);
            return reader.readRecords(LedgerView::current(), 2, 1).value();
        }();
        ReadMark asRead;
        {
            const ServerLedgerStore other(conninfo, {u"other"_s, u"desk2"_s});
            asRead = other.markNow().withRecord(2, shown);
            QVERIFY(other.registerRecord({ledgerRecord(named(4, "theirs")), other.markNow()}).ok());
            QVERIFY(other.amendRecord(2, ledgerRecord(named(2, "fine")), asRead).ok());
            QVERIFY(other.renew(u"/nowhere/H30.dat"_s).ok());
        }
        const ServerLedgerStore late(conninfo, {u"late"_s, u"desk1"_s});
        QCOMPARE(late.registerRecord({ledgerRecord(named(1, "into the old year")), asRead}).kind(),
                 Kind::ChangedUnderneath);
        QCOMPARE(late.recordsForWrite(asRead).kind(), Kind::ChangedUnderneath);
        QCOMPARE(late.count(LedgerView::current()).value(), 0);
        QCOMPARE(late.closedYears().value(), QStringList{u"H30.dat"_s});
        QCOMPARE(late.count(LedgerView::closedYear(u"h30.DAT"_s)).value(), 4);
    }

    // 年度更新 goes through while other programs have the ledger open, but not in the middle of
    // another program's write: it waits for that write and closes the year with its record.
    void renewalWaitsForWrites()
    {
        const QString conninfo = ledgerWith(records(1, 3, "C"));
        QVERIFY(!conninfo.isEmpty());
        const ServerLedgerStore closing(conninfo, {u"closing"_s, u"desk1"_s});
        ServerLedgerStore open(conninfo, {u"open"_s, u"desk2"_s});
        QVERIFY(open.connect().ok());
        QVERIFY(closing.connect().ok());

        StoreResult<QString> renewed = StoreResult<QString>::success(u"not run"_s);
        std::atomic<bool> renewalDone = false;
        std::thread renewal;
        open.setBeforeCommit([&] {
            renewal = std::thread([&] {
                renewed = closing.renew(u"H30.dat"_s);
                renewalDone = true;
            });
            // Long enough for the renewal to reach the period this write holds.
            QTest::qWait(500);
            QVERIFY(!renewalDone);
        });
        const StoreResult<LedgerStore::Written> written =
            open.registerRecord({ledgerRecord(named(4, "under way")), open.markNow()});
        open.setBeforeCommit({});
        renewal.join();
        QVERIFY2(written.ok(), qPrintable(written.reason()));
        QVERIFY2(renewed.ok(), qPrintable(renewed.reason()));
        QCOMPARE(closing.count(LedgerView::closedYear(u"H30.dat"_s)).value(), 4);
        QCOMPARE(closing.count(LedgerView::current()).value(), 0);

        // The program that stayed open cannot write into the year now closed.
        QCOMPARE(
            open.registerRecord({ledgerRecord(named(5, "too late")), written.value().mark}).kind(),
            Kind::ChangedUnderneath);
        QVERIFY(closing.registerRecord({ledgerRecord(named(1, "next")), closing.markNow()}).ok());
        // A name a closed period has already is refused.
        const StoreResult<QString> twice = closing.renew(u"h30.dat"_s);
        QVERIFY(!twice.ok());
        QVERIFY2(twice.reason().contains(u"既にあります"_s), qPrintable(twice.reason()));
        QCOMPARE(rows(conninfo, u"SELECT count(*) FROM miltona.change_history WHERE kind = 5"_s),
                 u"1"_s);
    }

    // A clerk's program killed in the middle of a write leaves no part of it: the server takes
    // the open transaction back when the connection drops.
    void clientKilled_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::newRow("registration") << u"register"_s;
        QTest::newRow("amendment") << u"amend"_s;
        QTest::newRow("renewal") << u"renew"_s;
    }

    void clientKilled()
    {
        QFETCH(QString, operation);
        const QByteArray before = records(1, 3, "C");
        const QString conninfo = ledgerWith(before);
        QVERIFY(!conninfo.isEmpty());
        QProcess client;
        client.start(QStringLiteral(MILTONA_SERVER_CLIENT_BIN), {conninfo, operation});
        QVERIFY(client.waitForFinished(60000));
        QCOMPARE(client.exitStatus(), QProcess::CrashExit);
        QCOMPARE(client.readAllStandardOutput(), QByteArray("committing\n"));

        // The server notices the connection gone and takes the transaction back; until it has,
        // the locked period makes the next write wait, never see half of it.
        const ServerLedgerStore next(conninfo, {u"next"_s, u"desk"_s});
        const StoreResult<LedgerStore::Written> written =
            next.registerRecord({ledgerRecord(named(4, "after")), next.markNow()});
        QVERIFY2(written.ok(), qPrintable(written.reason()));
        QCOMPARE(written.value().dataRecord, 4);
        QCOMPARE(next.readRecords(LedgerView::current(), 1, 3).value(), before);
        QCOMPARE(rows(conninfo, u"SELECT count(*) FROM miltona.change_history"_s), u"2"_s);
        QCOMPARE(rows(conninfo, u"SELECT count(*), sum(row_version) FROM miltona.periods"_s),
                 u"1|1"_s);
        QCOMPARE(rows(conninfo, u"SELECT sum(row_version) FROM miltona.records"_s), u"4"_s);
    }

    // The server going away in the middle of a write: the user is told in Japanese, with the
    // server's words, nothing is half written, and the next command connects again.
    void serverGone_data()
    {
        QTest::addColumn<bool>("haltServer");
        QTest::newRow("connection ended by the server") << false;
        QTest::newRow("server stopped") << true;
    }

    void serverGone()
    {
        QFETCH(bool, haltServer);
        std::unique_ptr<TestCluster> cluster;
        std::unique_ptr<TestServer::Database> db;
        QString conninfo;
        if (haltServer) {
            // A server of its own, so that stopping it disturbs no other test.
            bool missing = false;
            cluster = TestCluster::start(m_reason, missing);
            QVERIFY2(cluster, qPrintable(m_reason));
            conninfo = cluster->conninfo();
            const std::unique_ptr<ServerConnection> c = connectTo(conninfo);
            QVERIFY(c && ServerSchema::init(*c).ok());
        } else {
            db = newLedger(*m_server);
            QVERIFY(db);
            conninfo = db->conninfo();
        }
        QTemporaryDir dir;
        layOut(OfficeFiles{records(1, 3, "C"), records(1, 3, "C"), officeFile(), {}}, dir.path(),
               dir.filePath(u"y"_s));
        QVERIFY(importFolder(conninfo, dir.path(), {}, false).ok());

        ServerLedgerStore store(conninfo, {u"clerk"_s, u"desk"_s});
        bool wentAway = false;
        store.setBeforeCommit([&] {
            if (wentAway)
                return;
            wentAway = true;
            if (haltServer) {
                QVERIFY(cluster->halt());
            } else {
                endConnections(db->name());
            }
        });
        const StoreResult<LedgerStore::Written> written =
            store.registerRecord({ledgerRecord(named(4, "lost")), store.markNow()});
        QVERIFY(wentAway);
        QVERIFY(!written.ok());
        QCOMPARE(written.kind(), Kind::Io);
        QVERIFY2(written.reason().startsWith(u"サーバーの台帳に書き込めませんでした。"
                                             u"サーバーとの接続が切れました。"_s) &&
                     written.reason().contains(u"（サーバーの応答: "_s),
                 qPrintable(written.reason()));
        // Found again, the server says the write is not there; a server still away cannot.
        QVERIFY2(written.reason().endsWith(haltServer ? u"「表示」で確かめてください。"_s
                                                      : u"何も書き込んでいません。"_s),
                 qPrintable(written.reason()));

        if (haltServer) {
            const StoreResult<qint32> away = store.count(LedgerView::current());
            QVERIFY(!away.ok());
            QVERIFY2(away.reason().contains(u"接続できませんでした"_s), qPrintable(away.reason()));
            QVERIFY(cluster->resume());
        }
        QCOMPARE(store.count(LedgerView::current()).value(), 3);
        QCOMPARE(rows(conninfo, u"SELECT (SELECT count(*) FROM miltona.history_records),"
                                u" (SELECT count(*) FROM miltona.change_history)"_s),
                 u"3|0"_s);
        const StoreResult<LedgerStore::Written> again =
            store.registerRecord({ledgerRecord(named(4, "again")), store.markNow()});
        QVERIFY2(again.ok(), qPrintable(again.reason()));
        QCOMPARE(again.value().dataRecord, 4);
    }

    // A connection the server dropped between two commands is made again by the next one,
    // without a word to the clerk.
    void reconnectsBetweenCommands()
    {
        const QString conninfo = ledgerWith(records(1, 3, "C"));
        QVERIFY(!conninfo.isEmpty());
        const ServerLedgerStore store(conninfo, {u"clerk"_s, u"desk"_s});
        QCOMPARE(store.count(LedgerView::current()).value(), 3);
        for (const auto& command :
             {std::function<bool()>([&] { return store.count(LedgerView::history()).ok(); }),
              std::function<bool()>([&] {
                  return store.registerRecord({ledgerRecord(named(4, "next")), store.markNow()})
                      .ok();
              })}) {
            endConnections(m_lastDatabase);
            QVERIFY(command());
        }
        QCOMPARE(store.count(LedgerView::current()).value(), 4);
    }

    // A store that keeps the period's records (it read the list) reads again only what others
    // wrote since, and still hands out what the server holds: records added and written over,
    // a typed number checked among them, a ledger put in the ledger's place, a new period.
    void keptRecordsFollowTheServer()
    {
        const QByteArray start = records(1, 70, "C");
        const QString conninfo = ledgerWith(start);
        QVERIFY(!conninfo.isEmpty());
        const ServerLedgerStore mine(conninfo, {u"me"_s, u"desk1"_s});
        const ServerLedgerStore theirs(conninfo, {u"other"_s, u"desk2"_s});
        QCOMPARE(allOf(mine, LedgerView::current()), start);

        const QByteArray added = named(71, "theirs");
        QVERIFY(theirs.registerRecord({ledgerRecord(added), theirs.markNow()}).ok());
        QVERIFY(theirs.amendRecord(5, ledgerRecord(named(5, "amended")), ReadMark()).ok());
        QVERIFY(theirs.markDeleted(6, ReadMark()).ok());
        QByteArray now = start + added;
        now.replace(4 * 296, 296, named(5, "amended"));
        now = withDeleted(now, 6);
        QCOMPARE(mine.count(LedgerView::current()).value(), 71);
        QCOMPARE(mine.readRecords(LedgerView::current(), 1, 71).value(), now);
        QCOMPARE(mine.readRecords(LedgerView::current(), 5, 2).value(), now.sliced(4 * 296, 592));

        // Their next registration: my typed number is checked among the records as they are.
        QVERIFY(
            theirs.registerRecord({ledgerRecord(named(72, "theirs too")), theirs.markNow()}).ok());
        LedgerStore::NewRecord typed{ledgerRecord(named(72, "mine")), mine.markNow()};
        typed.numberQuestion = Registration::numberCheck(72, 1);
        const StoreResult<LedgerStore::Written> asked = mine.registerRecord(typed);
        QCOMPARE(asked.kind(), Kind::NumberQuestion);
        QCOMPARE(asked.reason(), u"整理番号 72 は既に使われています。登録しますか。"_s);
        QCOMPARE(mine.recordsForWrite(mine.markNow()).value(), now + named(72, "theirs too"));

        // The ledger's owner cuts the period short behind the clerks' backs: nothing written
        // since, and fewer records than kept. They are read whole again.
        const std::unique_ptr<ServerConnection> owner = connectTo(m_databases.back()->conninfo());
        QVERIFY(owner);
        QVERIFY(owner
                    ->execute(u"DELETE FROM miltona.history_records WHERE history_no > 2"_s, {},
                              QString())
                    .ok());
        QVERIFY(owner->execute(u"DELETE FROM miltona.records WHERE record_no > 2"_s, {}, QString())
                    .ok());
        QCOMPARE(allOf(mine, LedgerView::current()), start.first(2 * 296));

        // A period closed behind its back: the next one, empty, is read.
        QVERIFY(owner
                    ->execute(u"UPDATE miltona.periods SET is_current = false,"
                              u" year_file_name = 'H30.dat'"_s,
                              {}, QString())
                    .ok());
        QVERIFY(owner
                    ->execute(u"INSERT INTO miltona.periods (period_no, is_current, file_kept)"
                              u" VALUES (2, true, true)"_s,
                              {}, QString())
                    .ok());
        QCOMPARE(mine.count(LedgerView::current()).value(), 0);
        QCOMPARE(mine.recordsForWrite(mine.markNow()).value(), QByteArray());
    }

    // What the clerks' role may not do to the record of their work.
    void clerkCannotRewriteHistory_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::newRow("delete a record") << u"DELETE FROM miltona.records"_s;
        QTest::newRow("truncate the records") << u"TRUNCATE miltona.records"_s;
        QTest::newRow("change an entry") << u"UPDATE miltona.change_history SET note = 'x'"_s;
        QTest::newRow("remove an entry") << u"DELETE FROM miltona.change_history"_s;
        QTest::newRow("empty the change history") << u"TRUNCATE miltona.change_history"_s;
    }

    void clerkCannotRewriteHistory()
    {
        QFETCH(QString, statement);
        const QString conninfo = ledgerWith(records(1, 2, "C"));
        QVERIFY(!conninfo.isEmpty());
        {
            const ServerLedgerStore store(conninfo);
            QVERIFY(store.amendRecord(1, ledgerRecord(named(1, "x")), ReadMark()).ok());
        }
        const std::unique_ptr<ServerConnection> c = connectTo(conninfo);
        QVERIFY(c);
        const Status done = c->execute(statement, {}, u"できませんでした。"_s);
        QVERIFY(!done.ok());
        QVERIFY2(done.reason().contains(u"この操作をする権限がありません。"_s),
                 qPrintable(done.reason()));
        QCOMPARE(rows(conninfo, u"SELECT (SELECT count(*) FROM miltona.records),"
                                u" (SELECT count(*) FROM miltona.change_history)"_s),
                 u"2|2"_s);
    }

    // The ledger's owner changes the change history behind the clerks' backs (past the
    // triggers that keep it): each kind of change is found by the check and named by the
    // entry's number, and a list of the entries says it is damaged.
    void changeHistoryTampered_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<bool>("rewriteSecond");
        QTest::addColumn<QStringList>("problems");
        QTest::addColumn<QString>("disagreement");

        QTest::newRow("untouched") << QString() << false << QStringList() << QString();
        QTest::newRow("an entry's byte altered")
            << u"UPDATE miltona.change_history SET entry = set_byte(entry, 79,"
               u" get_byte(entry, 79) # 1) WHERE sequence = 2"_s
            << false
            << QStringList{u"変更履歴の通し番号 2 "
                           u"の記録が壊れています：記録の内容が要約値と合いません"
                           u"（書き換えられたか壊れています）。"_s}
            << QString();
        QTest::newRow("an entry taken out")
            << u"DELETE FROM miltona.change_history WHERE sequence = 2"_s << false
            << QStringList{u"変更履歴の通し番号 2 の記録が取り除かれています。"_s} << QString();
        QTest::newRow("two entries taken out")
            << u"DELETE FROM miltona.change_history WHERE sequence IN (2, 3)"_s << false
            << QStringList{u"変更履歴の通し番号 2〜3 の記録が取り除かれています。"_s} << QString();
        QTest::newRow("two entries moved")
            << u"UPDATE miltona.change_history c SET entry = o.entry FROM miltona.change_history o"
               u" WHERE (c.sequence, o.sequence) IN ((2, 3), (3, 2))"_s
            << false
            << QStringList{u"変更履歴の通し番号 2 の所に、通し番号 3 の記録があります。記録の順序が"
                           u"入れ替えられています。"_s,
                           u"変更履歴の通し番号 3 の所に、通し番号 2 の記録があります。記録の順序が"
                           u"入れ替えられています。"_s,
                           u"変更履歴の通し番号 4 の記録が前の記録とつながっていません。前の記録が"
                           u"書き換えられています。"_s}
            << QString();
        QTest::newRow("an entry made again with a digest of its own")
            << QString() << true
            << QStringList{u"変更履歴の通し番号 3 の記録が前の記録とつながっていません。前の記録が"
                           u"書き換えられています。"_s}
            << QString();
        // Taking the last entry off leaves a whole chain; the record it wrote then differs from
        // what the entries say.
        QTest::newRow("the last entry taken out")
            << u"DELETE FROM miltona.change_history WHERE sequence = 5"_s << false << QStringList()
            << u"サーバーの今期の台帳のレコード 1 が"_s;
    }

    void changeHistoryTampered()
    {
        QFETCH(QString, statement);
        QFETCH(bool, rewriteSecond);
        QFETCH(QStringList, problems);
        QFETCH(QString, disagreement);

        const QString conninfo = ledgerWith(records(1, 2, "C"));
        QVERIFY(!conninfo.isEmpty());
        const ServerLedgerStore store(conninfo, {u"me"_s, u"desk"_s});
        // Entries 1 and 2, 3 and 4: each amendment in the period and in the history; 5: the
        // deletion.
        QVERIFY(store.amendRecord(1, ledgerRecord(named(1, "one")), ReadMark()).ok());
        QVERIFY(store.amendRecord(2, ledgerRecord(named(2, "two")), ReadMark()).ok());
        QVERIFY(store.markDeleted(1, ReadMark()).ok());
        QCOMPARE(store.changes(std::nullopt).value().entries.size(), 5);

        const std::unique_ptr<ServerConnection> owner = connectTo(m_databases.back()->conninfo());
        QVERIFY(owner);
        QVERIFY(owner
                    ->execute(u"ALTER TABLE miltona.change_history DISABLE TRIGGER USER"_s, {},
                              QString())
                    .ok());
        if (!statement.isEmpty())
            QVERIFY(owner->execute(statement, {}, QString()).ok());
        if (rewriteSecond) {
            ChangeEntry second = store.changes(std::nullopt).value().entries.at(1);
            second.after.replace(62, 5, "forge");
            const Result<QByteArray> forged = second.encode();
            QVERIFY(forged.ok());
            QVERIFY(owner
                        ->execute(u"UPDATE miltona.change_history SET entry = $1"
                                  u" WHERE sequence = 2"_s,
                                  {forged.value()}, QString())
                        .ok());
        }

        const StoreResult<ChangeCheck> check = store.verifyChanges();
        QVERIFY2(check.ok(), qPrintable(check.reason()));
        QCOMPARE(check.value().problems, problems);
        if (disagreement.isEmpty()) {
            QCOMPARE(check.value().disagreements, QStringList());
        } else {
            QCOMPARE(check.value().disagreements.size(), 1);
            QVERIFY2(check.value().disagreements.constFirst().startsWith(disagreement),
                     qPrintable(check.value().disagreements.constFirst()));
        }
        const StoreResult<ChangeList> listed = store.changes(std::nullopt);
        QVERIFY(listed.ok());
        QCOMPARE(listed.value().damage, problems.isEmpty()
                                            ? QString()
                                            : u"サーバーの台帳の変更履歴が壊れています。"_s +
                                                  problems.constFirst() +
                                                  u"読み取れた記録だけを示します。"_s);
    }

    void cleanup()
    {
        m_clerks.clear();
        m_databases.clear();
    }

private:
    // Ends every connection to the database, as the server does when it is told to, and waits
    // until each is gone.
    void endConnections(const QString& database)
    {
        const QString ended =
            m_server->runAsAdmin(u"SELECT pg_terminate_backend(pid, 60000) FROM pg_stat_activity"
                                 u" WHERE datname = '"_s +
                                 database + u"' AND pid <> pg_backend_pid()"_s);
        QVERIFY2(ended.isEmpty(), qPrintable(ended));
    }

    // A fresh ledger holding records as its current period (and history), imported; the
    // connection string of a clerk of it.
    QString ledgerWith(const QByteArray& records)
    {
        m_databases.push_back(newLedger(*m_server));
        TestServer::Database* db = m_databases.back().get();
        if (!db)
            return {};
        QTemporaryDir dir;
        layOut(OfficeFiles{records, records, officeFile(), {}}, dir.path(), dir.filePath(u"y"_s));
        if (!importFolder(db->conninfo(), dir.path(), {}, false).ok())
            return {};
        m_clerks.push_back(m_server->newClerk(m_reason));
        if (!m_clerks.back())
            return {};
        m_lastDatabase = db->name();
        return db->conninfoAs(m_clerks.back()->name());
    }

    TestServer* m_server = nullptr;
    QString m_reason;
    QString m_lastDatabase;
    std::vector<std::unique_ptr<TestServer::Database>> m_databases;
    std::vector<std::unique_ptr<TestServer::Clerk>> m_clerks;
};

QTEST_GUILESS_MAIN(ServerStoreTest)
#include "tst_serverstore.moc"
