// The schema a server ledger gets, and what a clerk may do there: a role that is a member of
// miltona_clerk reads and writes the ledger, but never deletes, empties, alters or creates a
// table, and never changes or removes an entry of the change history; the tables' owner cannot
// change the change history either.

#include "ServerFixtures.h"
#include "ServerTestCase.h"

#include "core/server/RecordColumns.h"
#include "core/server/ServerLedgerStore.h"
#include "core/server/ServerReason.h"
#include "core/server/ServerStatements.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace ServerFixtures;
using namespace ServerTestCase;

namespace {

// Expected permission text that every refused statement in clerkRights must carry, placed directly
// after the caller's own prefix.
const QString NoPermission = u"この操作をする権限がありません。"_s;

// Builds one change history entry whose before and after are copied from record 1, so that record
// must already exist; %1 fills both the sequence and the digest, e.g. arg(2) gives sequence 2 and
// a digest of 32 bytes of 0x22, and only a one-digit argument keeps the digest at 32 bytes, since
// arg(10) would give 64.
const QString AddChange =
    u"INSERT INTO miltona.change_history (sequence, made_at, utc_offset_seconds, os_user,"
    u" computer, server_user, kind, book, period_no, record_no, timeliness, before, after,"
    u" previous_digest, digest, entry) VALUES (%1, now(), 32400, 'sato', 'desk1', 'postgres',"
    u" 2, 1, 1, 1, 1, (SELECT bytes FROM miltona.records WHERE record_no = 1),"
    u" (SELECT bytes FROM miltona.records WHERE record_no = 1), decode(repeat('00', 32), 'hex'),"
    u" decode(repeat('%1%1', 32), 'hex'), '\\x01')"_s;

} // namespace

// Each test gets its own database from m_server, so no ledger state carries over between tests or
// between the rows of clerkRights.
class ServerSchemaTest final : public QObject {
    Q_OBJECT

private slots:
    // m_server is assigned nowhere else in this class, so every test relies on this macro having
    // set it.
    void initTestCase() { MILTONA_REQUIRE_SERVER(m_server); }

    // A fresh database reports version 0 and is refused by requireCurrent; a first init reports
    // the step from 0 to Version, a second init reports starting at Version, and schema_version
    // keeps one row for each version reached.
    void initThenAgain()
    {
        // Filled by newDatabase only when it fails, for the failure message.
        QString reason;
        const std::unique_ptr<TestServer::Database> db = m_server->newDatabase(reason);
        QVERIFY2(db, qPrintable(reason));
        const std::unique_ptr<ServerConnection> c = connectTo(db->conninfo());
        QVERIFY(c);
        const Result<int> before = ServerSchema::version(*c);
        QVERIFY2(before.ok() && before.value() == 0, qPrintable(before.reason()));
        QVERIFY(!ServerSchema::requireCurrent(*c).ok());

        const Result<ServerSchema::Initialized> made = ServerSchema::init(*c);
        QVERIFY2(made.ok(), qPrintable(made.reason()));
        QCOMPARE(made.value().from, 0);
        QCOMPARE(made.value().to, ServerSchema::Version);
        const Result<ServerSchema::Initialized> again = ServerSchema::init(*c);
        QVERIFY2(again.ok(), qPrintable(again.reason()));
        QCOMPARE(again.value().from, ServerSchema::Version);
        QVERIFY(ServerSchema::requireCurrent(*c).ok());
        // rows() joins columns with '|' and rows with a space, as the expected strings here and
        // below show.
        QCOMPARE(
            rows(db->conninfo(), u"SELECT version FROM miltona.schema_version ORDER BY version"_s),
            u"1 2"_s);
        // The group role logs in as nobody and holds no right beyond the grants.
        QCOMPARE(rows(db->conninfo(),
                      u"SELECT rolcanlogin, rolsuper, rolcreaterole, rolcreatedb, rolinherit"
                      u" FROM pg_roles WHERE rolname = 'miltona_clerk'"_s),
                 u"false|false|false|false|true"_s);
        // No table grants DELETE or TRUNCATE to the clerks, change_history allows only INSERT and
        // SELECT, and history_set_aside only SELECT, so rows reach history_set_aside only through
        // the function checked next.
        QCOMPARE(rows(db->conninfo(),
                      u"SELECT table_name, string_agg(privilege_type, ',' ORDER BY"
                      u" privilege_type) FROM information_schema.role_table_grants WHERE"
                      u" grantee = 'miltona_clerk' GROUP BY table_name ORDER BY table_name"_s),
                 u"change_history|INSERT,SELECT history_records|INSERT,SELECT,UPDATE "
                 u"history_set_aside|SELECT "
                 u"office|INSERT,SELECT,UPDATE office_accountants|INSERT,SELECT,UPDATE "
                 u"periods|INSERT,SELECT,UPDATE records|INSERT,SELECT,UPDATE "
                 u"schema_version|SELECT"_s);
        // The one function that removes history records runs for the clerks alone, with the
        // owner's rights and a search path of its own.
        QCOMPARE(rows(db->conninfo(),
                      u"SELECT p.prosecdef, p.proconfig::text,"
                      u" has_function_privilege('public', p.oid, 'EXECUTE'),"
                      u" has_function_privilege('miltona_clerk', p.oid, 'EXECUTE')"
                      u" FROM pg_proc p WHERE p.pronamespace = 'miltona'::regnamespace"
                      u" AND p.prosecdef"_s),
                 u"true|{search_path=pg_catalog}|false|true"_s);
    }

