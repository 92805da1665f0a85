/*
 * Tests the 年度更新 command of the ledger window. Each test writes a ledger through LedgerFixture,
 * opens the window, queues scripted answers in the order the command asks its dialogs, clicks
 * cmd_Renew, and then checks the recorded dialog sequence, the files left in the fixture folder,
 * the window state and the yearClosed and unloaded signals. On success the path runs from
 * confirmation to save dialog, then the year-file copy, the office-data copy and the closing
 * question. When the command is stopped, refused or fails before the copy, the data file and
 * window are expected unchanged and yearClosed unemitted.
 */
#include "support/FileBytes.h"
#include "support/LedgerFixture.h"

#include "core/office/OfficeFile.h"
#include "core/store/FileLedgerStore.h"
#include "gui/platform/DialogAnswer.h"
#include "support/FailingDevice.h"
#include "support/SampleOffice.h"

#include <cerrno>

#include <QDir>
#include <QSignalSpy>
#include <QStandardPaths>

using namespace Qt::Literals::StringLiterals;
using Kind = DialogInteraction::Kind;

namespace {

// Text of the first message box, the confirmation; several tests compare the box at index 0 or the
// whole sequence against the flow that starts here.
const QString Confirmation =
    u"年度更新をするとレコードの追加・削除ができません。\nよろしいですか"_s;
// Text of the last message box, the question whether to close the window; tests that expect three
// boxes compare the third against it.
const QString Closing = u"画面を終了してもよろしいですか。\nDataを保存してない時は、「保存」ボタン"
                        u"を押して下さい。"_s;

// Five records, the fourth deleted, in the data file and the history.
void writeLedger(LedgerFixture& f)
{
    f.writeLedger(LedgerFixture::ledger(5, {4}));
}

// Queues only the confirmation's Yes and the chosen path, with no answer for a closing question,
// so it suits only tests where the command stops after the save dialog.
void renewInto(LedgerFixture& f, const QString& yearPath)
{
    f.dialogs.queueAnswer(DialogAnswer::Yes);
    f.dialogs.queueFileChosen(yearPath);
    f.click(f.ui().cmd_Renew);
}

} // namespace

// Each private slot is one test; a slot ending in _data supplies the rows that the same-named test
// reads through QFETCH, so that test runs once per row.
class TestLedgerRenewal final : public QObject {
    Q_OBJECT

private slots:
    void closesTheYear();
    void stayingOpenShowsAnEmptyLedger();
    void stoppedBeforeTheCopy_data();
    void stoppedBeforeTheCopy();
    void ownFilesAreRefused_data();
    void ownFilesAreRefused();
    void failedCopyKeepsTheDataFile();
    void officeCopyThatFailsIsTold();
    void officeCopyNameTakenIsAsked_data();
    void officeCopyNameTakenIsAsked();
    void writeLeftByACrashIsInTheYearFile();
};

