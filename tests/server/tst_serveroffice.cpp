// The office data kept on the server through the ledger store: saved as the office's own file
// holds it, read back alike on every desk, saved over by one desk at a time, kept for a closed
// period, and exported as the file the data folder would hold.

#include "ServerFixtures.h"
#include "ServerTestCase.h"
#include "core/office/OfficeFile.h"
#include "core/print/PrintOffice.h"
#include "core/server/ServerLedgerStore.h"
#include "core/store/DataFolder.h"
#include "core/store/FileLedgerStore.h"

#include <QTemporaryDir>
#include <QTest>

#include <barrier>
#include <thread>

using namespace Qt::Literals::StringLiterals;
using namespace ServerFixtures;
using namespace ServerTestCase;
using Kind = StoreFailure::Kind;
using State = OfficeData::State;

namespace {

// The twelve accountant names as OfficeReg.csv's tenth line.
QByteArray nameLine(const QList<QByteArray>& names)
{
    // Missing names become "" because QList::value returns an empty array past the end. The line
    // always has twelve quoted fields.
    QByteArrayList quoted;
    for (int i = 0; i < 12; ++i)
        quoted << '"' + names.value(i) + '"';
    return quoted.join(',') + "\r\n";
}

// The twelve retirement lines, one quoted text each, padded with empty texts the same way as
// nameLine.
QByteArray retireLines(const QList<QByteArray>& texts)
{
    QByteArray lines;
    for (int i = 0; i < 12; ++i)
        lines += '"' + texts.value(i) + "\"\r\n";
    return lines;
}

// A file that does not parse gives a default OfficeRecord after a warning. The comparison that
// uses it then fails visibly.
OfficeRecord parsed(const QByteArray& bytes)
{
    const Result<OfficeRecord> read = OfficeFile::parse(bytes);
    if (!read.ok())
        qWarning("%s", qPrintable(read.reason()));
    return read.ok() ? read.value() : OfficeRecord();
}

// The values import writes beside the bytes, as text: the office row and the accountants.
QString columnsOf(const QString& conninfo)
{
    // Both queries are joined into one text, so comparing two databases checks the office row and
    // every accountant slot at once.
    return rows(conninfo, u"SELECT period_from_year, period_to_year, period_from_month,"
                          u" period_to_month, period_from_day, period_to_day, corporation,"
                          u" office_address, office_name FROM miltona.office"_s) +
           u" / "_s +
           rows(conninfo,
                u"SELECT slot, name, retire_text FROM miltona.office_accountants ORDER BY slot"_s);
}

// The bytes are fetched as binary rows, so they come back exactly as stored. Anything other than
// one office row gives a marker text that no file equals.
QByteArray storedBytes(const QString& conninfo)
{
    const std::unique_ptr<ServerConnection> connection = connectTo(conninfo);
    if (!connection)
        return "(no connection)";
    const Result<ServerRows> read = connection->run(u"SELECT file_bytes FROM miltona.office"_s, {},
                                                    QString(), ServerConnection::Rows::Binary);
    if (!read.ok() || read.value().count() != 1)
        return "(no office row)";
    return read.value().bytes(0, 0);
}

} // namespace

// Needed for the optional office copy used as a column in closedPeriodKeepsItsOfficeData_data.
Q_DECLARE_METATYPE(std::optional<QByteArray>)

class ServerOfficeTest final : public QObject {
    Q_OBJECT

private slots:
    // With no PostgreSQL installed, every test in this class is skipped here.
    void initTestCase() { MILTONA_REQUIRE_SERVER(m_server); }