    // A ledger an older program made is brought up to this program's version by init, its
    // records kept; until then the program says what to do.
    void migratesFromVersion1()
    {
        QString reason;
        const std::unique_ptr<TestServer::Database> db = m_server->newDatabase(reason);
        QVERIFY2(db, qPrintable(reason));
        const std::unique_ptr<ServerConnection> c = connectTo(db->conninfo());
        QVERIFY(c);
        // Building at version 1 leaves out the set-aside table and function; the next check
        // confirms both are absent before the migration.
        const Result<ServerSchema::Initialized> old = ServerSchema::init(*c, 1);
        QVERIFY2(old.ok(), qPrintable(old.reason()));
        QCOMPARE(old.value().to, 1);
        QCOMPARE(rows(db->conninfo(), u"SELECT to_regclass('miltona.history_set_aside') IS NULL,"
                                      u" to_regproc('miltona.set_history_aside') IS NULL"_s),
                 u"true|true"_s);

        // The version 1 ledger's records, as that program wrote them.
        const QByteArray a = records(1, 2, "A");
        // Each record is sliced as 296 bytes, so c3 must hold three of them for the loop below.
        const QByteArray c3 = records(1, 3, "C");
        QVERIFY(c->execute(u"INSERT INTO miltona.periods (period_no, is_current, file_kept)"
                           u" VALUES (1, true, true)"_s,
                           {}, QString())
                    .ok());
        // The derived columns follow period_no, record_no and bytes, which is why width adds 3 to
        // the column count.
        const QString columns = RecordColumns::names();
        const int width = 3 + RecordColumns::count();
        for (int n = 1; n <= 3; ++n) {
            // For n = 2 this takes bytes 296 to 591, the second record.
            const QByteArray bytes = c3.mid((n - 1) * 296, 296);
            QVERIFY(c->execute(u"INSERT INTO miltona.records (period_no, record_no, bytes, "_s +
                                   columns + u") VALUES ("_s +
                                   ServerStatements::placeholders(width) + u')',
                               QVariantList{1, n, bytes} + RecordColumns::values(bytes), QString())
                        .ok());
        }
        // Two records from a and three from c3 give the five history rows inserted below.
        const QByteArray history = a + c3;
        for (int h = 1; h <= 5; ++h) {
            const QByteArray bytes = history.mid((h - 1) * 296, 296);
            // History rows 3, 4 and 5 point at records 1, 2 and 3; rows 1 and 2 get a typed null,
            // so they point at no current record.
            const QVariant paired = h > 2 ? QVariant(h - 2) : QVariant(QMetaType::fromType<int>());
            // history_no comes first, so this insert needs one placeholder more than the records
            // insert.
            QVERIFY(c->execute(u"INSERT INTO miltona.history_records (history_no, period_no,"
                               u" record_no, bytes, "_s +
                                   columns + u") VALUES ("_s +
                                   ServerStatements::placeholders(width + 1) + u')',
                               QVariantList{h, 1, paired, bytes} + RecordColumns::values(bytes),
                               QString())
                        .ok());
        }

        const Status current = ServerSchema::requireCurrent(*c);
        QVERIFY(!current.ok());
        // The refusal names the version found (1) and the version this program needs (2), and
        // tells the user to run init first.
        QCOMPARE(current.reason(), u"サーバーの台帳は古い版（1）です。先に「miltona-ledger server"
                                   u" init 接続先」で新しい版（2）にしてください。"_s);
        {
            // The block ends the store's life before init runs; a store opened on the old ledger
            // must refuse with exactly the reason requireCurrent gave.
            const ServerLedgerStore refused(db->conninfo());
            QCOMPARE(refused.count(LedgerView::current()).reason(), current.reason());
        }

        const Result<ServerSchema::Initialized> made = ServerSchema::init(*c);
        QVERIFY2(made.ok(), qPrintable(made.reason()));
        QCOMPARE(made.value().from, 1);
        QCOMPARE(made.value().to, 2);
        QVERIFY(ServerSchema::requireCurrent(*c).ok());
        // After migration the ledger lists both versions, the same as a ledger built new.
        QCOMPARE(
            rows(db->conninfo(), u"SELECT version FROM miltona.schema_version ORDER BY version"_s),
            u"1 2"_s);

        // The migrated ledger is used as a new one: its history set aside by a clerk.
        const std::unique_ptr<TestServer::Clerk> clerk = m_server->newClerk(reason);
        QVERIFY2(clerk, qPrintable(reason));
        // The store connects as the clerk, so setting the history aside runs with clerk rights on
        // the migrated schema.
        const ServerLedgerStore store(db->conninfoAs(clerk->name()));
        QTemporaryDir dir;
        const QString aside = dir.filePath(u"aside.dat"_s);
        const StoreResult<QString> setAside = store.setHistoryAside(aside);
        QVERIFY2(setAside.ok(), qPrintable(setAside.reason()));
        // All five history rows, the two without a record included, are written to the file in
        // history_no order.
        QCOMPARE(readFile(aside), history);
        QCOMPARE(store.readAll(LedgerView::history()).value(), c3);
        QCOMPARE(store.readAll(LedgerView::current()).value(), c3);
        // One set-aside batch (aside_no 1) holds the five history rows numbered 1 to 5.
        QCOMPARE(rows(db->conninfo(), u"SELECT aside_no, count(*), min(history_no),"
                                      u" max(history_no) FROM miltona.history_set_aside"
                                      u" GROUP BY aside_no"_s),
                 u"1|5|1|5"_s);
    }

