/*
 * Drives the retire-date dialog through an OfficeFixture and checks what it does to the office
 * window. Each test opens a fresh fixture and double-clicks an accountant name field to show the
 * dialog. It then types a year, month and day and either presses 設定, closes the box or closes the
 * office window. The checks read back the dialog's layout and title, the twelve RetireFlag entries
 * in the fixture's shared state, and the text and visibility of the twelve txt_Retire fields.
 * File-backed checks compare the office file's bytes before and after, to show that deciding
 * writes nothing to disk.
 */
#include "support/OfficeFixture.h"

#include "gui/platform/Controls.h"

#include <QLabel>

using namespace Qt::Literals::StringLiterals;

namespace {

// Window titles are the accountant's name followed by this ending; with an empty name field the
// title is the ending alone, as opensWithItsStartUp checks.
const QString CaptionEnd = u"さんの退職日付登録画面"_s;

// Copies RetireFlag into a QList so the whole marker array compares against onlyAt in one
// QCOMPARE.
QList<bool> flagsOf(const SharedState& state)
{
    return QList<bool>(state.RetireFlag.begin(), state.RetireFlag.end());
}

// Builds the twelve-slot marker list for one marked zero-based slot; onlyAt(3) is true only at the
// fourth entry, the slot tied to txt_Name04. The index must lie in 0 to 11.
QList<bool> onlyAt(int index)
{
    QList<bool> flags(12, false);
    flags[index] = true;
    return flags;
}

// Reads every txt_Retire field in order, so a plain QStringList(12) of empty strings stands for
// nothing written anywhere.
QStringList retireTexts(const OfficeWindowUi& ui)
{
    QStringList texts;
    for (QLineEdit* retire : ui.txt_Retire)
        texts << retire->text();
    return texts;
}

// An office window with accountants in slots 1 to 3 and 12.
OfficeWindow* openWithNames(OfficeFixture& f)
{
    OfficeWindow* window = f.open();
    OfficeFixture::type(f.ui().txt_Name01, u"山田"_s);
    OfficeFixture::type(f.ui().txt_Name02, u"佐藤"_s);
    OfficeFixture::type(f.ui().txt_Name03, u"鈴木"_s);
    // Filling slot 12 gives the last index, 11, a name for the empty-year row of
    // decideWritesExactlyOneField; slots 4 to 11 stay empty.
    OfficeFixture::type(f.ui().txt_Name12, u"髙木"_s);
    return window;
}

// Types the date into the open dialog and presses 設定.
void decide(RetireDateDialog* dialog, const QString& year, const QString& month, const QString& day)
{
    // The year is free text, while month and day go into the two combo boxes, index 0 then 1,
    // matching the 月 and 日 labels placed after them.
    OfficeFixture::type(dialog->ui().txt_RetireDate, year);
    OfficeFixture::type(dialog->ui().cmb_RetireDate[0], month);
    OfficeFixture::type(dialog->ui().cmb_RetireDate[1], day);
    OfficeFixture::click(dialog->ui().cmd_Decide);
}

} // namespace

class TestRetireDateDialog final : public QObject {
    Q_OBJECT

private slots:
    void layout_data();
    void layout();
    void opensWithItsStartUp();
    void doubleClickMarksOnlyThatAccountant();
    void decideWritesExactlyOneField_data();
    void decideWritesExactlyOneField();
    void twoRetirementsInARow();
    void closeBoxWritesNothing();
    void closingTheOfficeWindowClosesTheDialog();
    void decideSavesNothing();
    void screenshot();
};

