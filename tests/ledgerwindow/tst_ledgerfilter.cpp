/*
 * Drives the ledger window's filter (絞込) from start to finish through a LedgerFixture holding six
 * sample clients, one of them deleted. After each step it checks the list, the count line, the
 * panel, the buttons and the dialog interactions. FilterDriver opens the dialog, types, clicks and
 * applies. The fixture's dialogs object records beeps, message boxes and inputs and hands out
 * queued answers, so every question a step raises must have its answer queued before the click.
 * The helpers read the grid back as text, click rows as a user would, and read a hidden count line
 * as empty, which is how an unfiltered list shows.
 */
#include "support/FilterDriver.h"
#include "support/LedgerFixture.h"

#include "core/ledger/ListTexts.h"
#include "gui/platform/Controls.h"
#include "gui/platform/DialogAnswer.h"
#include "gui/platform/FormColors.h"

#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QTableView>

using namespace Qt::Literals::StringLiterals;
using Kind = DialogInteraction::Kind;

namespace {

// MoveMark and RefreshMark differ only by one in the blue component; tests pass each to rowsIn to
// tell which of the two markings a row carries.
const QColor MoveMark(152, 199, 235);
const QColor RefreshMark(152, 199, 236);

// The office's clients, the fifth deleted; 102, 104 and 106 are individuals.
QList<LedgerRecord> clients()
{
    // The count line's totals follow from this list: 全 5件 is the five live records, and 全 6件
    // appears only where deleted records are asked for.
    return {SampleRecords::record(101, u"株式会社ミルトナ"_s),
            SampleRecords::individual(102, u"山田　太郎"_s),
            SampleRecords::record(103, u"かもめ商店"_s),
            SampleRecords::individual(104, u"山田 太郎"_s),
            SampleRecords::record(105, u"あおい商事"_s, 1),
            SampleRecords::individual(106, u"ヤマダ　タロウ"_s)};
}

// The buttons of the ledger window itself (the dialog's have their own window).
QMap<QString, QString> windowButtons(const LedgerFixture& f)
{
    // Starts from every button state the fixture reports, then drops each button whose top-level
    // window is not the ledger window, so an open filter dialog does not change the map compared.
    QMap<QString, QString> states = f.buttonStates();
    for (const QPushButton* button : f.window->findChildren<QPushButton*>()) {
        if (button->window() != f.window.get())
            states.remove(button->objectName());
    }
    return states;
}

// Reads one column as trimmed text from row 1 on, because rows() counts one row more than the
// records listed (3 for the two clients found); hidden rows are read too.
QStringList column(const LedgerFixture& f, int col)
{
    QStringList texts;
    for (int row = 1; row < f.ui().MSFGrid->rows(); ++row)
        texts << f.ui().MSFGrid->textMatrix(row, col).trimmed();
    return texts;
}

// Maps the grid row to its model row and scrolls it into view so visualRect gives a point inside
// the viewport, then left-clicks the centre of the client name cell.
void clickRow(const LedgerFixture& f, int row)
{
    QTableView* view = f.ui().MSFGrid->view();
    const QModelIndex cell = f.ui().MSFGrid->model()->index(
        f.ui().MSFGrid->model()->modelRowOf(row), ListTexts::EntrustNameColumn);
    view->scrollTo(cell);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(cell).center());
}

// On clients() this leaves the three individuals 102, 104 and 106 as grid rows 1 to 3.
void byIndividuals(LedgerFixture& f)
{
    FilterDriver::filter(f, [&f] { FilterDriver::click(f, u"opt_FilterIndividual"_s); });
}

// Empty while the label is hidden, so tests compare an unfiltered window against an empty string
// rather than against the label's text.
QString countLine(const LedgerFixture& f)
{
    const QLabel* line = f.ui().lbl_FilterCount;
    return line->isVisible() ? line->text() : QString();
}

} // namespace

// Each slot builds its own fixture, writes the ledger and opens the window, so no state carries
// from one test to the next.
class TestLedgerFilter final : public QObject {
    Q_OBJECT

private slots:
    void controlsKeepTheFormsPlaces();
    void findsTheClientAsTypedAndComesBack();
    void wrongConditionsAreMarkedAndTold_data();
    void wrongConditionsAreMarkedAndTold();
    void nothingFoundKeepsTheList();
    void blankPutsItsBoxAside();
    void movesGoThroughTheRowsShown();
    void clickShowsTheRecordInEveryView_data();
    void clickShowsTheRecordInEveryView();
    void clickLeavesANewEntryAlone();
    void deletionTakesARecordShown();
    void csvHoldsTheRowsShown();
    void filterStaysThroughShowAndViews();
    void deletedOnesAreRowsWhenAsked();
    void closedYearLeavesNoFilter();
};

