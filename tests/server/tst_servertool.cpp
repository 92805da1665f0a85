// miltona-ledger server init / import / export run as a process, as an office runs them: the
// whole way onto a server and back, what is refused and how it is said.

#include "ServerFixtures.h"
#include "ServerTestCase.h"
#include "core/history/ChangeFile.h"

#include "core/startup/InstanceLock.h"
#include "core/store/DataFolder.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace ServerFixtures;
using namespace ServerTestCase;

namespace {

struct Run final {
    int code = -1;
    QString out;
    QString err;
};

Run tool(const QStringList& arguments, const QByteArray& input = {})
{
    QProcess process;
    process.start(QStringLiteral(MILTONA_LEDGER_BIN), arguments);
    process.write(input);
    process.closeWriteChannel();
    Run run;
    if (!process.waitForFinished(120'000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

} // namespace

class ServerToolTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { MILTONA_REQUIRE_SERVER(m_server); }

    void throughTheServerAndBack()
    {
        QString reason;
        const std::unique_ptr<TestServer::Database> db = m_server->newDatabase(reason);
        QVERIFY2(db, qPrintable(reason));
        const QString conninfo = db->conninfo();

        Run run = tool({u"server"_s, u"init"_s, conninfo});
        QCOMPARE(run.code, 0);
        QVERIFY2(run.out.startsWith(u"サーバーに台帳を作成しました（版2）。"_s),
                 qPrintable(run.out));
        run = tool({u"server"_s, u"init"_s, conninfo});
        QCOMPARE(run.code, 0);
        QVERIFY2(run.out.startsWith(u"サーバーの台帳は既に最新の版（2）です。"_s),
                 qPrintable(run.out));

        const QByteArray a = records(1, 2, "A");
        const QByteArray c = records(1, 3, "C");
        const OfficeFiles files{withDeleted(c, 3),
                                a + c,
                                officeFile(),
                                {OfficeFiles::Year{u"処理簿_平成29年度.dat"_s, a, officeFile()}}};
        QTemporaryDir dir;
        const QString from = dir.filePath(u"from"_s);
        const QStringList years = layOut(files, from, dir.filePath(u"years"_s));
        run = tool(QStringList{u"server"_s, u"import"_s, conninfo, from, u"--year"_s} + years);
        QVERIFY2(run.code == 0, qPrintable(run.err));
        QCOMPARE(run.out, u"サーバーの台帳に取り込みました: データファイル3件、全期間の履歴5件、"
                          u"年度ファイル1個、期間2、事務所データあり。\n"_s);
        run = tool({u"server"_s, u"import"_s, conninfo, from});
        QCOMPARE(run.code, 2);
        QVERIFY2(run.err.contains(u"サーバーの台帳は空ではありません"_s), qPrintable(run.err));

        const QString back = dir.filePath(u"back"_s);
        run = tool({u"server"_s, u"export"_s, conninfo, back});
        QVERIFY2(run.code == 0, qPrintable(run.err));
        QVERIFY2(run.out.contains(u"閉じた期間の年度ファイルが1個あります。"_s),
                 qPrintable(run.out));
        QMap<QString, QByteArray> withoutYears = files.byName();
        withoutYears.remove(u"処理簿_平成29年度.dat"_s);
        withoutYears.remove(u"処理簿_平成29年度_事務所.csv"_s);
        QCOMPARE(filesIn(back), withoutYears);

        // Files that are there are not written over unasked: nothing is written then.
        const QByteArray changed = records(7, 1, "Z");
        QVERIFY(writeFile(QDir(back).filePath(u"Vandrel01.dat"_s), changed));
        run = tool({u"server"_s, u"export"_s, conninfo, back, u"--years"_s});
        QCOMPARE(run.code, 2);
        QVERIFY2(run.err.contains(u"Vandrel01.dat、Vandrel_Bup.dat、OfficeReg.csv"_s) &&
                     run.err.contains(u"--replace"_s),
                 qPrintable(run.err));
        QCOMPARE(readFile(QDir(back).filePath(u"Vandrel01.dat"_s)), changed);
        QVERIFY(!QFile::exists(QDir(back).filePath(u"処理簿_平成29年度.dat"_s)));

        // Told to, it replaces them and keeps what was there.
        run = tool({u"server"_s, u"export"_s, conninfo, back, u"--years"_s, u"--replace"_s});
        QVERIFY2(run.code == 0, qPrintable(run.err));
        QMap<QString, QByteArray> expected = files.byName();
        expected.insert(u"Vandrel01.dat.bak"_s, changed);
        expected.insert(u"Vandrel_Bup.dat.bak"_s, files.history.value());
        expected.insert(u"OfficeReg.csv.bak"_s, files.office.value());
        QCOMPARE(filesIn(back), expected);
    }

    // A ledger an older program made: refused until init brings it up to this version.
    void initBringsAnOlderLedgerUp()
    {
        QString reason;
        const std::unique_ptr<TestServer::Database> db = m_server->newDatabase(reason);
        QVERIFY2(db, qPrintable(reason));
        {
            const std::unique_ptr<ServerConnection> c = connectTo(db->conninfo());
            QVERIFY(c);
            QVERIFY(ServerSchema::init(*c, 1).ok());
        }
        QTemporaryDir dir;
        Run run = tool({u"server"_s, u"export"_s, db->conninfo(), dir.filePath(u"back"_s)});
        QCOMPARE(run.code, 2);
        QVERIFY2(run.err.contains(u"サーバーの台帳は古い版（1）です。先に「miltona-ledger server"
                                  u" init 接続先」で新しい版（2）にしてください。"_s),
                 qPrintable(run.err));
        run = tool({u"server"_s, u"init"_s, db->conninfo()});
        QCOMPARE(run.code, 0);
        QCOMPARE(run.out, u"サーバーの台帳を版1から版2にしました。\n"_s);
        run = tool({u"server"_s, u"export"_s, db->conninfo(), dir.filePath(u"back"_s)});
        QVERIFY2(run.code == 0, qPrintable(run.err));
    }

    void refused_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");

        QTest::newRow("no server command")
            << QStringList{u"server"_s} << u"init、import、export のいずれか"_s;
        QTest::newRow("init without a server") << QStringList{u"server"_s, u"init"_s}
                                               << u"使い方: miltona-ledger server init 接続先"_s;
        QTest::newRow("import without a folder")
            << QStringList{u"server"_s, u"import"_s, u"host=/nowhere"_s}
            << u"使い方: miltona-ledger server import"_s;
        QTest::newRow("--year without a file")
            << QStringList{u"server"_s, u"import"_s, u"host=/nowhere"_s, u"DIR"_s, u"--year"_s}
            << u"「--year」の後に年度ファイルを指定してください。"_s;
        QTest::newRow("--year twice")
            << QStringList{u"server"_s, u"import"_s, u"host=/nowhere"_s, u"DIR"_s,
                           u"--year"_s, u"a.dat"_s,  u"--year"_s,        u"b.dat"_s}
            << u"「server import」のオプション「--year」が二度指定されています。"_s;
        QTest::newRow("a year file where the folder goes")
            << QStringList{u"server"_s, u"import"_s, u"host=/nowhere"_s,
                           u"--year"_s, u"a.dat"_s,  u"DIR"_s}
            << u"使い方: miltona-ledger server import"_s;
        QTest::newRow("no such command of two words")
            << QStringList{u"server"_s, u"drop"_s, u"host=/nowhere"_s}
            << u"「server」のコマンドは init、import、export のいずれかです。"_s;
        QTest::newRow("an option of another command")
            << QStringList{u"server"_s, u"export"_s, u"host=/nowhere"_s,
                           u"DIR"_s,    u"--year"_s, u"x.dat"_s}
            << u"「server export」のオプション「--year」は使えません。"_s;
        QTest::newRow("a password")
            << QStringList{u"server"_s, u"init"_s, u"host=/nowhere password=secret"_s}
            << u"パスワードを書かないでください"_s;
        QTest::newRow("no such folder")
            << QStringList{u"server"_s, u"import"_s, u"host=/nowhere"_s, u"/nonexistent/folder"_s}
            << u"データフォルダー「/nonexistent/folder」がありません。"_s;
    }

    void refused()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        const Run run = tool(arguments);
        QCOMPARE(run.code, 2);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        QCOMPARE(run.err.count(u'\n'), 1);
        QVERIFY(run.out.isEmpty());
    }

