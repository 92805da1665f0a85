// What a clerk types is what is stored: the entry panel's boxes as they are used with a
// keyboard, an input method, the clipboard and a mouse wheel.
#include "core/ledger/ListTexts.h"
#include "support/LedgerFixture.h"

#include "gui/platform/Controls.h"
#include "gui/platform/DialogAnswer.h"
#include "gui/platform/ListGridModel.h"

#include <QCheckBox>
#include <QClipboard>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableView>
#include <QTextBlock>

using namespace Qt::StringLiterals;

namespace {

// The panel's text boxes and the bytes their fields keep.
struct TextBox {
    const char* name;
    const char* label; // as the refusal names it
    // Field width in bytes. `byteLimits_data` derives every limit and refusal number from it. For
    // example, 30 gives "全角15文字（半角30文字）" and 6 gives "全角3文字（半角6文字）".
    int bytes;
    // Set only for the boxes that are QPlainTextEdits. These get two extra line-break rows in
    // `byteLimits_data`, and `textOf` reads them back with CR LF.
    bool multiLine;
};
// Seven boxes, two of them multi-line. That gives `byteLimits_data` 7 × 7 + 2 × 2 = 53 rows.
constexpr TextBox TextBoxes[]{
    {"txt_Entrust_0", "住所", 50, true},     {"txt_Entrust_1", "会社名・氏名", 30, false},
    {"cmb_Date_0", "月期・年分", 6, false},  {"cmb_Contents", "内容", 30, false},
    {"cmb_Disposal", "処理", 30, false},     {"cmb_ChargeNm", "担当税理士氏名", 30, false},
    {"txt_RemarksColumn", "摘要", 80, true},
};

// `findChild` searches the window's descendants recursively by object name and returns null when
// none matches, so callers check the result with QVERIFY.
QWidget* control(const LedgerFixture& f, const QString& name)
{
    return f.window->findChild<QWidget*>(name);
}

// The text of a box as the record building takes it: multi-line boxes with CR LF.
QString textOf(const QWidget* box)
{
    // Casts are tried in turn: combo first, then multi-line box. Anything else is taken as a
    // QLineEdit.
    if (const auto* list = qobject_cast<const QComboBox*>(box))
        return list->currentText();
    if (const auto* lines = qobject_cast<const QPlainTextEdit*>(box))
        return Controls::multiLineText(lines);
    return qobject_cast<const QLineEdit*>(box)->text();
}

// A combo is cleared through its line edit, so only the edit text goes and the list's items stay,
// which keeps `combosKeepTheTypedText`'s item count meaningful.
void clearBox(QWidget* box)
{
    if (auto* list = qobject_cast<QComboBox*>(box))
        list->lineEdit()->clear();
    else if (auto* lines = qobject_cast<QPlainTextEdit*>(box))
        lines->clear();
    else
        qobject_cast<QLineEdit*>(box)->clear();
}

// An input method event carrying only a commit string inserts the text at once, with no preedit
// text. `sendEvent` delivers it synchronously, so the box holds the text on return.
void commit(QWidget* target, const QString& text)
{
    QInputMethodEvent event;
    event.setCommitString(text);
    QApplication::sendEvent(target, &event);
}

// Types into the focused box as a user does: ASCII and line breaks key by key, every other
// character as an input method's commit of its own.
void typeKeys(QWidget* target, const QString& text)
{
    // Return is sent for '\n' so the box makes its own line break, which `multiLineText` gives
    // back as CR LF. ASCII goes as single key clicks, so each character meets the byte limit on
    // its own.
    for (QChar c : text) {
        if (c == u'\n')
            QTest::keyClick(target, Qt::Key_Return);
        else if (c.unicode() < 0x80)
            QTest::keyClick(target, c.toLatin1());
        else
            commit(target, QString(c));
    }
}

// A new corporate entry that passes every check; the text boxes are left to the test.
void startValidEntry(LedgerFixture& f)
{
    // The entry is begun with cmd_Addnew before any field is set. The values below then fill the
    // new entry, and the text boxes get short ASCII texts that tests may overwrite.
    const LedgerWindowUi& ui = f.ui();
    f.click(ui.cmd_Addnew);
    ui.txt_TurnNum->setText(u"1"_s);
    ui.chkDevision[0]->setChecked(true);
    Controls::setOption(ui.opt_NonAppendLetter, true);
    ui.txt_Date[0]->setText(u"15"_s);
    Controls::setComboText(ui.cmb_Date[1], u"3"_s);
    ui.txt_Date[1]->setText(u"15"_s);
    Controls::setComboText(ui.cmb_Date[2], u"5"_s);
    Controls::setComboText(ui.cmb_Date[4], u"20"_s);
    ui.txt_Date[2]->setText(u"0"_s);
    Controls::setComboText(ui.cmb_Date[3], u"0"_s);
    Controls::setComboText(ui.cmb_Date[5], u"0"_s);
    Controls::setOption(ui.opt_Charge[0], true);
    Controls::setMultiLineText(ui.txt_Entrust_0, u"Tokyo"_s);
    ui.txt_Entrust_1->setText(u"ABC"_s);
    Controls::setComboText(ui.cmb_Contents, u"tax"_s);
    Controls::setComboText(ui.cmb_Disposal, u"filed"_s);
    Controls::setComboText(ui.cmb_ChargeNm, u"Sato"_s);
}

// Appends spaces up to the width, so "Jr Sr" (5 bytes) padded to 30 gets 25 spaces, matching a
// space-padded fixed-width field.
QByteArray padded(const QByteArray& bytes, int width)
{
    return bytes + QByteArray(width - bytes.size(), ' ');
}

// Whether a grid row lies wholly inside the visible part of the list.
bool rowInView(const LedgerFixture& f, int row)
{
    // The list row is mapped through `modelRowOf` to the model's row before asking the view for
    // its rectangle. A row scrolled out gives an invalid rect, and a partly shown row fails the
    // `contains` check.
    const ListGrid* grid = f.ui().MSFGrid;
    const QModelIndex index = grid->model()->index(grid->model()->modelRowOf(row), 0);
    const QRect rect = grid->view()->visualRect(index);
    return rect.isValid() && grid->view()->viewport()->rect().contains(rect);
}

} // namespace

