/*
 * Tests the record history window against the ledger window, wired together through
 * Application::connectHistory as the program wires them. HistoryFixture registers records through
 * the store so the change file holds their registrations, then opens the ledger window. The
 * history window shares the fixture's store and dialog recorder, so its questions and refusals are
 * answered and recorded alongside the ledger window's. Tests delete, amend, open the history and
 * restore, reading the version grid back as text and as marked cells. They check the data file
 * byte for byte, the kinds of entry in the change file, and the refusals for stale reads, damaged
 * change files, live records and past periods.
 */
#include "support/LedgerFixture.h"

#include "core/history/ChangeAuthor.h"
#include "core/history/ChangeFile.h"
#include "core/history/VersionRows.h"
#include "core/ledger/ListTexts.h"
#include "gui/history/RecordHistoryWindow.h"
#include "gui/platform/DialogAnswer.h"
#include "gui/startup/Application.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QTableView>
#include <QTableWidget>

using namespace Qt::Literals::StringLiterals;
using Kind = DialogInteraction::Kind;

namespace {

// Offset of the first record field in the version grid: record column c sits at grid column First
// + c.
constexpr int First = int(VersionRows::FirstRecordColumn);
const QColor DeletedShade(200, 200, 200);
const QString ReadAgain = u"「表示」ボタンで一覧を読み直してから、もう一度復元して下さい。"_s;

// The ledger window and the history window, connected as the program connects them.
struct HistoryFixture final {
    HistoryFixture() : history(f.store, f.dialogs) {}

    // count records registered through the store, so that the change history holds their
    // births, then the window opened on them.
    void registerAndOpen(int count)
    {
        // Each record gets a fresh read mark before it is registered. A failed registration
        // records a failure, but QVERIFY2 returns only from this helper, not from the calling
        // test.
        for (int n = 1; n <= count; ++n) {
            LedgerStore::NewRecord entry{LedgerFixture::record(n, u"R%1"_s.arg(n))};
            entry.asRead = f.store.markNow();
            const auto written = f.store.registerRecord(entry);
            QVERIFY2(written.ok(), qPrintable(written.reason()));
        }
        open();
    }

    void open()
    {
        f.open();
        // Connected after f.open(), and then what opening recorded is cleared so that tests see
        // only their own interactions.
        Application::connectHistory(*f.window, history);
        f.dialogs.clearRecord();
    }

    // 削　除 of the record with reference number n, answered Yes.
    void deleteNumber(int n)
    {
        // Yes answers the confirmation, then the number goes into the input box; both are queued
        // before the click.
        f.dialogs.queueAnswer(DialogAnswer::Yes);
        f.dialogs.queueInput(QString::number(n));
        f.click(f.ui().cmd_Delete);
    }

    // The list's menu opened with the right button on a row.
    QMenu* menuOn(int row)
    {
        // Scrolls the row into view, then sends a synthetic mouse context-menu event at the centre
        // of its cell in column 2. It returns mnu_List whether or not the menu opened.
        QTableView* view = f.ui().MSFGrid->view();
        const int modelRow = f.ui().MSFGrid->model()->modelRowOf(row);
        view->scrollTo(view->model()->index(modelRow, 0));
        const QRect cell = view->visualRect(view->model()->index(modelRow, 2));
        QContextMenuEvent event(QContextMenuEvent::Mouse, cell.center(),
                                view->viewport()->mapToGlobal(cell.center()));
        QApplication::sendEvent(view->viewport(), &event);
        return f.ui().mnu_List;
    }

    void showDeleted()
    {
        // Clicks 8 pixels in from the left, on the box itself, toggling chk_ShowDeleted as a user
        // would.
        QTest::mouseClick(f.ui().chk_ShowDeleted, Qt::LeftButton, {},
                          QPoint(8, f.ui().chk_ShowDeleted->height() / 2));
    }

    QStringList column(int col) const
    {
        QStringList texts;
        // Unlike the ledger list, the history grid has no extra first row: row 0 is the first
        // version.
        for (int row = 0; row < history.grd_Versions->rowCount(); ++row)
            texts << history.grd_Versions->item(row, col)->text();
        return texts;
    }

    QList<int> markedColumns(int row) const
    {
        QList<int> marked;
        for (int col = 0; col < history.grd_Versions->columnCount(); ++col) {
            // A cell counts as marked only when its background equals ChangedCell exactly.
            if (history.grd_Versions->item(row, col)->background().color() ==
                RecordHistoryWindow::ChangedCell)
                marked << col;
        }
        return marked;
    }

