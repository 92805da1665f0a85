/*
 * Drives the office registration window through OfficeFixture, which opens the window over a data
 * folder of its own, records the dialogs the window raises and answers them from a queue. The
 * tests cover the layout (object names, classes, pixel geometry, colours and tab order), the
 * start-up with a missing, stored or damaged office file, the checks that 保存 and 次へ run before
 * acting, and the exact bytes written to the office file and to a year-end copy. The expected
 * files are built from hand-written code page 932 byte strings joined by quoted and
 * nameAndRetireLines, so the comparisons do not rely on the encoder being tested. Every test
 * constructs its own fixture.
 */
#include "support/OfficeFixture.h"

#include "gui/platform/Controls.h"
#include "gui/platform/DialogAnswer.h"

#include <QAbstractButton>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QSignalSpy>
#include <QStandardPaths>

using namespace Qt::Literals::StringLiterals;

namespace {

// Code page 932 bytes of the texts the tests use, written out by hand.
const QByteArray Tokyo = QByteArray::fromHex("938c8b9e9373"); // 東京都
const QByteArray OfficeName =
    QByteArray::fromHex("90c5979d8e6d9640906c837e838b83678369"); // 税理士法人ミルトナ
const QByteArray Yamada = QByteArray::fromHex("8e529363");       // 山田
const QByteArray Sato = QByteArray::fromHex("8db293a1");         // 佐藤
const QByteArray Takagi = QByteArray::fromHex("fbfc96d8");       // 髙木
const QByteArray Tesuto = QByteArray::fromHex("c3bdc4");         // ﾃｽﾄ
// 平成15年12月31退職
const QByteArray Retired = QByteArray::fromHex("95bd90ac3135944e31328c8e333191de9045");

// Adds the quotes with no escaping, so the bytes passed in must not contain a double quote. The
// save-refusal tests show that the window never writes such a text.
QByteArray quoted(const QByteArray& bytes)
{
    return '"' + bytes + '"';
}

// Lines 10 to 22: the twelve names on one line, then one retirement text a line.
QByteArray nameAndRetireLines(const std::array<QByteArray, 12>& names,
                              const std::array<QByteArray, 12>& retired)
{
    // Fewer than twelve entries in a braced list leave the remaining ones empty, and those still
    // appear as "". For example, {Yamada, Sato} gives two quoted names followed by ten empty ones,
    // joined by eleven commas on a single line.
    QByteArray bytes;
    for (std::size_t slot = 0; slot < names.size(); ++slot)
        bytes += quoted(names[slot]) + (slot == 11 ? "\r\n" : ",");
    for (const QByteArray& text : retired)
        bytes += quoted(text) + "\r\n";
    return bytes;
}

// A stored corporation: 15/4/1 to 16/3/31, accountants 山田 and 佐藤, no retirement.
QByteArray storedCorporation()
{
    // The six period numbers are unquoted, followed by #TRUE# for a corporation, then the quoted
    // address and office name on their own lines, then the name and retirement lines. This is the
    // layout that saveCorporationBytes expects the save to produce.
    return "15\r\n16\r\n4\r\n3\r\n1\r\n31\r\n#TRUE#\r\n" + quoted(Tokyo) + "\r\n" +
           quoted(OfficeName) + "\r\n" + nameAndRetireLines({Yamada, Sato}, {});
}

const QString Required = u"必要事項が入力されていません。"_s;
const QString Wrong = u"入力誤りがあります。"_s;
const QString SaveQuestion = u"「新規登録」又は「追加」､「修正」のための保存ですか。"_s;

// The owner control of a focused widget: a list for its edit field.
QWidget* ownerControl(QWidget* widget, const QWidget* window)
{
    // Climbs until the parent is either the window or a group box. The line edit inside an
    // editable QComboBox therefore maps to the combo box, and a radio button inside Frame1 maps to
    // itself. A null widget is returned as it is.
    while (widget != nullptr && widget->parentWidget() != nullptr &&
           widget->parentWidget() != window &&
           qobject_cast<QGroupBox*>(widget->parentWidget()) == nullptr)
        widget = widget->parentWidget();
    return widget;
}

// Fills the window with a valid corporation that has not been saved.
void fillValidOffice(OfficeFixture& f)
{
    const OfficeWindowUi& ui = f.ui();
    // The two day lists keep their start-up texts 1 and 31. Together with these entries the window
    // holds the same period and names as storedCorporation. Nothing is saved here.
    OfficeFixture::type(ui.txt_Date[0], u"15"_s);
    OfficeFixture::type(ui.txt_Date[1], u"16"_s);
    OfficeFixture::type(ui.cmb_Date[0], u"4"_s);
    OfficeFixture::type(ui.cmb_Date[1], u"3"_s);
    OfficeFixture::type(ui.txt_Name[0], u"東京都"_s);
    OfficeFixture::type(ui.txt_Name[1], u"税理士法人ミルトナ"_s);
    OfficeFixture::type(ui.txt_Name01, u"山田"_s);
    OfficeFixture::type(ui.txt_Name02, u"佐藤"_s);
}

} // namespace

// QTest runs the private slots in declaration order. A slot ending in _data supplies the rows for
// the slot of the same name without that suffix.
class TestOfficeWindow final : public QObject {
    Q_OBJECT

private slots:
    void window();
    void controls_data();
    void controls();
    void colours();
    void tabOrder();

    void firstStartWithoutFile();
    void storedIndividualPractice();
    void switchingKindKeepsNames9To12();
    void reopeningRunsTheStartUpAfresh();
    void damagedOfficeFile_data();
    void damagedOfficeFile();
    void damagedOfficeFileIsKeptBeforeSaving();
    void loadedTextsShowTheirBeginning();
    void wheelLeavesUnfocusedListsAlone();

    void validateYears_data();
    void validateYears();
    void newThenSaveStopsAtTheFirstYear();

    void saveCorporationBytes();
    void saveIndividualBytes();
    void yearEndCopyBytes();
    void yearEndCopyCancelled();
    void yearEndCopyFailureIsReported();
    void saveCancelledWritesNothing();
    void saveRefusesWhatTheFileCannotHold_data();
    void saveRefusesWhatTheFileCannotHold();
    void saveRefusesAPeriodListThatIsNoNumber_data();
    void saveRefusesAPeriodListThatIsNoNumber();
    void saveIntoAnUnusablePlace();

    void nextPassesUnsavedDataOn();
    void namesWithGapsReachTheLedgerInSlotOrder();
    void nextChecksThePeriod_data();
    void nextChecksThePeriod();
    void closeLeavesWithoutSaving();

    void screenshot();
};

void TestOfficeWindow::window()
{
    OfficeFixture f;
    f.open();
    QCOMPARE(f.window->objectName(), u"frmOfficeRegist"_s);
    QCOMPARE(f.window->windowTitle(), u"事務所登録"_s);
    // 11,880 x 11,115 twips at 15 twips to the pixel.
    QCOMPARE(f.window->size(), QSize(792, 741));
    // Equal minimum and maximum sizes fix the window at 792 x 741 so it cannot be resized.
    QCOMPARE(f.window->minimumSize(), f.window->maximumSize());
    QCOMPARE(f.ui().Label1->font().pointSize(), 48);
    QCOMPARE(f.ui().Label2->font().pointSize(), 24);
    QVERIFY(f.ui().Label1->font().families().contains(u"ＭＳ Ｐゴシック"_s));
    // The text formats of the start-up.
    for (QLineEdit* year : f.ui().txt_Date) {
        // Only the horizontal bits are compared, because the alignment may also carry a vertical
        // flag.
        QCOMPARE(year->alignment() & Qt::AlignHorizontal_Mask, Qt::Alignment(Qt::AlignRight));
        QCOMPARE(year->font().pointSize(), 10);
    }
    for (QLineEdit* office : f.ui().txt_Name) {
        QCOMPARE(office->alignment() & Qt::AlignHorizontal_Mask, Qt::Alignment(Qt::AlignLeft));
        QCOMPARE(office->font().pointSize(), 10);
    }
    // The label text contains a literal carriage return and line feed after a space, and the
    // comparison is exact, so that pair must stay in the caption.
    QCOMPARE(f.ui().Label16->text(),
             u"(注)処理簿の作成者名は、作成期間の末日現在の社員税理士及び補助税理士の氏名を記入する"
             u"｡但し､退職した \r\n社員税理士及び補助税理士がいる場合には、当該税理士も記入の上、"
             u"退職年月日を付して記入する"_s);
}

