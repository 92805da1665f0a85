// miltona-ledger add run as a process on a data folder, as an office loads work from another
// tool: each line registered as 登録 registers it, into the data file and the history, with the
// window's checks and messages and the line's number, and its entries in the change history; a
// refused line writes nothing, and the rest go on. The records expected are built here byte by
// byte.

#include "ToolFixtures.h"
#include "core/history/ChangeFile.h"
#include "core/startup/InstanceLock.h"
#include "core/store/DataFolder.h"
#include "support/FileBytes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// The record the line of work() below registers: a corporation's 法人税申告 for 東京都, no
// documents attached (so no certificate date), the first accountant.
QByteArray recordOf(qint32 turnNum, const QByteArray& name)
{
    QByteArray b(296, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = char((quint32(turnNum) >> (8 * i)) & 0xFF);
    put16(b, 6, 1);                                  // 1号
    putText(b, 12, 50, hx("938c8b9e9373"));          // 東京都
    putText(b, 62, 30, name);                        // the client
    put16(b, 92, -1);                                // a corporation
    put16(b, 96, 30);                                // 平成30年
    put16(b, 98, 3);                                 // 3月
    putText(b, 100, 6, hx("8c8e8afa"));              // 月期
    putText(b, 106, 30, hx("9640906c90c5905c8d90")); // 法人税申告
    putText(b, 136, 30, "filed");
    put16(b, 166, 30); // done 平成30年5月31日
    put16(b, 168, 5);
    put16(b, 170, 31);
    put16(b, 174, -1); // no documents attached
    put16(b, 182, -1); // 社員
    putText(b, 186, 30, "Sato");
    putText(b, 216, 80, "");
    return b;
}

// One line of work for the client name; with a number when turnNum is not 0. extra goes in
// before the closing brace.
QByteArray work(const QByteArray& name, qint32 turnNum = 0, const QByteArray& extra = {})
{
    QByteArray line = "{";
    if (turnNum != 0)
        line += "\"TurnNum\": " + QByteArray::number(turnNum) + ", ";
    line += "\"Devision\": [1, 0, 0], \"EntrustAddr\": \"東京都\", \"EntrustName\": \"" + name +
            "\", \"IsCorporation\": -1, \"IsIndividual\": 0, \"WorkYear\": 30, \"WorkMonth\": 3,"
            " \"WorkYearUnit\": \"月期\", \"WorkContents\": \"法人税申告\","
            " \"WorkDisposal\": \"filed\", \"DoneYear\": 30, \"DoneMonth\": 5, \"DoneDay\": 31,"
            " \"AppendLetter\": 0, \"NonAppendLetter\": -1, \"Charge\": [-1, 0],"
            " \"ChargeName\": \"Sato\"" +
            extra + "}";
    return line;
}

// OfficeReg.csv of a corporation, period 平成30年4月1日 to 平成31年3月31日.
QByteArray officeFile()
{
    QByteArray bytes = "30\r\n31\r\n4\r\n3\r\n1\r\n31\r\n#TRUE#\r\n\"Tokyo\"\r\n\"Office\"\r\n"
                       "\"Sato\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\"\r\n";
    for (int i = 0; i < 12; ++i)
        bytes += "\"\"\r\n";
    return bytes;
}

struct Run final {
    int code = -1;
    QString out;
    QString err;
};

Run add(const QStringList& arguments, const QByteArray& input)
{
    RunWith with;
    with.input = input;
    const Outcome outcome = runTool(QStringList{u"add"_s} + arguments, with);
    return Run{outcome.exitCode, QString::fromUtf8(outcome.out), QString::fromUtf8(outcome.err)};
}

} // namespace

class AddCommandTest final : public QObject {
    Q_OBJECT

private slots:
    void lines_data()
    {
        QTest::addColumn<QByteArray>("ledger"); // the data file and the history before
        QTest::addColumn<QByteArrayList>("lines");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        QTest::addColumn<QByteArray>("added"); // the records both files gained

        QTest::newRow("numbered and proposed")
            << QByteArray() << QByteArrayList{work("First", 1), work("Second")}
            << u"登録しました: 整理番号 1\n登録しました: 整理番号 2\n"_s << QString()
            << recordOf(1, "First") + recordOf(2, "Second");
        QTest::newRow("the proposal counts on from the first record")
            << recordOf(101, "Old") + recordOf(102, "Older")
            << QByteArrayList{work("Next"), QByteArray(), work("Typed", 104)}
            << u"登録しました: 整理番号 103\n登録しました: 整理番号 104\n"_s << QString()
            << recordOf(103, "Next") + recordOf(104, "Typed");
        // Each refused line is told with its number and the window's words; the lines after it
        // go on.
        QTest::newRow("refused lines write nothing")
            << QByteArray()
            << QByteArrayList{work("First", 1),
                              "{\"TurnNum\": 2",
                              work("No kind", 0, ", \"Devision\": [0, 0, 0]")
                                  .replace("\"Devision\": [1, 0, 0], ", ""),
                              work("Next"),
                              work("Deleted", 0, ", \"Deleted\": 1"),
                              work("Early", 0, ", \"DoneYear\": 29")
                                  .replace("\"DoneYear\": 30, ", ""),
                              work("Typed twice", 1),
                              work("Jumps", 9)}
            << u"登録しました: 整理番号 1\n登録しました: 整理番号 2\n"_s
            << u"2行目: JSONとして読めません（13バイト目: invalid termination by number）。\n"
               u"3行目: 「業務処理区分」のいずれかを選んで下さい。\n"
               u"5行目: 削除したレコード（Deleted が 0 でないもの）は登録できません。\n"
               u"6行目: 「DoneYear」: 範囲外の数字が入力されました。\n"
               u"7行目: 整理番号 1 は既に使われています。登録しますか。このコマンドでは確かめられ"
               u"ないため、登録しませんでした。\n"
               u"8行目: 整理番号 9 は次の番号 3 を飛ばしています。登録しますか。このコマンドでは"
               u"確かめられないため、登録しませんでした。\n"_s
            << recordOf(1, "First") + recordOf(2, "Next");
        QTest::newRow("the first record needs its number")
            << QByteArray() << QByteArrayList{work("First")} << QString()
            << u"1行目: 業務処理簿の最初のレコードです。整理番号（TurnNum）を書いてください。\n"_s
            << QByteArray();
        QTest::newRow("a text the ledger cannot hold")
            << QByteArray() << QByteArrayList{work("Cake \xf0\x9f\x8d\xb0", 1)} << QString()
            << u"1行目: 「EntrustName」: 文字「🍰」(U+1F370)は業務処理簿に保存できません。"
               u"別の文字で入力して下さい。\n"_s
            << QByteArray();
    }

