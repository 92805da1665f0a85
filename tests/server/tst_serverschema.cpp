// The schema a server ledger gets, and what a clerk may do there: a role that is a member of
// miltona_clerk reads and writes the ledger, but never deletes, empties, alters or creates a
// table, and never changes or removes an entry of the change history; the tables' owner cannot
// change the change history either.

#include "ServerFixtures.h"
#include "ServerTestCase.h"

#include "core/server/ServerReason.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace ServerFixtures;
using namespace ServerTestCase;

namespace {

const QString NoPermission = u"この操作をする権限がありません。"_s;

const QString AddChange =
    u"INSERT INTO miltona.change_history (sequence, made_at, utc_offset_seconds, os_user,"
    u" computer, server_user, kind, book, period_no, record_no, timeliness, before, after,"
    u" previous_digest, digest, entry) VALUES (%1, now(), 32400, 'sato', 'desk1', 'postgres',"
    u" 2, 1, 1, 1, 1, (SELECT bytes FROM miltona.records WHERE record_no = 1),"
    u" (SELECT bytes FROM miltona.records WHERE record_no = 1), decode(repeat('00', 32), 'hex'),"
    u" decode(repeat('%1%1', 32), 'hex'), '\\x01')"_s;

} // namespace

class ServerSchemaTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { MILTONA_REQUIRE_SERVER(m_server); }

    void initThenAgain()
    {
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
        QCOMPARE(rows(db->conninfo(), u"SELECT version FROM miltona.schema_version"_s), u"1"_s);
        // The group role logs in as nobody and holds no right beyond the grants.
        QCOMPARE(rows(db->conninfo(),
                      u"SELECT rolcanlogin, rolsuper, rolcreaterole, rolcreatedb, rolinherit"
                      u" FROM pg_roles WHERE rolname = 'miltona_clerk'"_s),
                 u"false|false|false|false|true"_s);
        QCOMPARE(rows(db->conninfo(),
                      u"SELECT table_name, string_agg(privilege_type, ',' ORDER BY"
                      u" privilege_type) FROM information_schema.role_table_grants WHERE"
                      u" grantee = 'miltona_clerk' GROUP BY table_name ORDER BY table_name"_s),
                 u"change_history|INSERT,SELECT history_records|INSERT,SELECT,UPDATE "
                 u"office|INSERT,SELECT,UPDATE office_accountants|INSERT,SELECT,UPDATE "
                 u"periods|INSERT,SELECT,UPDATE records|INSERT,SELECT,UPDATE "
                 u"schema_version|SELECT"_s);
    }

    void refusesForeignSchema()
    {
        QString reason;
        const std::unique_ptr<TestServer::Database> db = m_server->newDatabase(reason);
        QVERIFY2(db, qPrintable(reason));
        QCOMPARE(rows(db->conninfo(), u"CREATE SCHEMA miltona"_s), QString());
        const std::unique_ptr<ServerConnection> c = connectTo(db->conninfo());
        QVERIFY(c);
        const Result<ServerSchema::Initialized> made = ServerSchema::init(*c);
        QVERIFY(!made.ok());
        QVERIFY2(made.reason().contains(u"Miltona の台帳ではありません"_s),
                 qPrintable(made.reason()));
        QCOMPARE(rows(db->conninfo(), u"SELECT count(*) FROM pg_tables WHERE schemaname ="
                                      u" 'miltona'"_s),
                 u"0"_s);
    }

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
        QTest::newRow("register a record")
            << u"INSERT INTO miltona.records SELECT period_no, 2, bytes, 1,"
               u" nextval('miltona.record_changes'), turn_num, deleted,"
               u" devision_0, devision_1, devision_2, entrust_addr, entrust_name,"
               u" is_corporation, is_individual, work_year, work_month, work_year_unit,"
               u" work_contents, work_disposal, done_year, done_month, done_day, append_letter,"
               u" non_append_letter, proxy_year, proxy_month, proxy_day, charge_0, charge_1,"
               u" charge_name, remarks, done_on, undecodable FROM miltona.records"_s
            << false << true;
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
        QTest::newRow("change the schema's version")
            << u"UPDATE miltona.schema_version SET version = 2"_s << false << false;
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
        const std::unique_ptr<TestServer::Database> db = ledgerWithOneChange();
        QVERIFY(db);
        QString reason;
        const std::unique_ptr<TestServer::Clerk> clerk = m_server->newClerk(reason);
        QVERIFY2(clerk, qPrintable(reason));

        const std::unique_ptr<ServerConnection> c =
            connectTo(asOwner ? db->conninfo() : db->conninfoAs(clerk->name()));
        QVERIFY(c);
        const Status done = c->execute(statement, {}, u"できませんでした。"_s);
        if (allowed) {
            QVERIFY2(done.ok(), qPrintable(done.reason()));
        } else {
            QVERIFY(!done.ok());
            QVERIFY2(done.reason().startsWith(u"できませんでした。"_s + NoPermission) &&
                         done.reason().contains(u"（サーバーの応答: "_s),
                     qPrintable(done.reason()));
        }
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
        QVERIFY(c->execute(AddChange.arg(3), {}, QString()).ok());
        QCOMPARE(rows(db->conninfo(), u"SELECT server_user, late FROM miltona.change_history"
                                      u" WHERE sequence = 3"_s),
                 clerk->name() + u"|true"_s);
    }

private:
    // A ledger of one record and one change history entry (sequence 1).
    std::unique_ptr<TestServer::Database> ledgerWithOneChange()
    {
        std::unique_ptr<TestServer::Database> db = newLedger(*m_server);
        if (!db)
            return nullptr;
        QTemporaryDir dir;
        layOut(OfficeFiles{records(1, 1, "A"), records(1, 1, "A"), officeFile(), {}}, dir.path(),
               dir.filePath(u"y"_s));
        const Result<ServerTransfer::Imported> imported =
            importFolder(db->conninfo(), dir.path(), {}, false);
        if (!imported.ok()) {
            qWarning("%s", qPrintable(imported.reason()));
            return nullptr;
        }
        if (rows(db->conninfo(), AddChange.arg(1) + u" RETURNING sequence"_s) != u"1"_s)
            return nullptr;
        return db;
    }

    TestServer* m_server = nullptr;
};

QTEST_GUILESS_MAIN(ServerSchemaTest)
#include "tst_serverschema.moc"