    void savedAsTheFileHoldsIt_data();
    void savedAsTheFileHoldsIt();
    void oneOfTwoSavesOverOneReadWins_data();
    void oneOfTwoSavesOverOneReadWins();
    void closedPeriodKeepsItsOfficeData_data();
    void closedPeriodKeepsItsOfficeData();
    void exportGivesTheSavedFile();
    void printTakesTheViewsOfficeData_data();
    void printTakesTheViewsOfficeData();
    void officeThatCannotBeStoredWritesNothing();

private:
    // A fresh ledger plus a new clerk role. The store under test connects as the clerk, while the
    // test's own imports and inspection queries use the database's conninfo. m_clerk holds only
    // the latest clerk, replacing the one before.
    std::unique_ptr<TestServer::Database> ledgerWithClerk(QString& conninfo)
    {
        std::unique_ptr<TestServer::Database> db = newLedger(*m_server);
        if (!db)
            return nullptr;
        m_clerk = m_server->newClerk(m_reason);
        if (!m_clerk) {
            qWarning("%s", qPrintable(m_reason));
            return nullptr;
        }
        conninfo = db->conninfoAs(m_clerk->name());
        return db;
    }

    TestServer* m_server = nullptr;
    std::unique_ptr<TestServer::Clerk> m_clerk;
    QString m_reason;
};

void ServerOfficeTest::savedAsTheFileHoldsIt_data()
{
    QTest::addColumn<QByteArray>("file"); // OfficeReg.csv as the office's program writes it
    QTest::addColumn<bool>("saveOverImported");

    const QByteArray corporation = officeFile();
    // An individual practice, Reiwa, with texts in half-width katakana (ﾐﾙﾄﾅ) and a retirement.
    const QByteArray individual = "1\r\n1\r\n1\r\n12\r\n1\r\n31\r\n#FALSE#\r\n\"" + Chiyoda +
                                  "\"\r\n\"" + hx("d0d9c4c5") + "\"\r\n" +
                                  nameLine({"Ito", "", "Kato"}) + retireLines({"", "", "R1.6.30"});
    QTest::newRow("corporation, first save") << corporation << false;
    QTest::newRow("individual, first save") << individual << false;
    QTest::newRow("corporation over an imported one") << corporation << true;
    QTest::newRow("individual over an imported one") << individual << true;
}

void ServerOfficeTest::savedAsTheFileHoldsIt()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, saveOverImported);

    // What import makes of the same file: the columns to match.
    QTemporaryDir dir;
    const QString folder = dir.filePath(u"office"_s);
    // Only the office file is laid out, with no data, history or year files.
    layOut(OfficeFiles{std::nullopt, std::nullopt, file, {}}, folder, dir.filePath(u"y"_s));
    const std::unique_ptr<TestServer::Database> imported = newLedger(*m_server);
    QVERIFY(imported);
    // This second database is only a reference: it holds the columns that import writes for the
    // same file.
    QVERIFY(importFolder(imported->conninfo(), folder, {}, false).ok());

    QString conninfo;
    const std::unique_ptr<TestServer::Database> db = ledgerWithClerk(conninfo);
    QVERIFY(db);
    // Importing another office first gives a saved row at version 1, so the save must replace
    // every value.
    if (saveOverImported) {
        // Another office's data first: every value is written over, none left from before.
        const QString other = dir.filePath(u"other"_s);
        layOut(OfficeFiles{std::nullopt, std::nullopt, officeFile(Milton), {}}, other,
               dir.filePath(u"y2"_s));
        QVERIFY(importFolder(db->conninfo(), other, {}, false).ok());
    }
    const ServerLedgerStore store(conninfo);
    const StoreResult<OfficeData> before = store.officeData(LedgerView::current());
    QVERIFY2(before.ok(), qPrintable(before.reason()));
    // A fresh ledger reads as Missing at version 0. After the import it reads as Read at version
    // 1.
    QCOMPARE(before.value().state, saveOverImported ? State::Read : State::Missing);
    QCOMPARE(before.value().version, qint64(saveOverImported ? 1 : 0));

    const OfficeRecord office = parsed(file);
    // The version just read is passed as the expected one, and each save raises it by one: 0 to 1,
    // or 1 to 2.
    const StoreResult<OfficeSaved> saved = store.saveOffice(office, before.value().version);
    QVERIFY2(saved.ok(), qPrintable(saved.reason()));
    QCOMPARE(saved.value().version, qint64(saveOverImported ? 2 : 1));
    QVERIFY(saved.value().keptAs.isEmpty());

    // The bytes are the file's own, those the file store writes, and the values are import's.
    QCOMPARE(storedBytes(db->conninfo()), file);
    QCOMPARE(storedBytes(db->conninfo()), OfficeFile::saveBytes(office).value());
    // The columns beside the bytes must equal what import derives, so nothing from the other
    // office survives.
    QCOMPARE(columnsOf(db->conninfo()), columnsOf(imported->conninfo()));

    // Another desk reads what was saved, with the version to save over.
    const ServerLedgerStore desk(conninfo);
    const StoreResult<OfficeData> read = desk.officeData(LedgerView::current());
    QVERIFY2(read.ok(), qPrintable(read.reason()));
    QCOMPARE(read.value().state, State::Read);
    QCOMPARE(read.value().office, office);
    QCOMPARE(read.value().version, saved.value().version);
    // The data lives on the server, so there is no file path to report.
    QVERIFY(read.value().path.isEmpty());
    // The history of every period prints with the same data.
    QCOMPARE(desk.officeData(LedgerView::history()).value().office, office);
}