    QList<ChangeEntry::Kind> kindsInFile() const
    {
        QList<ChangeEntry::Kind> kinds;
        // Every entry in the change file, in order, so constLast() is the newest kind.
        const StoreResult<ChangeList> changes = f.store.changes(std::nullopt);
        for (const ChangeEntry& entry : changes.value().entries)
            kinds << entry.kind;
        return kinds;
    }

    // Declared before history because history's constructor takes references into f, which must
    // already exist.
    LedgerFixture f;
    RecordHistoryWindow history;
};

} // namespace

class TestLedgerHistory final : public QObject {
    Q_OBJECT

private slots:
    void amendmentShowsWithTheChangedFieldMarked();
    void historyWindowOpensOverTheLedgerWindow_data();
    void historyWindowOpensOverTheLedgerWindow();
    void deletedRecordIsRestoredFromTheHistoryWindow();
    void restoreFromTheListMenu();
    void answeringNoRestoresNothing();
    void refusals_data();
    void refusals();
    void restoreIsOnlyForTheDataFile_data();
    void restoreIsOnlyForTheDataFile();
    void officeWithoutAChangeHistory();
    void damagedHistoryShowsWhatCouldBeRead();
    void historyNeedsARecordOnThePanel();
};

void TestLedgerHistory::historyWindowOpensOverTheLedgerWindow_data()
{
    QTest::addColumn<bool>("nearCorner"); // the ledger window's centre in the screen's corner
    QTest::newRow("ledger window in the middle of the screen") << false;
    QTest::newRow("ledger window mostly off the screen") << true;
}

void TestLedgerHistory::historyWindowOpensOverTheLedgerWindow()
{
    QFETCH(bool, nearCorner);
    HistoryFixture h;
    h.registerAndOpen(1);
    LedgerFixture& f = h.f;
    // Half the available area, so the history window fits either fully centred or pushed back into
    // the corner.
    const QRect room = f.window->screen()->availableGeometry();
    h.history.resize(room.width() / 2, room.height() / 2);
    const QPoint centre = nearCorner ? room.bottomRight() : room.center();
    // Shifts the ledger window so its frame centre lands on the chosen point; at the bottom-right
    // corner most of the window lies off the screen.
    f.window->move(f.window->pos() + centre - f.window->frameGeometry().center());
    f.click(f.ui().cmd_History);

    QVERIFY(h.history.isVisible());
    const QRect opened = h.history.frameGeometry();
    // Centred on the ledger window where the screen has room, not in a corner of the screen;
    // never reaching past the screen's edge, where its buttons could not be reached.
    QVERIFY(room.contains(opened));
    // Near the corner the history window is pushed back to end exactly at the screen's
    // bottom-right; otherwise its centre is within two pixels of the ledger window's centre.
    if (nearCorner)
        QCOMPARE(opened.bottomRight(), room.bottomRight());
    else
        QVERIFY((opened.center() - centre).manhattanLength() <= 2);
    QVERIFY(!f.dialogs.hasFailures());
}

void TestLedgerHistory::amendmentShowsWithTheChangedFieldMarked()
{
    HistoryFixture h;
    h.registerAndOpen(2);
    LedgerFixture& f = h.f;
    // The panel shows record 1 after the load; its name corrected.
    f.type(f.ui().txt_Entrust_1, u"山田太郎"_s);
    f.click(f.ui().cmd_Amend);
    f.click(f.ui().cmd_History);

    QVERIFY(h.history.isVisible());
    QVERIFY(!f.dialogs.hasFailures());
    QCOMPARE(h.history.subject().record, 1);
    QCOMPARE(h.history.lbl_Record->text(), u"データファイルの1件目　整理番号 1　山田太郎"_s);
    QCOMPARE(h.column(VersionRows::KindColumn), (QStringList{u"登録"_s, u"修正"_s}));
    QCOMPARE(h.column(First + ListTexts::EntrustNameColumn), (QStringList{u"R1"_s, u"山田太郎"_s}));
    // Only the correction names a changed field; the registration names none.
    QCOMPARE(h.column(VersionRows::ChangedColumn),
             (QStringList{QString(), u"委嘱者法人名・氏名"_s}));
    const ChangeAuthor author = ChangeAuthor::current();
    QCOMPARE(h.column(VersionRows::UserColumn), (QStringList{author.user, author.user}));
    QCOMPARE(h.column(VersionRows::ComputerColumn),
             (QStringList{author.computer, author.computer}));
    QVERIFY(h.markedColumns(0).isEmpty());
    // Only the name column is marked, offset by First into the grid.
    QCOMPARE(h.markedColumns(1), QList<int>{First + ListTexts::EntrustNameColumn});
    QVERIFY(!h.history.lbl_Notice->isVisibleTo(&h.history));
    QVERIFY(!h.history.cmd_Restore->isEnabled());

    // A second correction while the window is open shows at once.
    f.type(f.ui().txt_Entrust_1, u"山田花子"_s);
    f.click(f.ui().cmd_Amend);
    QCOMPARE(h.column(VersionRows::KindColumn), (QStringList{u"登録"_s, u"修正"_s, u"修正"_s}));
    QCOMPARE(h.history.lbl_Record->text(), u"データファイルの1件目　整理番号 1　山田花子"_s);
}

