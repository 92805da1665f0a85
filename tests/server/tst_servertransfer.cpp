// An office's files moved onto a real PostgreSQL server and back: every file comes back byte
// for byte, the server holds the periods where the files put them, a filled ledger is not
// overwritten unasked, values that SQL would read as its own go through untouched, and a server
// that goes away in the middle leaves nothing half written.

#include "ServerFixtures.h"
#include "ServerTestCase.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace ServerFixtures;
using namespace ServerTestCase;

// Each test gets a fresh ledger database from newLedger on the shared test server. It writes an
// office's files into a temporary folder with layOut, moves them in with importFolder, and reads
// the server's tables back through rows as one line of "|"-joined fields per row, rows separated
// by spaces. Where the round trip is tested, exportFolder writes the ledger into a second folder,
// and filesIn is compared with byName of the files that went in. No test reuses another's
// database; serverGoneMidImport may start a cluster of its own.
Q_DECLARE_METATYPE(ServerFixtures::OfficeFiles)

namespace {

// The periods as the server holds them: "1|Y|a.dat" a closed period with its year file, "2|H"
// one whose own file is not kept, "3|C" the current one.
const QString PeriodsQuery =
    u"SELECT period_no, CASE WHEN is_current THEN 'C' WHEN file_kept THEN 'Y' ELSE 'H' END,"
    u" coalesce(year_file_name, '') FROM miltona.periods ORDER BY period_no"_s;

// Builds an OfficeFiles::Year, letting a row leave out the year file's own office copy;
// std::nullopt means the year folder holds no office file of its own.
OfficeFiles::Year yearFile(const QString& name, const QByteArray& bytes,
                           std::optional<QByteArray> officeCopy = std::nullopt)
{
    return OfficeFiles::Year{name, bytes, std::move(officeCopy)};
}

} // namespace

class ServerTransferTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { MILTONA_REQUIRE_SERVER(m_server); }

    // Each row gives the files laid out, the periods as PeriodsQuery renders them, and how many
    // history records the import paired with a record number.
    void roundTrip_data()
    {
        QTest::addColumn<OfficeFiles>("files");
        QTest::addColumn<QString>("periods");
        QTest::addColumn<QString>("paired");

        // The second argument of records is the count: a, b and c hold 2, 3 and 4 records, so a +
        // b + c pairs 9.
        const QByteArray a = records(1, 2, "A");
        const QByteArray b = records(1, 3, "B");
        const QByteArray c = records(1, 4, "C");

        // An empty data and history still make one current period on the server, with nothing
        // paired.
        QTest::newRow("empty") << OfficeFiles{QByteArray(), QByteArray(), officeFile(), {}}
                               << u"1|C|"_s << u"0"_s;
        QTest::newRow("one period") << OfficeFiles{c, c, officeFile(), {}} << u"1|C|"_s << u"4"_s;
        // The year files are listed 平成30 first, yet the periods come out 29 before 30, the order
        // their records a and b take in the history a + b + c. Record 3 of b is marked deleted in
        // its year file, and all 9 still pair.
        QTest::newRow("several periods with year files")
            << OfficeFiles{c,
                           a + b + c,
                           officeFile(),
                           {yearFile(u"処理簿_平成30年度.dat"_s, withDeleted(b, 3),
                                     officeFile(Chiyoda)),
                            yearFile(u"処理簿_平成29年度.dat"_s, a)}}
            << u"1|Y|処理簿_平成29年度.dat 2|Y|処理簿_平成30年度.dat 3|C|"_s << u"9"_s;
        // Only b has a year file, so period 1 (records a) is kept as a period whose file is gone:
        // 3 + 4 = 7 records pair, from b and c.
        QTest::newRow("a period without its year file")
            << OfficeFiles{c, a + b + c, officeFile(), {yearFile(u"year2.dat"_s, b)}}
            << u"1|H| 2|Y|year2.dat 3|C|"_s << u"7"_s;
        // Records 2 and 4 are marked deleted in the data file only; the history holds c plain, and
        // all four still pair and come back byte for byte.
        QTest::newRow("deleted records")
            << OfficeFiles{withDeleted(withDeleted(c, 2), 4), c, officeFile(), {}} << u"1|C|"_s
            << u"4"_s;
        // Turn number 2 follows records(1, 1, "A"), so both records pair and the expected count is
        // 2.
        Rec odd;
        odd.TurnNum = 2;
        odd.EntrustName = hx("8120ff00e0") + "x"; // a lead byte without its trail, 0xFF, NUL
        // Remarks mixes NUL bytes with a single quote; the explicit length 4 keeps the bytes after
        // the first NUL.
        odd.Remarks = QByteArray("\0\0'\0", 4);
        QTest::newRow("undecodable bytes") << OfficeFiles{records(1, 1, "A") + record(odd),
                                                          records(1, 1, "A") + record(odd),
                                                          officeFile(),
                                                          {}}
                                           << u"1|C|"_s << u"2"_s;
        // The ledger's address carries a CRLF between its two lines, while the office file is
        // given the same address joined by a space.
        Rec twoLines;
        twoLines.EntrustAddr = Tokyo + "\r\n" + Chiyoda;
        QTest::newRow("a two-line address") << OfficeFiles{record(twoLines),
                                                           record(twoLines),
                                                           officeFile(Tokyo + " " + Chiyoda),
                                                           {}}
                                            << u"1|C|"_s << u"1"_s;
        // The year file's records a are not in the history c, yet the year still becomes period 1,
        // and only c's 4 records pair.
        QTest::newRow("the history set aside: a year file the history does not hold")
            << OfficeFiles{c, c, officeFile(), {yearFile(u"old.dat"_s, a, officeFile())}}
            << u"1|Y|old.dat 2|C|"_s << u"4"_s;
        // The history agrees with the data only in its opening part and then continues with a
        // record 9 that the data lacks; only 3 records pair, and both files must still come back
        // unchanged.
        QTest::newRow("data and history disagree")
            << OfficeFiles{c, c.first(3 * 296) + records(9, 1, "X"), officeFile(), {}} << u"1|C|"_s
            << u"3"_s;
        // With no office file laid out, the export must not make one either, because the expected
        // names come from byName.
        QTest::newRow("no office file")
            << OfficeFiles{c, c, std::nullopt, {}} << u"1|C|"_s << u"4"_s;
        // With no data file at all, the current period is still period 2; the export then writes
        // an empty data file, as the test below expects.
        QTest::newRow("just closed: no data file")
            << OfficeFiles{std::nullopt, a, officeFile(), {yearFile(u"a.dat"_s, a)}}
            << u"1|Y|a.dat 2|C|"_s << u"2"_s;
    }

    // Import, check the server's periods and pairing, then export with year files and demand the
    // same file names and the same bytes.
    void roundTrip()
    {
        QFETCH(OfficeFiles, files);
        // A database of its own per row, so that no row's import sees another's rows.
        const std::unique_ptr<TestServer::Database> db = newLedger(*m_server);
        QVERIFY(db);
        QTemporaryDir dir;
        const QString source = dir.filePath(u"from"_s);
        // layOut returns the year files' paths, which importFolder takes as its list of year
        // files.
        const QStringList years = layOut(files, source, dir.filePath(u"years"_s));

        // The last argument false asks for no replacing; refusesFilledLedger shows that only true
        // may replace a ledger that holds data.
        const Result<ServerTransfer::Imported> imported =
            importFolder(db->conninfo(), source, years, false);
        QVERIFY2(imported.ok(), qPrintable(imported.reason()));
        QTEST(rows(db->conninfo(), PeriodsQuery), "periods");
        QTEST(rows(db->conninfo(),
                   u"SELECT count(*) FROM miltona.history_records WHERE record_no IS NOT NULL"_s),
              "paired");

        const QString target = dir.filePath(u"back"_s);
        // The third argument true writes the year files too; unsafeYearNameFromServer passes false
        // to leave them out.
        const Result<QStringList> exported = exportFolder(db->conninfo(), target, true, false);
        QVERIFY2(exported.ok(), qPrintable(exported.reason()));
        QMap<QString, QByteArray> expected = files.byName();
        // A folder without a data file gets an empty one, as the program makes it.
        if (!files.data)
            expected.insert(u"Vandrel01.dat"_s, QByteArray());
        const QMap<QString, QByteArray> back = filesIn(target);
        // Comparing the key lists first catches extra or absent files, which the byte loop below
        // would not see for names only in back.
        QCOMPARE(back.keys(), expected.keys());
        // QMap::value gives an empty array for an absent name, so the file name in the message
        // shows which file differed.
        for (auto it = expected.begin(); it != expected.end(); ++it)
            QVERIFY2(back.value(it.key()) == it.value(), qPrintable(it.key()));
    }

    // The columns the server searches are the record's fields as the file holds them.
    void searchableColumns()
    {
        // Checks the column values the server stores for three records, not the bytes of a round
        // trip.
        const std::unique_ptr<TestServer::Database> db = newLedger(*m_server);
        QVERIFY(db);
        Rec first;
        // A negative turn number and one above 65535 check that turn_num keeps the whole value.
        first.TurnNum = -5;
        first.EntrustName = Milton;
        first.EntrustAddr = Tokyo + "\r\n" + Chiyoda;
        Rec second;
        second.TurnNum = 70000;
        second.Deleted = 1;
        second.EntrustName = hx("8120") + "A"; // a lead byte that has no trail byte
        // With DoneYear 31 the expected done_on reads 2019, so the 2/29 below is no date and is
        // stored as NULL.
        second.DoneYear = 31;
        second.DoneMonth = 2;
        second.DoneDay = 29; // 2019 is no leap year
        Rec third;
        third.TurnNum = 3;
        third.DoneYear = 31;
        third.DoneMonth = 4;
        third.DoneDay = 30;
        third.Remarks = QByteArray("a\0b", 3);
        // The same three records serve as both data and history, so they become one current
        // period.
        const QByteArray data = record(first) + record(second) + record(third);
        QTemporaryDir dir;
        layOut(OfficeFiles{data, data, officeFile(), {}}, dir.path(), dir.filePath(u"y"_s));
        const Result<ServerTransfer::Imported> imported =
            importFolder(db->conninfo(), dir.path(), {}, false);
        QVERIFY2(imported.ok(), qPrintable(imported.reason()));
        // The address's CRLF is shown as "/" by the query's replace. The second row's unreadable
        // lead byte becomes U+FFFD with undecodable true for that row only, and the NUL in "a\0b"
        // becomes U+FFFD in remarks.
        QCOMPARE(rows(db->conninfo(),
                      u"SELECT record_no, turn_num, deleted, entrust_name,"
                      u" replace(entrust_addr, E'\\r\\n', '/'), work_contents, remarks,"
                      u" done_on, undecodable FROM miltona.records ORDER BY record_no"_s),
                 u"1|-5|0|株式会社ミルトナ|東京都/千代田区|法人税申告|none|2018-04-15|false "
                 u"2|70000|1|\uFFFD A|東京都|法人税申告|none|NULL|true "
                 u"3|3|0|ABC Trading|東京都|法人税申告|a\uFFFDb|2019-04-30|false"_s);
        // The office row comes from officeFile()'s defaults; the subquery joins the non-empty
        // accountant names with their retire text, in slot order.
        QCOMPARE(rows(db->conninfo(),
                      u"SELECT corporation, office_name, period_from_year, period_to_month,"
                      u" (SELECT string_agg(name || '/' || retire_text, ',' ORDER BY slot)"
                      u" FROM miltona.office_accountants WHERE name <> '')"
                      u" FROM miltona.office"_s),
                 u"true|株式会社ミルトナ|30|3|Sato Ichiro/,Suzuki Hanako/H30.12.31"_s);
    }

    // A second import into a ledger with data is refused unless replacing is asked for, and one
    // with change history is refused even then.
    void refusesFilledLedger()
    {
        const std::unique_ptr<TestServer::Database> db = newLedger(*m_server);
        QVERIFY(db);
        QTemporaryDir dir;
        const QString first = dir.filePath(u"first"_s);
        const QString second = dir.filePath(u"second"_s);
        const OfficeFiles one{records(1, 3, "A"), records(1, 3, "A"), officeFile(), {}};
        const OfficeFiles other{records(5, 2, "B"), records(5, 2, "B"), std::nullopt, {}};
        layOut(one, first, dir.filePath(u"y"_s));
        layOut(other, second, dir.filePath(u"y"_s));
        // The first import fills the empty ledger with one's 3 records.
        QVERIFY(importFolder(db->conninfo(), first, {}, false).ok());

        const Result<ServerTransfer::Imported> refused =
            importFolder(db->conninfo(), second, {}, false);
        // The refusal's reason must both say the ledger is not empty and name the --replace
        // option, and the 3 records must still be there.
        QVERIFY(!refused.ok());
        QVERIFY2(refused.reason().contains(u"空ではありません"_s) &&
                     refused.reason().contains(u"--replace"_s),
                 qPrintable(refused.reason()));
        QCOMPARE(rows(db->conninfo(), u"SELECT count(*) FROM miltona.records"_s), u"3"_s);

        // With replacing asked for, the same second folder goes in.
        QVERIFY(importFolder(db->conninfo(), second, {}, true).ok());
        const QString back = dir.filePath(u"back"_s);
        QVERIFY(exportFolder(db->conninfo(), back, true, false).ok());
        // The export equals other exactly: nothing of one is left, and since other had no office
        // file, none comes back.
        QCOMPARE(filesIn(back), other.byName());

        // A ledger the clerks have worked in is never replaced by an import.
        QVERIFY(rows(db->conninfo(),
                     u"INSERT INTO miltona.change_history (sequence, made_at,"
                     u" utc_offset_seconds, os_user, computer, kind, book, timeliness,"
                     u" previous_digest, digest, entry) VALUES (1, now(), 32400, 'sato', 'desk1',"
                     u" 2, 1, 0, decode(repeat('00', 32), 'hex'), decode(repeat('11', 32), 'hex'),"
                     u" '\\x00') RETURNING sequence"_s) == u"1"_s);
        // A replacing import of first after the change-history row is inserted must fail, naming
        // one change-history entry.
        const Result<ServerTransfer::Imported> kept = importFolder(db->conninfo(), first, {}, true);
        QVERIFY(!kept.ok());
        QVERIFY2(kept.reason().contains(u"変更履歴が1件"_s), qPrintable(kept.reason()));
        // The 2 records of other are still there, so the refused replace changed nothing.
        QCOMPARE(rows(db->conninfo(), u"SELECT count(*) FROM miltona.records"_s), u"2"_s);
    }

    // Bytes and names that SQL would take for its own quotes, separators, escapes or
    // placeholders reach the server as values and come back unchanged.
    void valuesStayValues_data()
    {
        // name is the raw bytes put into the record, shown is the text the server is expected to
        // hold for them, and yearName is the year file's name.
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("yearName");

        QTest::newRow("quotes") << QByteArray("O'Brien \"Ltd\"") << u"O'Brien \"Ltd\""_s
                                << u"O'Brien.dat"_s;
        QTest::newRow("statement")
            << QByteArray("'); DELETE FROM x; --") << u"'); DELETE FROM x; --"_s
            << u"a'; DROP TABLE miltona.records; --.dat"_s;
        QTest::newRow("backslashes")
            << QByteArray("a\\'b\\\\c E'\\x00'") << u"a\\'b\\\\c E'\\x00'"_s << u"b'a;c.dat"_s;
        QTest::newRow("placeholders")
            << QByteArray("? $1 :name %s") << u"? $1 :name %s"_s << u"? $1 %s.dat"_s;
        // The explicit length 5 keeps both NULs; the server shows them as U+FFFD, yet the files
        // must still come back byte for byte.
        QTest::newRow("beside NUL bytes")
            << QByteArray("'\0;\0\\", 5) << u"'\uFFFD;\uFFFD\\"_s << u"nul;.dat"_s;
    }

    // The same bytes go in as a name, as remarks and as an office address, and the row's yearName
    // names the year file, all through the import and back out.
    void valuesStayValues()
    {
        QFETCH(QByteArray, name);
        QFETCH(QString, yearName);
        const std::unique_ptr<TestServer::Database> db = newLedger(*m_server);
        QVERIFY(db);
        Rec r;
        r.EntrustName = name;
        r.Remarks = name;
        const QByteArray data = record(r);
        // A copy with turn number 40 becomes the closed year, period 1, and leads the history
        // ahead of the current record.
        Rec closed = r;
        closed.TurnNum = 40;
        // The office file cannot hold a double quote inside a text.
        const QByteArray address = QByteArray(name).replace('"', "");
        // The history is the closed record followed by the current one, so period 2 is the current
        // period that the query below reads.
        const OfficeFiles files{data,
                                record(closed) + data,
                                officeFile(address),
                                {yearFile(yearName, record(closed), officeFile(address))}};
        QTemporaryDir dir;
        const QStringList years = layOut(files, dir.filePath(u"from"_s), dir.filePath(u"y"_s));
        const Result<ServerTransfer::Imported> imported =
            importFolder(db->conninfo(), dir.filePath(u"from"_s), years, false);
        QVERIFY2(imported.ok(), qPrintable(imported.reason()));
        QTEST(rows(db->conninfo(), u"SELECT entrust_name FROM miltona.records WHERE"
                                   u" period_no = 2"_s),
              "shown");
        // The year file's name must reach periods unchanged, quotes, semicolons and all.
        QCOMPARE(rows(db->conninfo(), u"SELECT year_file_name FROM miltona.periods WHERE"
                                      u" period_no = 1"_s),
                 yearName);
        const QString back = dir.filePath(u"back"_s);
        const Result<QStringList> exported = exportFolder(db->conninfo(), back, true, false);
        QVERIFY2(exported.ok(), qPrintable(exported.reason()));
        QCOMPARE(filesIn(back), files.byName());
    }

    // A year file's name comes from the server, where anyone with access to the tables could
    // have put anything: it never leads out of the folder or onto the folder's own files.
    void unsafeYearNameFromServer_data()
    {
        // Each name is written into the server directly, past the import, and the export must
        // refuse it.
        QTest::addColumn<QString>("name");
        QTest::newRow("up a folder") << u"../outside.dat"_s;
        QTest::newRow("into a folder") << u"sub/inside.dat"_s;
        QTest::newRow("absolute") << u"/tmp/elsewhere.dat"_s;
        // The data file's name in other letter case must be refused too, as must the journal and
        // the office file names below.
        QTest::newRow("the data file") << u"vandrel01.DAT"_s;
        QTest::newRow("the journal") << u"miltona.journal"_s;
        QTest::newRow("the office file") << u"officereg.csv"_s;
        QTest::newRow("a line break") << u"two\nlines.dat"_s;
    }

    // A name taken from the server must neither lead out of the target folder nor land on one of
    // the folder's own files.
    void unsafeYearNameFromServer()
    {
        QFETCH(QString, name);
        const std::unique_ptr<TestServer::Database> db = newLedger(*m_server);
        QVERIFY(db);
        const QByteArray a = records(1, 2, "A");
        QTemporaryDir dir;
        const QStringList years =
            layOut(OfficeFiles{QByteArray(), a, officeFile(), {yearFile(u"a.dat"_s, a)}},
                   dir.filePath(u"from"_s), dir.filePath(u"y"_s));
        // A plain import first, so period 1 exists with a year file name to overwrite.
        QVERIFY(importFolder(db->conninfo(), dir.filePath(u"from"_s), years, false).ok());
        const std::unique_ptr<ServerConnection> admin = connectTo(db->conninfo());
        QVERIFY(admin);
        // The name goes in as parameter $1, so the UPDATE stores it exactly as the row gives it.
        QVERIFY(
            admin
                ->execute(u"UPDATE miltona.periods SET year_file_name = $1 WHERE period_no = 1"_s,
                          {name}, QString())
                .ok());

        const QString back = dir.filePath(u"back/inner"_s);
        const Result<QStringList> exported = exportFolder(db->conninfo(), back, true, false);
        // The refusal must name the year file's name and end by saying nothing was written; the
        // target folder is not even made.
        QVERIFY(!exported.ok());
        QVERIFY2(exported.reason().contains(u"年度ファイルの名前"_s) &&
                     exported.reason().endsWith(u"何も書き出していません。"_s),
                 qPrintable(exported.reason()));
        QVERIFY(!QFileInfo::exists(back));
        QVERIFY(!QFileInfo::exists(dir.filePath(u"back/outside.dat"_s)));
        // Without the year files the rest comes back.
        QVERIFY(exportFolder(db->conninfo(), back, false, false).ok());
        // Only the data, history and office files come back once year files are left out.
        QCOMPARE(filesIn(back).keys(),
                 (QStringList{u"OfficeReg.csv"_s, u"Vandrel01.dat"_s, u"Vandrel_Bup.dat"_s}));
    }

    // The import is one transaction: a server that goes away before it is committed leaves
    // the ledger as it was, and the user is told why in Japanese, with the server's words.
    void serverGoneMidImport_data()
    {
        // true stops a whole cluster; false ends the import's connection from the server side.
        QTest::addColumn<bool>("haltServer");
        QTest::newRow("server stopped") << true;
        QTest::newRow("connection ended by the server") << false;
    }

    // importFolder calls goAway at its steps; at the second call the server goes away, and the
    // import must fail, explain itself and leave every table empty.
    void serverGoneMidImport()
    {
        QFETCH(bool, haltServer);
        QString reason;
        bool missing = false;
        // A server of its own, so that stopping it disturbs no other test.
        std::unique_ptr<TestCluster> cluster;
        // The server pointer is copied so the goAway lambda, which captures by reference, can call
        // runAsAdmin on it.
        const TestServer* server = m_server;
        std::unique_ptr<TestServer::Database> db;
        // The stopped server is a cluster of its own, so stopping it leaves m_server and the other
        // tests running.
        if (haltServer) {
            cluster = TestCluster::start(reason, missing);
            QVERIFY2(cluster, qPrintable(reason));
        } else {
            db = newLedger(*m_server);
            QVERIFY(db);
        }
        const QString conninfo = haltServer ? cluster->conninfo() : db->conninfo();
        // A fresh cluster does not come from newLedger, so its schema is made here before the
        // import.
        if (haltServer) {
            const std::unique_ptr<ServerConnection> c = connectTo(conninfo);
            QVERIFY(c);
            QVERIFY(ServerSchema::init(*c).ok());
        }
        QTemporaryDir dir;
        // 450 records, for an import with more than one step for goAway to count.
        const QByteArray many = records(1, 450, "A");
        layOut(OfficeFiles{many, many, officeFile(), {}}, dir.path(), dir.filePath(u"y"_s));

        int steps = 0;
        const auto goAway = [&] {
            // Only the second step acts; later calls do nothing, so the server is stopped or cut
            // off just once.
            if (++steps != 2)
                return;
            if (haltServer) {
                QVERIFY(cluster->halt());
            } else {
                // Every connection to this database but the admin one running this query is ended;
                // runAsAdmin returns empty text on success.
                const QString ended = server->runAsAdmin(
                    u"SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = '"_s +
                    db->name() + u"' AND pid <> pg_backend_pid()"_s);
                QVERIFY2(ended.isEmpty(), qPrintable(ended));
            }
        };
        const Result<ServerTransfer::Imported> imported =
            importFolder(conninfo, dir.path(), {}, false, goAway);
        // At least two steps prove that the server went away during the import and not before it.
        QVERIFY(steps >= 2);
        QVERIFY(!imported.ok());
        // The reason starts with the import's failure, says the connection was lost, quotes the
        // server's own reply, and ends by saying nothing was written.
        QVERIFY2(imported.reason().startsWith(u"サーバーの台帳に取り込めませんでした。"_s) &&
                     imported.reason().contains(u"サーバーとの接続が切れました。"_s) &&
                     imported.reason().contains(u"（サーバーの応答: "_s) &&
                     imported.reason().endsWith(u"何も書き込んでいません。"_s),
                 qPrintable(imported.reason()));

        // The stopped cluster is started again so the tables can be read.
        if (haltServer)
            QVERIFY(cluster->resume());
        // All four tables are still empty, so nothing of the interrupted transaction was
        // committed.
        QCOMPARE(rows(conninfo, u"SELECT (SELECT count(*) FROM miltona.periods),"
                                u" (SELECT count(*) FROM miltona.records),"
                                u" (SELECT count(*) FROM miltona.history_records),"
                                u" (SELECT count(*) FROM miltona.office)"_s),
                 u"0|0|0|0"_s);
        // Nothing half is left in the way: the same import goes through now.
        QVERIFY(importFolder(conninfo, dir.path(), {}, false).ok());
        // The retried import pairs all 450 records, so nothing from the first attempt is in its
        // way.
        QCOMPARE(rows(conninfo, u"SELECT count(*) FROM miltona.history_records"_s), u"450"_s);
    }

private:
    // Passed to MILTONA_REQUIRE_SERVER in initTestCase, the only place this class gives it a
    // value; each test builds its ledgers on it.
    TestServer* m_server = nullptr;
};

QTEST_GUILESS_MAIN(ServerTransferTest)
#include "tst_servertransfer.moc"