void ServerOfficeTest::oneOfTwoSavesOverOneReadWins_data()
{
    QTest::addColumn<bool>("officeThere"); // the two desks read a saved office, or none yet
    QTest::addColumn<bool>("atOnce");      // both saves sent together, or one after the other

    QTest::newRow("first save, one after the other") << false << false;
    QTest::newRow("first save, at once") << false << true;
    QTest::newRow("saved office, one after the other") << true << false;
    QTest::newRow("saved office, at once") << true << true;
}

void ServerOfficeTest::oneOfTwoSavesOverOneReadWins()
{
    QFETCH(bool, officeThere);
    QFETCH(bool, atOnce);

    QString conninfo;
    const std::unique_ptr<TestServer::Database> db = ledgerWithClerk(conninfo);
    QVERIFY(db);
    const OfficeRecord original = parsed(officeFile());
    // Saving at version 0 leaves the office at version 1 before the two desks read.
    if (officeThere)
        QVERIFY(ServerLedgerStore(conninfo).saveOffice(original, 0).ok());

    const ServerLedgerStore first(conninfo);
    const ServerLedgerStore second(conninfo);
    const StoreResult<OfficeData> readFirst = first.officeData(LedgerView::current());
    const StoreResult<OfficeData> readSecond = second.officeData(LedgerView::current());
    QVERIFY(readFirst.ok() && readSecond.ok());
    // Both desks hold the same version, so each save expects the same starting point and only one
    // can be accepted.
    QCOMPARE(readFirst.value().version, readSecond.value().version);

    OfficeRecord a = original;
    a.OfficeName = u"Ａ事務所"_s;
    OfficeRecord b = original;
    b.OfficeName = u"Ｂ事務所"_s;
    // b also differs in the sixth accountant slot, so the accountants table shows which save won.
    b.AccountantName[5] = u"Kato"_s;
    std::optional<StoreResult<OfficeSaved>> savedA;
    std::optional<StoreResult<OfficeSaved>> savedB;
    if (atOnce) {
        // Both threads wait at the barrier before saving, so the two saves are sent as close
        // together as the test can make them. The join comes before any result is inspected.
        std::barrier ready(2);
        std::thread other([&] {
            ready.arrive_and_wait();
            savedB = second.saveOffice(b, readSecond.value().version);
        });
        ready.arrive_and_wait();
        savedA = first.saveOffice(a, readFirst.value().version);
        other.join();
    } else {
        savedA = first.saveOffice(a, readFirst.value().version);
        savedB = second.saveOffice(b, readSecond.value().version);
    }

    // Exactly one went through; the other was told of the change and wrote nothing.
    QVERIFY2(savedA->ok() != savedB->ok(),
             qPrintable(savedA->reason() + u" / "_s + savedB->reason()));
    const StoreResult<OfficeSaved>& lost = savedA->ok() ? *savedB : *savedA;
    QCOMPARE(lost.kind(), Kind::ChangedUnderneath);
    const OfficeRecord& won = savedA->ok() ? a : b;
    QCOMPARE(storedBytes(db->conninfo()), OfficeFile::saveBytes(won).value());
    // Slots in the table count from 1, so slot 6 holds AccountantName[5]. In a's case that name is
    // empty and the query gives "".
    QCOMPARE(rows(db->conninfo(), u"SELECT name FROM miltona.office_accountants WHERE slot = 6"_s),
             won.AccountantName[5]);
    // For example, with an office already there both desks read version 1, so the winner's version
    // is 2. On a first save it is 1.
    const qint64 wonVersion = readFirst.value().version + 1;
    QCOMPARE(rows(db->conninfo(), u"SELECT row_version FROM miltona.office"_s),
             QString::number(wonVersion));

    // Read again, the losing desk saves over the winner's data.
    const ServerLedgerStore& loser = savedA->ok() ? second : first;
    const StoreResult<OfficeData> again = loser.officeData(LedgerView::current());
    QCOMPARE(again.value().office, won);
    QCOMPARE(again.value().version, wonVersion);
    const OfficeRecord& typed = savedA->ok() ? b : a;
    // With the version it has just read, the losing desk's save is accepted.
    const StoreResult<OfficeSaved> resaved = loser.saveOffice(typed, again.value().version);
    QVERIFY2(resaved.ok(), qPrintable(resaved.reason()));
    QCOMPARE(storedBytes(db->conninfo()), OfficeFile::saveBytes(typed).value());
    // The winner's own version is out of date now.
    const ServerLedgerStore& winner = savedA->ok() ? first : second;
    // The resave raised the version past wonVersion, so the winner's old version is now refused.
    QCOMPARE(winner.saveOffice(won, wonVersion).kind(), Kind::ChangedUnderneath);
    // Nothing of this went into the change history, which is for the records.
    QCOMPARE(rows(db->conninfo(), u"SELECT count(*) FROM miltona.change_history"_s), u"0"_s);
}