void TestLedgerHistory::deletedRecordIsRestoredFromTheHistoryWindow()
{
    HistoryFixture h;
    h.registerAndOpen(3);
    LedgerFixture& f = h.f;
    // The bytes before deletion; after the restore the data file must match them exactly.
    const QByteArray before = f.dataBytes();
    h.deleteNumber(2);
    // Byte four of the second 296-byte slice, record 2, turns to 1 on deletion.
    QCOMPARE(f.dataBytes().at(296 + 4), '\x01');
    // The panel shows the deleted record: its history offers 復元.
    f.click(f.ui().cmd_History);
    QCOMPARE(h.column(VersionRows::KindColumn), (QStringList{u"登録"_s, u"削除"_s}));
    QCOMPARE(h.markedColumns(1), QList<int>{First + ListTexts::DeletedColumn});
    QVERIFY(h.history.cmd_Restore->isEnabled());
    QVERIFY(h.history.lbl_Record->text().endsWith(u"（削除済み）"_s));

    f.dialogs.clearRecord();
    f.dialogs.queueAnswer(DialogAnswer::Yes);
    QTest::mouseClick(h.history.cmd_Restore, Qt::LeftButton);

    // Only the confirmation question: no beep and no refusal.
    QCOMPARE(f.dialogs.sequence(), QList<Kind>{Kind::MessageBox});
    const DialogInteraction confirm = f.dialogs.interactions().at(0);
    QCOMPARE(confirm.text, u"整理番号 2「R2」を復元しますか。"_s);
    QCOMPARE(confirm.title, u"確認メッセージ"_s);
    QCOMPARE(confirm.buttons, Dialogs::Buttons::YesNoDefaultNo);
    // The record is live again byte for byte; the change history has the 復元 last.
    QCOMPARE(f.dataBytes().toHex(), before.toHex());
    QCOMPARE(h.kindsInFile().constLast(), ChangeEntry::Kind::Restoration);
    // The list shows the row again, the panel the live record, the history window the 復元.
    QVERIFY(!f.window->shown().isDeleted(2));
    QVERIFY(!f.ui().MSFGrid->isRowShownHidden(2));
    QCOMPARE(f.ui().txt_Delete->text(), u"0"_s);
    QCOMPARE(h.column(VersionRows::KindColumn), (QStringList{u"登録"_s, u"削除"_s, u"復元"_s}));
    QVERIFY(!h.history.cmd_Restore->isEnabled());
    QVERIFY(!f.dialogs.hasFailures());

    // The window's read is the one its own restore left: the next write goes through.
    h.deleteNumber(3);
    QCOMPARE(f.dataBytes().at(2 * 296 + 4), '\x01');
}

void TestLedgerHistory::restoreFromTheListMenu()
{
    HistoryFixture h;
    h.registerAndOpen(4);
    LedgerFixture& f = h.f;
    h.deleteNumber(3);
    // Record 3's row is hidden after deletion until deleted rows are shown.
    QVERIFY(f.ui().MSFGrid->isRowShownHidden(3));

    // 削除したものも表示: the deleted row is shown, shaded, the live ones are not.
    h.showDeleted();
    QVERIFY(f.ui().chk_ShowDeleted->isChecked());
    QVERIFY(!f.ui().MSFGrid->isRowShownHidden(3));
    QCOMPARE(f.rowsIn(DeletedShade), QList<int>{3});

    // A live row's menu has no 復元; the deleted row's has.
    QMenu* menu = h.menuOn(2);
    QVERIFY(menu->isVisible());
    // History is offered on any row, but 復元 only on deleted ones.
    QVERIFY(f.ui().act_History->isEnabled());
    QVERIFY(!f.ui().act_Restore->isEnabled());
    menu->hide();
    h.menuOn(3);
    QVERIFY(f.ui().act_Restore->isEnabled());
    f.ui().act_History->trigger();
    QCOMPARE(h.history.subject().record, 3);
    QCOMPARE(h.column(VersionRows::KindColumn), (QStringList{u"登録"_s, u"削除"_s}));

    // Opens the menu on row 3 again and hides it before act_Restore is triggered.
    h.menuOn(3)->hide();
    f.dialogs.queueAnswer(DialogAnswer::Yes);
    f.ui().act_Restore->trigger();
    // Record 3's byte in the third slice is back to 0.
    QCOMPARE(f.dataBytes().at(2 * 296 + 4), '\x00');
    QVERIFY(f.rowsIn(DeletedShade).isEmpty());
    QCOMPARE(h.column(VersionRows::KindColumn), (QStringList{u"登録"_s, u"削除"_s, u"復元"_s}));

    // Unticked, deleted rows are hidden again.
    h.deleteNumber(4);
    QVERIFY(!f.ui().MSFGrid->isRowShownHidden(4));
    h.showDeleted();
    QVERIFY(f.ui().MSFGrid->isRowShownHidden(4));
    QVERIFY(!f.dialogs.hasFailures());
}

