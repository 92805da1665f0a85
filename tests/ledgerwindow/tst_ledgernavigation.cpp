/*
 * Drives the ledger window through LedgerFixture to check record navigation: which record the
 * panel shows after 先頭, 前, 次 and 最終, how deleted records are stepped over, and which list rows
 * carry the move and refresh colours. Each test writes its records before open(), then clicks
 * buttons. It reads the window's shown() cursor, the list grid and the message boxes and beeps
 * that the fixture's dialogs record. Grid row 0 is the heading, so grid row n is record n, and an
 * empty ledger still shows one blank row. The later tests check what a refill, a reload on the
 * same window or an oversized data file leaves in the controls.
 */
#include "core/ledger/ListTexts.h"
#include "support/LedgerFixture.h"

#include "gui/platform/DialogAnswer.h"
#include "gui/platform/ListGridModel.h"

#include <QCheckBox>
#include <QRadioButton>

namespace {

// The two marks differ only in their blue value, so rowsIn can tell a row marked by a navigation
// step from the row marked when the list is refilled; White is an unmarked row, deleted ones
// included.
const QColor MoveMark(152, 199, 235);
const QColor RefreshMark(152, 199, 236);
const QColor White(255, 255, 255);

// Records with reference numbers 1 to count; those in deleted are marked deleted.
void writeLedger(LedgerFixture& f, int count, const QList<int>& deleted)
{
    // Reference number and list position coincide here (record i is row i), which lets the tests
    // below compare shown().current() with the number in the name R%1.
    QList<LedgerRecord> records;
    for (int i = 1; i <= count; ++i)
        records << LedgerFixture::record(i, QStringLiteral("R%1").arg(i),
                                         deleted.contains(i) ? 1 : 0);
    // Both files get the same records, so the data file and the history start out alike.
    LedgerFixture::writeRecords(f.folder.dataFile(), records);
    LedgerFixture::writeRecords(f.folder.backupFile(), records);
}

QString shownName(const LedgerFixture& f)
{
    // Trimmed so a comparison holds whether or not the box keeps pad spaces; startsOnRecordOne
    // checks the untrimmed text separately.
    return f.ui().txt_Entrust_1->text().trimmed();
}

} // namespace

class TestLedgerNavigation final : public QObject {
    Q_OBJECT

private slots:
    void emptyLedgerRefusesGuardedCommands_data();
    void emptyLedgerRefusesGuardedCommands();
    void startsOnRecordOne();
    void stepsOverOneDeletedRow();
    void reportsTheEnds();
    void lastStepsBackOverADeletedLastRow();
    void refreshLeavesOnlyTheFirstLiveRowMarked();
    void neverLeavesTheListWhenRecordOneIsDeleted();
    void listHidesDeletedRowsAndKeepsColoursAcrossFills();
    void officeDataShapesTheWindow();
    void reloadStartsWithFreshControls();
    void ledgerTooLongForTheWindowIsRefused();
};