void ServerOfficeTest::closedPeriodKeepsItsOfficeData_data()
{
    QTest::addColumn<std::optional<QByteArray>>("copy"); // beside the year file at import
    QTest::addColumn<QString>("year");                   // the view, as the window names it

    // The year is named with a folder in front, and the imported copy is still expected to be
    // found for it.
    QTest::newRow("copy imported")
        << std::optional<QByteArray>(officeFile(Chiyoda)) << u"/anywhere/処理簿_平成29年度.dat"_s;
    QTest::newRow("no copy imported") << std::optional<QByteArray>() << u"処理簿_平成29年度.dat"_s;
    // No year file of this name is imported. The test closes this year itself through renew.
    QTest::newRow("closed on the server") << std::optional<QByteArray>() << u"H30.dat"_s;
}

void ServerOfficeTest::closedPeriodKeepsItsOfficeData()
{
    QFETCH(std::optional<QByteArray>, copy);
    QFETCH(QString, year);

    QTemporaryDir dir;
    const QString folder = dir.filePath(u"office"_s);
    const QByteArray c = records(1, 2, "C");
    // The history is the closed year's three records followed by the current two. The year file
    // holds the closed year's records, with or without an office copy beside it.
    const QStringList yearPaths =
        layOut(OfficeFiles{c,
                           records(1, 3, "A") + c,
                           officeFile(),
                           {{u"処理簿_平成29年度.dat"_s, records(1, 3, "A"), copy}}},
               folder, dir.filePath(u"years"_s));
    QString conninfo;
    const std::unique_ptr<TestServer::Database> db = ledgerWithClerk(conninfo);
    QVERIFY(db);
    const Result<ServerTransfer::Imported> imported =
        importFolder(db->conninfo(), folder, yearPaths, false);
    QVERIFY2(imported.ok(), qPrintable(imported.reason()));

    const ServerLedgerStore store(conninfo);
    // The office data saved before the year closes is the one kept with it; a later save is
    // the next period's.
    OfficeRecord atClosing = parsed(officeFile());
    atClosing.OfficeName = u"年度末の事務所"_s;
    const bool closesHere = year == u"H30.dat"_s;
    if (closesHere) {
        // Version 1 is the one the import left. The save after renew passes version 2, so renew is
        // expected to leave the office version as this save left it.
        QVERIFY(store.saveOffice(atClosing, 1).ok());
        const StoreResult<QString> renewed = store.renew(year);
        QVERIFY2(renewed.ok(), qPrintable(renewed.reason()));
        OfficeRecord next = atClosing;
        next.OfficeName = u"翌年度の事務所"_s;
        QVERIFY(store.saveOffice(next, 2).ok());
    }

    const StoreResult<OfficeData> read = store.officeData(LedgerView::closedYear(year));
    QVERIFY2(read.ok(), qPrintable(read.reason()));
    QVERIFY(read.value().path.isEmpty());
    // Version 0 is expected for every closed-year read, whatever state it reports.
    QCOMPARE(read.value().version, qint64(0));
    if (closesHere) {
        QCOMPARE(read.value().state, State::Read);
        QCOMPARE(read.value().office, atClosing);
    } else if (copy) {
        QCOMPARE(read.value().state, State::Read);
        QCOMPARE(read.value().office, parsed(*copy));
    } else {
        QCOMPARE(read.value().state, State::Missing);
        // A closed year with no office data reads as Missing, with a reason to show in its place.
        QVERIFY(!read.value().reason.isEmpty());
    }
    // A year the ledger does not have is refused with its name.
    const StoreResult<OfficeData> none = store.officeData(LedgerView::closedYear(u"H01.dat"_s));
    QVERIFY(!none.ok());
    QVERIFY2(none.reason().contains(u"H01.dat"_s), qPrintable(none.reason()));
}