// Checks that the three filter controls sit in free space on the form, and that every named dialog
// control has an accessible name equal to its object name and used once.
void TestLedgerFilter::controlsKeepTheFormsPlaces()
{
    LedgerFixture f;
    f.writeLedger(clients());
    f.open();
    FilterDriver::byClient(f, u"山田"_s);
    const LedgerWindowUi& ui = f.ui();
    QCOMPARE(ui.cmd_Filter->text(), u"絞込"_s);
    QCOMPARE(ui.cmd_FilterCancel->text(), u"絞込解除"_s);
    // Above the command column and just above the list; none covers a control of the form.
    for (QWidget* added :
         {static_cast<QWidget*>(ui.cmd_Filter), static_cast<QWidget*>(ui.cmd_FilterCancel),
          static_cast<QWidget*>(ui.lbl_FilterCount)}) {
        QVERIFY(added->isVisible());
        QCOMPARE(added->accessibleName(), added->objectName());
        // Only direct, visible, non-window children of the ledger window are compared, so the
        // dialog and hidden controls never count as overlaps.
        for (QWidget* control : f.window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (control != added && control->isVisible() && control->isWindow() == false)
                QVERIFY2(!control->geometry().intersects(added->geometry()),
                         qPrintable(added->objectName() + u" over "_s + control->objectName()));
        }
    }
    QVERIFY(ui.lbl_FilterCount->geometry().bottom() < ui.MSFGrid->geometry().top());

    // Every control of the dialog is named, once in the whole window, for code and assistive
    // tools alike.
    QVERIFY(FilterDriver::open(f));
    const FilterDialog* dialog = FilterDriver::dialog(f);
    QCOMPARE(dialog->objectName(), u"frmFilter"_s);
    int named = 0;
    // Unnamed widgets and Qt's internal qt_ children are skipped; the search from f.window takes
    // in the dialog's descendants too, so a size of 1 means no clash with any name on the form.
    for (const QWidget* control : dialog->findChildren<QWidget*>()) {
        if (control->objectName().isEmpty() || control->objectName().startsWith(u"qt_"_s))
            continue;
        ++named;
        QCOMPARE(control->accessibleName(), control->objectName());
        QCOMPARE(f.window->findChildren<QWidget*>(control->objectName()).size(), 1);
    }
    // A floor rather than an exact count, so controls added to the dialog do not break the check.
    QVERIFY(named >= 40);
    for (const QString& name :
         {u"txt_FilterClient"_s, u"txt_FilterAddress"_s, u"txt_FilterDoneFrom"_s,
          u"txt_FilterDoneTo"_s, u"txt_FilterYearFrom"_s, u"txt_FilterYearTo"_s,
          u"cmb_FilterContents"_s, u"cmb_FilterDisposal"_s, u"cmb_FilterCharge"_s,
          u"chk_FilterDevision_0"_s, u"opt_FilterCorporation"_s, u"opt_FilterNotAttached"_s,
          u"chk_FilterWithDeleted"_s, u"cmd_FilterApply"_s})
        QVERIFY2(dialog->findChild<QWidget*>(name) != nullptr, qPrintable(name));
    // The lists offer what the entry panel's do.
    QCOMPARE(FilterDriver::control<QComboBox>(f, u"cmb_FilterDisposal"_s)->count(),
             ui.cmb_Disposal->count());
    FilterDriver::click(f, u"cmd_FilterClose"_s);
}