// One row per command that needs at least one record; each row opens its own empty ledger.
void TestLedgerNavigation::emptyLedgerRefusesGuardedCommands_data()
{
    QTest::addColumn<QString>("button");
    for (const char* name :
         {"cmd_First", "cmd_Previous", "cmd_Next", "cmd_Last", "cmd_Show", "cmd_Amend"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestLedgerNavigation::emptyLedgerRefusesGuardedCommands()
{
    QFETCH(QString, button);
    LedgerFixture f;
    f.open();
    // Drops what open() recorded, so the single message box counted below is the one the click
    // raised.
    f.dialogs.clearRecord();
    f.click(f.window->findChild<QPushButton*>(button));
    QCOMPARE(f.dialogs.messageBoxes().size(), 1);
    const DialogInteraction box = f.dialogs.lastMessageBox();
    QCOMPARE(box.text, QStringLiteral("１件も登録されていません。"));
    QCOMPARE(box.title, QStringLiteral("操作エラー"));
    QCOMPARE(box.icon, Dialogs::Icon::Warning);
    // The beep is recorded before the message box, as with every refused command in these tests.
    QCOMPARE(f.dialogs.sequence().first(), DialogInteraction::Kind::Beep);
    // The cursor stays at 0, and neither file gains a byte from a refused command.
    QCOMPARE(f.window->shown().current(), 0);
    QCOMPARE(f.dataBytes().size(), 0);
    QCOMPARE(f.backupBytes().size(), 0);
}

void TestLedgerNavigation::startsOnRecordOne()
{
    LedgerFixture f;
    // Numbers 101 and 102 keep the reference number apart from the position: current() is the
    // position 1, while txt_TurnNum and NewTurnNum take 101 from the record.
    QList<LedgerRecord> records{LedgerFixture::record(101, u"first"_qs),
                                LedgerFixture::record(102, u"second"_qs)};
    // Only the data file is written; the history stays empty and the window still opens on it.
    LedgerFixture::writeRecords(f.folder.dataFile(), records);
    f.open();
    QCOMPARE(f.window->shown().count(), 2);
    QCOMPARE(f.window->shown().current(), 1);
    QCOMPARE(f.window->variables().NewTurnNum, 101);
    QCOMPARE(f.ui().txt_TurnNum->text(), u"101"_qs);
    QCOMPARE(shownName(f), u"first"_qs);
    // Shown without the pad spaces, so typing at its end goes on after its last character.
    QCOMPARE(f.ui().txt_Entrust_1->text(), u"first"_qs);
    QVERIFY(f.ui().cmb_Date[1]->isEnabled());
    // The month box is enabled alongside 月期 and holds the record's closing month.
    QCOMPARE(f.ui().cmb_Date[1]->currentText(), u"3"_qs);
    QCOMPARE(f.ui().cmb_Date[0]->currentText(), u"月期"_qs);
    // On opening, only the first live row carries the refresh mark and no row has the move mark
    // yet.
    QCOMPARE(f.rowsIn(RefreshMark), QList<int>{1});
    QVERIFY(!f.ui().txt_Delete->isVisible());
    QVERIFY(!f.ui().cmd_Cancel->isVisible() && !f.ui().cmd_Return->isVisible() &&
            !f.ui().cmd_Back->isVisible());
    // 検索 is visible but disabled while a record is shown.
    QVERIFY(f.ui().cmd_Find->isVisible() && !f.ui().cmd_Find->isEnabled());
}

void TestLedgerNavigation::stepsOverOneDeletedRow()
{
    LedgerFixture f;
    // Five records with 3 deleted: 次 goes 1 to 2, then from 2 over 3 to 4; 前 from 4 goes over 3
    // back to 2.
    writeLedger(f, 5, {3});
    f.open();
    f.click(f.ui().cmd_Next);
    QCOMPARE(f.window->shown().current(), 2);
    f.click(f.ui().cmd_Next);
    QCOMPARE(f.window->shown().current(), 4);
    QCOMPARE(shownName(f), u"R4"_qs);
    QCOMPARE(f.rowsIn(MoveMark), QList<int>{4});
    // The deleted row 3 counts among the white rows, so rowsIn also looks at hidden rows.
    QCOMPARE(f.rowsIn(White), (QList<int>{1, 2, 3, 5}));
    f.click(f.ui().cmd_Previous);
    QCOMPARE(f.window->shown().current(), 2);
    QCOMPARE(shownName(f), u"R2"_qs);
    QCOMPARE(f.rowsIn(MoveMark), QList<int>{2});
    f.click(f.ui().cmd_First);
    QCOMPARE(f.window->shown().current(), 1);
    QCOMPARE(f.rowsIn(MoveMark), QList<int>{1});
    // Stepping over a deleted record is silent; only the ends of the ledger raise a message.
    QVERIFY(f.dialogs.messageBoxes().isEmpty());
}

void TestLedgerNavigation::reportsTheEnds()
{
    LedgerFixture f;
    // Record 5 deleted makes 4 the last live record; 前 on record 1 reports the start and stays on
    // 1.
    writeLedger(f, 5, {5});
    f.open();
    f.click(f.ui().cmd_Previous);
    QCOMPARE(f.dialogs.lastMessageBox().text, u"先頭レコードが表示されています。"_qs);
    QCOMPARE(f.window->shown().current(), 1);

    // 1 to 2 to 3 to 4: three steps reach the last live record.
    for (int i = 0; i < 3; ++i)
        f.click(f.ui().cmd_Next);
    QCOMPARE(f.window->shown().current(), 4);
    // Cleared so lastMessageBox and sequence().first() refer to the end report alone.
    f.dialogs.clearRecord();
    f.click(f.ui().cmd_Next);
    QCOMPARE(f.dialogs.lastMessageBox().text, u"最終レコードが表示されています。"_qs);
    QCOMPARE(f.dialogs.lastMessageBox().title, u"操作エラー"_qs);
    QCOMPARE(f.dialogs.sequence().first(), DialogInteraction::Kind::Beep);
    QCOMPARE(f.window->shown().current(), 4);

    // With nothing deleted, 最終 reaches 5 without a message, and 次 from there reports the end and
    // stays on 5.
    LedgerFixture g;
    writeLedger(g, 5, {});
    g.open();
    g.click(g.ui().cmd_Last);
    QVERIFY(g.dialogs.messageBoxes().isEmpty()); // ">>" never reports
    g.click(g.ui().cmd_Next);
    QCOMPARE(g.dialogs.lastMessageBox().text, u"最終レーコドが表示されています。"_qs);
    QCOMPARE(g.window->shown().current(), 5);
}

void TestLedgerNavigation::lastStepsBackOverADeletedLastRow()
{
    LedgerFixture f;
    writeLedger(f, 5, {5});
    f.open();
    // 最終 finds record 5 deleted and steps back one row to 4.
    f.click(f.ui().cmd_Last);
    QCOMPARE(f.window->shown().current(), 4);
    QCOMPARE(shownName(f), u"R4"_qs);

    LedgerFixture g;
    // With 4 and 5 deleted, 最終 steps back only once, so it lands on the deleted 4 rather than on
    // the live 3.
    writeLedger(g, 5, {4, 5});
    g.open();
    g.click(g.ui().cmd_Last);
    QCOMPARE(g.window->shown().current(), 4); // a deleted record, shown and marked as it always was
    QCOMPARE(shownName(g), u"R4"_qs);
    QCOMPARE(g.rowsIn(MoveMark), QList<int>{4});
    // The row of the deleted record stays hidden in the list while the panel shows it.
    QVERIFY(g.ui().MSFGrid->isRowShownHidden(4));
}

void TestLedgerNavigation::refreshLeavesOnlyTheFirstLiveRowMarked()
{
    LedgerFixture f;
    writeLedger(f, 4, {});
    f.open();
    f.click(f.ui().cmd_Last);
    QCOMPARE(f.rowsIn(MoveMark), QList<int>{4});
    // 新規 refills the list: the move mark left by 最終 on row 4 goes, and the refresh mark comes back
    // to row 1.
    f.click(f.ui().cmd_Addnew);
    QCOMPARE(f.rowsIn(RefreshMark), QList<int>{1});
    QCOMPARE(f.rowsIn(White), (QList<int>{2, 3, 4}));
}

void TestLedgerNavigation::neverLeavesTheListWhenRecordOneIsDeleted()
{
    // Not a file this program writes, but one an office may bring along.
    LedgerFixture f;
    // Records 1 and 2 deleted, so opening lands on 3, the only live one; each click in the loop
    // must keep the cursor within 1..3, the name in QVERIFY2 telling which click left it.
    writeLedger(f, 3, {1, 2});
    f.open();
    QCOMPARE(f.window->shown().current(), 3);
    for (const char* name :
         {"cmd_Previous", "cmd_Previous", "cmd_First", "cmd_Previous", "cmd_Last", "cmd_Next",
          "cmd_Previous", "cmd_Previous", "cmd_Previous"}) {
        f.click(f.window->findChild<QPushButton*>(QString::fromLatin1(name)));
        QVERIFY2(f.window->shown().current() >= 1 && f.window->shown().current() <= 3, name);
    }

    LedgerFixture g;
    // Every record deleted: no live record exists, yet each command must keep the cursor within
    // 1..2.
    writeLedger(g, 2, {1, 2});
    g.open();
    QCOMPARE(g.window->shown().current(), 1); // the record the panel shows
    for (const char* name :
         {"cmd_Last", "cmd_Previous", "cmd_Previous", "cmd_Next", "cmd_Next", "cmd_First"}) {
        g.click(g.window->findChild<QPushButton*>(QString::fromLatin1(name)));
        QVERIFY2(g.window->shown().current() >= 1 && g.window->shown().current() <= 2, name);
    }
    // The fixture recorded no failures over the whole sequence.
    QVERIFY(g.dialogs.failures().isEmpty());
}

void TestLedgerNavigation::listHidesDeletedRowsAndKeepsColoursAcrossFills()
{
    LedgerFixture f;
    writeLedger(f, 3, {2});
    f.open();
    const ListGrid* grid = f.ui().MSFGrid;
    // Three records make four rows: the heading plus one per record.
    QCOMPARE(grid->rows(), 4);
    // The deleted record keeps its row, hidden, and its deleted column holds 1.
    QVERIFY(grid->isRowShownHidden(2));
    QVERIFY(!grid->isRowShownHidden(3));
    QCOMPARE(grid->textMatrix(2, ListTexts::DeletedColumn), u"1"_qs);
    QCOMPARE(grid->textMatrix(3, ListTexts::TurnNumColumn), u"3"_qs);
    // The work period text is padded with spaces to its column width.
    QCOMPARE(grid->textMatrix(3, ListTexts::WorkPeriodColumn), u"平成15年3月期    "_qs);
    QCOMPARE(grid->model()->backColor(0, 0), QColor(221, 238, 176));
    QCOMPARE(grid->model()->alignment(1, 0), 7);
    QCOMPARE(grid->model()->alignment(1, 9), 4);

    f.click(f.ui().cmd_Last);
    QCOMPARE(f.rowsIn(MoveMark), QList<int>{3});
    f.click(f.ui().cmd_Show); // refills; the mark stays on its row
    QCOMPARE(f.rowsIn(MoveMark), QList<int>{3});
    // The refill puts the cursor back on record 1 while the move mark stays on row 3.
    QCOMPARE(f.window->shown().current(), 1);
    QVERIFY(grid->isRowShownHidden(2));
}

void TestLedgerNavigation::officeDataShapesTheWindow()
{
    LedgerFixture f;
    f.state.OfficeKind = false;
    f.state.AccountantName[0] = u"甲"_qs;
    f.state.AccountantName[2] = u"乙"_qs;
    f.state.AccountantName[3] = u"丙"_qs;
    f.open();
    QCOMPARE(f.ui().opt_Charge[0]->text(), u"開　業"_qs);
    QVERIFY(f.ui().opt_Charge[0]->isChecked());
    // The empty name at index 1 is left out, so three names fill the combo and 丙 is at item 2.
    QCOMPARE(f.ui().cmb_ChargeNm->count(), 3);
    QCOMPARE(f.ui().cmb_ChargeNm->itemText(0), u"甲"_qs);
    QCOMPARE(f.ui().cmb_ChargeNm->itemText(2), u"丙"_qs);
    // No name is selected at first.
    QCOMPARE(f.ui().cmb_ChargeNm->currentText(), QString());

    // Reopened for a corporation after the window was closed: the load runs again.
    f.dialogs.queueAnswer(DialogAnswer::Yes);
    f.window->close();
    f.state.OfficeKind = true;
    // load() runs again on the same window: the combos hold 3, 12, 7 and 31 items, where filling
    // them a second time on top of the first would have doubled each count.
    f.window->load();
    QCOMPARE(f.ui().opt_Charge[0]->text(), u"社　員"_qs);
    QCOMPARE(f.ui().cmb_ChargeNm->count(), 3);
    QCOMPARE(f.ui().cmb_Contents->count(), 12);
    QCOMPARE(f.ui().cmb_Disposal->count(), 7);
    QCOMPARE(f.ui().cmb_Date[4]->count(), 31);
}

void TestLedgerNavigation::reloadStartsWithFreshControls()
{
    LedgerFixture f;
    writeLedger(f, 3, {});
    f.open();
    f.click(f.ui().cmd_Last);
    QCOMPARE(f.rowsIn(MoveMark), QList<int>{3});

    // Closed, the ledger emptied (as a year-end renewal leaves it), and opened again.
    f.dialogs.queueAnswer(DialogAnswer::Yes);
    f.window->close();
    // The emptied ledger is simulated by removing the data file while the window is closed.
    QVERIFY(QFile::remove(f.folder.dataFile()));
    f.window->load();
    QCOMPARE(f.window->shown().count(), 0);
    // An empty ledger leaves the heading and one blank row, and every one of its 15 cells is
    // empty.
    QCOMPARE(f.ui().MSFGrid->rows(), 2);
    for (int col = 0; col < 15; ++col)
        QVERIFY(f.ui().MSFGrid->textMatrix(1, col).isEmpty());
    QVERIFY(f.rowsIn(MoveMark).isEmpty() && f.rowsIn(RefreshMark).isEmpty());
    // Check boxes and options typed or shown during the first opening are cleared by the load.
    QVERIFY(!f.ui().chkDevision[0]->isChecked());
    QVERIFY(!f.ui().opt_Corporation->isChecked() && !f.ui().opt_Individual->isChecked());
    QVERIFY(!f.ui().opt_NonAppendLetter->isChecked());
    QVERIFY(f.ui().opt_Charge[0]->isChecked());
    QCOMPARE(f.window->variables().NewTurnNum, 1); // the window's variables live on

    // Three records again: no mark comes back from the first opening.
    f.dialogs.queueAnswer(DialogAnswer::Yes);
    f.window->close();
    // The same three records are written again while the window is closed.
    writeLedger(f, 3, {});
    f.window->load();
    QCOMPARE(f.rowsIn(RefreshMark), QList<int>{1});
    // The move mark set by 最終 before the first close does not return; only the refresh mark is on
    // row 1.
    QVERIFY(f.rowsIn(MoveMark).isEmpty());
}

void TestLedgerNavigation::ledgerTooLongForTheWindowIsRefused()
{
    LedgerFixture f;
    {
        QFile data(f.folder.dataFile());
        QVERIFY(data.open(QIODevice::WriteOnly));
        // One record more than the file may hold, at 296 bytes a record, all zero bytes.
        QVERIFY(data.resize(qint64(LedgerFile::MaxRecords + 1) * 296));
    }
    f.open();
    // The file is refused on opening: nothing is shown, and the message carries the limit 32767.
    QCOMPARE(f.window->shown().count(), 0);
    QVERIFY(f.dialogs.lastMessageBox().text.contains(u"32767"_qs));
    f.dialogs.clearRecord();
    // 新規 is refused with the same limit, and the list keeps only the heading and the blank row.
    f.click(f.ui().cmd_Addnew);
    QCOMPARE(f.window->shown().count(), 0);
    QVERIFY(f.dialogs.lastMessageBox().text.contains(u"32767"_qs));
    QCOMPARE(f.ui().MSFGrid->rows(), 2);
}

QTEST_MAIN(TestLedgerNavigation)
#include "tst_ledgernavigation.moc"
