// What the ledger window makes sure of before it writes: that the data file is still the one it
// read, that a missing history file is started anew only when the user says so, and that a
// record cut off by a crash is moved aside only when the user says so.

#include "support/FileBytes.h"
#include "support/LedgerFixture.h"

#include "gui/platform/Controls.h"
#include "gui/platform/DialogAnswer.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QRadioButton>

using namespace Qt::Literals::StringLiterals;

namespace {

void selectOption(QRadioButton* option)
{
    QTest::mouseClick(option, Qt::LeftButton, {}, QPoint(8, option->height() / 2));
}

// A new corporate entry that passes every check in the period 15/4/1 to 16/3/31.
void fillValidEntry(LedgerFixture& f)
{
    const LedgerWindowUi& ui = f.ui();
    ui.chkDevision[0]->setChecked(true);
    selectOption(ui.opt_NonAppendLetter);
    Controls::setMultiLineText(ui.txt_Entrust_0, u"東京都"_s);
    f.type(ui.txt_Entrust_1, u"NEW"_s);
    f.type(ui.txt_Date[0], u"15"_s);
    Controls::setComboText(ui.cmb_Date[1], u"3"_s);
    Controls::setComboText(ui.cmb_Contents, u"法人税申告"_s);
    Controls::setComboText(ui.cmb_Disposal, u"確定申告"_s);
    f.type(ui.txt_Date[1], u"15"_s);
    Controls::setComboText(ui.cmb_Date[2], u"5"_s);
    Controls::setComboText(ui.cmb_Date[4], u"20"_s);
    f.type(ui.txt_Date[2], u"0"_s);
    Controls::setComboText(ui.cmb_Date[3], u"0"_s);
    Controls::setComboText(ui.cmb_Date[5], u"0"_s);
    selectOption(ui.opt_Charge[0]);
}

QByteArray ledgerBytes(int count, qint32 firstTurnNum)
{
    QByteArray bytes;
    for (const LedgerRecord& record : LedgerFixture::ledger(count, {}, firstTurnNum))
        bytes += record.toBytes().value();
    return bytes;
}

} // namespace

class TestLedgerWriteChecks final : public QObject {
    Q_OBJECT

private slots:
    void fileChangedUnderTheWindowIsNeverWritten_data();
    void fileChangedUnderTheWindowIsNeverWritten();
    void missingHistoryIsStartedAnewOnlyWhenAsked_data();
    void missingHistoryIsStartedAnewOnlyWhenAsked();
    void cutOffRecordIsAskedAboutByEveryWrite_data();
    void cutOffRecordIsAskedAboutByEveryWrite();
};

void TestLedgerWriteChecks::fileChangedUnderTheWindowIsNeverWritten_data()
{
    QTest::addColumn<QString>("command"); // 登録, 修正 or 削除
    // What another program does to the data file while the window shows it: nothing, append a
    // record, put another file in its place, or write other records over it in place.
    QTest::addColumn<QString>("change");
    for (const QString& command : {u"登録"_s, u"修正"_s, u"削除"_s}) {
        for (const QString& change : {u"none"_s, u"append"_s, u"replace"_s, u"renumber"_s})
            QTest::addRow("%s, %s", qPrintable(command), qPrintable(change)) << command << change;
    }
}