// One row per control, keyed by object name, with its pixel rectangle, the caption a label or
// button must show, and its background colour.
void TestRetireDateDialog::layout_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry"); // pixels: twips / 15, cut off
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QColor>("colour");

    // Labels use the same colour the layout test expects for the dialog's own window; both entry
    // controls share a second colour and the button has its own.
    const QColor window(163, 177, 192);
    const QColor entry(241, 233, 245);
    QTest::newRow("Label1") << u"Label1"_s << QRect(8, 24, 33, 20) << u"平成"_s << window;
    QTest::newRow("txt_RetireDate")
        << u"txt_RetireDate"_s << QRect(41, 24, 53, 20) << u""_s << entry;
    QTest::newRow("Label2") << u"Label2"_s << QRect(94, 24, 33, 20) << u"年"_s << window;
    QTest::newRow("cmb_RetireDate_0")
        << u"cmb_RetireDate_0"_s << QRect(127, 24, 53, 20) << u""_s << entry;
    QTest::newRow("Label3") << u"Label3"_s << QRect(180, 24, 33, 20) << u"月"_s << window;
    QTest::newRow("cmb_RetireDate_1")
        << u"cmb_RetireDate_1"_s << QRect(213, 24, 53, 20) << u""_s << entry;
    QTest::newRow("Label4") << u"Label4"_s << QRect(266, 24, 33, 20) << u"日"_s << window;
    QTest::newRow("cmd_Decide") << u"cmd_Decide"_s << QRect(199, 64, 100, 33) << u"設定"_s
                                << QColor(209, 164, 200);
}

// Each row opens a fresh office window and finds its control by object name, so a missing or moved
// control fails only its own row. The dialog already exists straight after open, before any
// double-click.
void TestRetireDateDialog::layout()
{
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(QString, caption);
    QFETCH(QColor, colour);

    OfficeFixture f;
    f.open();
    RetireDateDialog* dialog = f.retireDialog();
    QVERIFY(dialog);
    QCOMPARE(dialog->objectName(), u"frmRetireDate"_s);
    QVERIFY(dialog->isWindow());
    // 4,875 x 1,590 twips.
    QCOMPARE(dialog->size(), QSize(325, 106));
    QCOMPARE(dialog->palette().color(QPalette::Window), QColor(163, 177, 192));

    QWidget* control = dialog->findChild<QWidget*>(name);
    QVERIFY(control);
    QCOMPARE(control->accessibleName(), name);
    QCOMPARE(control->geometry(), geometry);
    QCOMPARE(Controls::background(control), colour);
    // The caption column is checked only when the control casts to QLabel or QPushButton; the
    // entry rows leave it empty.
    if (const auto* label = qobject_cast<QLabel*>(control))
        QCOMPARE(label->text(), caption);
    if (const auto* button = qobject_cast<QPushButton*>(control))
        QCOMPARE(button->text(), caption);
}

// Checks that the dialog stays hidden and unloaded until a double-click, then starts with an empty
// year, lists of 1 to 12 and 1 to 31 both at 1, and a marker on the clicked slot only.
void TestRetireDateDialog::opensWithItsStartUp()
{
    OfficeFixture f;
    f.open();
    RetireDateDialog* dialog = f.retireDialog();
    QVERIFY(!dialog->isVisible());
    QVERIFY(!dialog->isLoaded());

    // An empty name field: the caption is the ending alone.
    OfficeFixture::doubleClick(f.ui().txt_Name04);
    QVERIFY(dialog->isVisible());
    QVERIFY(dialog->isLoaded());
    QCOMPARE(dialog->windowTitle(), CaptionEnd);
    QVERIFY(dialog->ui().txt_RetireDate->text().isEmpty());
    QCOMPARE(dialog->ui().cmb_RetireDate[0]->currentText(), u"1"_s);
    QCOMPARE(itemsOf(dialog->ui().cmb_RetireDate[0]), numbers(12));
    QCOMPARE(dialog->ui().cmb_RetireDate[1]->currentText(), u"1"_s);
    QCOMPARE(itemsOf(dialog->ui().cmb_RetireDate[1]), numbers(31));
    // txt_Name04 is slot 4, so its marker sits at zero-based index 3.
    QCOMPARE(flagsOf(f.state), onlyAt(3));

    // Not modal: the office window goes on working while the dialog is open.
    QCOMPARE(dialog->windowModality(), Qt::NonModal);
    // With a modal widget up, Qt would block the typing into the office window that follows.
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    OfficeFixture::activate(f.window.get());
    OfficeFixture::type(f.ui().txt_Name[0], u"東京都"_s);
    QCOMPARE(f.ui().txt_Name[0]->text(), u"東京都"_s);
    // Typing into the office window while the dialog is open must add nothing to the fixture's
    // dialog log.
    QVERIFY(f.dialogs.interactions().isEmpty());
}