void TestLedgerFilter::findsTheClientAsTypedAndComesBack()
{
    LedgerFixture f;
    f.writeLedger(clients());
    f.open();
    // Clears what opening recorded, so the later isEmpty checks cover only the filter steps.
    f.dialogs.clearRecord();
    // The unfiltered button states, the baseline both for the filtered map and for the check after
    // 絞込解除.
    const QMap<QString, QString> buttons = windowButtons(f);
    QCOMPARE(buttons.value(u"cmd_Filter"_s), u"enabled shown"_s);
    QCOMPARE(buttons.value(u"cmd_FilterCancel"_s), u"disabled shown"_s);
    QCOMPARE(countLine(f), QString());

    // 「山田　太郎」 is found by 山田太郎, and 「山田 太郎」 with it.
    QVERIFY(FilterDriver::open(f));
    FilterDialog* dialog = FilterDriver::dialog(f);
    QCOMPARE(dialog->windowTitle(), u"絞込"_s);
    QCOMPARE(dialog->windowModality(), Qt::WindowModal);
    FilterDriver::type(f, u"txt_FilterClient"_s, u"山田太郎"_s);
    FilterDriver::click(f, u"cmd_FilterApply"_s);
    // Applying conditions that match closes the dialog and raises no message at all.
    QVERIFY(FilterDriver::dialog(f) == nullptr);
    QVERIFY(f.dialogs.interactions().isEmpty());

    // Two of the five live records: the typed 山田太郎 matched the full-width space and the half-width
    // space alike, but not the katakana name of 106.
    QCOMPARE(countLine(f), u"絞込中：2件／全 5件"_s);
    QCOMPARE(f.ui().MSFGrid->rows(), 3);
    QCOMPARE(column(f, ListTexts::TurnNumColumn), (QStringList{u"102"_s, u"104"_s}));
    QCOMPARE(column(f, ListTexts::EntrustNameColumn),
             (QStringList{u"山田　太郎"_s, u"山田 太郎"_s}));
    // The first record found is on the panel and marked.
    QCOMPARE(f.ui().txt_TurnNum->text(), u"102"_s);
    QCOMPARE(f.ui().txt_Entrust_1->text(), u"山田　太郎"_s);
    QCOMPARE(f.window->shown().current(), 1);
    QCOMPARE(f.rowsIn(MoveMark), QList<int>{1});
    // 絞込解除 now; no range of reference numbers over rows that do not run through them.
    QMap<QString, QString> filtered = buttons;
    filtered[u"cmd_FilterCancel"_s] = u"enabled shown"_s;
    filtered[u"cmd_FindAppoint"_s] = u"disabled shown"_s;
    filtered[u"cmd_Find"_s] = u"disabled shown"_s;
    QCOMPARE(windowButtons(f), filtered);

    // The dialog comes back with the conditions as typed; キャンセル changes nothing.
    QVERIFY(FilterDriver::open(f));
    QCOMPARE(FilterDriver::control<QLineEdit>(f, u"txt_FilterClient"_s)->text(), u"山田太郎"_s);
    FilterDriver::click(f, u"cmd_FilterClose"_s);
    QVERIFY(FilterDriver::dialog(f) == nullptr);
    QCOMPARE(countLine(f), u"絞込中：2件／全 5件"_s);

    // The second row, then 絞込解除: every record, the cursor on the record the panel shows.
    f.click(f.ui().cmd_Next);
    QCOMPARE(f.ui().txt_TurnNum->text(), u"104"_s);
    f.click(f.ui().cmd_FilterCancel);
    QCOMPARE(countLine(f), QString());
    // Seven rows again: six records plus one, the deleted 105 hidden at row 5 and 104 now at row
    // 4.
    QCOMPARE(f.ui().MSFGrid->rows(), 7);
    QVERIFY(f.ui().MSFGrid->isRowShownHidden(5));
    QCOMPARE(f.window->shown().current(), 4);
    QCOMPARE(f.rowsIn(MoveMark), QList<int>{4});
    QCOMPARE(f.ui().txt_TurnNum->text(), u"104"_s);
    QCOMPARE(windowButtons(f), buttons);
    QVERIFY(f.dialogs.interactions().isEmpty());
    // The button pressed is off now: the focus stays by it, not on a command further down.
    QCOMPARE(f.window->focusWidget(), f.ui().cmd_Filter);

    // A window loaded again starts with the whole list and an empty dialog.
    FilterDriver::byClient(f, u"山田"_s);
    QCOMPARE(countLine(f), u"絞込中：2件／全 5件"_s);
    // Queued before closing, so a question the close raises is answered Yes and the window closes.
    f.dialogs.queueAnswer(DialogAnswer::Yes);
    QVERIFY(f.window->close());
    // load() on the same window must clear the filter left by byClient, both in the list and in
    // the dialog's fields.
    f.window->load();
    QCOMPARE(countLine(f), QString());
    QCOMPARE(f.ui().MSFGrid->rows(), 7);
    QCOMPARE(windowButtons(f), buttons);
    QVERIFY(FilterDriver::open(f));
    QVERIFY(FilterDriver::control<QLineEdit>(f, u"txt_FilterClient"_s)->text().isEmpty());
    FilterDriver::click(f, u"cmd_FilterClose"_s);
    QVERIFY(!f.dialogs.hasFailures());
}