void ServerOfficeTest::exportGivesTheSavedFile()
{
    QString conninfo;
    const std::unique_ptr<TestServer::Database> db = ledgerWithClerk(conninfo);
    QVERIFY(db);
    const QByteArray file = officeFile(Chiyoda);
    const OfficeRecord office = parsed(file);
    const StoreResult<OfficeSaved> saved = ServerLedgerStore(conninfo).saveOffice(office, 0);
    QVERIFY2(saved.ok(), qPrintable(saved.reason()));

    QTemporaryDir dir;
    const QString folder = dir.filePath(u"exported"_s);
    // Years off and replace off: only the data folder's own files are written.
    const Result<QStringList> exported = exportFolder(db->conninfo(), folder, false, false);
    QVERIFY2(exported.ok(), qPrintable(exported.reason()));
    // The exported office file is the saved bytes, and the file store reads the same record back
    // from it.
    QCOMPARE(readFile(DataFolder(folder).officeFile()), file);
    const StoreResult<OfficeData> read =
        FileLedgerStore(DataFolder(folder)).officeData(LedgerView::current());
    QVERIFY(read.ok());
    QCOMPARE(read.value().state, State::Read);
    QCOMPARE(read.value().office, office);
}

void ServerOfficeTest::printTakesTheViewsOfficeData_data()
{
    // ViewMode is passed as an int, and the test converts it back.
    QTest::addColumn<int>("view"); // ViewMode
    QTest::addColumn<QString>("year");
    QTest::addColumn<QByteArray>("address"); // of the office data printed, in code page 932
    QTest::addColumn<bool>("withPeriod");
    QTest::addColumn<QString>("noteStart");

    QTest::newRow("current period") << int(ViewMode::DataView) << QString() << Tokyo << true
                                    << u"作成期間と作成者は事務所データから印刷します。"_s;
    QTest::newRow("closed year with its copy")
        << int(ViewMode::YearFileView) << u"/desk/処理簿_平成29年度.dat"_s << Chiyoda << true
        << u"作成期間と作成者は、年度更新で保存した事務所データの写しから印刷します。"_s;
    // With no copy for this year, the current office data (Tokyo) is printed without its period.
    // The note is expected to begin with PrintOffice::CurrentNote.
    QTest::newRow("closed year without a copy")
        << int(ViewMode::YearFileView) << u"処理簿_平成28年度.dat"_s << Tokyo << false
        << PrintOffice::CurrentNote + u"\nサーバーの台帳にはこの年度の事務所データの写しが"_s;
    QTest::newRow("all periods") << int(ViewMode::AllPeriodsView) << QString() << Tokyo << false
                                 << u"作成者は事務所データから印刷します。"_s;
}