void TestOfficeWindow::controls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QRect>("geometry"); // pixels: twips / 15, cut off
    QTest::addColumn<QString>("caption");

    const auto control = [](const QString& name, const char* kind, QRect geometry,
                            const QString& caption) {
        // Each row is named after its control, so a failing row names the control that differs.
        QTest::newRow(qPrintable(name)) << name << QString::fromLatin1(kind) << geometry << caption;
    };
    control(u"Label1"_s, "QLabel", {100, 16, 600, 73}, u"ミルトナ"_s);
    control(u"Label2"_s, "QLabel", {100, 112, 600, 40}, u"（法第４１条及び第４８条の１６）"_s);
    control(u"Label3"_s, "QLabel", {250, 176, 40, 20}, u"自"_s);
    control(u"txt_Date_0"_s, "QLineEdit", {296, 176, 40, 20}, {});
    control(u"Label4"_s, "QLabel", {337, 176, 40, 20}, u"年"_s);
    control(u"cmb_Date_0"_s, "QComboBox", {383, 176, 40, 20}, {});
    control(u"Label5"_s, "QLabel", {423, 176, 40, 20}, u"月"_s);
    control(u"cmb_Date_2"_s, "QComboBox", {470, 176, 40, 20}, {});
    control(u"Label6"_s, "QLabel", {510, 176, 40, 20}, u"日"_s);
    control(u"Label7"_s, "QLabel", {250, 224, 40, 20}, u"至"_s);
    control(u"txt_Date_1"_s, "QLineEdit", {296, 224, 40, 20}, {});
    control(u"Label8"_s, "QLabel", {337, 224, 40, 20}, u"年"_s);
    control(u"cmb_Date_1"_s, "QComboBox", {383, 224, 40, 20}, {});
    control(u"Label9"_s, "QLabel", {423, 224, 40, 20}, u"月"_s);
    control(u"cmb_Date_3"_s, "QComboBox", {470, 224, 40, 20}, {});
    control(u"Label10"_s, "QLabel", {510, 224, 40, 20}, u"日"_s);
    control(u"Label11"_s, "QLabel", {100, 264, 66, 20}, u"作成者"_s);
    control(u"Frame1"_s, "QGroupBox", {250, 264, 133, 53}, u"法人又は個人"_s);
    // The radio buttons' geometry is relative to Frame1, their parent, and controls() checks that
    // parent.
    control(u"opt_Corporation"_s, "QRadioButton", {16, 20, 53, 20}, u"法人"_s);
    control(u"opt_Individual"_s, "QRadioButton", {72, 20, 53, 20}, u"個人"_s);
    control(u"Label12"_s, "QLabel", {100, 352, 133, 20}, u"事務所所在地"_s);
    control(u"txt_Name_0"_s, "QLineEdit", {250, 352, 266, 20}, {});
    control(u"Label13"_s, "QLabel", {100, 396, 133, 20}, u"税理士法人名"_s);
    control(u"txt_Name_1"_s, "QLineEdit", {250, 396, 266, 20}, {});
    control(u"Label14"_s, "QLabel", {100, 440, 133, 20}, u"代表社員税理士名"_s);
    control(u"Label15"_s, "QLabel", {100, 484, 133, 20}, u"社員税理士名"_s);
    control(u"Label17"_s, "QLabel", {100, 528, 133, 20}, u"補助税理士名"_s);
    // Two slots share each row. Odd slots sit in the left column at x 250 and even slots in the
    // right column at x 480, with retirement texts 87 pixels further right. For example, slot 5 is
    // on the left with top tops[2] = 484, giving txt_Name05 at (250, 484) and txt_Retire_4 at
    // (337, 484).
    const std::array<int, 6> tops{440, 460, 484, 504, 528, 548};
    for (int slot = 1; slot <= 12; ++slot) {
        const bool left = slot % 2 == 1;
        const int top = tops[std::size_t((slot - 1) / 2)];
        // The name fields are numbered from one and padded to two digits, while the retirement
        // fields are numbered from zero without padding. Slot 5 therefore pairs txt_Name05 with
        // txt_Retire_4.
        control(u"txt_Name%1"_s.arg(slot, 2, 10, QChar(u'0')), "QLineEdit",
                {left ? 250 : 480, top, 86, 20}, {});
        control(u"txt_Retire_%1"_s.arg(slot - 1), "QLineEdit", {left ? 337 : 567, top, 133, 20},
                {});
    }
    control(u"Label16"_s, "QLabel", {100, 592, 600, 65}, {});
    control(u"cmd_New"_s, "QPushButton", {304, 688, 100, 33}, u"新規作成"_s);
    control(u"cmd_Save"_s, "QPushButton", {404, 688, 100, 33}, u"保　 存"_s);
    control(u"cmd_Next"_s, "QPushButton", {504, 688, 100, 33}, u"次　　へ"_s);
    control(u"cmd_Close"_s, "QPushButton", {604, 688, 100, 33}, u"閉じる"_s);
    control(u"cmd_Server"_s, "QPushButton", {100, 688, 100, 33}, u"接続先"_s);
}

void TestOfficeWindow::controls()
{
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(QRect, geometry);
    QFETCH(QString, caption);

    OfficeFixture f;
    f.open();
    // The retirement dialog is a child window with labels of the same names.
    QList<QWidget*> found = f.window->findChildren<QWidget*>(name);
    // Only widgets whose top-level window is the office window are kept, so exactly one match must
    // remain.
    found.removeIf([&](const QWidget* w) { return w->window() != f.window.get(); });
    QCOMPARE(found.size(), 1);
    QWidget* control = found.first();
    QCOMPARE(QString::fromLatin1(control->metaObject()->className()), kind);
    // The accessible name must equal the object name for every control.
    QCOMPARE(control->accessibleName(), name);
    QCOMPARE(control->geometry(), geometry);
    const bool inFrame = name.startsWith(u"opt_"_s);
    QCOMPARE(control->parentWidget(), inFrame ? static_cast<QWidget*>(f.ui().Frame1)
                                              : static_cast<QWidget*>(f.window.get()));
    // An empty caption in the table means the label is not compared here. Label16's long text is
    // checked in window() instead.
    if (const auto* label = qobject_cast<QLabel*>(control); label && !caption.isEmpty())
        QCOMPARE(label->text(), caption);
    if (const auto* button = qobject_cast<QAbstractButton*>(control))
        QCOMPARE(button->text(), caption);
    if (const auto* frame = qobject_cast<QGroupBox*>(control))
        QCOMPARE(frame->title(), caption);
    // The four period lists must be editable and must not insert, so a typed value such as 13
    // stays as text and never becomes an item.
    if (const auto* list = qobject_cast<QComboBox*>(control)) {
        // The lists take typed text that never becomes an item.
        QVERIFY(list->isEditable());
        QCOMPARE(list->insertPolicy(), QComboBox::NoInsert);
    }
}

void TestOfficeWindow::colours()
{
    OfficeFixture f;
    f.open();
    const OfficeWindowUi& ui = f.ui();
    const auto check = [&](std::initializer_list<QWidget*> controls, const QColor& expected) {
        for (QWidget* control : controls) {
            // The failure message names the control, because one lambda checks many controls
            // against the same colour.
            QVERIFY2(Controls::background(control) == expected, qPrintable(control->objectName()));
        }
    };
    // The window palette colour is also the background of Frame1, the two options and Label16.
    QCOMPARE(f.window->palette().color(QPalette::Window), QColor(163, 177, 192));
    check({ui.Frame1, ui.opt_Corporation, ui.opt_Individual, ui.Label16}, QColor(163, 177, 192));
    check({ui.Label1, ui.Label2, ui.Label3, ui.Label4, ui.Label5, ui.Label6, ui.Label7, ui.Label8,
           ui.Label9, ui.Label10, ui.Label11, ui.Label12, ui.Label13, ui.Label14, ui.Label15,
           ui.Label17},
          QColor(225, 189, 174));
    check({ui.cmd_New, ui.cmd_Save, ui.cmd_Next}, QColor(209, 164, 200));
    check({ui.cmd_Close}, QColor(191, 224, 163));
    check({ui.txt_Date[0], ui.txt_Date[1], ui.cmb_Date[0], ui.cmb_Date[1], ui.cmb_Date[2],
           ui.cmb_Date[3], ui.txt_Name[0], ui.txt_Name[1]},
          QColor(241, 233, 245));
    for (std::size_t slot = 0; slot < 12; ++slot) {
        check({ui.accountantNames()[slot], ui.txt_Retire[slot]}, QColor(241, 233, 245));
    }
    // What the eye sees: the colour reaches the screen in a text box and on a button.
    QCOMPARE(ui.txt_Name[0]->grab().toImage().pixelColor(20, 10), QColor(241, 233, 245));
    QCOMPARE(ui.cmd_Close->grab().toImage().pixelColor(6, 6), QColor(191, 224, 163));
}