void TestLedgerFilter::wrongConditionsAreMarkedAndTold_data()
{
    // Each row types text into box and, where given, otherText into otherBox; atFault is the box
    // expected to be marked and then focused, and message is the expected warning.
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("otherBox");
    QTest::addColumn<QString>("otherText");
    QTest::addColumn<QString>("atFault");
    QTest::addColumn<QString>("message");

    QTest::newRow("date without its day")
        << u"txt_FilterDoneFrom"_s << u"15.5"_s << QString() << QString() << u"txt_FilterDoneFrom"_s
        << u"業務処理日付の始めの日付は「年.月.日」の形（例 30.4.1）で入力してください。"_s;
    // 15.2.30 has the year.month.day form, but February has no 30th day, so it fails the check on
    // the date itself rather than the check on the form.
    QTest::newRow("no such day") << u"txt_FilterDoneTo"_s << u"15.2.30"_s << QString() << QString()
                                 << u"txt_FilterDoneTo"_s
                                 << u"業務処理日付の終わりの日付が正しくありません。"_s;
    // For reversed ranges the later box, the end of the range, is the one at fault.
    QTest::newRow("dates reversed")
        << u"txt_FilterDoneFrom"_s << u"15.6.1"_s << u"txt_FilterDoneTo"_s << u"15.5.31"_s
        << u"txt_FilterDoneTo"_s << u"業務処理日付の終わりの日付が始めの日付より前です。"_s;
    QTest::newRow("year not a number")
        << u"txt_FilterYearFrom"_s << u"abc"_s << QString() << QString() << u"txt_FilterYearFrom"_s
        << u"業務処理年分の始めの年は1から99までの数で入力してください。"_s;
    QTest::newRow("year 100") << u"txt_FilterYearTo"_s << u"100"_s << QString() << QString()
                              << u"txt_FilterYearTo"_s
                              << u"業務処理年分の終わりの年は1から99までの数で入力してください。"_s;
    QTest::newRow("years reversed")
        << u"txt_FilterYearFrom"_s << u"16"_s << u"txt_FilterYearTo"_s << u"15"_s
        << u"txt_FilterYearTo"_s << u"業務処理年分の終わりの年が始めの年より前です。"_s;
}

void TestLedgerFilter::wrongConditionsAreMarkedAndTold()
{
    QFETCH(QString, box);
    QFETCH(QString, text);
    QFETCH(QString, otherBox);
    QFETCH(QString, otherText);
    QFETCH(QString, atFault);
    QFETCH(QString, message);

    LedgerFixture f;
    f.writeLedger(clients());
    f.open();
    f.dialogs.clearRecord();
    QVERIFY(FilterDriver::open(f));
    FilterDriver::type(f, box, text);
    if (!otherBox.isEmpty())
        FilterDriver::type(f, otherBox, otherText);
    QLineEdit* fault = FilterDriver::control<QLineEdit>(f, atFault);
    // Captured inside the message box callback, because by the time the click returns the marking
    // has already been taken off.
    QColor whileTold;
    f.dialogs.setOnInteraction([&](const DialogInteraction& interaction) {
        if (interaction.kind == Kind::MessageBox)
            whileTold = Controls::background(fault);
    });
    FilterDriver::click(f, u"cmd_FilterApply"_s);

    // A beep first, then the warning, and no other interaction.
    QCOMPARE(f.dialogs.sequence(), (QList<Kind>{Kind::Beep, Kind::MessageBox}));
    const DialogInteraction told = f.dialogs.lastMessageBox();
    QCOMPARE(told.title, u"入力エラー"_s);
    QCOMPARE(told.text, message);
    QCOMPARE(told.icon, Dialogs::Icon::Warning);
    // The box at fault is marked while the message is read, then has the focus.
    QCOMPARE(whileTold, FormColors::Marking);
    QCOMPARE(Controls::background(fault), FormColors::Entry);
    QCOMPARE(QApplication::focusWidget(), fault);
    // The dialog stays with what was typed; the list is as it was.
    QVERIFY(FilterDriver::dialog(f) != nullptr);
    // The dialog keeps what was typed; nothing is applied, so there is no count line and the grid
    // still has seven rows.
    QCOMPARE(FilterDriver::control<QLineEdit>(f, box)->text(), text);
    QCOMPARE(countLine(f), QString());
    QCOMPARE(f.ui().MSFGrid->rows(), 7);
    FilterDriver::click(f, u"cmd_FilterClose"_s);
}

