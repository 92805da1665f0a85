#include "core/ledger/ListTexts.h"
#include "support/LedgerFixture.h"

#include "core/store/FileLedgerStore.h"
#include "gui/platform/DialogAnswer.h"
#include "gui/platform/ListGridModel.h"
#include "support/FailingDevice.h"

#include <cerrno>

using namespace Qt::Literals::StringLiterals;
using Kind = DialogInteraction::Kind;

namespace {

const QString Confirmation =
    u"レコードを削除するとレコードにあるすべてのフィールドの値が失われます。\nよろしいですか。"_s;
const QColor RefreshMark(152, 199, 236);

// 削　除 answered Yes and the reference number typed.
void deleteTyped(LedgerFixture& f, const QString& typed)
{
    f.dialogs.queueAnswer(DialogAnswer::Yes);
    f.dialogs.queueInput(typed);
    f.click(f.ui().cmd_Delete);
}

QByteArray flagged(QByteArray bytes, int record)
{
    bytes[(record - 1) * 296 + 4] = '\x01';
    return bytes;
}

} // namespace

class TestLedgerDeletion final : public QObject {
    Q_OBJECT

private slots:
    void deletesTheNamedRecord();
    void refusals_data();
    void refusals();
    void refusedWhileAnotherFileIsShown();
    void listThatIsNotTheFilesTakesTheFilesBounds();
    void severalRecordsOfOneNumberAreChosenByRow();
    void missingDataFileIsReportedNotCreated();
    void writeLeftByACrashIsSettledFirst();
};

void TestLedgerDeletion::deletesTheNamedRecord()
{
    LedgerFixture f;
    f.writeLedger(LedgerFixture::ledger(5));
    f.open();
    const QByteArray data = f.dataBytes();
    const QByteArray backup = f.backupBytes();
    const QMap<QString, QString> buttons = f.buttonStates();
    f.dialogs.clearRecord();

    deleteTyped(f, u"3"_s);

    // The confirmation, then the input box, and nothing after: no success message.
    QCOMPARE(f.dialogs.sequence(), (QList<Kind>{Kind::MessageBox, Kind::InputBox}));
    const DialogInteraction confirm = f.dialogs.interactions().at(0);
    QCOMPARE(confirm.text, Confirmation);
    QCOMPARE(confirm.title, u"確認メッセージ"_s);
    QCOMPARE(confirm.buttons, Dialogs::Buttons::YesNo);
    QCOMPARE(confirm.icon, Dialogs::Icon::Warning);
    const DialogInteraction input = f.dialogs.interactions().at(1);
    QCOMPARE(input.text, u"削除する整理番号を入力して下さい。"_s);
    QCOMPARE(input.title, u"レコード削除"_s);

    // Record 3's flag (offset 4) is 01 00; every other byte and the backup stay as they were.
    QCOMPARE(f.dataBytes().toHex(), flagged(data, 3).toHex());
    QCOMPARE(f.backupBytes(), backup);
    QCOMPARE(f.window->shown().count(), 5);

    // The list hides row 3, the panel shows the deleted record, the first live row is marked.
    QCOMPARE(f.ui().MSFGrid->textMatrix(3, ListTexts::DeletedColumn), u"1"_s);
    QVERIFY(f.ui().MSFGrid->isRowShownHidden(3));
    QVERIFY(!f.ui().MSFGrid->isRowShownHidden(4));
    QCOMPARE(f.ui().txt_TurnNum->text(), u"3"_s);
    QCOMPARE(f.ui().txt_Entrust_1->text().trimmed(), u"R3"_s);
    QCOMPARE(f.ui().txt_Delete->text(), u"1"_s);
    QCOMPARE(f.window->shown().current(), 1);
    for (int col = 0; col < 15; ++col)
        QCOMPARE(f.ui().MSFGrid->model()->backColor(1, col), RefreshMark);
    QCOMPARE(f.buttonStates(), buttons);

    // Deleting it again is allowed and leaves it deleted.
    deleteTyped(f, u"3"_s);
    QCOMPARE(f.dataBytes().toHex(), flagged(data, 3).toHex());
    // The last record can go too.
    deleteTyped(f, u"5"_s);
    QCOMPARE(f.dataBytes().toHex(), flagged(flagged(data, 3), 5).toHex());
    QVERIFY(!f.dialogs.hasFailures());
}

void TestLedgerDeletion::refusals_data()
{
    QTest::addColumn<bool>("confirmed");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message"); // empty: no message at all
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("withIcon");

    // How the window reports each kind of refusal (tst_deletion holds every typed number): an
    // input error with and without the icon, an operation that is not possible.
    const QString input = u"入力エラー"_s;
    QTest::newRow("No to the confirmation") << false << QString() << QString() << QString() << true;
    QTest::newRow("cancelled input box")
        << true << u""_s << u"何も入力されていません。\n必ず整理番号を入力して下さい。"_s << input
        << false;
    QTest::newRow("abc") << true << u"abc"_s << u"整理番号に数字以外が入力されました。"_s << input
                         << true;
    QTest::newRow("11") << true << u"11"_s << u"範囲外の数字が入力されました。"_s << input << true;
    QTest::newRow("1") << true << u"1"_s << u"一番目のレコードは削除できません。"_s
                       << u"操作エラー"_s << true;
}