void TestOfficeWindow::tabOrder()
{
    OfficeFixture f;
    f.open();
    // Everything visible, so the walk reaches every stop.
    for (QLineEdit* retire : f.ui().txt_Retire)
        retire->show();
    // The walk visits the left column of names from top to bottom, then the left retirement texts,
    // then the right column of names and the right retirement texts, and ends with the buttons.
    // 接続先 comes last even though it is placed leftmost.
    const QStringList expected{
        u"txt_Date_0"_s,   u"txt_Date_1"_s,    u"cmb_Date_0"_s,      u"cmb_Date_1"_s,
        u"cmb_Date_2"_s,   u"cmb_Date_3"_s,    u"opt_Corporation"_s, u"opt_Individual"_s,
        u"txt_Name_0"_s,   u"txt_Name_1"_s,    u"txt_Name01"_s,      u"txt_Name03"_s,
        u"txt_Name05"_s,   u"txt_Name07"_s,    u"txt_Name09"_s,      u"txt_Name11"_s,
        u"txt_Retire_0"_s, u"txt_Retire_2"_s,  u"txt_Retire_4"_s,    u"txt_Retire_6"_s,
        u"txt_Retire_8"_s, u"txt_Retire_10"_s, u"txt_Name02"_s,      u"txt_Name04"_s,
        u"txt_Name06"_s,   u"txt_Name08"_s,    u"txt_Name10"_s,      u"txt_Name12"_s,
        u"txt_Retire_1"_s, u"txt_Retire_3"_s,  u"txt_Retire_5"_s,    u"txt_Retire_7"_s,
        u"txt_Retire_9"_s, u"txt_Retire_11"_s, u"cmd_New"_s,         u"cmd_Save"_s,
        u"cmd_Next"_s,     u"cmd_Close"_s,     u"cmd_Server"_s};

    QStringList visited;
    QWidget* start = f.ui().txt_Date[0];
    QWidget* widget = start;
    // Goes once round the focus chain from txt_Date[0], recording only widgets that accept the Tab
    // key. A combo box and its inner line edit can both map to the same owner control, so a name
    // equal to the previous entry is not added again.
    do {
        if ((widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus) {
            const QString name = ownerControl(widget, f.window.get())->objectName();
            if (visited.isEmpty() || visited.last() != name)
                visited << name;
        }
        widget = widget->nextInFocusChain();
    } while (widget != start);
    QCOMPARE(visited, expected);
}

void TestOfficeWindow::firstStartWithoutFile()
{
    OfficeFixture f;
    f.state.OfficeKind = false; // whatever it was, the start-up makes it a corporation
    f.open();
    const OfficeWindowUi& ui = f.ui();

    QVERIFY(f.window->isVisible());
    // No file exists, so the start-up neither shows a box nor beeps.
    QVERIFY(f.dialogs.interactions().isEmpty());
    // 次へ stays disabled until a file has been read or a save has succeeded, as the later tests
    // show.
    QVERIFY(!ui.cmd_Next->isEnabled());
    QVERIFY(ui.cmd_New->isEnabled());
    QVERIFY(ui.cmd_Save->isEnabled());
    QVERIFY(ui.cmd_Close->isEnabled());

    for (QLineEdit* box : {ui.txt_Date[0], ui.txt_Date[1], ui.txt_Name[0], ui.txt_Name[1]})
        QVERIFY(box->text().isEmpty());
    for (QLineEdit* name : ui.accountantNames()) {
        QVERIFY(name->text().isEmpty());
        QVERIFY(name->isVisible());
    }
    // All twelve retirement fields start hidden, even though all twelve name fields are shown.
    QCOMPARE(retireVisibility(ui), QList<bool>(12, false));

    // The start-up texts of the lists give a period from month 1 day 1 to month 12 day 31.
    QCOMPARE(ui.cmb_Date[0]->currentText(), u"1"_s);
    QCOMPARE(ui.cmb_Date[1]->currentText(), u"12"_s);
    QCOMPARE(ui.cmb_Date[2]->currentText(), u"1"_s);
    QCOMPARE(ui.cmb_Date[3]->currentText(), u"31"_s);
    QCOMPARE(itemsOf(ui.cmb_Date[0]), numbers(12));
    QCOMPARE(itemsOf(ui.cmb_Date[1]), numbers(12));
    QCOMPARE(itemsOf(ui.cmb_Date[2]), numbers(31));
    QCOMPARE(itemsOf(ui.cmb_Date[3]), numbers(31));

    QVERIFY(ui.opt_Corporation->isChecked());
    QVERIFY(!ui.opt_Individual->isChecked());
    QCOMPARE(ui.Label13->text(), u"税理士法人名"_s);
    QCOMPARE(ui.Label14->text(), u"代表社員税理士名"_s);
    QCOMPARE(ui.Label15->text(), u"社員税理士名"_s);
    QVERIFY(ui.Label17->isVisible());

    QVERIFY(f.state.OfficeKind);
    // The shared period stays at zero and the names stay empty, because nothing has been read.
    QCOMPARE(f.state.period.PeriodFromYear, qint16(0));
    QCOMPARE(f.state.period.PeriodToDay, qint16(0));
    QCOMPARE(f.state.AccountantName, (std::array<QString, 12>{}));
    // Focus starts in the first year field, reached through its owner control.
    QCOMPARE(ownerControl(QApplication::focusWidget(), f.window.get()), ui.txt_Date[0]);
    // Opening the window creates nothing.
    QVERIFY(!QFileInfo::exists(f.folder.path()));
}

void TestOfficeWindow::storedIndividualPractice()
{
    OfficeFixture f;
    // 20/4/1 to 21/3/31, an individual practice with accountants in slots 1, 9 and 12, the
    // first of them retired; a name with a comma in it.
    std::array<QByteArray, 12> names{Takagi};
    // The comma inside the quotes must stay part of one value when the names line is split.
    names[8] = "A,B";
    names[11] = "Z";
    const QByteArray stored = "20\r\n21\r\n4\r\n3\r\n1\r\n31\r\n#FALSE#\r\n" + quoted(Tokyo) +
                              "\r\n" + quoted(Tesuto) + "\r\n" +
                              nameAndRetireLines(names, {Retired});
    f.writeOfficeFile(stored);
    // Setting the kind to true before opening means the later false can only come from the file's
    // #FALSE#.
    f.state.OfficeKind = true;
    f.open();
    const OfficeWindowUi& ui = f.ui();

    QVERIFY(f.dialogs.interactions().isEmpty());
    QVERIFY(ui.cmd_Next->isEnabled());
    QVERIFY(ui.opt_Individual->isChecked());
    QVERIFY(!ui.opt_Corporation->isChecked());
    // For an individual practice the three captions change and Label17 is hidden.
    QCOMPARE(ui.Label13->text(), u"税理士事務所名"_s);
    QCOMPARE(ui.Label14->text(), u"開業税理士名"_s);
    QCOMPARE(ui.Label15->text(), u"補助税理士名"_s);
    QVERIFY(!ui.Label17->isVisible());
    // Slots 9 to 12 are hidden for an individual practice, but slot 12's Z is still read into the
    // state and into its field.
    for (QLineEdit* name : {ui.txt_Name09, ui.txt_Name10, ui.txt_Name11, ui.txt_Name12})
        QVERIFY(!name->isVisible());
    for (QLineEdit* name : {ui.txt_Name01, ui.txt_Name02, ui.txt_Name07, ui.txt_Name08})
        QVERIFY(name->isVisible());

    QVERIFY(!f.state.OfficeKind);
    QCOMPARE(f.state.period.PeriodFromYear, qint16(20));
    QCOMPARE(f.state.period.PeriodToYear, qint16(21));
    QCOMPARE(f.state.period.PeriodFromMonth, qint16(4));
    QCOMPARE(f.state.period.PeriodToMonth, qint16(3));
    QCOMPARE(f.state.period.PeriodFromDay, qint16(1));
    QCOMPARE(f.state.period.PeriodToDay, qint16(31));
    const std::array<QString, 12> expectedNames{u"髙木"_s, {}, {},       {}, {}, {},
                                                {},        {}, u"A,B"_s, {}, {}, u"Z"_s};
    QCOMPARE(f.state.AccountantName, expectedNames);

    QCOMPARE(ui.txt_Date[0]->text(), u"20"_s);
    QCOMPARE(ui.txt_Date[1]->text(), u"21"_s);
    QCOMPARE(ui.cmb_Date[0]->currentText(), u"4"_s);
    QCOMPARE(ui.cmb_Date[1]->currentText(), u"3"_s);
    QCOMPARE(ui.cmb_Date[2]->currentText(), u"1"_s);
    QCOMPARE(ui.cmb_Date[3]->currentText(), u"31"_s);
    // Setting the texts picks no item and adds none.
    QCOMPARE(itemsOf(ui.cmb_Date[0]), numbers(12));
    QCOMPARE(itemsOf(ui.cmb_Date[3]), numbers(31));
    QCOMPARE(ui.txt_Name[0]->text(), u"東京都"_s);
    QCOMPARE(ui.txt_Name[1]->text(), u"ﾃｽﾄ"_s);
    for (std::size_t slot = 0; slot < 12; ++slot)
        QCOMPARE(ui.accountantNames()[slot]->text(), expectedNames[slot]);
    // Only the first slot has a retirement text, and only its field is made visible.
    QCOMPARE(ui.txt_Retire[0]->text(), u"平成15年12月31退職"_s);
    QList<bool> visible(12, false);
    visible[0] = true;
    QCOMPARE(retireVisibility(ui), visible);
    // The window's variables take the office name from the second office text.
    QCOMPARE(f.window->variables().OfficeName, u"ﾃｽﾄ"_s);
}

void TestOfficeWindow::switchingKindKeepsNames9To12()
{
    OfficeFixture f;
    f.open();
    const OfficeWindowUi& ui = f.ui();
    const std::array<QLineEdit*, 4> lastNames{ui.txt_Name09, ui.txt_Name10, ui.txt_Name11,
                                              ui.txt_Name12};
    const QStringList typed{u"nine"_s, u"ten"_s, u"eleven"_s, u"twelve"_s};
    for (std::size_t i = 0; i < lastNames.size(); ++i)
        OfficeFixture::type(lastNames[i], typed[qsizetype(i)]);
    // The retirement text is set directly and not through the dialog, so the test only checks that
    // switching the kind leaves it alone.
    ui.txt_Retire[9]->setText(u"平成1年1月1退職"_s);
    ui.txt_Retire[9]->show();

    OfficeFixture::select(ui.opt_Individual);
    QVERIFY(ui.opt_Individual->isChecked());
    QVERIFY(!f.state.OfficeKind);
    QVERIFY(!ui.Label17->isVisible());
    for (QLineEdit* name : lastNames)
        QVERIFY(!name->isVisible());
    // The options leave the retirement fields alone.
    QVERIFY(ui.txt_Retire[9]->isVisible());

    OfficeFixture::select(ui.opt_Corporation);
    QVERIFY(f.state.OfficeKind);
    QCOMPARE(ui.Label13->text(), u"税理士法人名"_s);
    QCOMPARE(ui.Label14->text(), u"代表社員税理士名"_s);
    QCOMPARE(ui.Label15->text(), u"社員税理士名"_s);
    QVERIFY(ui.Label17->isVisible());
    // Switching back shows Label17 again with its caption, and the four hidden names keep the text
    // typed before.
    QCOMPARE(ui.Label17->text(), u"補助税理士名"_s);
    for (std::size_t i = 0; i < lastNames.size(); ++i) {
        QVERIFY(lastNames[i]->isVisible());
        QCOMPARE(lastNames[i]->text(), typed[qsizetype(i)]);
    }
    QCOMPARE(ui.txt_Retire[9]->text(), u"平成1年1月1退職"_s);
}

void TestOfficeWindow::reopeningRunsTheStartUpAfresh()
{
    OfficeFixture f;
    f.open();
    const OfficeWindowUi& ui = f.ui();
    QVERIFY(!ui.cmd_Next->isEnabled());
    OfficeFixture::type(ui.txt_Date[0], u"99"_s);
    OfficeFixture::type(ui.txt_Name05, u"一時"_s);
    ui.txt_Retire[3]->setText(u"x"_s);
    ui.txt_Retire[3]->show();
    OfficeFixture::select(ui.opt_Individual);
    OfficeFixture::click(ui.cmd_Close);
    QVERIFY(!f.window->isVisible());

    // As after a year-end renewal: the same window object is opened again, and reads the
    // office file that exists by now.
    f.writeOfficeFile(storedCorporation());
    // load() reuses the same window object. The assertions check that the typed year, the extra
    // name, the shown retirement field and the individual kind from before the close are all
    // replaced by the stored file.
    f.window->load();
    QVERIFY(f.window->isVisible());
    QVERIFY(ui.cmd_Next->isEnabled());
    QCOMPARE(ui.txt_Date[0]->text(), u"15"_s);
    QCOMPARE(ui.txt_Name01->text(), u"山田"_s);
    QVERIFY(ui.txt_Name05->text().isEmpty());
    QVERIFY(ui.txt_Retire[3]->text().isEmpty());
    QVERIFY(!ui.txt_Retire[3]->isVisible());
    QVERIFY(ui.opt_Corporation->isChecked());
    QVERIFY(f.state.OfficeKind);
    QCOMPARE(f.state.period.PeriodToMonth, qint16(3));
}

void TestOfficeWindow::damagedOfficeFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reasonPart");

    const QByteArray whole = storedCorporation();
    // Cut after the office name: the names and the retirement texts are missing.
    const qsizetype cut = whole.indexOf(quoted(Yamada));
    // Cutting at the first quoted name leaves the period, kind, address and office name, so the
    // reader runs out at the names line.
    QTest::newRow("truncated") << whole.left(cut) << u"ファイルが終わっています"_s;
    QByteArray textForNumber = whole;
    textForNumber.replace(0, 2, "abc");
    QTest::newRow("text for a number") << textForNumber << u"1行目"_s;
    QByteArray wrongKind = whole;
    wrongKind.replace("#TRUE#", "TRUE");
    QTest::newRow("no boolean") << wrongKind << u"7行目"_s;
    QTest::newRow("empty") << QByteArray() << u"ファイルが終わっています"_s;
    // Read as it stands, every later value would slip into the next field.
    QByteArray extraValue = whole;
    extraValue.replace(quoted(Yamada), quoted(Yamada) + ",\"extra\"");
    // A thirteenth value on the names line is reported instead of being shifted into the following
    // fields.
    QTest::newRow("a value too many") << extraValue << u"値が多すぎます"_s;
}