    // A schema called miltona that init did not make must be refused, and init must create no
    // table inside it.
    void refusesForeignSchema()
    {
        QString reason;
        const std::unique_ptr<TestServer::Database> db = m_server->newDatabase(reason);
        QVERIFY2(db, qPrintable(reason));
        // CREATE SCHEMA returns no rows, so rows() yields an empty string.
        QCOMPARE(rows(db->conninfo(), u"CREATE SCHEMA miltona"_s), QString());
        const std::unique_ptr<ServerConnection> c = connectTo(db->conninfo());
        QVERIFY(c);
        const Result<ServerSchema::Initialized> made = ServerSchema::init(*c);
        QVERIFY(!made.ok());
        QVERIFY2(made.reason().contains(u"Miltona の台帳ではありません"_s),
                 qPrintable(made.reason()));
        // Zero tables shows init stopped before creating anything.
        QCOMPARE(rows(db->conninfo(), u"SELECT count(*) FROM pg_tables WHERE schemaname ="
                                      u" 'miltona'"_s),
                 u"0"_s);
    }

    // A ledger whose version rows include 99 is refused, with the message naming that version.
    void refusesNewerSchema()
    {
        const std::unique_ptr<TestServer::Database> db = newLedger(*m_server);
        QVERIFY(db);
        QCOMPARE(rows(db->conninfo(), u"INSERT INTO miltona.schema_version (version) VALUES (99)"
                                      u" RETURNING version"_s),
                 u"99"_s);
        const std::unique_ptr<ServerConnection> c = connectTo(db->conninfo());
        QVERIFY(c);
        const Status current = ServerSchema::requireCurrent(*c);
        QVERIFY(!current.ok());
        QVERIFY2(current.reason().contains(u"新しい版（99）"_s), qPrintable(current.reason()));
    }

    // Each row gives a statement, whether it runs on the owner's connection instead of a clerk's,
    // and whether it must succeed.
    void clerkRights_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<bool>("asOwner");
        QTest::addColumn<bool>("allowed");