void TestLedgerFilter::nothingFoundKeepsTheList()
{
    LedgerFixture f;
    f.writeLedger(clients());
    f.open();
    f.dialogs.clearRecord();
    FilterDriver::byClient(f, u"山田次郎"_s);

    // Finding nothing is told like a wrong condition, with a beep and a message, but under the
    // title 操作確認 and with the dialog left open for new conditions.
    QCOMPARE(f.dialogs.sequence(), (QList<Kind>{Kind::Beep, Kind::MessageBox}));
    QCOMPARE(f.dialogs.lastMessageBox().text,
             u"条件に合うレコードはありません。\n条件を変えて、もう一度「絞込」を押して下さい。"_s);
    QCOMPARE(f.dialogs.lastMessageBox().title, u"操作確認"_s);
    QVERIFY(FilterDriver::dialog(f) != nullptr);
    QCOMPARE(countLine(f), QString());
    QCOMPARE(f.ui().MSFGrid->rows(), 7);
    // The list is refreshed rather than moved: row 1 carries RefreshMark, not MoveMark.
    QCOMPARE(f.rowsIn(RefreshMark), QList<int>{1});
    QCOMPARE(f.window->shown().current(), 1);
    QVERIFY(!f.window->shown().isFiltered());
    FilterDriver::click(f, u"cmd_FilterClose"_s);
}

void TestLedgerFilter::blankPutsItsBoxAside()
{
    LedgerFixture f;
    QList<LedgerRecord> records = clients();
    // Blanks the accountant in charge of 103, padded to the field's fixed width, so exactly one
    // live record has an empty charge.
    records[2].ChargeName = LedgerRecord::fixedWidth(QString(), LedgerRecord::ChargeNameWidth);
    f.writeLedger(records);
    f.open();
    f.dialogs.clearRecord();
    QVERIFY(FilterDriver::open(f));
    FilterDriver::type(f, u"cmb_FilterCharge"_s, u"鈴木"_s);
    FilterDriver::click(f, u"chk_FilterChargeBlank"_s);
    auto* charge = FilterDriver::control<QComboBox>(f, u"cmb_FilterCharge"_s);
    // Ticking 空欄 disables the combo box but keeps its text; the apply below must ignore that text.
    QVERIFY(!charge->isEnabled());
    QCOMPARE(charge->currentText(), u"鈴木"_s);
    FilterDriver::click(f, u"cmd_FilterApply"_s);
    // The records with no accountant in charge: the text beside 空欄 is no condition.
    QVERIFY(f.dialogs.interactions().isEmpty());
    QCOMPARE(countLine(f), u"絞込中：1件／全 5件"_s);
    QCOMPARE(column(f, ListTexts::TurnNumColumn), QStringList{u"103"_s});

    // Unticked, the box is back with what was typed in it.
    QVERIFY(FilterDriver::open(f));
    FilterDriver::click(f, u"chk_FilterChargeBlank"_s);
    QVERIFY(charge->isEnabled());
    // With 空欄 unticked, 鈴木 is the condition again, and four of the five live records match it.
    FilterDriver::click(f, u"cmd_FilterApply"_s);
    QCOMPARE(countLine(f), u"絞込中：4件／全 5件"_s);
}

void TestLedgerFilter::movesGoThroughTheRowsShown()
{
    LedgerFixture f;
    f.writeLedger(clients());
    f.open();
    byIndividuals(f);
    QCOMPARE(countLine(f), u"絞込中：3件／全 5件"_s);
    f.dialogs.clearRecord();
    const LedgerWindowUi& ui = f.ui();

    // One move: the button pressed, the reference number expected on the panel, the marked row
    // that must also be the current row, and the refusal text, empty where the move is allowed.
    struct Step {
        QPushButton* button;
        QString shown; // the reference number on the panel
        int row;       // the row marked
        QString refusal;
    };
    // Rows 1 to 3 hold 102, 104 and 106; a move past either end is refused with a message and
    // leaves the panel and the mark where they were.
    const QList<Step> steps{
        {ui.cmd_Last, u"106"_s, 3, {}},
        {ui.cmd_Next, u"106"_s, 3, u"最終レーコドが表示されています。"_s},
        {ui.cmd_Previous, u"104"_s, 2, {}},
        {ui.cmd_First, u"102"_s, 1, {}},
        {ui.cmd_Previous, u"102"_s, 1, u"先頭レコードが表示されています。"_s},
        {ui.cmd_Next, u"104"_s, 2, {}},
    };
    for (const Step& step : steps) {
        // Cleared on each step, so lastMessageBox reports only this step's refusal, or an empty
        // text.
        f.dialogs.clearRecord();
        f.click(step.button);
        QCOMPARE(ui.txt_TurnNum->text(), step.shown);
        QCOMPARE(f.rowsIn(MoveMark), QList<int>{step.row});
        QCOMPARE(f.window->shown().current(), step.row);
        QCOMPARE(f.dialogs.lastMessageBox().text, step.refusal);
    }
}