void TestOfficeWindow::damagedOfficeFile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reasonPart);

    OfficeFixture f;
    f.writeOfficeFile(bytes);
    f.open();
    const OfficeWindowUi& ui = f.ui();

    const QList<DialogInteraction> boxes = f.dialogs.messageBoxes();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].title, u"操作エラー"_s);
    QVERIFY(boxes[0].text.startsWith(u"事務所データを読み込めませんでした。"_s));
    QVERIFY2(boxes[0].text.contains(reasonPart), qPrintable(boxes[0].text));
    QCOMPARE(boxes[0].buttons, Dialogs::Buttons::Ok);
    QCOMPARE(boxes[0].icon, Dialogs::Icon::Warning);
    // The beep comes before the single warning box.
    QCOMPARE(f.dialogs.sequence(),
             (QList{DialogInteraction::Kind::Beep, DialogInteraction::Kind::MessageBox}));

    // As if there were no file: empty, defaults, 法人, no way on to the ledger.
    QVERIFY(!ui.cmd_Next->isEnabled());
    QVERIFY(ui.txt_Date[0]->text().isEmpty());
    QVERIFY(ui.txt_Name[1]->text().isEmpty());
    QVERIFY(ui.txt_Name01->text().isEmpty());
    QCOMPARE(ui.cmb_Date[1]->currentText(), u"12"_s);
    QVERIFY(ui.opt_Corporation->isChecked());
    QVERIFY(f.state.OfficeKind);
    QCOMPARE(f.state.period.PeriodFromYear, qint16(0));
    QCOMPARE(f.state.AccountantName, (std::array<QString, 12>{}));
    QCOMPARE(retireVisibility(ui), QList<bool>(12, false));
    // The damaged file is still there, untouched.
    QCOMPARE(f.officeBytes(), bytes);
    QVERIFY(QFileInfo::exists(f.folder.officeFile()));
}

void TestOfficeWindow::damagedOfficeFileIsKeptBeforeSaving()
{
    const QString backup = u"OfficeReg.csv.bak"_s;
    const QString second = u"OfficeReg.csv.2.bak"_s;
    // The first round uses a cut-off copy of a valid file. The second round uses bytes that are
    // not an office file at all.
    const QByteArray damaged = storedCorporation().left(20);
    const QByteArray damagedAgain = "not an office file";
    for (const QByteArray& bytes : {damaged, damagedAgain}) {
        OfficeFixture f;
        // The second time round, the first copy is there already and must stay as it is.
        if (bytes == damagedAgain) {
            // The earlier copy is written under the first backup name, so the second round has to
            // choose another name.
            QVERIFY(QDir().mkpath(f.folder.path()));
            QFile earlier(f.folder.path() + u"/"_s + backup);
            QVERIFY(earlier.open(QIODevice::WriteOnly));
            earlier.write(damaged);
        }
        f.writeOfficeFile(bytes);
        f.open();
        // The load warning already names a backup file before anything has been saved.
        QVERIFY(f.dialogs.lastMessageBox().text.contains(u"OfficeReg.csv.bak"_s));
        fillValidOffice(f);
        f.dialogs.clearRecord();
        f.dialogs.queueAnswer(DialogAnswer::Yes);
        OfficeFixture::click(f.ui().cmd_Save);

        // The first round keeps the damaged file under the plain backup name, and the second round
        // under the .2 name because the plain name is taken.
        const QString kept = bytes == damaged ? backup : second;
        QCOMPARE(bytesOf(f.folder.path() + u"/"_s + kept), bytes);
        QVERIFY(f.officeBytes().startsWith("15\r\n16\r\n4\r\n3\r\n"));
        QVERIFY(f.ui().cmd_Next->isEnabled());
        // The plain backup always keeps the first round's bytes, so an existing copy is never
        // overwritten.
        QCOMPARE(bytesOf(f.folder.path() + u"/"_s + backup), damaged);
        const DialogInteraction told = f.dialogs.lastMessageBox();
        QCOMPARE(told.title, u"操作確認"_s);
        // The save confirmation names the copy that was kept.
        QVERIFY2(told.text.contains(kept), qPrintable(told.text));

        // A file that can be read is replaced without a copy.
        f.dialogs.queueAnswer(DialogAnswer::Yes);
        OfficeFixture::click(f.ui().cmd_Save);
        // A second save of the now readable file adds no backup. The count stays at one after the
        // first round and two after the second.
        QCOMPARE(QDir(f.folder.path()).entryList({u"*.bak"_s}).size(), bytes == damaged ? 1 : 2);
    }
}