        QTest::newRow("read records") << u"SELECT count(*) FROM miltona.records"_s << false << true;
        QTest::newRow("amend a record")
            << u"UPDATE miltona.records SET row_version = row_version + 1"_s << false << true;
        QTest::newRow("amend the history")
            << u"UPDATE miltona.history_records SET row_version = row_version + 1"_s << false
            << true;
        // Copies every existing record as record_no 2; the ledger used here holds one record, so
        // exactly one row is added and no record number repeats.
        QTest::newRow("register a record")
            << u"INSERT INTO miltona.records SELECT period_no, 2, bytes, 1,"
               u" nextval('miltona.record_changes'), turn_num, deleted,"
               u" devision_0, devision_1, devision_2, entrust_addr, entrust_name,"
               u" is_corporation, is_individual, work_year, work_month, work_year_unit,"
               u" work_contents, work_disposal, done_year, done_month, done_day, append_letter,"
               u" non_append_letter, proxy_year, proxy_month, proxy_day, charge_0, charge_1,"
               u" charge_name, remarks, done_on, undecodable FROM miltona.records"_s
            << false << true;
        // Sequence 2 follows the entry with sequence 1 that ledgerWithOneChange writes.
        QTest::newRow("append to the change history") << AddChange.arg(2) << false << true;
        QTest::newRow("read the change history")
            << u"SELECT count(*) FROM miltona.change_history"_s << false << true;
        QTest::newRow("save the office data")
            << u"UPDATE miltona.office SET row_version = row_version + 1"_s << false << true;