void TestRetireDateDialog::doubleClickMarksOnlyThatAccountant()
{
    OfficeFixture f;
    openWithNames(f);
    RetireDateDialog* dialog = f.retireDialog();

    OfficeFixture::doubleClick(f.ui().txt_Name01);
    QCOMPARE(dialog->windowTitle(), u"山田"_s + CaptionEnd);
    QCOMPARE(flagsOf(f.state), onlyAt(0));
    OfficeFixture::type(dialog->ui().txt_RetireDate, u"14"_s);
    OfficeFixture::type(dialog->ui().cmb_RetireDate[0], u"6"_s);

    // A second double-click while the dialog is open re-captions it and moves the marker;
    // what was typed stays.
    OfficeFixture::activate(f.window.get());
    OfficeFixture::doubleClick(f.ui().txt_Name02);
    QCOMPARE(dialog->windowTitle(), u"佐藤"_s + CaptionEnd);
    QCOMPARE(flagsOf(f.state), onlyAt(1));
    QCOMPARE(dialog->ui().txt_RetireDate->text(), u"14"_s);
    QCOMPARE(dialog->ui().cmb_RetireDate[0]->currentText(), u"6"_s);

    OfficeFixture::click(dialog->ui().cmd_Decide);
    // The day list was never touched, so it keeps its default 1; year 14 and month 6 then give
    // 平成14年6月1退職 in slot 2, index 1.
    QStringList expected(12);
    expected[1] = u"平成14年6月1退職"_s;
    QCOMPARE(retireTexts(f.ui()), expected);
    QCOMPARE(retireVisibility(f.ui()), onlyAt(1));
    // The markers stay as they were.
    QCOMPARE(flagsOf(f.state), onlyAt(1));
}

void TestRetireDateDialog::decideWritesExactlyOneField_data()
{
    // Slots run from 1 and become zero-based indexes in the test, so slot 3 writes txt_Retire[2].
    QTest::addColumn<int>("slot"); // 1-based accountant
    QTest::addColumn<QString>("year");
    QTest::addColumn<QString>("month");
    QTest::addColumn<QString>("day");
    QTest::addColumn<QString>("text");

    // 平成, then year, 年, month, 月, day and 退職: 15, 12 and 31 give 平成15年12月31退職.
    QTest::newRow("accountant 3") << 3 << u"15"_s << u"12"_s << u"31"_s << u"平成15年12月31退職"_s;
    // Nothing is checked: the fields go into the text as they stand.
    QTest::newRow("empty year, list defaults")
        << 12 << u""_s << u"1"_s << u"1"_s << u"平成年1月1退職"_s;
    QTest::newRow("full-width year")
        << 1 << u"１５"_s << u"3"_s << u"31"_s << u"平成１５年3月31退職"_s;
    QTest::newRow("letters, no such day")
        << 2 << u"abc"_s << u"2"_s << u"30"_s << u"平成abc年2月30退職"_s;
}