    // add on a server registers what it registers in a data folder, line for line, with the
    // same answers: the files exported from the server are the folder's.
    void addAsIntoFolder()
    {
        const std::unique_ptr<TestServer::Database> db = newLedger(*m_server);
        QVERIFY(db);
        QString reason;
        const std::unique_ptr<TestServer::Clerk> clerk = m_server->newClerk(reason);
        QVERIFY2(clerk, qPrintable(reason));
        QTemporaryDir dir;
        const QString folder = dir.filePath(u"folder"_s);
        layOut(OfficeFiles{records(1, 3, "C"), records(1, 3, "C"), officeFile(), {}}, folder,
               dir.filePath(u"y"_s));
        QCOMPARE(tool({u"server"_s, u"import"_s, db->conninfo(), folder}).code, 0);

        const QByteArray work =
            R"("Devision": [1, 0, 0], "EntrustAddr": "東京都", "IsCorporation": -1,)"
            R"( "WorkYear": 30, "WorkMonth": 3, "WorkYearUnit": "月期",)"
            R"( "WorkContents": "法人税申告", "WorkDisposal": "filed", "NonAppendLetter": -1)";
        const QByteArray lines =
            "{" + work +
            R"(, "EntrustName": "New", "DoneYear": 30, "DoneMonth": 6, "DoneDay": 1})" + "\n{" +
            work + R"(, "EntrustName": "Early", "DoneYear": 29, "DoneMonth": 6, "DoneDay": 1})" +
            "\n{" + work +
            R"(, "TurnNum": 5, "EntrustName": "Typed", "DoneYear": 31, "DoneMonth": 3,)"
            R"( "DoneDay": 31})" +
            "\n";
        const Run intoFolder = tool({u"add"_s, folder}, lines);
        const Run intoServer =
            tool({u"add"_s, u"--server"_s, db->conninfoAs(clerk->name())}, lines);
        QCOMPARE(intoServer.out, u"登録しました: 整理番号 4\n登録しました: 整理番号 5\n"_s);
        QCOMPARE(intoServer.err, u"2行目: 「DoneYear」: 範囲外の数字が入力されました。\n"_s);
        QCOMPARE(intoServer.code, 2);
        QCOMPARE(intoFolder.out, intoServer.out);
        QCOMPARE(intoFolder.err, intoServer.err);
        QCOMPARE(intoFolder.code, intoServer.code);

        const QString back = dir.filePath(u"back"_s);
        QCOMPARE(tool({u"server"_s, u"export"_s, db->conninfo(), back}).code, 0);
        // The change history is each store's own: the folder keeps its file, the server its
        // table, each with the two entries of each registration.
        QMap<QString, QByteArray> folderFiles = filesIn(folder);
        const QByteArray folderChanges = folderFiles.take(ChangeFile::fileName());
        QCOMPARE(filesIn(back), folderFiles);
        const ChangeFile::Checked checked = ChangeFile::check(folderChanges);
        QVERIFY(checked.ok());
        QCOMPARE(checked.entries.size(), 4);
        QCOMPARE(rows(db->conninfo(), u"SELECT count(*), count(DISTINCT server_user)"
                                      u" FROM miltona.change_history"_s),
                 u"4|1"_s);
    }