void TestOfficeWindow::loadedTextsShowTheirBeginning()
{
    OfficeFixture f;
    const QByteArray longName = "Yamada Taro Jiro Saburo Shiro Goro";
    const QByteArray longAddress =
        "1-2-3 Marunouchi, Chiyoda-ku, Tokyo, Building of the Office 12F";
    f.writeOfficeFile("15\r\n16\r\n4\r\n3\r\n1\r\n31\r\n#TRUE#\r\n" + quoted(longAddress) + "\r\n" +
                      quoted(OfficeName) + "\r\n" +
                      nameAndRetireLines({longName, Sato}, {Retired}));
    f.open();
    const OfficeWindowUi& ui = f.ui();
    QCOMPARE(ui.txt_Name01->text(), QString::fromLatin1(longName));
    // After loading, each text shows its beginning, with the cursor at position 0 rather than at
    // the end of a long value.
    for (QLineEdit* box :
         {ui.txt_Name[0], ui.txt_Name[1], ui.txt_Name01, ui.txt_Name02, ui.txt_Retire[0]})
        QCOMPARE(box->cursorPosition(), 0);
}

void TestOfficeWindow::wheelLeavesUnfocusedListsAlone()
{
    OfficeFixture f;
    f.writeOfficeFile(storedCorporation());
    f.open();
    // Double-clicking a name opens the retirement dialog, whose two lists are checked along with
    // the four period lists.
    OfficeFixture::doubleClick(f.ui().txt_Name01);
    RetireDateDialog* dialog = f.retireDialog();
    QVERIFY(dialog != nullptr);
    // Activation goes back to the office window so that focus can be put in the address field,
    // away from every list.
    OfficeFixture::activate(f.window.get());
    f.ui().txt_Name[0]->setFocus(Qt::OtherFocusReason);
    const OfficeWindowUi& ui = f.ui();
    for (QComboBox* list : {ui.cmb_Date[0], ui.cmb_Date[1], ui.cmb_Date[2], ui.cmb_Date[3],
                            dialog->ui().cmb_RetireDate[0], dialog->ui().cmb_RetireDate[1]}) {
        const QString shown = list->currentText();
        // A wheel turn over a list that lacks focus changes neither its text nor the focused
        // widget.
        Typing::turnWheel(list);
        QCOMPARE(list->currentText(), shown);
        QCOMPARE(QApplication::focusWidget(), ui.txt_Name[0]);
    }
}

void TestOfficeWindow::validateYears_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("message"); // empty: the check passes
    QTest::addColumn<int>("field");       // the year reported on
    QTest::addColumn<QString>("fromAfter");
    QTest::addColumn<QString>("toAfter");

    // An empty text in the after columns means the check cleared that year. A text that stays
    // means it was left as typed.
    QTest::newRow("0") << u"0"_s << u"15"_s << Wrong << 0 << u""_s << u"15"_s;
    QTest::newRow("-3") << u"15"_s << u"-3"_s << Wrong << 1 << u"15"_s << u""_s;
    // 0.4 is read as 0 and then refused as below 1.
    QTest::newRow("0.4 rounds to 0") << u"0.4"_s << u"15"_s << Wrong << 0 << u""_s << u"15"_s;
    QTest::newRow("empty first") << u""_s << u"15"_s << Required << 0 << u""_s << u"15"_s;
    // Emptiness is tested in both fields before anything else, and the text stays.
    QTest::newRow("empty second first") << u"abc"_s << u""_s << Required << 1 << u"abc"_s << u""_s;
    QTest::newRow("letters") << u"15"_s << u"abc"_s << Wrong << 1 << u"15"_s << u""_s;
    // Step 2 looks at both years before step 3 looks at the first.
    QTest::newRow("number before range") << u"0"_s << u"x"_s << Wrong << 1 << u"0"_s << u""_s;
    // Within a step the first year comes first.
    QTest::newRow("both letters") << u"a"_s << u"b"_s << Wrong << 0 << u""_s << u"b"_s;
    // Both years fail the same range step, so the first year is the one reported and the second
    // year keeps its text.
    QTest::newRow("both below 1") << u"0"_s << u"-3"_s << Wrong << 0 << u""_s << u"-3"_s;
    QTest::newRow("both fractions") << u"1.5"_s << u"2.5"_s << Wrong << 0 << u""_s << u"2.5"_s;
    QTest::newRow("15.5") << u"15.5"_s << u"16"_s << Wrong << 0 << u""_s << u"16"_s;
    QTest::newRow("15.25") << u"15"_s << u"15.25"_s << Wrong << 1 << u"15"_s << u""_s;
    QTest::newRow("beyond 16 bits") << u"99999"_s << u"15"_s << Wrong << 0 << u""_s << u"15"_s;
    // A passing row reaches the save question, which is the only box expected.
    QTest::newRow("15.0 passes") << u"15.0"_s << u"15"_s << u""_s << -1 << u"15.0"_s << u"15"_s;
    QTest::newRow("1 passes") << u"1"_s << u"1"_s << u""_s << -1 << u"1"_s << u"1"_s;
}

void TestOfficeWindow::validateYears()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, message);
    QFETCH(int, field);
    QFETCH(QString, fromAfter);
    QFETCH(QString, toAfter);

    OfficeFixture f;
    f.open();
    const OfficeWindowUi& ui = f.ui();
    OfficeFixture::type(ui.txt_Date[0], from);
    OfficeFixture::type(ui.txt_Date[1], to);

    // The colour is captured inside the dialog callback, because the highlight only exists while
    // the box is shown.
    QColor whileShown;
    if (field >= 0) {
        QLineEdit* reported = ui.txt_Date[std::size_t(field)];
        f.dialogs.setOnInteraction([&whileShown, reported](const DialogInteraction& interaction) {
            if (interaction.kind == DialogInteraction::Kind::MessageBox)
                whileShown = Controls::background(reported);
        });
    } else {
        // Cancel at the save question ends the save without writing, so a passing row creates no
        // file.
        f.dialogs.queueAnswer(DialogAnswer::Cancel); // the save's question
    }
    // Focus is first put on 次へ, so that the reported field having focus later shows the window
    // moved it there.
    ui.cmd_Next->setFocus();
    OfficeFixture::click(ui.cmd_Save);

    QCOMPARE(ui.txt_Date[0]->text(), fromAfter);
    QCOMPARE(ui.txt_Date[1]->text(), toAfter);
    const QList<DialogInteraction> boxes = f.dialogs.messageBoxes();
    QCOMPARE(boxes.size(), 1);
    if (message.isEmpty()) {
        QCOMPARE(boxes[0].text, SaveQuestion);
        QCOMPARE(f.dialogs.beepCount(), 0);
        return;
    }
    QLineEdit* reported = ui.txt_Date[std::size_t(field)];
    QCOMPARE(boxes[0].text, message);
    QCOMPARE(boxes[0].title, u"入力エラー"_s);
    QCOMPARE(boxes[0].buttons, Dialogs::Buttons::Ok);
    QCOMPARE(boxes[0].icon, Dialogs::Icon::Warning);
    QCOMPARE(f.dialogs.sequence(),
             (QList{DialogInteraction::Kind::Beep, DialogInteraction::Kind::MessageBox}));
    // The reported year is highlighted while the box is up and gets its normal background back
    // afterwards.
    QCOMPARE(whileShown, QColor(221, 229, 167));
    QCOMPARE(Controls::background(reported), QColor(241, 233, 245));
    QVERIFY(reported->hasFocus());
    // Nothing is created or asked.
    QVERIFY(!QFileInfo::exists(f.folder.path()));
    // A refused check leaves 次へ disabled, as it was on a first start.
    QVERIFY(!ui.cmd_Next->isEnabled());
}