void TestLedgerRenewal::closesTheYear()
{
    LedgerFixture f;
    writeLedger(f);
    // Saves an office file so the office-copy step has a source; its bytes are then compared with
    // both the copy and the original.
    QVERIFY(OfficeFile::save(f.folder.officeFile(), SampleOffice::corporation()).ok());
    const QByteArray office = bytesOf(f.folder.officeFile());
    f.open();
    const QByteArray data = f.dataBytes();
    const QByteArray backup = f.backupBytes();
    // The data file holds 296 bytes per record, 1480 for the five, the deleted one included.
    QCOMPARE(data.size(), 5 * 296);
    QSignalSpy closed(f.window.get(), &LedgerWindow::yearClosed);
    QSignalSpy unloaded(f.window.get(), &LedgerWindow::unloaded);
    // Clears what opening recorded, so interactions() index 0 is the renew confirmation and
    // sequence() covers only this click.
    f.dialogs.clearRecord();

    // A name typed without an extension gets the year file's.
    const QString year = f.dir.filePath(u"処理簿_平成15年度.dat"_s);
    f.dialogs.queueAnswer(DialogAnswer::Yes); // confirmation
    f.dialogs.queueFileChosen(f.dir.filePath(u"処理簿_平成15年度"_s));
    f.dialogs.queueAnswer(DialogAnswer::Yes); // closing question
    f.click(f.ui().cmd_Renew);

    // Four interactions in this order: confirmation, save dialog, a beep, then the closing
    // question.
    QCOMPARE(f.dialogs.sequence(),
             (QList<Kind>{Kind::MessageBox, Kind::SaveFile, Kind::Beep, Kind::MessageBox}));
    const DialogInteraction confirm = f.dialogs.interactions().at(0);
    QCOMPARE(confirm.text, Confirmation);
    QCOMPARE(confirm.title, u"確認メッセージ"_s);
    QCOMPARE(confirm.buttons, Dialogs::Buttons::YesNo);
    const DialogInteraction save = f.dialogs.interactions().at(1);
    QCOMPARE(save.title, u"Dataの保存"_s);
    QCOMPARE(save.filter, u"datﾃﾞｰﾀ(*.dat)|*.dat"_s);
    // Proposed: the period's year, in the documents folder.
    QCOMPARE(save.fileName,
             QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                 .filePath(u"処理簿_平成15年度.dat"_s));
    QCOMPARE(f.dialogs.lastMessageBox().text, Closing);

    // The year file is the old data file, deleted record included; the data file is gone and
    // the history untouched.
    QCOMPARE(bytesOf(year), data);
    // The data file itself is removed after the copy, so the next load starts on an empty ledger.
    QVERIFY(!QFile::exists(f.folder.dataFile()));
    QCOMPARE(f.backupBytes(), backup);
    // Beside it, the office data of the closed period.
    QCOMPARE(QDir(f.dir.path()).entryList({u"処理簿*"_s}),
             (QStringList{u"処理簿_平成15年度.dat"_s, u"処理簿_平成15年度_事務所.csv"_s}));
    QCOMPARE(bytesOf(f.dir.filePath(u"処理簿_平成15年度_事務所.csv"_s)), office);
    // The office file stays in place; only a copy goes beside the year file.
    QCOMPARE(bytesOf(f.folder.officeFile()), office);
    QVERIFY(!f.window->isVisible());
    QCOMPARE(unloaded.size(), 1);
    QCOMPARE(closed.size(), 1);

    // Opened again, the window shows the new period's empty book.
    f.dialogs.clearRecord();
    // Reloading after the window hid finds no data file: no records, two grid rows, and no dialog
    // at all.
    f.window->load();
    QCOMPARE(f.window->shown().count(), 0);
    QCOMPARE(f.ui().MSFGrid->rows(), 2);
    QVERIFY(f.dialogs.interactions().isEmpty());
    QVERIFY(!f.dialogs.hasFailures());
}

void TestLedgerRenewal::stayingOpenShowsAnEmptyLedger()
{
    LedgerFixture f;
    writeLedger(f);
    f.open();
    const QByteArray data = f.dataBytes();
    // The history shown offers no 年度更新; back on the data file, an open range is left behind.
    f.click(f.ui().cmd_AllOpen);
    QVERIFY(!f.ui().cmd_Renew->isEnabled());
    f.click(f.ui().cmd_Back);
    f.click(f.ui().cmd_FindAppoint);
    QSignalSpy closed(f.window.get(), &LedgerWindow::yearClosed);

    const QString year = f.dir.filePath(u"H15.dat"_s);
    f.dialogs.queueAnswer(DialogAnswer::Yes);
    f.dialogs.queueFileChosen(year);
    f.dialogs.queueAnswer(DialogAnswer::No); // stay
    f.click(f.ui().cmd_Renew);

    // The office window is opened all the same; this window stays, on an empty ledger.
    QCOMPARE(closed.size(), 1);
    QVERIFY(f.window->isVisible());
    QCOMPARE(bytesOf(year), data);
    QVERIFY(!QFile::exists(f.folder.dataFile()));
    QCOMPARE(f.window->shown().count(), 0);
    QCOMPARE(f.window->shown().current(), 0);
    QCOMPARE(f.window->shown().view(), ViewMode::DataView);
    QVERIFY(f.ui().txt_TurnNum->text().isEmpty());
    QCOMPARE(f.ui().MSFGrid->rows(), 2);
    // All 15 cells of grid row 1 are blank on the empty ledger.
    for (int col = 0; col < 15; ++col)
        QVERIFY(f.ui().MSFGrid->textMatrix(1, col).isEmpty());
    QVERIFY(!f.ui().txt_find[0]->isEnabled());

    // The buttons of a freshly loaded empty ledger.
    LedgerFixture fresh;
    fresh.open();
    QCOMPARE(f.buttonStates(), fresh.buttonStates());

    // Its commands find no record; nothing brings the closed year's data file back.
    f.dialogs.clearRecord();
    // A second 年度更新 now stops at the no-records message, before any confirmation.
    f.click(f.ui().cmd_Renew);
    QCOMPARE(f.dialogs.lastMessageBox().text, u"１件も登録されていません。"_s);
    QVERIFY(!QFile::exists(f.folder.dataFile()));
}