// Each private slot is a test. A slot ending in _data feeds rows to the test of the same name,
// which reads them with QFETCH.
class TestLedgerInput final : public QObject {
    Q_OBJECT

private slots:
    void combosKeepTheTypedText_data();
    void combosKeepTheTypedText();
    void typedCombosAreStoredAsTyped();
    void wheelLeavesUnfocusedCombosAlone_data();
    void wheelLeavesUnfocusedCombosAlone();
    void shownTextsHaveNoPadSpaces();
    void unchangedRecordStoresTheSameBytes_data();
    void unchangedRecordStoresTheSameBytes();
    void typingGoesOnAtTheEndOfAShownName();
    void byteLimits_data();
    void byteLimits();
    void tooLongTextFromTheListIsRefusedNotCut();
    void multiLineBoxesShowTheirLines_data();
    void multiLineBoxesShowTheirLines();
    void typedTwoLineAddressStaysInView();
    void markedRowStaysInView();
    void registrationLeavesTheFocusOnShow();
};

void TestLedgerInput::combosKeepTheTypedText_data()
{
    QTest::addColumn<QString>("combo");
    QTest::addColumn<QString>("typed");
    // Each typed text begins an item of the list (or is one); it must stay as typed.
    QTest::newRow("contents 法人税") << u"cmb_Contents"_s << u"法人税"_s;
    QTest::newRow("contents 所得税") << u"cmb_Contents"_s << u"所得税"_s;
    QTest::newRow("contents 相続税") << u"cmb_Contents"_s << u"相続税"_s;
    QTest::newRow("contents 消費税") << u"cmb_Contents"_s << u"消費税"_s;
    QTest::newRow("contents ASCII") << u"cmb_Contents"_s << u"tax"_s;
    QTest::newRow("disposal 確定") << u"cmb_Disposal"_s << u"確定"_s;
    QTest::newRow("accountant 佐藤") << u"cmb_ChargeNm"_s << u"佐藤"_s;
    QTest::newRow("accountant keys Sa") << u"cmb_ChargeNm"_s << u"Sa"_s;
    QTest::newRow("accountant other case") << u"cmb_ChargeNm"_s << u"sato ichiro"_s;
    QTest::newRow("unit 月") << u"cmb_Date_0"_s << u"月"_s;
    QTest::newRow("closing month") << u"cmb_Date_1"_s << u"13"_s;
    QTest::newRow("processing month") << u"cmb_Date_2"_s << u"1"_s;
    QTest::newRow("processing day") << u"cmb_Date_4"_s << u"2"_s;
    QTest::newRow("certificate month") << u"cmb_Date_3"_s << u"0"_s;
    QTest::newRow("certificate day") << u"cmb_Date_5"_s << u"3"_s;
}