void TestOfficeWindow::newThenSaveStopsAtTheFirstYear()
{
    OfficeFixture f;
    f.writeOfficeFile(storedCorporation());
    f.open();
    const OfficeWindowUi& ui = f.ui();
    ui.txt_Retire[1]->setText(u"平成15年12月31退職"_s);
    ui.txt_Retire[1]->show();
    ui.cmd_Close->setFocus();

    // 新規作成 clears the texts without asking anything.
    OfficeFixture::click(ui.cmd_New);
    QVERIFY(f.dialogs.interactions().isEmpty());
    for (QLineEdit* box : {ui.txt_Date[0], ui.txt_Date[1], ui.txt_Name[0], ui.txt_Name[1]})
        QVERIFY(box->text().isEmpty());
    for (QLineEdit* name : ui.accountantNames())
        QVERIFY(name->text().isEmpty());
    QVERIFY(ui.txt_Retire[1]->text().isEmpty());
    QCOMPARE(retireVisibility(ui), QList<bool>(12, false));
    // The lists, the kind and cmd_Next stay as they were.
    QCOMPARE(ui.cmb_Date[0]->currentText(), u"4"_s);
    QCOMPARE(ui.cmb_Date[1]->currentText(), u"3"_s);
    QVERIFY(ui.opt_Corporation->isChecked());
    QVERIFY(ui.cmd_Next->isEnabled());
    QVERIFY(ui.txt_Date[0]->hasFocus());

    // After 新規作成 the first year is empty, so the save stops there with the "required" message and
    // the stored file keeps its bytes.
    OfficeFixture::click(ui.cmd_Save);
    QCOMPARE(f.dialogs.messageBoxes().size(), 1);
    QCOMPARE(f.dialogs.lastMessageBox().text, Required);
    QVERIFY(ui.txt_Date[0]->hasFocus());
    QCOMPARE(f.officeBytes(), storedCorporation());
}

void TestOfficeWindow::saveCorporationBytes()
{
    OfficeFixture f;
    f.open();
    fillValidOffice(f);
    const OfficeWindowUi& ui = f.ui();
    // Accountant 2 retired, recorded through the retirement dialog.
    OfficeFixture::doubleClick(ui.txt_Name02);
    RetireDateDialog* dialog = f.retireDialog();
    // The dialog's year 15, month 12 and day 31 are expected to produce the text held in the
    // Retired bytes for slot 2.
    OfficeFixture::type(dialog->ui().txt_RetireDate, u"15"_s);
    OfficeFixture::type(dialog->ui().cmb_RetireDate[0], u"12"_s);
    OfficeFixture::type(dialog->ui().cmb_RetireDate[1], u"31"_s);
    OfficeFixture::click(dialog->ui().cmd_Decide);
    OfficeFixture::activate(f.window.get());

    // Yes at the save question is the ordinary save into the office file.
    f.dialogs.queueAnswer(DialogAnswer::Yes);
    OfficeFixture::click(ui.cmd_Save);

    const QList<DialogInteraction> boxes = f.dialogs.messageBoxes();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].text, SaveQuestion);
    QCOMPARE(boxes[0].title, u"操作確認"_s);
    QCOMPARE(boxes[0].buttons, Dialogs::Buttons::YesNoCancel);
    QCOMPARE(boxes[0].icon, Dialogs::Icon::Warning);
    // A successful save shows only the question, with no beep.
    QCOMPARE(f.dialogs.beepCount(), 0);
    QVERIFY(!f.dialogs.hasFailures());

    std::array<QByteArray, 12> retired{};
    retired[1] = Retired;
    const QByteArray expected = "15\r\n16\r\n4\r\n3\r\n1\r\n31\r\n#TRUE#\r\n" + quoted(Tokyo) +
                                "\r\n" + quoted(OfficeName) + "\r\n" +
                                nameAndRetireLines({Yamada, Sato}, retired);
    QCOMPARE(f.officeBytes(), expected);
    // Two names, ten empty texts, eleven commas; 22 lines.
    QCOMPARE(expected.count(','), 11);
    QCOMPARE(expected.count("\r\n"), 22);
    QVERIFY(ui.cmd_Next->isEnabled());
}

void TestOfficeWindow::saveIndividualBytes()
{
    OfficeFixture f;
    f.open();
    const OfficeWindowUi& ui = f.ui();
    OfficeFixture::type(ui.txt_Date[0], u"15.0"_s);
    OfficeFixture::type(ui.txt_Date[1], u"15"_s);
    OfficeFixture::type(ui.txt_Name[1], u"ﾃｽﾄ"_s);
    OfficeFixture::type(ui.txt_Name01, u"髙木"_s);
    OfficeFixture::type(ui.txt_Name09, u"A,B"_s);
    OfficeFixture::type(ui.txt_Name12, u"Z"_s);
    OfficeFixture::select(ui.opt_Individual);

    f.dialogs.queueAnswer(DialogAnswer::Yes);
    OfficeFixture::click(ui.cmd_Save);

    // 15.0 is saved as 15; the hidden names 9 to 12 are saved too.
    std::array<QByteArray, 12> names{Takagi};
    names[8] = "A,B";
    names[11] = "Z";
    // The month and day lists keep their start-up texts 1, 12, 1 and 31, and the empty address is
    // written as "".
    const QByteArray expected = "15\r\n15\r\n1\r\n12\r\n1\r\n31\r\n#FALSE#\r\n\"\"\r\n" +
                                quoted(Tesuto) + "\r\n" + nameAndRetireLines(names, {});
    QCOMPARE(f.officeBytes(), expected);
    QVERIFY(ui.cmd_Next->isEnabled());

    // What was saved comes back as it was, the comma inside the name included.
    f.window->load();
    QCOMPARE(ui.txt_Name09->text(), u"A,B"_s);
    QCOMPARE(ui.txt_Date[0]->text(), u"15"_s);
    QVERIFY(ui.opt_Individual->isChecked());
    QCOMPARE(retireVisibility(ui), QList<bool>(12, false));
}

void TestOfficeWindow::yearEndCopyBytes()
{
    OfficeFixture f;
    f.open();
    const OfficeWindowUi& ui = f.ui();
    OfficeFixture::type(ui.txt_Date[0], u"15.0"_s);
    OfficeFixture::type(ui.txt_Date[1], u"16"_s);
    OfficeFixture::type(ui.cmb_Date[0], u"4"_s);
    OfficeFixture::type(ui.cmb_Date[1], u"3"_s);
    OfficeFixture::type(ui.txt_Name[0], u"東京都"_s);
    OfficeFixture::type(ui.txt_Name01, u"山田"_s);

    // A name typed without an extension gets the copy's.
    const QString copy = f.dir.path() + u"/copy of 2003.csv"_s;
    // No at the save question takes the year-end copy path, which asks for a file name.
    f.dialogs.queueAnswer(DialogAnswer::No);
    f.dialogs.queueFileChosen(f.dir.path() + u"/copy of 2003"_s);
    OfficeFixture::click(ui.cmd_Save);

    const QList<DialogInteraction> boxes = f.dialogs.messageBoxes();
    QCOMPARE(boxes.size(), 2);
    QCOMPARE(boxes[1].text, u"年度更新用保存ですか。"_s);
    QCOMPARE(boxes[1].title, u"操作確認"_s);
    // The second box is a notice with only OK, shown before the file dialog.
    QCOMPARE(boxes[1].buttons, Dialogs::Buttons::Ok);
    QCOMPARE(boxes[1].icon, Dialogs::Icon::Warning);
    const QList<DialogInteraction> files = f.dialogs.fileDialogs();
    QCOMPARE(files.size(), 1);
    QCOMPARE(files[0].kind, DialogInteraction::Kind::SaveFile);
    QCOMPARE(files[0].title, u"Dataの保存"_s);
    QCOMPARE(files[0].filter, u"csvﾃﾞｰﾀ(*.csv)|*.csv"_s);
    // Proposed: the period's year, in the documents folder.
    QCOMPARE(files[0].fileName,
             QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                 .filePath(u"事務所データ_平成15年度.csv"_s));
    QVERIFY(!f.dialogs.hasFailures());

    // The period texts quoted as they stand in the controls.
    const QByteArray expected = "\"15.0\"\r\n\"16\"\r\n\"4\"\r\n\"3\"\r\n\"1\"\r\n\"31\"\r\n"
                                "#TRUE#\r\n" +
                                quoted(Tokyo) + "\r\n\"\"\r\n" + nameAndRetireLines({Yamada}, {});
    QCOMPARE(bytesOf(copy), expected);
    // Only the name with the added extension is written.
    QVERIFY(!QFileInfo::exists(f.dir.path() + u"/copy of 2003"_s));
    // The office file is not touched by the copy; the folder is made all the same.
    QVERIFY(QFileInfo(f.folder.path()).isDir());
    QVERIFY(!QFileInfo::exists(f.folder.officeFile()));
    // A copy that was written also enables 次へ.
    QVERIFY(ui.cmd_Next->isEnabled());
}