void ServerOfficeTest::printTakesTheViewsOfficeData()
{
    QFETCH(int, view);
    QFETCH(QString, year);
    QFETCH(QByteArray, address);
    QFETCH(bool, withPeriod);
    QFETCH(QString, noteStart);

    QTemporaryDir dir;
    const QString folder = dir.filePath(u"office"_s);
    const QByteArray a = records(1, 2, "A");
    const QByteArray b = records(1, 2, "B");
    const QByteArray c = records(1, 2, "C");
    // Two closed years, of which only the later one has an office copy, with the Chiyoda address.
    const QStringList yearPaths =
        layOut(OfficeFiles{c,
                           a + b + c,
                           officeFile(),
                           {{u"処理簿_平成28年度.dat"_s, a, std::nullopt},
                            {u"処理簿_平成29年度.dat"_s, b, officeFile(Chiyoda)}}},
               folder, dir.filePath(u"years"_s));
    QString conninfo;
    const std::unique_ptr<TestServer::Database> db = ledgerWithClerk(conninfo);
    QVERIFY(db);
    QVERIFY(importFolder(db->conninfo(), folder, yearPaths, false).ok());

    const PrintOffice::Choice choice =
        PrintOffice::byDefault(ViewMode(view), ServerLedgerStore(conninfo), year);
    QVERIFY(choice.office);
    QCOMPARE(choice.office->OfficeAddress, parsed(officeFile(address)).OfficeAddress);
    // A period that is not printed is expected to be left as a default Period.
    QCOMPARE(choice.office->period == Period{}, !withPeriod);
    if (withPeriod)
        QCOMPARE(choice.office->period.PeriodFromYear, qint16(30));
    QVERIFY2(choice.note.startsWith(noteStart), qPrintable(choice.note));
    // No file to start another choice from: the data is the server's.
    QVERIFY(choice.path.isEmpty());
    QVERIFY2(choice.source.startsWith(u"事務所データ：サーバーの"_s), qPrintable(choice.source));
}

void ServerOfficeTest::officeThatCannotBeStoredWritesNothing()
{
    QString conninfo;
    const std::unique_ptr<TestServer::Database> db = ledgerWithClerk(conninfo);
    QVERIFY(db);
    const ServerLedgerStore store(conninfo);
    QVERIFY(store.saveOffice(parsed(officeFile()), 0).ok());
    // A double quote has no place in the file; the server keeps what it had.
    OfficeRecord quoted = parsed(officeFile());
    quoted.OfficeName = u"\"Milton\""_s;
    // Version 1 is current, so this save would otherwise be accepted. Only the quote in the name
    // refuses it.
    const StoreResult<OfficeSaved> refused = store.saveOffice(quoted, 1);
    QVERIFY(!refused.ok());
    QCOMPARE(refused.kind(), Kind::NotStorable);
    QVERIFY2(refused.reason().startsWith(u"事務所データを保存できませんでした。"_s),
             qPrintable(refused.reason()));
    // After the refusal both the bytes and row_version are unchanged, so the refused save wrote
    // nothing.
    QCOMPARE(storedBytes(db->conninfo()), officeFile());
    QCOMPARE(rows(db->conninfo(), u"SELECT row_version FROM miltona.office"_s), u"1"_s);
}

QTEST_GUILESS_MAIN(ServerOfficeTest)
#include "tst_serveroffice.moc"