void TestLedgerFilter::clickShowsTheRecordInEveryView_data()
{
    QTest::addColumn<QString>("view");
    QTest::addColumn<bool>("filtered");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("shown");

    // Each view gets an unfiltered and a filtered case: row 3 is 103 in the full list, while
    // filtered to individuals row 2 is 104.
    for (const QString& view : {u"data"_s, u"year file"_s, u"all periods"_s}) {
        QTest::addRow("%s", qPrintable(view)) << view << false << 3 << u"103"_s;
        QTest::addRow("%s, filtered", qPrintable(view)) << view << true << 2 << u"104"_s;
    }
}

void TestLedgerFilter::clickShowsTheRecordInEveryView()
{
    QFETCH(QString, view);
    QFETCH(bool, filtered);
    QFETCH(int, row);
    QFETCH(QString, shown);

    LedgerFixture f;
    f.writeLedger(clients());
    // A year file holding the same clients, picked through the queued file name when cmd_Open is
    // clicked.
    const QString year = f.dir.filePath(u"処理簿_平成15年度.dat"_s);
    LedgerFixture::writeRecords(year, clients());
    f.open();
    if (view == u"year file"_s) {
        f.dialogs.queueFileChosen(year);
        f.click(f.ui().cmd_Open);
        QCOMPARE(f.window->shown().view(), ViewMode::YearFileView);
    } else if (view == u"all periods"_s) {
        f.click(f.ui().cmd_AllOpen);
        QCOMPARE(f.window->shown().view(), ViewMode::AllPeriodsView);
    }
    if (filtered)
        byIndividuals(f);
    f.dialogs.clearRecord();

    clickRow(f, row);
    QCOMPARE(f.ui().txt_TurnNum->text(), shown);
    QCOMPARE(f.window->shown().current(), row);
    // The record's number is its reference number less 100, for example 3 for 103.
    QCOMPARE(f.window->shown().record().number, shown.toInt() - 100);
    QCOMPARE(f.rowsIn(MoveMark), QList<int>{row});
    QVERIFY(f.dialogs.interactions().isEmpty());
    // The moves go on from the row clicked.
    f.click(f.ui().cmd_Next);
    QCOMPARE(f.window->shown().current(), row + 1);
    QCOMPARE(f.ui().txt_TurnNum->text(), filtered ? u"106"_s : u"104"_s);
}

void TestLedgerFilter::clickLeavesANewEntryAlone()
{
    LedgerFixture f;
    f.writeLedger(clients());
    f.open();
    // A new entry takes the next reference number, 107, and disables both filter buttons.
    f.click(f.ui().cmd_Addnew);
    QCOMPARE(f.ui().txt_TurnNum->text(), u"107"_s);
    QVERIFY(!f.ui().cmd_Filter->isEnabled());
    QVERIFY(!f.ui().cmd_FilterCancel->isEnabled());
    // Clicking a row while the new entry is typed must not replace it: the panel keeps 107 with an
    // empty name, and no valid record is loaded.
    clickRow(f, 3);
    QCOMPARE(f.ui().txt_TurnNum->text(), u"107"_s);
    QVERIFY(f.ui().txt_Entrust_1->text().isEmpty());
    QVERIFY(!f.window->shown().record().valid);
}

void TestLedgerFilter::deletionTakesARecordShown()
{
    LedgerFixture f;
    f.writeLedger(clients());
    f.open();
    byIndividuals(f);
    // The data file's bytes before any deletion, compared afterwards to show exactly what was
    // written.
    const QByteArray before = f.dataBytes();
    f.dialogs.clearRecord();

    // A number the list does not show is refused; nothing is written.
    f.dialogs.queueAnswer(DialogAnswer::Yes);
    // 103 is a corporation, so it is not in the individuals-only list.
    f.dialogs.queueInput(u"103"_s);
    f.click(f.ui().cmd_Delete);
    QCOMPARE(f.dialogs.lastMessageBox().text,
             u"入力された整理番号のレコードは、絞込中の一覧にありません。\n"
             u"「絞込解除」ですべてのレコードを表示してから削除して下さい。"_s);
    QCOMPARE(f.dialogs.lastMessageBox().title, u"操作エラー"_s);
    QCOMPARE(f.dataBytes(), before);

    // A row shown: that record is deleted, and the list sifted again.
    f.dialogs.clearRecord();
    f.dialogs.queueAnswer(DialogAnswer::Yes);
    f.dialogs.queueInput(u"104"_s);
    f.click(f.ui().cmd_Delete);
    // Only the question and the number input; the deletion raised no further message.
    QCOMPARE(f.dialogs.sequence(), (QList<Kind>{Kind::MessageBox, Kind::InputBox}));
    const QByteArray after = f.dataBytes();
    // The fourth 296-byte slice holds 104, the fourth client. It now reads as deleted, and only
    // its first six bytes may differ from before.
    QCOMPARE(LedgerRecord::fromBytes(QByteArrayView(after).sliced(3 * 296, 296)).Deleted, 1);
    QCOMPARE(after.first(3 * 296), before.first(3 * 296));
    QCOMPARE(after.sliced(3 * 296 + 6), before.sliced(3 * 296 + 6));
    QCOMPARE(column(f, ListTexts::TurnNumColumn), (QStringList{u"102"_s, u"106"_s}));
    // Two shown, and the total falls from 5 to 4 because 104 has left the live records.
    QCOMPARE(countLine(f), u"絞込中：2件／全 4件"_s);
    // The panel stays on the deleted 104 while current() is 1.
    QCOMPARE(f.ui().txt_TurnNum->text(), u"104"_s);
    QCOMPARE(f.window->shown().current(), 1);
}