void TestOfficeWindow::yearEndCopyCancelled()
{
    OfficeFixture f;
    f.open();
    fillValidOffice(f);
    f.dialogs.queueAnswer(DialogAnswer::No);
    // Cancelling the file dialog writes nothing and keeps 次へ disabled.
    f.dialogs.queueFileCancelled();
    OfficeFixture::click(f.ui().cmd_Save);

    QCOMPARE(f.dialogs.messageBoxes().size(), 2); // the question and the notice, nothing after
    QCOMPARE(f.dialogs.fileDialogs().size(), 1);
    QCOMPARE(f.dialogs.beepCount(), 0);
    QVERIFY(!f.ui().cmd_Next->isEnabled());
    // The data folder may exist but holds no file.
    QCOMPARE(QDir(f.folder.path()).entryList(QDir::Files), QStringList());
}

void TestOfficeWindow::yearEndCopyFailureIsReported()
{
    OfficeFixture f;
    f.open();
    fillValidOffice(f);
    // The chosen folder does not exist, so writing the copy fails.
    const QString copy = f.dir.path() + u"/no such folder/copy.csv"_s;
    f.dialogs.queueAnswer(DialogAnswer::No);
    f.dialogs.queueFileChosen(copy);
    OfficeFixture::click(f.ui().cmd_Save);

    const QList<DialogInteraction> boxes = f.dialogs.messageBoxes();
    QCOMPARE(boxes.size(), 3);
    QVERIFY(boxes[2].text.startsWith(u"年度更新用の事務所データを保存できませんでした。\n"_s));
    // The failure text continues after the newline with a reason.
    QVERIFY(boxes[2].text.size() > u"年度更新用の事務所データを保存できませんでした。\n"_s.size());
    QCOMPARE(boxes[2].title, u"操作エラー"_s);
    QCOMPARE(f.dialogs.beepCount(), 1);
    QVERIFY(!QFileInfo::exists(copy));
    // Any end but the dialog's cancel opens the way on.
    QVERIFY(f.ui().cmd_Next->isEnabled());
}

void TestOfficeWindow::saveCancelledWritesNothing()
{
    OfficeFixture f;
    f.open();
    fillValidOffice(f);
    // Cancel at the question ends everything, with no file dialog and no write.
    f.dialogs.queueAnswer(DialogAnswer::Cancel);
    OfficeFixture::click(f.ui().cmd_Save);
    QCOMPARE(f.dialogs.messageBoxes().size(), 1);
    QVERIFY(f.dialogs.fileDialogs().isEmpty());
    QVERIFY(!QFileInfo::exists(f.folder.officeFile()));
    QVERIFY(!f.ui().cmd_Next->isEnabled());
}

void TestOfficeWindow::saveRefusesWhatTheFileCannotHold_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("named");

    QTest::newRow("address") << u"txt_Name_0"_s << u"東京都\"港区\""_s << u"事務所所在地"_s;
    // A single double quote is enough for the office name to be refused.
    QTest::newRow("office name") << u"txt_Name_1"_s << u"\""_s << u"法人名・事務所名"_s;
    QTest::newRow("accountant 3") << u"txt_Name03"_s << u"山\"田"_s << u"税理士名3"_s;
    // A period list is refused as no month before its characters are looked at.
    QTest::newRow("period list") << u"cmb_Date_1"_s << u"1\"2"_s << u"入力誤りがあります。"_s;
    // An emoji cannot be written in code page 932, so the twelfth name is refused and named by its
    // slot.
    QTest::newRow("not code page 932") << u"txt_Name12"_s << u"😀"_s << u"税理士名12"_s;
}

void TestOfficeWindow::saveRefusesWhatTheFileCannotHold()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, named);

    OfficeFixture f;
    f.writeOfficeFile(storedCorporation());
    f.open();
    QWidget* control = f.window->findChild<QWidget*>(field);
    QVERIFY(control);
    if (auto* list = qobject_cast<QComboBox*>(control))
        OfficeFixture::type(list, text);
    else
        OfficeFixture::type(qobject_cast<QLineEdit*>(control), text);
    QColor whileShown;
    f.dialogs.setOnInteraction([&](const DialogInteraction& interaction) {
        if (interaction.kind == DialogInteraction::Kind::MessageBox)
            whileShown = Controls::background(control);
    });

    // Neither answer may get past the refusal: it comes before the question.
    f.dialogs.queueAnswer(DialogAnswer::Yes);
    OfficeFixture::click(f.ui().cmd_Save);

    const QList<DialogInteraction> boxes = f.dialogs.messageBoxes();
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(boxes[0].text.startsWith(named), qPrintable(boxes[0].text));
    QCOMPARE(boxes[0].title, u"入力エラー"_s);
    QCOMPARE(f.dialogs.beepCount(), 1);
    // The queued Yes is still unused, which proves the save question was never asked.
    QCOMPARE(f.dialogs.pendingAnswers(), 1);
    QCOMPARE(whileShown, QColor(221, 229, 167));
    QCOMPARE(ownerControl(QApplication::focusWidget(), f.window.get()), control);
    // The stored file is unchanged, and no backup sits beside it.
    QCOMPARE(f.officeBytes(), storedCorporation());
    QCOMPARE(QDir(f.folder.path()).entryList(QDir::Files), QStringList{u"OfficeReg.csv"_s});
}

void TestOfficeWindow::saveRefusesAPeriodListThatIsNoNumber_data()
{
    QTest::addColumn<int>("list");
    QTest::addColumn<QString>("text");

    QTest::newRow("letters") << 2 << u"abc"_s;
    QTest::newRow("empty") << 1 << u""_s;
    QTest::newRow("beyond 16 bits") << 3 << u"40000"_s;
    // What 次へ refuses, the save refuses too, so a saved file can always be taken on.
    QTest::newRow("month 13") << 1 << u"13"_s;
    QTest::newRow("day 0") << 2 << u"0"_s;
}

void TestOfficeWindow::saveRefusesAPeriodListThatIsNoNumber()
{
    QFETCH(int, list);
    QFETCH(QString, text);

    OfficeFixture f;
    f.writeOfficeFile(storedCorporation());
    f.open();
    QComboBox* control = f.ui().cmb_Date[std::size_t(list)];
    OfficeFixture::type(control, text);
    // A name is changed too, so the unchanged file bytes show that the refusal stopped the whole
    // save.
    OfficeFixture::type(f.ui().txt_Name01, u"changed"_s);
    f.dialogs.queueAnswer(DialogAnswer::Yes);
    OfficeFixture::click(f.ui().cmd_Save);

    // Refused before the question is asked, as 次へ refuses it.
    const QList<DialogInteraction> boxes = f.dialogs.messageBoxes();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].text, u"入力誤りがあります。"_s);
    QCOMPARE(boxes[0].title, u"入力エラー"_s);
    QCOMPARE(f.dialogs.pendingAnswers(), 1);
    // Unlike a wrong year, a refused list keeps its typed text.
    QCOMPARE(control->currentText(), text);
    QCOMPARE(ownerControl(QApplication::focusWidget(), f.window.get()), control);
    QCOMPARE(f.officeBytes(), storedCorporation());
}

void TestOfficeWindow::saveIntoAnUnusablePlace()
{
    {
        // The office file's place is taken by a folder.
        OfficeFixture f;
        f.open();
        fillValidOffice(f);
        // A folder stands where the office file should be written, so the write fails.
        QVERIFY(QDir().mkpath(f.folder.officeFile()));
        f.dialogs.queueAnswer(DialogAnswer::Yes);
        OfficeFixture::click(f.ui().cmd_Save);
        const QList<DialogInteraction> boxes = f.dialogs.messageBoxes();
        QCOMPARE(boxes.size(), 2);
        QVERIFY(boxes[1].text.startsWith(u"事務所データを保存できませんでした。\n"_s));
        QCOMPARE(boxes[1].title, u"操作エラー"_s);
        QCOMPARE(f.dialogs.beepCount(), 1);
        QVERIFY(!f.ui().cmd_Next->isEnabled());
        // The folder in the file's place is left untouched.
        QVERIFY(QFileInfo(f.folder.officeFile()).isDir());
    }
    {
        // The data folder cannot be made: a file stands where it belongs.
        OfficeFixture f;
        // An empty plain file is created where the data folder belongs, so the folder cannot be
        // made.
        QFile blocker(f.folder.path());
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        f.open();
        fillValidOffice(f);
        f.dialogs.queueAnswer(DialogAnswer::Yes);
        OfficeFixture::click(f.ui().cmd_Save);
        const QList<DialogInteraction> boxes = f.dialogs.messageBoxes();
        QCOMPARE(boxes.size(), 2);
        QVERIFY2(boxes[1].text.startsWith(u"データフォルダー「"_s), qPrintable(boxes[1].text));
        QCOMPARE(boxes[1].title, u"操作エラー"_s);
        QVERIFY(!f.ui().cmd_Next->isEnabled());
        // The blocking file is not removed.
        QVERIFY(QFileInfo(f.folder.path()).isFile());
    }
}