// false answers No at the confirmation; true answers Yes and then cancels the save dialog.
void TestLedgerRenewal::stoppedBeforeTheCopy_data()
{
    QTest::addColumn<bool>("confirmed");
    QTest::newRow("No to the confirmation") << false;
    QTest::newRow("cancelled save dialog") << true;
}

void TestLedgerRenewal::stoppedBeforeTheCopy()
{
    QFETCH(bool, confirmed);
    LedgerFixture f;
    writeLedger(f);
    f.open();
    const QByteArray data = f.dataBytes();
    // Snapshots of the folder listing and the button states; a stopped renewal must change
    // neither.
    const QStringList files = QDir(f.dir.path()).entryList(QDir::Files);
    const QMap<QString, QString> buttons = f.buttonStates();
    QSignalSpy closed(f.window.get(), &LedgerWindow::yearClosed);
    f.dialogs.clearRecord();

    f.dialogs.queueAnswer(confirmed ? DialogAnswer::Yes : DialogAnswer::No);
    if (confirmed)
        f.dialogs.queueFileCancelled();
    f.click(f.ui().cmd_Renew);

    // The sequence ends at the dialog that stopped the command, so nothing after it was asked.
    QCOMPARE(f.dialogs.sequence(), confirmed ? (QList<Kind>{Kind::MessageBox, Kind::SaveFile})
                                             : QList<Kind>{Kind::MessageBox});
    QCOMPARE(f.dataBytes(), data);
    QCOMPARE(QDir(f.dir.path()).entryList(QDir::Files), files);
    QVERIFY(f.window->isVisible());
    QCOMPARE(f.window->shown().count(), 5);
    QCOMPARE(f.ui().txt_TurnNum->text(), u"1"_s);
    QCOMPARE(f.buttonStates(), buttons);
    QCOMPARE(closed.size(), 0);
}

// chosen is the file picked in the save dialog, refusedAs how the error message names it.
void TestLedgerRenewal::ownFilesAreRefused_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("refusedAs");
    QTest::newRow("the data file") << u"Vandrel01.dat"_s << u"データファイル（Vandrel01.dat）"_s;
    QTest::newRow("the backup file")
        << u"Vandrel_Bup.dat"_s << u"バックアップファイル（Vandrel_Bup.dat）"_s;
    // link.dat leads to the backup file, so the refusal has to see through the link and name the
    // backup, not the link.
    QTest::newRow("the backup through a link")
        << u"link.dat"_s << u"バックアップファイル（Vandrel_Bup.dat）"_s;
}