void TestRetireDateDialog::decideWritesExactlyOneField()
{
    QFETCH(int, slot);
    QFETCH(QString, year);
    QFETCH(QString, month);
    QFETCH(QString, day);
    QFETCH(QString, text);

    OfficeFixture f;
    openWithNames(f);
    const OfficeWindowUi& ui = f.ui();
    // An earlier retirement of another accountant, and a text this one had before.
    const std::size_t index = std::size_t(slot - 1);
    // The earlier retirement goes to index 4 (slot 5), or to 5 when the tested slot is itself
    // index 4, so the pre-filled field is never the one under test.
    const std::size_t other = index == 4 ? 5 : 4;
    ui.txt_Retire[other]->setText(u"平成10年1月1退職"_s);
    ui.txt_Retire[other]->show();
    // Expected lists start from the fields as they stand, so the comparison proves the other
    // accountant's text and visibility are left alone.
    QStringList expected = retireTexts(ui);
    expected[qsizetype(index)] = text;
    QList<bool> visible = retireVisibility(ui);
    visible[qsizetype(index)] = true;

    OfficeFixture::doubleClick(ui.accountantNames()[index]);
    RetireDateDialog* dialog = f.retireDialog();
    decide(dialog, year, month, day);

    QCOMPARE(retireTexts(ui), expected);
    QCOMPARE(retireVisibility(ui), visible);
    // After 設定 the dialog is hidden and also unloaded, which is why a later opening starts from
    // the defaults.
    QVERIFY(!dialog->isVisible());
    QVERIFY(!dialog->isLoaded());
    QVERIFY(f.dialogs.interactions().isEmpty());

    // A second retirement of the same accountant replaces the text.
    OfficeFixture::doubleClick(ui.accountantNames()[index]);
    decide(dialog, u"16"_s, u"4"_s, u"1"_s);
    QCOMPARE(ui.txt_Retire[index]->text(), u"平成16年4月1退職"_s);
}

// Two decides through two separate openings; the first accountant's text must survive the second
// write.
void TestRetireDateDialog::twoRetirementsInARow()
{
    OfficeFixture f;
    openWithNames(f);
    OfficeFixture::doubleClick(f.ui().txt_Name01);
    decide(f.retireDialog(), u"15"_s, u"3"_s, u"31"_s);
    OfficeFixture::activate(f.window.get());
    OfficeFixture::doubleClick(f.ui().txt_Name02);
    // Each opening after a close starts afresh.
    QVERIFY(f.retireDialog()->ui().txt_RetireDate->text().isEmpty());
    QCOMPARE(f.retireDialog()->ui().cmb_RetireDate[1]->currentText(), u"1"_s);
    decide(f.retireDialog(), u"16"_s, u"9"_s, u"30"_s);

    QStringList expected(12);
    expected[0] = u"平成15年3月31退職"_s;
    expected[1] = u"平成16年9月30退職"_s;
    QCOMPARE(retireTexts(f.ui()), expected);
}

// Closing the box drops what was typed: no field is written or shown, and the next opening starts
// from the defaults again.
void TestRetireDateDialog::closeBoxWritesNothing()
{
    OfficeFixture f;
    openWithNames(f);
    RetireDateDialog* dialog = f.retireDialog();
    OfficeFixture::doubleClick(f.ui().txt_Name01);
    OfficeFixture::type(dialog->ui().txt_RetireDate, u"15"_s);
    OfficeFixture::type(dialog->ui().cmb_RetireDate[0], u"7"_s);
    QVERIFY(dialog->close());
    QVERIFY(!dialog->isVisible());
    QVERIFY(!dialog->isLoaded());
    QCOMPARE(retireTexts(f.ui()), QStringList(12));
    QCOMPARE(retireVisibility(f.ui()), QList<bool>(12, false));

    OfficeFixture::activate(f.window.get());
    OfficeFixture::doubleClick(f.ui().txt_Name03);
    QVERIFY(dialog->ui().txt_RetireDate->text().isEmpty());
    QCOMPARE(dialog->ui().cmb_RetireDate[0]->currentText(), u"1"_s);
    decide(dialog, u"17"_s, u"5"_s, u"5"_s);
    QStringList expected(12);
    expected[2] = u"平成17年5月5退職"_s;
    QCOMPARE(retireTexts(f.ui()), expected);
    QCOMPARE(retireVisibility(f.ui()), onlyAt(2));
}