void TestLedgerFilter::csvHoldsTheRowsShown()
{
    LedgerFixture f;
    f.writeLedger(clients());
    f.open();
    byIndividuals(f);
    f.dialogs.clearRecord();

    // Queues the two answers and the file name that cmd_CSV asks for; the second answer decides
    // whether deleted records go in.
    const auto exportTo = [&f](bool withDeleted, const QString& path) {
        f.dialogs.queueAnswer(DialogAnswer::Yes);
        f.dialogs.queueAnswer(withDeleted ? DialogAnswer::Yes : DialogAnswer::No);
        f.dialogs.queueFileChosen(path);
        f.click(f.ui().cmd_CSV);
    };
    // Collects the text before the first comma of each non-empty line, which on record lines is
    // the quoted reference number.
    const auto firstFields = [](const QString& path) {
        QList<QByteArray> fields;
        for (const QByteArray& line : bytesOf(path).split('\n')) {
            if (!line.isEmpty())
                fields << line.left(line.indexOf(','));
        }
        return fields;
    };
    const QString all = f.dir.filePath(u"all.csv"_s);
    exportTo(true, all);
    // The proposed name says the list was sifted.
    QVERIFY2(f.dialogs.fileDialogs().last().fileName.endsWith(u"_絞込.csv"_s),
             qPrintable(f.dialogs.fileDialogs().last().fileName));
    // With deleted records asked for, the file has four lines: one ahead of the three records'
    // lines.
    QCOMPARE(firstFields(all).size(), 4);
    QCOMPARE(firstFields(all).sliced(1), (QList<QByteArray>{"\"102\"", "\"104\"", "\"106\""}));
    const QString live = f.dir.filePath(u"live.csv"_s);
    exportTo(false, live);
    // Without deleted records there is no such extra line, only the three records.
    QCOMPARE(firstFields(live), (QList<QByteArray>{"\"102\"", "\"104\"", "\"106\""}));

    // A sifted list of one deleted record: the live rows are none.
    f.click(f.ui().cmd_FilterCancel);
    FilterDriver::filter(f, [&f] {
        // The dialog still holds 個人 from before.
        FilterDriver::click(f, u"cmd_FilterClear"_s);
        FilterDriver::type(f, u"txt_FilterClient"_s, u"あおい"_s);
        FilterDriver::click(f, u"chk_FilterWithDeleted"_s);
    });
    // Only 105 matches あおい, and it is deleted; with deleted records included the total is 6.
    QCOMPARE(countLine(f), u"絞込中：1件／全 6件"_s);
    const QString none = f.dir.filePath(u"none.csv"_s);
    exportTo(false, none);
    // The export still creates the file, but empty, because the one row shown is deleted and
    // deleted records were declined.
    QVERIFY(QFile::exists(none));
    QCOMPARE(bytesOf(none), QByteArray());
    QVERIFY(!f.dialogs.hasFailures());
}