void TestLedgerRenewal::ownFilesAreRefused()
{
    QFETCH(QString, chosen);
    QFETCH(QString, refusedAs);
    LedgerFixture f;
    writeLedger(f);
    // Creates the link used by the third row; the test fails here where links cannot be made.
    QVERIFY(QFile::link(f.folder.backupFile(), f.dir.filePath(u"link.dat"_s)));
    f.open();
    const QByteArray data = f.dataBytes();
    const QByteArray backup = f.backupBytes();
    QSignalSpy closed(f.window.get(), &LedgerWindow::yearClosed);
    f.dialogs.clearRecord();

    const QString path = f.dir.filePath(chosen);
    renewInto(f, path);
    QCOMPARE(f.dialogs.sequence(),
             (QList<Kind>{Kind::MessageBox, Kind::SaveFile, Kind::Beep, Kind::MessageBox}));
    const DialogInteraction box = f.dialogs.lastMessageBox();
    // The message embeds the chosen path in native separators, then the refusedAs name.
    QCOMPARE(box.text,
             u"「%1」はミルトナの%2です。年度ファイルには別の名前を指定して下さい。"_s.arg(
                 QDir::toNativeSeparators(path), refusedAs));
    QCOMPARE(box.title, u"操作エラー"_s);
    QCOMPARE(f.dataBytes(), data);
    QCOMPARE(f.backupBytes(), backup);
    QVERIFY(f.window->isVisible());
    QCOMPARE(closed.size(), 0);
}

void TestLedgerRenewal::failedCopyKeepsTheDataFile()
{
    LedgerFixture f;
    writeLedger(f);
    f.open();
    const QByteArray data = f.dataBytes();
    QSignalSpy closed(f.window.get(), &LedgerWindow::yearClosed);
    f.dialogs.clearRecord();

    // The missing subfolder is never created, so writing the year file there fails.
    const QString year = f.dir.filePath(u"missing/H15.dat"_s);
    renewInto(f, year);
    const DialogInteraction box = f.dialogs.lastMessageBox();
    QCOMPARE(box.title, u"操作エラー"_s);
    // Only the opening sentence is fixed; the rest is checked only for containing the year path.
    QVERIFY2(
        box.text.startsWith(u"年度更新を中止しました。データファイルはそのまま残っています。\n"_s),
        qPrintable(box.text));
    QVERIFY2(box.text.contains(QDir::toNativeSeparators(year)), qPrintable(box.text));
    QCOMPARE(f.dataBytes(), data);
    QVERIFY(f.window->isVisible());
    QCOMPARE(f.ui().MSFGrid->rows(), 6);
    QCOMPARE(f.ui().txt_TurnNum->text(), u"1"_s);
    QCOMPARE(closed.size(), 0);
}

void TestLedgerRenewal::writeLeftByACrashIsInTheYearFile()
{
    LedgerFixture f;
    writeLedger(f);
    f.open();
    // A registration was cut off after the data file took part of its record (steps 0-3 write
    // the journal, 4 is the data file's write).
    {
        // Kept in its own block so the device's lifetime covers only the registerRecord call.
        const FailingDevice device(FailingDevice::Plan{4, 100, EIO, true});
        // The cut-off registration reports failure, leaving its journal behind.
        QVERIFY(!f.store.registerRecord({LedgerFixture::record(6, u"R6"_s)}).ok());
    }
    f.dialogs.clearRecord();

    const QString year = f.dir.filePath(u"H15.dat"_s);
    f.dialogs.queueAnswer(DialogAnswer::Yes); // confirmation
    f.dialogs.queueFileChosen(year);
    f.dialogs.queueAnswer(DialogAnswer::Yes); // the closing question
    f.click(f.ui().cmd_Renew);
    QVERIFY(!f.window->isVisible());

    // The registration was finished first, so the closed year holds all six records.
    const QByteArray closed = bytesOf(year);
    // Six records make 1776 bytes, so the interrupted write was completed before the copy; bytes
    // 1542 to 1544 lie inside the sixth record.
    QCOMPARE(closed.size(), 6 * 296);
    QCOMPARE(closed.mid(5 * 296 + 62, 3), QByteArray("R6 "));
    // The history also holds all six records after completion.
    QCOMPARE(f.backupBytes().size(), 6 * 296);
    QVERIFY(!QFile::exists(f.folder.dataFile()));
    // The journal is gone once its write was finished.
    QVERIFY(!QFile::exists(f.store.journalPath()));
}