void TestLedgerDeletion::refusals()
{
    QFETCH(bool, confirmed);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(QString, title);
    QFETCH(bool, withIcon);

    LedgerFixture f;
    f.writeLedger(LedgerFixture::ledger(10));
    f.open();
    const QByteArray data = f.dataBytes();
    f.dialogs.clearRecord();

    f.dialogs.queueAnswer(confirmed ? DialogAnswer::Yes : DialogAnswer::No);
    if (confirmed)
        f.dialogs.queueInput(typed);
    f.click(f.ui().cmd_Delete);

    if (message.isEmpty()) {
        QCOMPARE(f.dialogs.sequence(), QList<Kind>{Kind::MessageBox});
    } else {
        QCOMPARE(f.dialogs.sequence(),
                 (QList<Kind>{Kind::MessageBox, Kind::InputBox, Kind::Beep, Kind::MessageBox}));
        const DialogInteraction box = f.dialogs.lastMessageBox();
        QCOMPARE(box.text, message);
        QCOMPARE(box.title, title);
        QCOMPARE(box.buttons, Dialogs::Buttons::Ok);
        QCOMPARE(box.icon, withIcon ? Dialogs::Icon::Warning : Dialogs::Icon::None);
    }
    QCOMPARE(f.dataBytes(), data);
    QCOMPARE(f.ui().txt_TurnNum->text(), u"1"_s);
    QVERIFY(!f.dialogs.hasFailures());
}

void TestLedgerDeletion::refusedWhileAnotherFileIsShown()
{
    LedgerFixture f;
    f.writeLedger(LedgerFixture::ledger(5));
    f.open();
    const QByteArray data = f.dataBytes();
    const QByteArray backup = f.backupBytes();
    f.click(f.ui().cmd_AllOpen);
    QVERIFY(f.ui().cmd_Delete->isEnabled());
    f.dialogs.clearRecord();

    f.click(f.ui().cmd_Delete);
    // Refused before the confirmation; nothing is asked, read or written.
    QCOMPARE(f.dialogs.sequence(), (QList<Kind>{Kind::Beep, Kind::MessageBox}));
    const DialogInteraction box = f.dialogs.lastMessageBox();
    QCOMPARE(box.text, u"過去のデータは削除できません。「戻　る」ボタンで現在のデータに戻して"
                       u"下さい。"_s);
    QCOMPARE(box.title, u"操作エラー"_s);
    QCOMPARE(box.icon, Dialogs::Icon::Warning);
    QCOMPARE(f.dataBytes(), data);
    QCOMPARE(f.backupBytes(), backup);

    // Back on the data file, the same command deletes.
    f.click(f.ui().cmd_Back);
    deleteTyped(f, u"2"_s);
    QCOMPARE(f.dataBytes().toHex(), flagged(data, 2).toHex());
    QCOMPARE(f.backupBytes(), backup);
}

void TestLedgerDeletion::listThatIsNotTheFilesTakesTheFilesBounds()
{
    LedgerFixture f;
    f.writeLedger(LedgerFixture::ledger(5));
    f.open();
    // Two more records reach the data file behind the window's back: the list still ends at 5.
    const LedgerFile data(f.folder.dataFile());
    QVERIFY(data.write(6, LedgerFixture::record(6, u"R6"_s)).ok());
    QVERIFY(data.write(7, LedgerFixture::record(7, u"R7"_s)).ok());
    const QByteArray before = f.dataBytes();

    // The file is not the one the window read: nothing is deleted until the list is read again.
    deleteTyped(f, u"7"_s);
    QVERIFY2(f.dialogs.lastMessageBox().text.contains(u"変更されています"_s),
             qPrintable(f.dialogs.lastMessageBox().text));
    QCOMPARE(f.dataBytes(), before);
    f.click(f.ui().cmd_Show);
    f.dialogs.clearRecord();

    deleteTyped(f, u"7"_s);
    QVERIFY2(!f.dialogs.hasFailures(), qPrintable(f.dialogs.failures().join(u'\n')));
    QCOMPARE(f.dialogs.messageBoxes().size(), 1); // the confirmation only
    QCOMPARE(f.dataBytes().toHex(), flagged(before, 7).toHex());
    // The list is rebuilt from the file's count.
    QCOMPARE(f.window->shown().count(), 7);
    QCOMPARE(f.ui().MSFGrid->rows(), 8);
    QCOMPARE(f.ui().MSFGrid->textMatrix(7, ListTexts::DeletedColumn), u"1"_s);

    // A number past the file is refused with the range message.
    f.dialogs.clearRecord();
    deleteTyped(f, u"8"_s);
    QCOMPARE(f.dialogs.lastMessageBox().text, u"範囲外の数字が入力されました。"_s);
    QCOMPARE(f.dataBytes().toHex(), flagged(before, 7).toHex());
}