void TestLedgerFilter::filterStaysThroughShowAndViews()
{
    LedgerFixture f;
    // The data file and the backup both get clients(); the backup also starts with the individual
    // record 90.
    LedgerFixture::writeRecords(f.folder.dataFile(), clients());
    // The history holds a closed period's individual client too.
    LedgerFixture::writeRecords(f.folder.backupFile(),
                                QList<LedgerRecord>{SampleRecords::individual(90, u"新井一郎"_s)} +
                                    clients());
    f.open();
    byIndividuals(f);
    QCOMPARE(countLine(f), u"絞込中：3件／全 5件"_s);

    // 表示 reads the data file again and sifts it by the same conditions.
    f.click(f.ui().cmd_Next);
    f.click(f.ui().cmd_Show);
    QCOMPARE(countLine(f), u"絞込中：3件／全 5件"_s);
    QCOMPARE(f.window->shown().current(), 2);
    QCOMPARE(f.rowsIn(MoveMark), QList<int>{2});
    QVERIFY(f.ui().cmd_FilterCancel->isEnabled());
    QVERIFY(!f.ui().cmd_FindAppoint->isEnabled());

    // The history of all periods, sifted: its first row found on the panel.
    f.click(f.ui().cmd_AllOpen);
    // Four of six: record 90 plus the three individuals, out of 90 and the five live clients.
    QCOMPARE(countLine(f), u"絞込中：4件／全 6件"_s);
    QCOMPARE(column(f, ListTexts::TurnNumColumn),
             (QStringList{u"90"_s, u"102"_s, u"104"_s, u"106"_s}));
    QCOMPARE(f.ui().txt_TurnNum->text(), u"90"_s);
    QCOMPARE(f.rowsIn(MoveMark), QList<int>{1});

    // Back on the data file, still sifted.
    f.click(f.ui().cmd_Back);
    QCOMPARE(countLine(f), u"絞込中：3件／全 5件"_s);
    QCOMPARE(f.ui().txt_TurnNum->text(), u"102"_s);
    QVERIFY(f.ui().cmd_FilterCancel->isEnabled());
    QVERIFY(!f.ui().cmd_FindAppoint->isEnabled());
}

void TestLedgerFilter::deletedOnesAreRowsWhenAsked()
{
    LedgerFixture f;
    f.writeLedger(clients());
    f.open();
    // The deleted column has zero width until a filter includes deleted records.
    QCOMPARE(f.ui().MSFGrid->colWidth(ListTexts::DeletedColumn), 0);
    FilterDriver::filter(f, [&f] {
        FilterDriver::type(f, u"txt_FilterClient"_s, u"商"_s);
        FilterDriver::click(f, u"chk_FilterWithDeleted"_s);
    });
    // 商 matches 103 and 105; the deleted 105 counts only because deleted records were asked for.
    QCOMPARE(countLine(f), u"絞込中：2件／全 6件"_s);
    QCOMPARE(column(f, ListTexts::TurnNumColumn), (QStringList{u"103"_s, u"105"_s}));
    // The deleted record's row is seen, with the column that says it is deleted.
    QVERIFY(!f.ui().MSFGrid->isRowShownHidden(2));
    QVERIFY(f.ui().MSFGrid->colWidth(ListTexts::DeletedColumn) > 0);
    QCOMPARE(column(f, ListTexts::DeletedColumn), (QStringList{u"0"_s, u"1"_s}));
    clickRow(f, 2);
    QCOMPARE(f.ui().txt_TurnNum->text(), u"105"_s);

    // Cancelling hides the deleted column and row 5 again, yet current() stays on 105's row.
    f.click(f.ui().cmd_FilterCancel);
    QCOMPARE(f.ui().MSFGrid->colWidth(ListTexts::DeletedColumn), 0);
    QVERIFY(f.ui().MSFGrid->isRowShownHidden(5));
    // The deleted record stays on the panel, its hidden row the current one.
    QCOMPARE(f.window->shown().current(), 5);
}

void TestLedgerFilter::closedYearLeavesNoFilter()
{
    LedgerFixture f;
    f.writeLedger(clients());
    f.open();
    FilterDriver::byClient(f, u"山田"_s);
    // Three answers for cmd_Renew, queued in the order it asks: Yes, the file name for the closed
    // year, and No so that the window stays open.
    f.dialogs.queueAnswer(DialogAnswer::Yes);
    f.dialogs.queueFileChosen(f.dir.filePath(u"H15.dat"_s));
    f.dialogs.queueAnswer(DialogAnswer::No); // the window stays
    f.click(f.ui().cmd_Renew);

    // On the new period's empty book, as a window just loaded: the whole (empty) list.
    QVERIFY(f.window->isVisible());
    QVERIFY(!f.window->shown().isFiltered());
    QCOMPARE(countLine(f), QString());
    QVERIFY(!f.ui().cmd_FilterCancel->isEnabled());
    QVERIFY(f.ui().cmd_Filter->isEnabled());
    QVERIFY(!f.dialogs.hasFailures());
}

// Runs the slots above as one test executable; the moc include supplies their meta-object code.
QTEST_MAIN(TestLedgerFilter)
#include "tst_ledgerfilter.moc"