void TestLedgerRenewal::officeCopyThatFailsIsTold()
{
    // No office file to copy: the year closes as ever, and the user learns that this year
    // will print without its office data.
    LedgerFixture f;
    writeLedger(f);
    f.open();
    const QByteArray data = f.dataBytes();
    QSignalSpy closed(f.window.get(), &LedgerWindow::yearClosed);
    f.dialogs.clearRecord();
    const QString year = f.dir.filePath(u"H15.dat"_s);
    f.dialogs.queueAnswer(DialogAnswer::Yes); // confirmation
    f.dialogs.queueFileChosen(year);
    f.dialogs.queueAnswer(DialogAnswer::Yes); // closing question
    f.click(f.ui().cmd_Renew);

    QCOMPARE(bytesOf(year), data);
    QVERIFY(!QFile::exists(f.folder.dataFile()));
    QCOMPARE(closed.size(), 1);
    QVERIFY(!QFile::exists(f.dir.filePath(u"H15_事務所.csv"_s)));
    const QList<DialogInteraction> boxes = f.dialogs.messageBoxes();
    // Three boxes: the confirmation, the office-copy error, then the closing question.
    QCOMPARE(boxes.size(), 3);
    QVERIFY2(
        boxes[1].text.startsWith(u"年度ファイル「%1」は作成しましたが、事務所データの写し"_s.arg(
            QDir::toNativeSeparators(year))),
        qPrintable(boxes[1].text));
    // The error names OfficeReg.csv, the office file that was not there to copy.
    QVERIFY(boxes[1].text.contains(u"OfficeReg.csv"_s));
    QCOMPARE(boxes[1].title, u"操作エラー"_s);
    QCOMPARE(boxes[2].text, Closing);
}

void TestLedgerRenewal::officeCopyNameTakenIsAsked_data()
{
    // The answer is stored as an int in the test data and compared with DialogAnswer values below.
    QTest::addColumn<int>("answer");
    QTest::newRow("Yes replaces it, keeping it aside") << int(DialogAnswer::Yes);
    QTest::newRow("No leaves it") << int(DialogAnswer::No);
}

void TestLedgerRenewal::officeCopyNameTakenIsAsked()
{
    QFETCH(int, answer);
    LedgerFixture f;
    writeLedger(f);
    QVERIFY(OfficeFile::save(f.folder.officeFile(), SampleOffice::corporation()).ok());
    const QByteArray office = bytesOf(f.folder.officeFile());
    const QString taken = f.dir.filePath(u"H15_事務所.csv"_s);
    // Occupies the name the office copy would take, beside the year file.
    QVERIFY(writeBytes(taken, "mine"));
    f.open();
    f.dialogs.clearRecord();

    f.dialogs.queueAnswer(DialogAnswer::Yes); // confirmation
    f.dialogs.queueFileChosen(f.dir.filePath(u"H15.dat"_s));
    // This answer goes to the replace question, asked after the save dialog and before the closing
    // question.
    f.dialogs.queueAnswer(answer);            // replace the file of that name?
    f.dialogs.queueAnswer(DialogAnswer::Yes); // closing question
    f.click(f.ui().cmd_Renew);

    QVERIFY(!QFile::exists(f.folder.dataFile()));
    const QList<DialogInteraction> boxes = f.dialogs.messageBoxes();
    QCOMPARE(boxes.size(), 3);
    QVERIFY2(boxes[1].text.contains(QDir::toNativeSeparators(taken)), qPrintable(boxes[1].text));
    QCOMPARE(boxes[1].buttons, Dialogs::Buttons::YesNo);
    QCOMPARE(boxes[2].text, Closing);
    // Yes puts the office data under the name and keeps the old contents in a .bak file; No leaves
    // the existing file as it was and makes no .bak.
    if (answer == DialogAnswer::Yes) {
        QCOMPARE(bytesOf(taken), office);
        QCOMPARE(bytesOf(taken + u".bak"_s), QByteArray("mine"));
    } else {
        QCOMPARE(bytesOf(taken), QByteArray("mine"));
        QVERIFY(!QFile::exists(taken + u".bak"_s));
    }
    QVERIFY(!f.dialogs.hasFailures());
}

// QTEST_MAIN supplies main; the moc include is needed because the Q_OBJECT class is declared in
// this source file.
QTEST_MAIN(TestLedgerRenewal)
#include "tst_ledgerrenewal.moc"