// The office window's close button also hides and unloads the open dialog; after load, the typed
// year is gone and the title follows the newly typed name.
void TestRetireDateDialog::closingTheOfficeWindowClosesTheDialog()
{
    OfficeFixture f;
    openWithNames(f);
    RetireDateDialog* dialog = f.retireDialog();
    OfficeFixture::doubleClick(f.ui().txt_Name01);
    OfficeFixture::type(dialog->ui().txt_RetireDate, u"15"_s);
    OfficeFixture::activate(f.window.get());
    OfficeFixture::click(f.ui().cmd_Close);
    QVERIFY(!f.window->isVisible());
    QVERIFY(!dialog->isVisible());
    QVERIFY(!dialog->isLoaded());

    // Opened again, the window and its dialog start afresh.
    f.window->load();
    OfficeFixture::type(f.ui().txt_Name02, u"佐藤"_s);
    OfficeFixture::doubleClick(f.ui().txt_Name02);
    QVERIFY(dialog->isVisible());
    QVERIFY(dialog->ui().txt_RetireDate->text().isEmpty());
    QCOMPARE(dialog->windowTitle(), u"佐藤"_s + CaptionEnd);
}

// Seeds the office file with fixed bytes; the title check shows that the second quoted name, B,
// lands in txt_Name02.
void TestRetireDateDialog::decideSavesNothing()
{
    OfficeFixture f;
    const QByteArray stored = "15\r\n16\r\n4\r\n3\r\n1\r\n31\r\n#TRUE#\r\n\"\"\r\n\"\"\r\n"
                              "\"A\",\"B\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\"\r\n" +
                              QByteArray("\"\"\r\n").repeated(12);
    f.writeOfficeFile(stored);
    f.open();
    OfficeFixture::doubleClick(f.ui().txt_Name02);
    RetireDateDialog* dialog = f.retireDialog();
    QCOMPARE(dialog->windowTitle(), u"B"_s + CaptionEnd);
    decide(dialog, u"15"_s, u"12"_s, u"31"_s);
    QCOMPARE(f.ui().txt_Retire[1]->text(), u"平成15年12月31退職"_s);
    // Equal bytes show that 設定 changed only the window, not the stored file.
    QCOMPARE(f.officeBytes(), stored);

    // Leaving without a save passes the text nowhere; the dialog went with the window.
    OfficeFixture::activate(f.window.get());
    OfficeFixture::doubleClick(f.ui().txt_Name01);
    QVERIFY(dialog->isVisible());
    OfficeFixture::activate(f.window.get());
    // Moving on to the ledger hides the office window and the dialog with it, still without
    // writing the file.
    OfficeFixture::click(f.ui().cmd_Next);
    QVERIFY(f.ledger->isVisible());
    QVERIFY(!dialog->isVisible());
    QCOMPARE(f.officeBytes(), stored);
    f.window->load();
    // Reloading from the unchanged file brings back no retire text for slot 2, and its field stays
    // hidden.
    QVERIFY(f.ui().txt_Retire[1]->text().isEmpty());
    QVERIFY(!f.ui().txt_Retire[1]->isVisible());
}

// Skipped unless the variable names an output path; it fills in a date and saves a grab of the
// dialog.
void TestRetireDateDialog::screenshot()
{
    // A picture for the eye, only on request: MILTONA_SCREENSHOT=/path/to/file.png
    const QString path = qEnvironmentVariable("MILTONA_SCREENSHOT");
    if (path.isEmpty())
        QSKIP("MILTONA_SCREENSHOT not set");
    OfficeFixture f;
    openWithNames(f);
    OfficeFixture::doubleClick(f.ui().txt_Name03);
    RetireDateDialog* dialog = f.retireDialog();
    OfficeFixture::type(dialog->ui().txt_RetireDate, u"15"_s);
    OfficeFixture::type(dialog->ui().cmb_RetireDate[0], u"12"_s);
    OfficeFixture::type(dialog->ui().cmb_RetireDate[1], u"31"_s);
    // Waits until the dialog is exposed so the grab shows the painted window.
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    QVERIFY(dialog->grab().save(path));
}

// QTEST_MAIN creates the application object and runs each private slot, feeding a test the rows of
// its _data slot.
QTEST_MAIN(TestRetireDateDialog)
#include "tst_retiredatedialog.moc"