        QTest::newRow("delete records") << u"DELETE FROM miltona.records"_s << false << false;
        QTest::newRow("truncate records") << u"TRUNCATE miltona.records"_s << false << false;
        QTest::newRow("delete the history")
            << u"DELETE FROM miltona.history_records"_s << false << false;
        QTest::newRow("truncate the history")
            << u"TRUNCATE miltona.history_records CASCADE"_s << false << false;
        QTest::newRow("delete a period") << u"DELETE FROM miltona.periods"_s << false << false;
        QTest::newRow("delete the office data")
            << u"DELETE FROM miltona.office"_s << false << false;
        QTest::newRow("change the change history")
            << u"UPDATE miltona.change_history SET os_user = 'nobody'"_s << false << false;
        QTest::newRow("remove from the change history")
            << u"DELETE FROM miltona.change_history"_s << false << false;
        QTest::newRow("empty the change history")
            << u"TRUNCATE miltona.change_history"_s << false << false;
        // Disabling the trigger is refused along with the other table changes, so a clerk cannot
        // turn off whatever keep_change_history guards.
        QTest::newRow("switch the guard off")
            << u"ALTER TABLE miltona.change_history DISABLE TRIGGER keep_change_history"_s << false
            << false;
        QTest::newRow("create a table")
            << u"CREATE TABLE miltona.extra (x integer)"_s << false << false;
        QTest::newRow("create a table in public")
            << u"CREATE TABLE public.extra (x integer)"_s << false << false;
        QTest::newRow("create a schema") << u"CREATE SCHEMA extra"_s << false << false;
        QTest::newRow("drop a table") << u"DROP TABLE miltona.records CASCADE"_s << false << false;
        QTest::newRow("alter a table")
            << u"ALTER TABLE miltona.records ADD COLUMN x integer"_s << false << false;
        // Allowed although the clerks may not write history_set_aside directly, since the function
        // runs with the owner's rights.
        QTest::newRow("set the history aside")
            << u"SELECT miltona.set_history_aside(1, NULL)"_s << false << true;
        QTest::newRow("read the histories set aside")
            << u"SELECT count(*) FROM miltona.history_set_aside"_s << false << true;
        // The same rows the function would add are refused when a clerk inserts them directly.
        QTest::newRow("add to the histories set aside")
            << u"INSERT INTO miltona.history_set_aside (aside_no, history_no, period_no, bytes)"
               u" SELECT 9, history_no, period_no, bytes FROM miltona.history_records"_s
            << false << false;
        QTest::newRow("change the histories set aside")
            << u"UPDATE miltona.history_set_aside SET aside_no = aside_no + 1"_s << false << false;
        QTest::newRow("delete the histories set aside")
            << u"DELETE FROM miltona.history_set_aside"_s << false << false;
        QTest::newRow("truncate the histories set aside")
            << u"TRUNCATE miltona.history_set_aside"_s << false << false;
        QTest::newRow("replace the set-aside function")
            << u"CREATE OR REPLACE FUNCTION miltona.set_history_aside(keep integer, request bytea)"
               u" RETURNS integer LANGUAGE sql AS 'SELECT 1'"_s
            << false << false;
        // schema_version is SELECT-only for the clerks, so a clerk cannot make a ledger look
        // current.
        QTest::newRow("change the schema's version")
            << u"UPDATE miltona.schema_version SET version = 2"_s << false << false;
        // The owner is refused too, so the protection of the change history does not rest on the
        // clerks' missing grants alone.
        QTest::newRow("owner changes the change history")
            << u"UPDATE miltona.change_history SET os_user = 'nobody'"_s << true << false;
        QTest::newRow("owner removes from the change history")
            << u"DELETE FROM miltona.change_history"_s << true << false;
        QTest::newRow("owner empties the change history")
            << u"TRUNCATE miltona.change_history"_s << true << false;
    }

    void clerkRights()
    {
        QFETCH(QString, statement);
        QFETCH(bool, asOwner);
        QFETCH(bool, allowed);
        // A new ledger for each row, so a statement that succeeds cannot affect the next row.
        const std::unique_ptr<TestServer::Database> db = ledgerWithOneChange();
        QVERIFY(db);
        QString reason;
        const std::unique_ptr<TestServer::Clerk> clerk = m_server->newClerk(reason);
        QVERIFY2(clerk, qPrintable(reason));

        // Owner rows use the database's own connection string; all others log in as the new clerk.
        const std::unique_ptr<ServerConnection> c =
            connectTo(asOwner ? db->conninfo() : db->conninfoAs(clerk->name()));
        QVERIFY(c);
        // The prefix passed here opens the reason whenever the statement fails, which the refused
        // branch checks.
        const Status done = c->execute(statement, {}, u"できませんでした。"_s);
        if (allowed) {
            QVERIFY2(done.ok(), qPrintable(done.reason()));
        } else {
            QVERIFY(!done.ok());
            // A refusal must start with the prefix followed by the permission text and still
            // include the server's own reply.
            QVERIFY2(done.reason().startsWith(u"できませんでした。"_s + NoPermission) &&
                         done.reason().contains(u"（サーバーの応答: "_s),
                     qPrintable(done.reason()));
        }
        // The count rises to 2 only for the allowed insert into change_history; otherwise the one
        // entry must remain unchanged, and a successful UPDATE to 'nobody' would make min(os_user)
        // read 'nobody', since it sorts before 'sato'.
        QCOMPARE(
            rows(db->conninfo(), u"SELECT count(*), min(os_user) FROM miltona.change_history"_s),
            allowed && statement.startsWith(u"INSERT INTO miltona.change_history"_s) ? u"2|sato"_s
                                                                                     : u"1|sato"_s);
    }

    // The server says who wrote an entry, whatever the client put in its place.
    void changeHistoryStampedByServer()
    {
        const std::unique_ptr<TestServer::Database> db = ledgerWithOneChange();
        QVERIFY(db);
        QString reason;
        const std::unique_ptr<TestServer::Clerk> clerk = m_server->newClerk(reason);
        QVERIFY2(clerk, qPrintable(reason));
        const std::unique_ptr<ServerConnection> c = connectTo(db->conninfoAs(clerk->name()));
        QVERIFY(c);
        // The entry claims 'postgres' as server_user, but the stored value must be the clerk's
        // login name.
        QVERIFY(c->execute(AddChange.arg(3), {}, QString()).ok());
        QCOMPARE(rows(db->conninfo(), u"SELECT server_user, late FROM miltona.change_history"
                                      u" WHERE sequence = 3"_s),
                 clerk->name() + u"|true"_s);
    }

private:
    // A ledger of one record and one change history entry (sequence 1).
    std::unique_ptr<TestServer::Database> ledgerWithOneChange()
    {
        // Any failure returns nullptr, which the callers' QVERIFY(db) turns into a test failure.
        std::unique_ptr<TestServer::Database> db = newLedger(*m_server);
        if (!db)
            return nullptr;
        // The directory is removed on return; the import has finished reading it by then.
        QTemporaryDir dir;
        layOut(OfficeFiles{records(1, 1, "A"), records(1, 1, "A"), officeFile(), {}}, dir.path(),
               dir.filePath(u"y"_s));
        const Result<ServerTransfer::Imported> imported =
            importFolder(db->conninfo(), dir.path(), {}, false);
        if (!imported.ok()) {
            qWarning("%s", qPrintable(imported.reason()));
            return nullptr;
        }
        // Sequence 1 must come back, which also shows the import created record 1 for AddChange to
        // copy.
        if (rows(db->conninfo(), AddChange.arg(1) + u" RETURNING sequence"_s) != u"1"_s)
            return nullptr;
        return db;
    }

    // Shared test server; each test asks it for its own databases and clerks.
    TestServer* m_server = nullptr;
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(ServerSchemaTest)
#include "tst_serverschema.moc"