void TestLedgerDeletion::severalRecordsOfOneNumberAreChosenByRow()
{
    // Records 3 and 4 both carry 3.
    LedgerFixture f;
    QList<LedgerRecord> records = LedgerFixture::ledger(5);
    records[3].TurnNum = 3;
    records[3].DoneDay = 29;
    f.writeLedger(records);
    f.open();
    const QByteArray data = f.dataBytes();
    const QString prompt = u"整理番号 3 のデータが 2 件あります。\n3行目：R3（平成15年5月28日）\n"
                           u"4行目：R4（平成15年5月29日）\n削除する行の番号を入力して下さい。"_s;

    // Left empty: nothing happens.
    f.dialogs.clearRecord();
    f.dialogs.queueAnswer(DialogAnswer::Yes);
    f.dialogs.queueInput(u"3"_s);
    f.dialogs.queueInput(QString());
    f.click(f.ui().cmd_Delete);
    QCOMPARE(f.dialogs.sequence(), (QList<Kind>{Kind::MessageBox, Kind::InputBox, Kind::InputBox}));
    const DialogInteraction choice = f.dialogs.interactions().at(2);
    QCOMPARE(choice.text, prompt);
    QCOMPARE(choice.title, u"レコード削除"_s);
    QCOMPARE(f.dataBytes(), data);

    // A row that is not listed is refused.
    f.dialogs.clearRecord();
    f.dialogs.queueAnswer(DialogAnswer::Yes);
    f.dialogs.queueInput(u"3"_s);
    f.dialogs.queueInput(u"5"_s);
    f.click(f.ui().cmd_Delete);
    QCOMPARE(f.dialogs.lastMessageBox().text, u"行の番号は 3、4 のいずれかを入力して下さい。"_s);
    QCOMPARE(f.dataBytes(), data);

    // Row 4 chosen: that record goes, its twin stays.
    f.dialogs.clearRecord();
    f.dialogs.queueAnswer(DialogAnswer::Yes);
    f.dialogs.queueInput(u"3"_s);
    f.dialogs.queueInput(u"4"_s);
    f.click(f.ui().cmd_Delete);
    QCOMPARE(f.dataBytes().toHex(), flagged(data, 4).toHex());
    QCOMPARE(f.ui().MSFGrid->textMatrix(4, ListTexts::DeletedColumn), u"1"_s);

    // Now one live record carries 3: no more choice.
    f.dialogs.clearRecord();
    deleteTyped(f, u"3"_s);
    QCOMPARE(f.dialogs.sequence(), (QList<Kind>{Kind::MessageBox, Kind::InputBox}));
    QCOMPARE(f.dataBytes().toHex(), flagged(flagged(data, 4), 3).toHex());
    QVERIFY(!f.dialogs.hasFailures());
}

void TestLedgerDeletion::missingDataFileIsReportedNotCreated()
{
    LedgerFixture f;
    f.writeLedger(LedgerFixture::ledger(5));
    f.open();
    QVERIFY(QFile::remove(f.folder.dataFile()));
    f.dialogs.clearRecord();

    deleteTyped(f, u"3"_s);
    const DialogInteraction box = f.dialogs.lastMessageBox();
    QCOMPARE(box.title, u"操作エラー"_s);
    QVERIFY2(box.text.contains(QDir::toNativeSeparators(f.folder.dataFile())),
             qPrintable(box.text));
    QVERIFY(!QFile::exists(f.folder.dataFile()));
}

void TestLedgerDeletion::writeLeftByACrashIsSettledFirst()
{
    LedgerFixture f;
    f.writeLedger(LedgerFixture::ledger(3));
    f.open();
    // A registration was cut off after the data file took part of its record (steps 0-3 write
    // the journal, 4 is the data file's write): the data file is no whole number of records.
    {
        const FailingDevice device(FailingDevice::Plan{4, 200, EIO, true});
        QVERIFY(!f.store.registerRecord({LedgerFixture::record(4, u"R4"_s)}).ok());
    }
    QCOMPARE(f.dataBytes().size(), 3 * 296 + 200);
    f.dialogs.clearRecord();

    deleteTyped(f, u"3"_s);

    // The registration is finished in both files first, then record 3 is deleted.
    const QList<DialogInteraction> boxes = f.dialogs.messageBoxes();
    QCOMPARE(boxes.size(), 2);
    QCOMPARE(boxes[1].text, u"前回中断した登録（整理番号4）を、データファイル、全期間の"
                            "履歴ファイルと変更履歴に最後まで書き込んで完了しました。"_s);
    const QByteArray data = f.dataBytes();
    QCOMPARE(data.size(), 4 * 296);
    QCOMPARE(data.at(2 * 296 + 4), '\x01');
    QCOMPARE(data.at(3 * 296 + 4), '\x00');
    QCOMPARE(f.backupBytes().size(), 4 * 296);
    QCOMPARE(f.backupBytes().at(2 * 296 + 4), '\x00');
    QVERIFY(!QFile::exists(f.store.journalPath()));
    QVERIFY(!f.dialogs.hasFailures());
}

QTEST_MAIN(TestLedgerDeletion)
#include "tst_ledgerdeletion.moc"