void TestLedgerHistory::answeringNoRestoresNothing()
{
    HistoryFixture h;
    h.registerAndOpen(2);
    h.deleteNumber(2);
    const QByteArray data = h.f.dataBytes();
    // Snapshots of both files; answering No must leave them, and the grid, as they were.
    const QByteArray changes = bytesOf(h.f.folder.changesFile());
    h.f.click(h.f.ui().cmd_History);
    h.f.dialogs.queueAnswer(DialogAnswer::No);
    QTest::mouseClick(h.history.cmd_Restore, Qt::LeftButton);
    QCOMPARE(h.f.dataBytes(), data);
    QCOMPARE(bytesOf(h.f.folder.changesFile()), changes);
    QCOMPARE(h.column(VersionRows::KindColumn), (QStringList{u"登録"_s, u"削除"_s}));
}

void TestLedgerHistory::refusals_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("message"); // the start of the message

    // Each case gives the start of the expected refusal; the first case's text is replaced at run
    // time by the store's own reason.
    QTest::newRow("restored by another program since the list was read")
        << u"restored elsewhere"_s << u"CHANGED"_s;
    QTest::newRow("the change history cannot take an entry") << u"damaged end"_s << u"変更履歴「"_s;
}

void TestLedgerHistory::refusals()
{
    QFETCH(QString, situation);
    QFETCH(QString, message);

    HistoryFixture h;
    h.registerAndOpen(3);
    LedgerFixture& f = h.f;
    h.deleteNumber(2);
    f.click(f.ui().cmd_History);
    if (situation == u"restored elsewhere"_s) {
        // The store restores record 2 directly with a fresh read mark, so the window's read is now
        // older than the file, and its restore must be refused with changedUnderneath's reason.
        QVERIFY(f.store.restoreRecord(2, ReadMark()).ok());
        message = f.store.changedUnderneath().reason;
    } else {
        // Appends stray bytes to the end of the change file, so a new entry cannot be added after
        // them.
        QFile file(f.folder.changesFile());
        QVERIFY(file.open(QIODevice::Append));
        file.write("MLCE\x10");
        file.close();
    }
    const QByteArray data = f.dataBytes();
    const QByteArray changes = bytesOf(f.folder.changesFile());
    f.dialogs.clearRecord();
    f.dialogs.queueAnswer(DialogAnswer::Yes);
    QTest::mouseClick(h.history.cmd_Restore, Qt::LeftButton);

    // The question, then the refusal with its beep.
    QCOMPARE(f.dialogs.sequence(), (QList<Kind>{Kind::MessageBox, Kind::Beep, Kind::MessageBox}));
    const DialogInteraction refusal = f.dialogs.interactions().at(2);
    QVERIFY2(refusal.text.startsWith(message), qPrintable(refusal.text));
    QCOMPARE(refusal.title, u"操作エラー"_s);
    QCOMPARE(refusal.icon, Dialogs::Icon::Warning);
    // A refused restore writes neither file.
    QCOMPARE(f.dataBytes(), data);
    QCOMPARE(bytesOf(f.folder.changesFile()), changes);
}

void TestLedgerHistory::restoreIsOnlyForTheDataFile_data()
{
    QTest::addColumn<bool>("allPeriods");
    QTest::newRow("the data file's record, live, asked directly") << false;
    QTest::newRow("the history of all periods") << true;
}