void TestLedgerWriteChecks::fileChangedUnderTheWindowIsNeverWritten()
{
    QFETCH(QString, command);
    QFETCH(QString, change);
    LedgerFixture f;
    f.writeLedger(LedgerFixture::ledger(10));
    f.open();
    if (command == u"登録"_s) {
        f.click(f.ui().cmd_Addnew);
        QCOMPARE(f.ui().txt_TurnNum->text(), u"11"_s);
        fillValidEntry(f);
    } else if (command == u"修正"_s) {
        f.click(f.ui().cmd_Next); // record 2 in the panel
        f.type(f.ui().txt_Entrust_1, u"AMENDED"_s);
    }

    if (change == u"append"_s) {
        QFile data(f.folder.dataFile());
        QVERIFY(data.open(QIODevice::Append));
        data.write(LedgerFixture::record(11, u"OTHER"_s).toBytes().value());
    } else if (change == u"replace"_s) {
        // Another ledger copied beside it and renamed into its place.
        const QString other = f.dir.filePath(u"other.dat"_s);
        QVERIFY(writeBytes(other, ledgerBytes(10, 101)));
        QVERIFY(QFile::remove(f.folder.dataFile()));
        QVERIFY(QFile::rename(other, f.folder.dataFile()));
    } else if (change == u"renumber"_s) {
        QVERIFY(writeBytes(f.folder.dataFile(), ledgerBytes(10, 101)));
    }
    const QByteArray data = f.dataBytes();
    const QByteArray backup = f.backupBytes();
    f.dialogs.clearRecord();

    if (command == u"登録"_s) {
        f.click(f.ui().cmd_Regist);
    } else if (command == u"修正"_s) {
        f.click(f.ui().cmd_Amend);
    } else {
        f.dialogs.queueAnswer(DialogAnswer::Yes);
        f.dialogs.queueInput(u"5"_s);
        f.click(f.ui().cmd_Delete);
    }

    if (change == u"none"_s) {
        QVERIFY2(!f.dialogs.hasFailures(), qPrintable(f.dialogs.failures().join(u'\n')));
        QVERIFY2(f.dataBytes() != data, qPrintable(f.dialogs.lastMessageBox().text));
        return;
    }
    const DialogInteraction box = f.dialogs.lastMessageBox();
    QCOMPARE(box.title, u"操作エラー"_s);
    QVERIFY2(box.text.contains(u"他のプログラムなどで変更されています"_s) &&
                 box.text.contains(u"何も書き込んでいません"_s),
             qPrintable(box.text));
    QCOMPARE(f.dataBytes(), data);
    QCOMPARE(f.backupBytes(), backup);

    if (command == u"登録"_s) {
        // The count is taken again: the user sees the next number and registers as it stands.
        QVERIFY2(box.text.contains(u"次の整理番号は12"_s) || change != u"append"_s,
                 qPrintable(box.text));
        QVERIFY(f.ui().cmd_Regist->isEnabled());
        // The number the other program took is given up for the next one.
        if (change == u"append"_s) {
            f.ui().txt_TurnNum->clear();
            f.type(f.ui().txt_TurnNum, u"12"_s);
        }
        f.dialogs.clearRecord();
        f.click(f.ui().cmd_Regist);
        QVERIFY2(!f.dialogs.hasFailures(), qPrintable(f.dialogs.failures().join(u'\n')));
        QCOMPARE(f.dataBytes().size(), data.size() + 296);
        QCOMPARE(f.dataBytes().first(data.size()), data);
    }
}

void TestLedgerWriteChecks::missingHistoryIsStartedAnewOnlyWhenAsked_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("viewedFirst"); // 読　込(全期間) and 戻　る before 新規
    QTest::newRow("No") << int(DialogAnswer::No) << false;
    QTest::newRow("Yes") << int(DialogAnswer::Yes) << false;
    QTest::newRow("No, after viewing all periods") << int(DialogAnswer::No) << true;
}

void TestLedgerWriteChecks::missingHistoryIsStartedAnewOnlyWhenAsked()
{
    QFETCH(int, answer);
    QFETCH(bool, viewedFirst);
    LedgerFixture f;
    f.writeLedger(LedgerFixture::ledger(3));
    QVERIFY(QFile::remove(f.folder.backupFile()));
    f.open();
    const QByteArray data = f.dataBytes();
    if (viewedFirst) {
        // The view says the history is missing; it does not make an empty one.
        f.click(f.ui().cmd_AllOpen);
        QVERIFY2(f.dialogs.lastMessageBox().text.contains(u"Vandrel_Bup.dat"_s),
                 qPrintable(f.dialogs.lastMessageBox().text));
        QVERIFY(!QFileInfo::exists(f.folder.backupFile()));
        f.click(f.ui().cmd_Back);
    }
    f.click(f.ui().cmd_Addnew);
    fillValidEntry(f);
    f.dialogs.clearRecord();
    f.dialogs.queueAnswer(answer);
    f.click(f.ui().cmd_Regist);

    const DialogInteraction question = f.dialogs.messageBoxes().first();
    QVERIFY2(question.text.contains(u"Vandrel_Bup.dat"_s) &&
                 question.text.contains(u"新しく作りますか"_s),
             qPrintable(question.text));
    QCOMPARE(question.buttons, Dialogs::Buttons::YesNo);
    if (answer == DialogAnswer::No) {
        QVERIFY(!QFileInfo::exists(f.folder.backupFile()));
        QCOMPARE(f.dataBytes(), data);
        QVERIFY(f.ui().cmd_Regist->isEnabled());
        return;
    }
    QVERIFY2(!f.dialogs.hasFailures(), qPrintable(f.dialogs.failures().join(u'\n')));
    QCOMPARE(f.dataBytes().size(), 4 * 296);
    QCOMPARE(f.backupBytes(), f.dataBytes().mid(3 * 296));
}