    // The server's own words come with the reason in Japanese.
    void serverRefuses()
    {
        const Run run = tool({u"server"_s, u"init"_s, m_server->conninfo() + u" dbname=nothere"_s});
        QCOMPARE(run.code, 2);
        QVERIFY2(
            run.err.contains(u"に接続できませんでした。接続先（サーバー、データベース、"
                             u"利用者）と認証の設定を確かめてください。（サーバーの応答: "_s) &&
                run.err.contains(u"\"nothere\""_s),
            qPrintable(run.err));
    }

    // A folder the program runs on is neither read nor written.
    void folderInUse()
    {
        const std::unique_ptr<TestServer::Database> db = newLedger(*m_server);
        QVERIFY(db);
        QTemporaryDir dir;
        layOut(OfficeFiles{records(1, 1, "A"), records(1, 1, "A"), officeFile(), {}}, dir.path(),
               dir.filePath(u"y"_s));
        InstanceLock running{DataFolder(dir.path())};
        QVERIFY(running.tryLock());
        Run run = tool({u"server"_s, u"import"_s, db->conninfo(), dir.path()});
        QCOMPARE(run.code, 2);
        QVERIFY2(run.err.contains(u"Miltona は既にこのデータフォルダーで起動しています。"_s),
                 qPrintable(run.err));
        QCOMPARE(rows(db->conninfo(), u"SELECT count(*) FROM miltona.periods"_s), u"0"_s);
        run = tool({u"server"_s, u"export"_s, db->conninfo(), dir.path(), u"--replace"_s});
        QCOMPARE(run.code, 2);
        QVERIFY2(run.err.contains(u"Miltona は既にこのデータフォルダーで起動しています。"_s),
                 qPrintable(run.err));
        QCOMPARE(readFile(dir.filePath(u"Vandrel01.dat"_s)), records(1, 1, "A"));
    }

private:
    TestServer* m_server = nullptr;
};

QTEST_GUILESS_MAIN(ServerToolTest)
#include "tst_servertool.moc"