    void lines()
    {
        QFETCH(QByteArray, ledger);
        QFETCH(QByteArrayList, lines);
        QFETCH(QString, out);
        QFETCH(QString, err);
        QFETCH(QByteArray, added);

        QTemporaryDir dir;
        const DataFolder folder(dir.path());
        QVERIFY(writeBytes(folder.officeFile(), officeFile()));
        if (!ledger.isEmpty()) {
            QVERIFY(writeBytes(folder.dataFile(), ledger));
            QVERIFY(writeBytes(folder.backupFile(), ledger));
        }
        const Run run = add({dir.path()}, lines.join('\n') + '\n');
        QCOMPARE(run.err, err);
        QCOMPARE(run.out, out);
        QCOMPARE(run.code, err.isEmpty() ? 0 : 2);
        QCOMPARE(bytesOf(folder.dataFile()), ledger + added);
        QCOMPARE(bytesOf(folder.backupFile()), ledger + added);
        QVERIFY(!QFile::exists(QDir(dir.path()).filePath(InstanceLock::fileName())));

        // Each record registered has its two entries, one for each file, as 登録 writes them;
        // a refused line has none.
        const Result<ChangeFile::Checked> changes =
            ChangeFile::checkFile(QDir(dir.path()).filePath(ChangeFile::fileName()));
        QVERIFY2(changes.ok(), qPrintable(changes.reason()));
        QVERIFY(changes.value().ok());
        const QList<ChangeEntry>& entries = changes.value().entries;
        const qsizetype before = ledger.size() / 296;
        QCOMPARE(entries.size(), 2 * (added.size() / 296));
        for (qsizetype i = 0; i < entries.size(); ++i) {
            const ChangeEntry& entry = entries.at(i);
            QCOMPARE(entry.kind, ChangeEntry::Kind::Registration);
            QCOMPARE(entry.file, i % 2 == 0 ? ChangeEntry::File::Data : ChangeEntry::File::History);
            QCOMPARE(entry.record, qint32(before + i / 2 + 1));
            QCOMPARE(entry.after, added.sliced((i / 2) * 296, 296));
        }
    }

    // Nothing is read from the input and nothing written while the folder cannot be used.
    void refusedFolder_data()
    {
        QTest::addColumn<bool>("running");
        QTest::addColumn<bool>("office");
        QTest::addColumn<QString>("message");
        QTest::newRow("Miltona runs there")
            << true << true << u"Miltona は既にこのデータフォルダーで起動しています。"_s;
        QTest::newRow("no office data")
            << false << false << u"事務所データ（OfficeReg.csv）がありません。"_s;
    }

    void refusedFolder()
    {
        QFETCH(bool, running);
        QFETCH(bool, office);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const DataFolder folder(dir.path());
        if (office)
            QVERIFY(writeBytes(folder.officeFile(), officeFile()));
        InstanceLock lock(folder);
        if (running)
            QVERIFY(lock.tryLock());
        const Run run = add({dir.path()}, work("First", 1) + '\n');
        QCOMPARE(run.code, 2);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        QCOMPARE(run.err.count(u'\n'), 1);
        QVERIFY(run.out.isEmpty());
        QVERIFY(!QFile::exists(folder.dataFile()));
        QVERIFY(!QFile::exists(folder.backupFile()));
    }

    void wrongArguments_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("nothing") << QStringList();
        QTest::newRow("a server without its connection string") << QStringList{u"--server"_s};
        QTest::newRow("two folders") << QStringList{u"a"_s, u"b"_s};
    }

    void wrongArguments()
    {
        QFETCH(QStringList, arguments);
        const Run run = add(arguments, QByteArray());
        QCOMPARE(run.code, 2);
        QCOMPARE(run.err, u"「add」の引数が正しくありません。使い方: miltona-ledger add "
                          u"(データフォルダー | --server 接続先) < レコード.jsonl\n"_s);
    }
};

QTEST_GUILESS_MAIN(AddCommandTest)
#include "tst_addcommand.moc"