void TestLedgerWriteChecks::cutOffRecordIsAskedAboutByEveryWrite_data()
{
    QTest::addColumn<QString>("command"); // 登録, 修正, 削除 or 年度更新
    QTest::addColumn<int>("answer");
    // Whether the window read the file with its cut-off end (the cut happened before it
    // opened) or the file was cut off under it afterwards.
    QTest::addColumn<bool>("readCutOff");
    for (const QString& command : {u"登録"_s, u"修正"_s, u"削除"_s, u"年度更新"_s}) {
        const QByteArray named = command.toUtf8();
        const char* name = named.constData();
        QTest::addRow("%s, No", name) << command << int(DialogAnswer::No) << false;
        QTest::addRow("%s, Yes", name) << command << int(DialogAnswer::Yes) << false;
        QTest::addRow("%s, Yes, read cut off", name) << command << int(DialogAnswer::Yes) << true;
    }
}

void TestLedgerWriteChecks::cutOffRecordIsAskedAboutByEveryWrite()
{
    QFETCH(QString, command);
    QFETCH(int, answer);
    QFETCH(bool, readCutOff);
    LedgerFixture f;
    f.writeLedger(LedgerFixture::ledger(5));
    // A crash cut another program off in the middle of a record.
    const QByteArray whole = f.dataBytes();
    const QByteArray backup = f.backupBytes();
    const QByteArray cutOff = whole + QByteArray(100, 'x');
    if (readCutOff)
        QVERIFY(writeBytes(f.folder.dataFile(), cutOff));
    f.open();
    const QString year = f.dir.filePath(u"H15.dat"_s);
    if (command == u"登録"_s) {
        f.click(f.ui().cmd_Addnew);
        fillValidEntry(f);
    } else if (command == u"修正"_s) {
        f.click(f.ui().cmd_Next); // record 2 in the panel
        f.type(f.ui().txt_Entrust_1, u"AMENDED"_s);
    }
    if (!readCutOff)
        QVERIFY(writeBytes(f.folder.dataFile(), cutOff));
    f.dialogs.clearRecord();

    if (command == u"削除"_s) {
        f.dialogs.queueAnswer(DialogAnswer::Yes);
        f.dialogs.queueInput(u"3"_s);
    } else if (command == u"年度更新"_s) {
        f.dialogs.queueAnswer(DialogAnswer::Yes);
        f.dialogs.queueFileChosen(year);
    }
    f.dialogs.queueAnswer(answer); // the repair
    if (command == u"年度更新"_s && answer == DialogAnswer::Yes)
        f.dialogs.queueAnswer(DialogAnswer::Yes); // the closing question
    QPushButton* button = command == u"登録"_s   ? f.ui().cmd_Regist
                          : command == u"修正"_s ? f.ui().cmd_Amend
                          : command == u"削除"_s ? f.ui().cmd_Delete
                                                 : f.ui().cmd_Renew;
    f.click(button);

    // Asked once, naming the file, its length and where the cut-off bytes would go.
    QList<DialogInteraction> questions;
    for (const DialogInteraction& box : f.dialogs.messageBoxes()) {
        if (box.text.contains(u"途中で切れた"_s))
            questions << box;
    }
    QCOMPARE(questions.size(), 1);
    QCOMPARE(questions[0].buttons, Dialogs::Buttons::YesNo);
    QVERIFY2(questions[0].text.contains(u"1580"_s) &&
                 questions[0].text.contains(u"Vandrel01.dat.fragment-1"_s),
             qPrintable(questions[0].text));
    const QString aside = f.folder.dataFile() + u".fragment-1"_s;
    if (answer == DialogAnswer::No) {
        QCOMPARE(f.dataBytes(), cutOff);
        QCOMPARE(f.backupBytes(), backup);
        QVERIFY(!QFile::exists(aside));
        QVERIFY(!QFile::exists(year));
        return;
    }
    // The bytes go aside, and the command writes what it was to write: shorter by the store's
    // own repair, the file is still the one the window read.
    QVERIFY2(!f.dialogs.hasFailures(), qPrintable(f.dialogs.failures().join(u'\n')));
    QCOMPARE(bytesOf(aside), QByteArray(100, 'x'));
    if (command == u"登録"_s) {
        QCOMPARE(f.dataBytes(), whole + f.dataBytes().mid(whole.size()));
        QCOMPARE(f.dataBytes().size(), whole.size() + 296);
        QCOMPARE(f.backupBytes().size(), backup.size() + 296);
    } else if (command == u"修正"_s) {
        QCOMPARE(f.dataBytes().mid(296 + 62, 7), QByteArray("AMENDED"));
        QCOMPARE(f.backupBytes(), f.dataBytes());
    } else if (command == u"削除"_s) {
        QByteArray deleted = whole;
        deleted[2 * 296 + 4] = '\x01';
        QCOMPARE(f.dataBytes(), deleted);
        QCOMPARE(f.backupBytes(), backup);
    } else {
        QCOMPARE(bytesOf(year), whole);
        QVERIFY(!QFile::exists(f.folder.dataFile()));
    }
}

QTEST_MAIN(TestLedgerWriteChecks)
#include "tst_ledgerwritechecks.moc"