void TestLedgerHistory::restoreIsOnlyForTheDataFile()
{
    QFETCH(bool, allPeriods);

    HistoryFixture h;
    h.registerAndOpen(3);
    LedgerFixture& f = h.f;
    h.deleteNumber(2);
    const QByteArray data = f.dataBytes();
    f.dialogs.clearRecord();
    if (!allPeriods) {
        // A live record is refused by the store with its own words, after the question.
        f.dialogs.queueAnswer(DialogAnswer::Yes);
        // Asked directly for the live record 1, bypassing the disabled controls; the store's
        // refusal is shown after the confirmation.
        f.window->restoreRecord(1);
        QCOMPARE(f.dialogs.interactions().constLast().text,
                 u"削除されていないデータは復元できません。"_s);
        QCOMPARE(f.dataBytes(), data);
        return;
    }
    // In the all-periods view the history file has record 2 live, so 復元 is off there.
    f.click(f.ui().cmd_AllOpen);
    h.showDeleted();
    // The history file keeps record 2 live: its own history, without 復元.
    h.menuOn(2);
    QVERIFY(!f.ui().act_Restore->isEnabled());
    f.ui().act_History->trigger();
    h.f.ui().mnu_List->hide();
    QCOMPARE(h.history.lbl_Record->text(), u"全期間の履歴ファイルの2件目　整理番号 2　R2"_s);
    QCOMPARE(h.column(VersionRows::KindColumn), QStringList{u"登録"_s});
    QVERIFY(!h.history.cmd_Restore->isEnabled());
    // Asked anyway, the window refuses without a question.
    f.window->restoreRecord(2);
    QCOMPARE(f.dialogs.sequence(), (QList<Kind>{Kind::Beep, Kind::MessageBox}));
    QCOMPARE(f.dialogs.interactions().constLast().text,
             u"過去のデータは復元できません。「戻　る」ボタンで現在のデータに戻して下さい。"_s);
    QCOMPARE(f.dataBytes(), data);
}

void TestLedgerHistory::officeWithoutAChangeHistory()
{
    HistoryFixture h;
    // Files written before the program kept a change history.
    h.f.writeLedger(LedgerFixture::ledger(3));
    h.open();
    h.f.click(h.f.ui().cmd_History);
    QCOMPARE(h.history.grd_Versions->rowCount(), 0);
    QVERIFY(h.history.lbl_Notice->isVisibleTo(&h.history));
    QCOMPARE(h.history.lbl_Notice->text(), VersionRows::noneText());
    // Viewing the empty history does not create the change file.
    QVERIFY(!QFile::exists(h.f.folder.changesFile()));
    QVERIFY(!h.f.dialogs.hasFailures());
}

void TestLedgerHistory::damagedHistoryShowsWhatCouldBeRead()
{
    HistoryFixture h;
    h.registerAndOpen(2);
    // The second entry's user name altered: its digest no longer holds.
    QByteArray changes = bytesOf(h.f.folder.changesFile());
    // Finds the second entry's marker, searching from four bytes past the header.
    const qsizetype second = changes.indexOf("MLCE", ChangeFile::HeaderSize + 4);
    QVERIFY(second > 0);
    // Flips the lowest bit of one byte in that entry, so the file's length stays the same.
    changes[second + 72] = char(changes.at(second + 72) ^ 0x01);
    QVERIFY(writeBytes(h.f.folder.changesFile(), changes));

    h.f.click(h.f.ui().cmd_History);
    QVERIFY(h.history.lbl_Notice->isVisibleTo(&h.history));
    QVERIFY2(h.history.lbl_Notice->text().contains(u"壊れています"_s),
             qPrintable(h.history.lbl_Notice->text()));
    // Only the intact first entry, record 1's registration, is shown, alongside the notice that
    // the file is damaged.
    QCOMPARE(h.column(VersionRows::KindColumn), QStringList{u"登録"_s});
}

void TestLedgerHistory::historyNeedsARecordOnThePanel()
{
    HistoryFixture h;
    h.open();
    h.f.click(h.f.ui().cmd_History);
    // With no record on the panel, the history window stays closed and a message asks for a
    // record.
    QVERIFY(!h.history.isVisible());
    QCOMPARE(h.f.dialogs.interactions().constLast().text,
             u"履歴を見るレコードを表示して下さい。"_s);
    // While a new record is typed, 履歴 waits with the other commands.
    h.f.click(h.f.ui().cmd_Addnew);
    QVERIFY(!h.f.ui().cmd_History->isEnabled());
}

// Runs the slots above as one test executable; the moc include supplies their meta-object code.
QTEST_MAIN(TestLedgerHistory)
#include "tst_ledgerhistory.moc"