void TestOfficeWindow::nextPassesUnsavedDataOn()
{
    OfficeFixture f;
    f.writeOfficeFile(storedCorporation());
    f.open();
    const OfficeWindowUi& ui = f.ui();
    // The spy counts unloaded signals, which are emitted when the window leaves, by 次へ or by
    // closing.
    QSignalSpy unloaded(f.window.get(), &OfficeWindow::unloaded);

    OfficeFixture::type(ui.txt_Date[0], u"17"_s);
    // The typed texts 18.0 and 9.0 pass and become 18 and 9, just as 15.0 does for a save.
    OfficeFixture::type(ui.txt_Date[1], u"18.0"_s);
    OfficeFixture::type(ui.cmb_Date[0], u"10"_s);
    OfficeFixture::type(ui.cmb_Date[1], u"9.0"_s);
    OfficeFixture::type(ui.cmb_Date[2], u"2"_s);
    OfficeFixture::type(ui.cmb_Date[3], u"30"_s);
    OfficeFixture::type(ui.txt_Name02, u"新人"_s);
    OfficeFixture::select(ui.opt_Individual);
    OfficeFixture::click(ui.cmd_Next);

    QVERIFY(f.dialogs.interactions().isEmpty());
    QCOMPARE(f.state.period.PeriodFromYear, qint16(17));
    QCOMPARE(f.state.period.PeriodToYear, qint16(18));
    QCOMPARE(f.state.period.PeriodFromMonth, qint16(10));
    QCOMPARE(f.state.period.PeriodToMonth, qint16(9));
    QCOMPARE(f.state.period.PeriodFromDay, qint16(2));
    QCOMPARE(f.state.period.PeriodToDay, qint16(30));
    QCOMPARE(f.state.AccountantName[0], u"山田"_s);
    QCOMPARE(f.state.AccountantName[1], u"新人"_s);
    QVERIFY(!f.state.OfficeKind);
    // 次へ hands the typed values on through the shared state but does not write the office file.
    QCOMPARE(f.officeBytes(), storedCorporation());

    QVERIFY(!f.window->isVisible());
    // The office window hides, emits unloaded once and shows the ledger.
    QCOMPARE(unloaded.size(), 1);
    QVERIFY(f.ledger->isVisible());
    // The ledger window read the kind and the names as it opened.
    QCOMPARE(f.ledger->ui().opt_Charge[0]->text(), u"開　業"_s);
}

void TestOfficeWindow::namesWithGapsReachTheLedgerInSlotOrder()
{
    OfficeFixture f;
    f.writeOfficeFile(storedCorporation());
    f.open();
    const OfficeWindowUi& ui = f.ui();
    OfficeFixture::type(ui.txt_Name01, u"一郎"_s);
    // Slot 2 is emptied and filled again later. The typing order does not matter, because the
    // ledger lists the names in slot order with the empty slots left out.
    OfficeFixture::type(ui.txt_Name02, u""_s);
    OfficeFixture::type(ui.txt_Name05, u"五郎"_s);
    OfficeFixture::type(ui.txt_Name02, u"二郎"_s);
    OfficeFixture::type(ui.txt_Name12, u"十二"_s);
    OfficeFixture::click(ui.cmd_Next);

    const auto* charge = f.ledger->findChild<QComboBox*>(u"cmb_ChargeNm"_s);
    QVERIFY(charge);
    QCOMPARE(itemsOf(charge), (QStringList{u"一郎"_s, u"二郎"_s, u"五郎"_s, u"十二"_s}));
    // A corporation gives the ledger a different caption on its first option than an individual
    // practice does.
    QCOMPARE(f.ledger->ui().opt_Charge[0]->text(), u"社　員"_s);
}

void TestOfficeWindow::nextChecksThePeriod_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");

    QTest::newRow("month 13") << u"cmb_Date_0"_s << u"13"_s << Wrong;
    QTest::newRow("month 0") << u"cmb_Date_1"_s << u"0"_s << Wrong;
    QTest::newRow("day 32") << u"cmb_Date_3"_s << u"32"_s << Wrong;
    QTest::newRow("day letters") << u"cmb_Date_2"_s << u"abc"_s << Wrong;
    QTest::newRow("day 1.5") << u"cmb_Date_2"_s << u"1.5"_s << Wrong;
    QTest::newRow("empty month") << u"cmb_Date_1"_s << u""_s << Wrong;
    QTest::newRow("month beyond 16 bits") << u"cmb_Date_0"_s << u"70000"_s << Wrong;
    QTest::newRow("empty year") << u"txt_Date_1"_s << u""_s << Required;
    QTest::newRow("year 0") << u"txt_Date_0"_s << u"0"_s << Wrong;
}

void TestOfficeWindow::nextChecksThePeriod()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, message);

    OfficeFixture f;
    f.writeOfficeFile(storedCorporation());
    f.open();
    QSignalSpy unloaded(f.window.get(), &OfficeWindow::unloaded);
    QWidget* control = f.window->findChild<QWidget*>(field);
    QVERIFY(control);
    if (auto* list = qobject_cast<QComboBox*>(control))
        OfficeFixture::type(list, text);
    else
        OfficeFixture::type(qobject_cast<QLineEdit*>(control), text);
    // A name is changed too, so that the unchanged state shows that nothing was taken over after
    // the refusal.
    OfficeFixture::type(f.ui().txt_Name01, u"changed"_s);
    OfficeFixture::click(f.ui().cmd_Next);

    const QList<DialogInteraction> boxes = f.dialogs.messageBoxes();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].text, message);
    QCOMPARE(boxes[0].title, u"入力エラー"_s);
    QCOMPARE(f.dialogs.sequence(),
             (QList{DialogInteraction::Kind::Beep, DialogInteraction::Kind::MessageBox}));
    QCOMPARE(ownerControl(QApplication::focusWidget(), f.window.get()), control);
    // Still in the office window, nothing passed on.
    QVERIFY(f.window->isVisible());
    QVERIFY(!f.ledger->isVisible());
    QCOMPARE(unloaded.size(), 0);
    // The shared state keeps the values read from the stored file.
    QCOMPARE(f.state.period.PeriodFromYear, qint16(15));
    QCOMPARE(f.state.period.PeriodToMonth, qint16(3));
    QCOMPARE(f.state.AccountantName[0], u"山田"_s);
}

void TestOfficeWindow::closeLeavesWithoutSaving()
{
    OfficeFixture f;
    f.writeOfficeFile(storedCorporation());
    f.open();
    QSignalSpy unloaded(f.window.get(), &OfficeWindow::unloaded);
    OfficeFixture::type(f.ui().txt_Date[0], u"20"_s);
    OfficeFixture::type(f.ui().txt_Name01, u"changed"_s);
    // 閉じる leaves without a question, keeps the state and file as read, and does not show the
    // ledger.
    OfficeFixture::click(f.ui().cmd_Close);
    QVERIFY(!f.window->isVisible());
    QCOMPARE(unloaded.size(), 1);
    QVERIFY(!f.ledger->isVisible());
    QVERIFY(f.dialogs.interactions().isEmpty());
    QCOMPARE(f.state.period.PeriodFromYear, qint16(15));
    QCOMPARE(f.state.AccountantName[0], u"山田"_s);
    QCOMPARE(f.officeBytes(), storedCorporation());

    // The close box of the frame does the same.
    f.window->load();
    // The frame's close is accepted without a question and emits unloaded a second time.
    QVERIFY(f.window->close());
    QCOMPARE(unloaded.size(), 2);
    QVERIFY(f.dialogs.interactions().isEmpty());
}

void TestOfficeWindow::screenshot()
{
    // A picture for the eye, only on request: MILTONA_SCREENSHOT=/path/to/file.png
    const QString path = qEnvironmentVariable("MILTONA_SCREENSHOT");
    if (path.isEmpty())
        QSKIP("MILTONA_SCREENSHOT not set");
    OfficeFixture f;
    f.open();
    fillValidOffice(f);
    OfficeFixture::type(f.ui().txt_Name03, u"鈴木"_s);
    f.ui().txt_Retire[1]->setText(u"平成15年12月31退職"_s);
    f.ui().txt_Retire[1]->show();
    // The wait for exposure lets the window paint before grab() takes the picture.
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    QVERIFY(f.window->grab().save(path));
}

QTEST_MAIN(TestOfficeWindow)
#include "tst_officewindow.moc"