void TestLedgerInput::combosKeepTheTypedText()
{
    QFETCH(QString, combo);
    QFETCH(QString, typed);

    LedgerFixture f;
    // Two accountant names give cmb_ChargeNm list items that "佐藤", "Sa" and "sato ichiro" begin or
    // match apart from case. The test shows that neither completion nor case matching replaces the
    // typed text.
    f.state.AccountantName[0] = u"佐藤一郎"_s;
    f.state.AccountantName[1] = u"Sato Ichiro"_s;
    f.open();
    f.click(f.ui().cmd_Addnew);
    auto* list = qobject_cast<QComboBox*>(control(f, combo));
    QVERIFY(list != nullptr);
    // Counted before typing, so a typed text that the combo inserted as a new item would show up
    // as a changed count.
    const int items = list->count();
    list->setFocus(Qt::TabFocusReason);
    // Selecting all makes the typed text replace whatever the new entry left in the box.
    list->lineEdit()->selectAll();
    // ASCII key by key, Japanese as one commit of the input method.
    if (typed.front().unicode() < 0x80)
        QTest::keyClicks(list, typed);
    else
        commit(list, typed);
    // Queued before Tab because leaving the day combo asks a question, and the fixture's dialogs
    // take their answers from this queue.
    if (list == f.ui().cmb_Date[4])
        f.dialogs.queueAnswer(DialogAnswer::Yes); // leaving the day asks about the certificate
    QTest::keyClick(list, Qt::Key_Tab);

    // Tab must really move the focus, so the combo's leaving handling has run before the text and
    // item count are checked.
    QVERIFY(!list->hasFocus());
    QCOMPARE(list->currentText(), typed);
    QCOMPARE(list->count(), items); // nothing added to the list
}

void TestLedgerInput::typedCombosAreStoredAsTyped()
{
    LedgerFixture f;
    f.state.AccountantName[0] = u"佐藤一郎"_s;
    f.open();
    startValidEntry(f);
    const LedgerWindowUi& ui = f.ui();
    // Each combo is focused, typed into and left with Tab in turn. Its leaving handling then runs
    // before the next one and before registration.
    for (const auto& [list, typed] :
         {std::pair{ui.cmb_Contents, u"法人税"_s}, std::pair{ui.cmb_Disposal, u"確定"_s},
          std::pair{ui.cmb_ChargeNm, u"佐藤"_s}}) {
        list->setFocus(Qt::TabFocusReason);
        Typing::type(list, typed);
        QTest::keyClick(list, Qt::Key_Tab);
    }
    f.click(ui.cmd_Regist);

    const QByteArray stored = f.dataBytes();
    // One 296-byte record is written. The three 30-byte fields at offsets 106, 136 and 186 must
    // hold the encoded typed texts padded with ASCII spaces, not some list item that begins with
    // them.
    QCOMPARE(stored.size(), 296);
    QCOMPARE(stored.mid(106, 30), padded("\x96\x40\x90\x6C\x90\xC5", 30)); // 法人税
    QCOMPARE(stored.mid(136, 30), padded("\x8A\x6D\x92\xE8", 30));         // 確定
    QCOMPARE(stored.mid(186, 30), padded("\x8D\xB2\x93\xA1", 30));         // 佐藤
    // Registration writes the same bytes to the backup file as to the data file.
    QCOMPARE(f.backupBytes(), stored);
}

void TestLedgerInput::wheelLeavesUnfocusedCombosAlone_data()
{
    QTest::addColumn<QString>("combo");
    for (const char* name : {"cmb_Date_0", "cmb_Date_1", "cmb_Date_2", "cmb_Date_3", "cmb_Date_4",
                             "cmb_Date_5", "cmb_Contents", "cmb_Disposal", "cmb_ChargeNm"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestLedgerInput::wheelLeavesUnfocusedCombosAlone()
{
    QFETCH(QString, combo);

    LedgerFixture f;
    // One stored record makes the combos show its values and be enabled. Two accountant names give
    // cmb_ChargeNm an item after the one shown, which the second wheel turn needs.
    LedgerFixture::writeRecords(f.folder.dataFile(), {LedgerFixture::record(1, u"A"_s)});
    f.state.AccountantName[0] = u"鈴木一郎"_s;
    f.state.AccountantName[1] = u"佐藤一郎"_s;
    f.open();
    auto* list = qobject_cast<QComboBox*>(control(f, combo));
    QVERIFY(list != nullptr && list->isEnabled());
    // Focus goes elsewhere first, so the first wheel turn reaches a combo that does not hold the
    // focus.
    f.ui().txt_TurnNum->setFocus(Qt::OtherFocusReason);
    const QString shown = list->currentText();
    const int index = list->currentIndex();

    // The wheel over an unfocused combo must change neither its text nor its index, and must not
    // pull the focus to it.
    Typing::turnWheel(list);
    QCOMPARE(list->currentText(), shown);
    QCOMPARE(list->currentIndex(), index);
    QCOMPARE(QApplication::focusWidget(), f.ui().txt_TurnNum);

    // In the user's hands the wheel still picks the next item.
    list->setFocus(Qt::TabFocusReason);
    Typing::turnWheel(list);
    // Expects the shown item not to be the last in each combo, so one wheel step down lands on
    // index + 1.
    QCOMPARE(list->currentIndex(), index + 1);
    if (list == f.ui().cmb_Date[4])
        f.dialogs.queueAnswer(DialogAnswer::No); // for leaving the day when the window closes
}

void TestLedgerInput::shownTextsHaveNoPadSpaces()
{
    LedgerFixture f;
    LedgerRecord record = LedgerFixture::record(1, u"ABC"_s);
    // The address is stored padded to 50 bytes with a CR LF inside. The box must show the two
    // lines with the pad spaces gone.
    record.EntrustAddr = LedgerRecord::fixedWidth(u"東京都\r\n千代田区"_s, 50);
    LedgerFixture::writeRecords(f.folder.dataFile(), {record});
    f.open();
    const LedgerWindowUi& ui = f.ui();
    QCOMPARE(Controls::multiLineText(ui.txt_Entrust_0), u"東京都\r\n千代田区"_s);
    QCOMPARE(ui.txt_Entrust_1->text(), u"ABC"_s);
    // The remaining fields come from `LedgerFixture::record` unchanged, and each must show without
    // its trailing pad.
    QCOMPARE(ui.cmb_Date[0]->currentText(), u"月期"_s);
    QCOMPARE(ui.cmb_Contents->currentText(), u"法人税申告"_s);
    QCOMPARE(ui.cmb_Disposal->currentText(), u"作成"_s);
    QCOMPARE(ui.cmb_ChargeNm->currentText(), u"鈴木一郎"_s);
    QCOMPARE(Controls::multiLineText(ui.txt_RemarksColumn), u"期限内申告"_s);
    // The list keeps showing the texts as the file holds them.
    QCOMPARE(ui.MSFGrid->textMatrix(1, ListTexts::EntrustNameColumn), u"ABC"_s + QString(27, u' '));
}

void TestLedgerInput::unchangedRecordStoresTheSameBytes_data()
{
    QTest::addColumn<LedgerRecord>("record");

    QTest::newRow("sample") << LedgerFixture::record(1, u"株式会社ミルトナ"_s);
    QTest::newRow("three ASCII letters") << LedgerFixture::record(1, u"ABC"_s);
    QTest::newRow("name filling its field")
        << LedgerFixture::record(1, u"株式会社ミルトナ東京支店総務部"_s);
    // U+3000 at the end is a full-width character, not an ASCII pad space. It must come back
    // unchanged in the stored bytes.
    QTest::newRow("name ending in an ideographic space")
        << LedgerFixture::record(1, u"山田\u3000"_s);
    LedgerRecord twoLines = LedgerFixture::record(1, u"A"_s);
    twoLines.EntrustAddr = LedgerRecord::fixedWidth(u"東京都千代田区\r\n丸の内一丁目"_s, 50);
    twoLines.Remarks = LedgerRecord::fixedWidth(u"一行目\r\n二行目"_s, 80);
    QTest::newRow("two-line address and remarks") << twoLines;
    LedgerRecord fullRemarks = LedgerFixture::record(1, u"A"_s);
    // Forty two-byte characters fill the 80-byte remarks field with no pad at all.
    fullRemarks.Remarks = LedgerRecord::fixedWidth(QString(40, QChar(0x6E08)), 80); // 済 x 40
    QTest::newRow("remarks filling their field") << fullRemarks;
    QTest::newRow("individual client") << SampleRecords::individual(1, u"山田太郎"_s);
}

// Data and backup files start with the same record. Amend is clicked without touching any box, so
// amending must rewrite exactly the bytes that were read.
void TestLedgerInput::unchangedRecordStoresTheSameBytes()
{
    QFETCH(LedgerRecord, record);

    LedgerFixture f;
    LedgerFixture::writeRecords(f.folder.dataFile(), {record});
    LedgerFixture::writeRecords(f.folder.backupFile(), {record});
    const QByteArray before = f.dataBytes();
    f.open();
    f.click(f.ui().cmd_Amend);
    // No message box means the unchanged record passed every check on Amend.
    QVERIFY(f.dialogs.messageBoxes().isEmpty());
    // Compared as spaced hex so a failure prints which byte moved.
    QCOMPARE(f.dataBytes().toHex(' '), before.toHex(' '));
    QCOMPARE(f.backupBytes(), before);
}

void TestLedgerInput::typingGoesOnAtTheEndOfAShownName()
{
    LedgerFixture f;
    LedgerFixture::writeRecords(f.folder.dataFile(), {LedgerFixture::record(1, u"Jr"_s)});
    LedgerFixture::writeRecords(f.folder.backupFile(), {LedgerFixture::record(1, u"Jr"_s)});
    f.open();
    QLineEdit* name = f.ui().txt_Entrust_1;
    QTest::mouseClick(name, Qt::LeftButton);
    // End puts the caret after "Jr" whatever the click placed or selected, so " Sr" is appended
    // and not inserted.
    QTest::keyClick(name, Qt::Key_End);
    QTest::keyClicks(name, u" Sr"_s);
    f.click(f.ui().cmd_Amend);
    // The 30-byte name field starts at offset 62 and must hold "Jr Sr" followed by 25 spaces.
    QCOMPARE(f.dataBytes().mid(62, 30), padded("Jr Sr", 30));
}

void TestLedgerInput::byteLimits_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("way"); // typed, pasted (Ctrl+V) or menu (the menu's paste)
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected"); // line breaks as stored, CR LF
    QTest::addColumn<int>("beeps");
    QTest::addColumn<QString>("refusal"); // part of the paste refusal; empty: none

    const QChar kanji(0x6F22); // 漢, two bytes
    const QChar kana(0x3042);  // あ, two bytes
    for (const TextBox& box : TextBoxes) {
        const QString name = QString::fromLatin1(box.name);
        const int n = box.bytes;
        const QString label = QString::fromUtf8(box.label);
        // Worked case, txt_Entrust_1 with n = 30: "「会社名・氏名」に入るのは全角15文字（半角30文字）までです。". n / 2 is
        // integer division, so 50 gives 25, 80 gives 40 and 6 gives 3.
        const QString refusal =
            u"「%1」に入るのは全角%2文字（半角%3文字）までです。"_s.arg(label).arg(n / 2).arg(n);
        // Names each row "<box> <case>" and fills the first column with the box name; the caller
        // streams the other five columns.
        const auto row = [&](const char* what) -> QTestData& {
            return QTest::addRow("%s %s", box.name, what) << name;
        };
        row("ASCII typed to the limit")
            << u"typed"_s << QString(n, u'a') << QString(n, u'a') << 0 << QString();
        // With n = 30, typing 31 'a' keeps 30 and beeps once: the key that would pass the limit is
        // dropped, not the whole text.
        row("ASCII typed one over")
            << u"typed"_s << QString(n + 1, u'a') << QString(n, u'a') << 1 << QString();
        // With n = 30, 16 kanji make 32 bytes, so 15 stay and the 16th beeps.
        row("full-width typed one over")
            << u"typed"_s << QString(n / 2 + 1, kanji) << QString(n / 2, kanji) << 1 << QString();
        // With n = 30, 29 'a' leave one byte free. The kanji needs two and is refused with a beep,
        // then 'b' still fits, giving 30 bytes.
        row("full-width after the last byte") << u"typed"_s << QString(n - 1, u'a') + kanji + u'b'
                                              << QString(n - 1, u'a') + u'b' << 1 << QString();
        // With n = 30, 14 kana make 28 bytes and "ab" adds 2, exactly 30, so the paste goes in
        // whole.
        row("pasted to the limit, mixed") << u"pasted"_s << QString(n / 2 - 1, kana) + u"ab"_s
                                          << QString(n / 2 - 1, kana) + u"ab"_s << 0 << QString();
        // With n = 30, 15 kana and 'b' make 31 bytes. A paste over the limit is refused entirely,
        // leaving the box empty, with one beep and the refusal.
        row("pasted one byte over")
            << u"pasted"_s << QString(n / 2, kana) + u'b' << QString() << 1 << refusal;
        row("pasted by the menu, over")
            << u"menu"_s << QString(n + 1, u'b') << QString() << 1 << refusal;
        if (box.multiLine) {
            // With n = 50, 48 'a' plus a break stored as CR LF reach 50 bytes, so the following
            // 'b' beeps.
            row("line break counts two") << u"typed"_s << QString(n - 2, u'a') + u"\nb"_s
                                         << QString(n - 2, u'a') + u"\r\n"_s << 1 << QString();
            // With n = 50, 48 + 2 for CR LF + 1 = 51 bytes, one over, so the whole paste is
            // refused.
            row("pasted line break over")
                << u"pasted"_s << QString(n - 2, u'a') + u"\r\nb"_s << QString() << 1 << refusal;
        }
    }
}

void TestLedgerInput::byteLimits()
{
    QFETCH(QString, box);
    QFETCH(QString, way);
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QFETCH(int, beeps);
    QFETCH(QString, refusal);

    LedgerFixture f;
    f.open();
    f.click(f.ui().cmd_Addnew);
    QWidget* target = control(f, box);
    QVERIFY(target != nullptr);
    // Each row starts from an empty box, so the byte counts worked out in the data rows hold from
    // the first character.
    clearBox(target);
    target->setFocus(Qt::TabFocusReason);
    // Clearing the record means only beeps and boxes caused by this input are counted below.
    f.dialogs.clearRecord();

    if (way == u"typed"_s) {
        typeKeys(target, input);
    } else {
        // The text goes on the clipboard first. Then one of three paths takes it: the Paste
        // shortcut through key handling, the combo's line edit paste, or the widget's own paste
        // slot called by name.
        QApplication::clipboard()->setText(input);
        if (way == u"pasted"_s) {
            QTest::keySequence(target, QKeySequence::Paste);
        } else if (auto* list = qobject_cast<QComboBox*>(target)) {
            list->lineEdit()->paste();
        } else {
            // `invokeMethod` returns false when the widget has no invokable "paste", which fails
            // the test at this point.
            QVERIFY(QMetaObject::invokeMethod(target, "paste"));
        }
    }
    // A refusal comes once the box has taken the paste back.
    QCoreApplication::processEvents();

    // For a refused paste `expected` is empty: the box started empty and takes nothing.
    QCOMPARE(textOf(target), expected);
    QCOMPARE(f.dialogs.beepCount(), beeps);
    const QList<DialogInteraction> boxes = f.dialogs.messageBoxes();
    if (refusal.isEmpty()) {
        QVERIFY(boxes.isEmpty());
        return;
    }
    // Exactly one message box. Its text starts with the limit sentence and says nothing was
    // pasted, the beep comes before it, and the focus returns to the box.
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(boxes[0].text.startsWith(refusal), qPrintable(boxes[0].text));
    QVERIFY(boxes[0].text.contains(u"貼り付けませんでした"_s));
    QCOMPARE(boxes[0].title, u"入力エラー"_s);
    QCOMPARE(f.dialogs.sequence(),
             (QList{DialogInteraction::Kind::Beep, DialogInteraction::Kind::MessageBox}));
    QCOMPARE(QApplication::focusWidget(), target);
}

void TestLedgerInput::tooLongTextFromTheListIsRefusedNotCut()
{
    // The office window keeps names of any length; the accountant field keeps 30 bytes.
    LedgerFixture f;
    // Sixteen two-byte characters make 32 bytes, two over the accountant field's 30.
    const QString longName = u"佐藤一郎左衛門右衛門之助太郎次郎"_s; // 16 full-width characters
    f.state.AccountantName[0] = longName;
    f.open();
    startValidEntry(f);
    // Picking from the list neither beeps, refuses nor cuts the text; the limit is enforced only
    // on registration.
    f.ui().cmb_ChargeNm->setCurrentIndex(0); // picked from the list
    QCoreApplication::processEvents();
    QVERIFY(f.dialogs.messageBoxes().isEmpty());
    QCOMPARE(f.ui().cmb_ChargeNm->currentText(), longName);

    f.click(f.ui().cmd_Regist);
    const DialogInteraction box = f.dialogs.lastMessageBox();
    QCOMPARE(box.title, u"入力エラー"_s);
    QVERIFY2(
        box.text.startsWith(u"「担当税理士氏名」に入るのは全角15文字（半角30文字）までです。"_s),
        qPrintable(box.text));
    // The refused registration writes nothing, and the overlong name stays in the box, not
    // shortened.
    QCOMPARE(f.dataBytes().size(), 0);
    QCOMPARE(f.ui().cmb_ChargeNm->currentText(), longName);
}

void TestLedgerInput::multiLineBoxesShowTheirLines_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("text"); // as stored, CR LF

    // The sentence is repeated until at least 40 characters, then cut to exactly 40 full-width
    // characters, filling the 80-byte field.
    QString remarks;
    while (remarks.size() < 40)
        remarks += u"確定申告書を期限内に提出済み。"_s;
    remarks.truncate(40);
    QTest::newRow("two-line address")
        << u"txt_Entrust_0"_s << u"東京都千代田区丸の内一丁目\r\n丸の内ビル１２階"_s;
    // Fifty letters with no space or break offer no word boundary, yet the box must still wrap
    // them without horizontal scrolling.
    QTest::newRow("address without a space") << u"txt_Entrust_0"_s << QString(50, u'A');
    QTest::newRow("40 full-width remarks") << u"txt_RemarksColumn"_s << remarks;
    QTest::newRow("80 ASCII remarks") << u"txt_RemarksColumn"_s << QString(80, u'x');
    QTest::newRow("two-line remarks") << u"txt_RemarksColumn"_s << u"一行目の摘要\r\n二行目"_s;
}

void TestLedgerInput::multiLineBoxesShowTheirLines()
{
    QFETCH(QString, box);
    QFETCH(QString, text);

    LedgerFixture f;
    LedgerRecord record = LedgerFixture::record(1, u"A"_s);
    // Only the field that belongs to the box under test gets the text; the other keeps the
    // record's default.
    if (box == u"txt_Entrust_0"_s)
        record.EntrustAddr = LedgerRecord::fixedWidth(text, 50);
    else
        record.Remarks = LedgerRecord::fixedWidth(text, 80);
    LedgerFixture::writeRecords(f.folder.dataFile(), {record});
    f.open();
    auto* lines = qobject_cast<QPlainTextEdit*>(control(f, box));
    QVERIFY(lines != nullptr);
    QCOMPARE(Controls::multiLineText(lines), text);

    // Nothing runs out sideways: no horizontal scroll bar, nothing to scroll to.
    QVERIFY(!lines->horizontalScrollBar()->isVisible());
    // A maximum of 0 means there is nothing to scroll to sideways even when the bar is hidden.
    QCOMPARE(lines->horizontalScrollBar()->maximum(), 0);
    // The first two lines both show.
    const QRect viewport = lines->viewport()->rect();
    QTextCursor cursor(lines->document());
    const QRect first = lines->cursorRect(cursor);
    // `movePosition` Down follows visual lines, so a wrapped single line also yields a second
    // line. It returns false when there is none.
    QVERIFY(cursor.movePosition(QTextCursor::Down));
    const QRect second = lines->cursorRect(cursor);
    QVERIFY2(viewport.contains(first) && viewport.contains(second),
             qPrintable(
                 u"%1 %2 in %3"_s.arg(first.bottom()).arg(second.bottom()).arg(viewport.height())));
    // The second line's top at or below the first's bottom shows the two lines do not overlap.
    QVERIFY(second.top() >= first.bottom());
    // What does not fit is told by the tooltip.
    if (lines->verticalScrollBar()->maximum() > 0)
        QCOMPARE(lines->toolTip(), lines->toPlainText());
    else
        QVERIFY(lines->toolTip().isEmpty());
}

void TestLedgerInput::typedTwoLineAddressStaysInView()
{
    LedgerFixture f;
    f.open();
    f.click(f.ui().cmd_Addnew);
    QPlainTextEdit* address = f.ui().txt_Entrust_0;
    address->setFocus(Qt::TabFocusReason);
    // The lines arrive as input method commits with a Return between, as a clerk typing Japanese
    // enters them.
    commit(address, u"東京都千代田区丸の内一丁目"_s);
    QTest::keyClick(address, Qt::Key_Return);
    commit(address, u"丸の内ビル１２階"_s);

    QCOMPARE(Controls::multiLineText(address), u"東京都千代田区丸の内一丁目\r\n丸の内ビル１２階"_s);
    const QRect viewport = address->viewport()->rect();
    // The document start and the caret, now at the end of the second line, must both be visible
    // after typing.
    QVERIFY(viewport.contains(address->cursorRect(QTextCursor(address->document()))));
    QVERIFY(viewport.contains(address->cursorRect()));
    QCOMPARE(address->horizontalScrollBar()->maximum(), 0);
}

void TestLedgerInput::markedRowStaysInView()
{
    LedgerFixture f;
    QList<LedgerRecord> records;
    // Three hundred records make the list longer than its view, so row 300 starts out of view.
    for (int i = 1; i <= 300; ++i)
        records << LedgerFixture::record(i, u"R%1"_s.arg(i));
    LedgerFixture::writeRecords(f.folder.dataFile(), records);
    f.open();
    QVERIFY(rowInView(f, 1));
    QVERIFY(!rowInView(f, 300));

    f.click(f.ui().cmd_Last);
    // cmd_Last makes record 300 current, and the list must scroll it fully into view. Previous,
    // First and Addnew check the same after each move.
    QCOMPARE(f.window->shown().current(), 300);
    QVERIFY(rowInView(f, 300));
    f.click(f.ui().cmd_Previous);
    QVERIFY(rowInView(f, 299));
    f.click(f.ui().cmd_First);
    QVERIFY(rowInView(f, 1));
    f.click(f.ui().cmd_Last);
    f.click(f.ui().cmd_Addnew); // marks the first live row again
    QVERIFY(rowInView(f, 1));
}

void TestLedgerInput::registrationLeavesTheFocusOnShow()
{
    LedgerFixture f;
    f.open();
    startValidEntry(f);
    f.ui().cmd_Regist->setFocus(Qt::TabFocusReason);
    // Space on the focused button registers the entry. The 296 bytes written are one record, after
    // which the focus must have moved to cmd_Show.
    QTest::keyClick(f.ui().cmd_Regist, Qt::Key_Space);
    QCOMPARE(f.dataBytes().size(), 296);
    QCOMPARE(QApplication::focusWidget(), f.ui().cmd_Show);

    // The next Space shows the list; nothing asks about closing the window.
    f.dialogs.clearRecord();
    QTest::keyClick(f.ui().cmd_Show, Qt::Key_Space);
    QVERIFY(f.dialogs.messageBoxes().isEmpty());
    // After showing the list, Addnew is usable again and the window stays open.
    QVERIFY(f.ui().cmd_Addnew->isEnabled());
    QVERIFY(f.window->isVisible());
}

// The Q_OBJECT class is declared in this .cpp, so its moc output is included here. QTEST_MAIN runs
// each test slot in turn.
QTEST_MAIN(TestLedgerInput)
#include "tst_ledgerinput.moc"
