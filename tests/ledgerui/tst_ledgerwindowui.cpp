/*
 * Pins the ledger window that LedgerWindowUi::setupUi builds: its title, fixed size, font and
 * colour, then each control's class, frame, geometry and caption, and the member arrays and
 * command list that the window code addresses. It also checks behaviour the controls must keep:
 * combo boxes never add typed text, options exclude only within their frame, background colours
 * round-trip to the screen, disabled buttons look different, the Tab order holds, and multi-line
 * boxes pass Tab on. Every test builds a fresh Fixture, so no state crosses tests; tests that read
 * pixels or focus show the window and wait for it first. A last test writes a screenshot only when
 * an environment variable asks for one.
 */
#include "gui/ledger/LedgerWindowUi.h"
#include "gui/platform/Controls.h"
#include "gui/platform/ListGrid.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

// A window with its controls, as the ledger window holds them.
struct Fixture {
    // The window is declared before ui, so it exists when the constructor runs setupUi on it.
    // Owning it through unique_ptr deletes it, together with every control that ui points at, when
    // the fixture ends.
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    LedgerWindowUi ui;

    Fixture() { ui.setupUi(window.get()); }

    // findChild searches all descendants, frames included, and gives nullptr when no widget has
    // the name; callers check for that.
    QWidget* find(const QString& name) const { return window->findChild<QWidget*>(name); }
};

// QAbstractButton covers push buttons, check boxes and option buttons. Edits, combo boxes and the
// grid fall through to an empty caption, which is what their rows expect.
QString captionOf(const QWidget* control)
{
    if (const auto* label = qobject_cast<const QLabel*>(control)) {
        return label->text();
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(control)) {
        return button->text();
    }
    if (const auto* frame = qobject_cast<const QGroupBox*>(control)) {
        return frame->title();
    }
    return {};
}

// The control of the window a focused widget belongs to: a combo box for its edit field, the
// list grid for its table view.
QWidget* ownerControl(QWidget* widget, const QWidget* window)
{
    // Climbs while the parent is neither the window nor a frame. A combo box's inner line edit
    // therefore stops at the combo box, whose parent is a frame. A control placed directly on the
    // window or on a frame is returned as it is, and so is a widget with no parent.
    while (widget != nullptr && widget->parentWidget() != nullptr &&
           widget->parentWidget() != window &&
           qobject_cast<QGroupBox*>(widget->parentWidget()) == nullptr) {
        widget = widget->parentWidget();
    }
    return widget;
}

QColor pixel(QWidget* control, QPoint at)
{
    // grab renders the widget as it paints, so the colour is what the user sees at a point given
    // in the control's own coordinates.
    return control->grab().toImage().pixelColor(at);
}

} // namespace

// Each test builds its own Fixture, so the slots do not depend on the order in which they run.
class TestLedgerWindowUi final : public QObject {
    Q_OBJECT

private slots:
    void window();
    void controls_data();
    void controls();
    void membersNameTheirControls();
    void everyControlOnce();
    void comboBoxesKeepTypedTextOutOfTheList();
    void optionsExcludeWithinTheirFrame();
    void initialColours_data();
    void initialColours();
    void colourRoundTrip_data();
    void colourRoundTrip();
    void disabledButtonLooksDisabled();
    void tabOrder();
    void multiLineBoxesPassTabOn();
    void screenshot();
};

void TestLedgerWindowUi::window()
{
    Fixture f;
    QCOMPARE(f.window->windowTitle(), u"税理士業務処理登録"_s);
    // 15,240 x 11,115 twips at 15 twips to the pixel, and the user cannot resize it.
    QCOMPARE(f.window->size(), QSize(1016, 741));
    QCOMPARE(f.window->minimumSize(), QSize(1016, 741));
    QCOMPARE(f.window->maximumSize(), QSize(1016, 741));
    // The window must paint its own background for this colour to show, so autoFillBackground is
    // required alongside it.
    QCOMPARE(Controls::background(f.window.get()), QColor(163, 177, 192));
    QVERIFY(f.window->autoFillBackground());
    // A window-wide style sheet would reach into every control and override their colours.
    QVERIFY(f.window->styleSheet().isEmpty());
    // Point size 9 with a list of families: Qt tries the families in turn, so either font can
    // render the Japanese captions.
    QCOMPARE(f.window->font().pointSize(), 9);
    QVERIFY(f.window->font().families().contains(u"Noto Sans CJK JP"_s));
    QVERIFY(f.window->font().families().contains(u"MS PGothic"_s));
    // Children inherit the window's font; nothing gives them one of their own.
    QCOMPARE(f.find(u"Label6"_s)->font().families(), f.window->font().families());
}

void TestLedgerWindowUi::controls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("parent"); // the frame, empty for the window
    QTest::addColumn<QRect>("geometry"); // pixels: twips / 15, cut off
    QTest::addColumn<QString>("caption");

    // Each call adds a data row named after its control, so a failure names the control at fault.
    const auto control = [](const char* name, const char* kind, const char* parent, QRect geometry,
                            const QString& caption) {
        QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(kind)
                            << QString::fromLatin1(parent) << geometry << caption;
    };
    control("Label1", "QLabel", "", {32, 32, 100, 20}, u"整理番号"_s);
    control("txt_TurnNum", "QLineEdit", "", {132, 32, 66, 20}, u""_s);
    // txt_Delete sits above the top row at y 8; the screenshot test hides it, as the load leaves
    // it.
    control("txt_Delete", "QLineEdit", "", {216, 8, 73, 18}, u""_s);
    control("Frame1", "QGroupBox", "", {32, 80, 166, 140}, u"業務区分"_s);
    control("Frame2", "QGroupBox", "", {213, 32, 320, 113}, u"委嘱者"_s);
    control("Frame3", "QGroupBox", "", {213, 152, 320, 180}, u"業務処理状況"_s);
    control("Frame4", "QGroupBox", "", {549, 32, 246, 60}, u"添付書面"_s);
    control("Frame5", "QGroupBox", "", {549, 112, 246, 60}, u"税務代理権限証書提出日"_s);
    control("Frame6", "QGroupBox", "", {549, 192, 246, 140}, u"担当税理士及び摘要"_s);
    control("Frame7", "QGroupBox", "", {816, 130, 166, 53}, u"整理番号"_s);
    control("cmd_Addnew", "QPushButton", "", {32, 248, 41, 41}, u"新規"_s);
    control("cmd_Regist", "QPushButton", "", {74, 248, 41, 41}, u"登録"_s);
    control("cmd_Show", "QPushButton", "", {116, 248, 41, 41}, u"表示"_s);
    control("cmd_First", "QPushButton", "", {32, 290, 41, 41}, u"<<"_s);
    control("cmd_Previous", "QPushButton", "", {74, 290, 41, 41}, u"<"_s);
    control("cmd_Next", "QPushButton", "", {116, 290, 41, 41}, u">"_s);
    control("cmd_Last", "QPushButton", "", {158, 290, 41, 41}, u">>"_s);
    control("cmd_Delete", "QPushButton", "", {816, 32, 66, 33}, u"削\u3000除"_s);
    control("cmd_Amend", "QPushButton", "", {916, 32, 66, 33}, u"修\u3000正"_s);
    control("cmd_FindAppoint", "QPushButton", "", {816, 81, 66, 33}, u"検索指定"_s);
    // cmd_Cancel shares cmd_FindAppoint's rectangle exactly, as cmd_Return shares cmd_Open's and
    // cmd_Back shares cmd_AllOpen's. Only one of each pair is meant to be visible at a time, so
    // both must exist at the same place.
    control("cmd_Cancel", "QPushButton", "", {816, 81, 66, 33}, u"解\u3000除"_s);
    control("cmd_Find", "QPushButton", "", {916, 81, 66, 33}, u"検\u3000索"_s);
    control("cmd_Open", "QPushButton", "", {816, 200, 66, 33}, u"読\u3000込\n(一期間)"_s);
    control("cmd_Return", "QPushButton", "", {816, 200, 66, 33}, u"戻\u3000る"_s);
    control("cmd_AllOpen", "QPushButton", "", {920, 200, 66, 33}, u"読\u3000込\n(全期間)"_s);
    control("cmd_Back", "QPushButton", "", {920, 200, 66, 33}, u"戻\u3000る"_s);
    control("cmd_CSV", "QPushButton", "", {816, 249, 66, 33}, u"CSV"_s);
    control("cmd_Renew", "QPushButton", "", {920, 249, 66, 33}, u"年度更新"_s);
    control("cmd_Close", "QPushButton", "", {816, 298, 170, 33}, u"閉じる"_s);
    control("MSFGrid", "ListGrid", "", {32, 352, 961, 361}, u""_s);
    control("Label17", "QLabel", "", {32, 720, 266, 20}, u"ミルトナ\u3000法第41条及び第48条の16"_s);
    control("Label18", "QLabel", "", {792, 720, 100, 20}, u"Miltona"_s);
    control("Label19", "QLabel", "", {892, 720, 100, 20}, u"Version 0.1"_s);
    // Captions use full-width digits and the ideographic space U+3000 between characters, so they
    // must be written here exactly as the window shows them.
    control("chkDevision_0", "QCheckBox", "Frame1", {20, 20, 66, 20}, u"\uFF11\u3000号"_s);
    control("chkDevision_1", "QCheckBox", "Frame1", {20, 60, 66, 20}, u"\uFF12\u3000号"_s);
    control("chkDevision_2", "QCheckBox", "Frame1", {20, 100, 66, 20}, u"\uFF13\u3000号"_s);
    control("Label2", "QLabel", "Frame2", {20, 20, 80, 20}, u"住\u3000所"_s);
    control("txt_Entrust_0", "MultiLineBox", "Frame2", {100, 20, 200, 33}, u""_s);
    control("Label3", "QLabel", "Frame2", {20, 64, 80, 20}, u"会社名・氏名"_s);
    control("txt_Entrust_1", "QLineEdit", "Frame2", {100, 64, 200, 20}, u""_s);
    control("opt_Corporation", "QRadioButton", "Frame2", {20, 88, 80, 20}, u"法\u3000人"_s);
    control("opt_Individual", "QRadioButton", "Frame2", {100, 88, 80, 20}, u"個\u3000人"_s);
    control("Label4", "QLabel", "Frame3", {20, 20, 66, 20}, u"平成"_s);
    control("txt_Date_0", "QLineEdit", "Frame3", {87, 20, 33, 20}, u""_s);
    control("Label5", "QLabel", "Frame3", {120, 20, 33, 20}, u"年"_s);
    control("cmb_Date_1", "QComboBox", "Frame3", {153, 20, 53, 20}, u""_s);
    control("cmb_Date_0", "QComboBox", "Frame3", {206, 20, 66, 20}, u""_s);
    control("Label6", "QLabel", "Frame3", {20, 60, 66, 20}, u"内\u3000容"_s);
    control("cmb_Contents", "QComboBox", "Frame3", {87, 60, 133, 20}, u""_s);
    control("Label7", "QLabel", "Frame3", {20, 100, 66, 20}, u"処\u3000理"_s);
    control("cmb_Disposal", "QComboBox", "Frame3", {87, 100, 100, 20}, u""_s);
    control("Label8", "QLabel", "Frame3", {20, 140, 66, 20}, u"年月日"_s);
    control("txt_Date_1", "QLineEdit", "Frame3", {87, 140, 33, 20}, u""_s);
    control("Label9", "QLabel", "Frame3", {120, 140, 26, 20}, u"年"_s);
    control("cmb_Date_2", "QComboBox", "Frame3", {147, 140, 53, 20}, u""_s);
    control("Label10", "QLabel", "Frame3", {200, 140, 27, 20}, u"月"_s);
    control("cmb_Date_4", "QComboBox", "Frame3", {227, 140, 53, 20}, u""_s);
    control("Label11", "QLabel", "Frame3", {280, 140, 27, 20}, u"日"_s);
    control("opt_AppendLetter", "QRadioButton", "Frame4", {20, 20, 66, 20}, u"有"_s);
    control("opt_NonAppendLetter", "QRadioButton", "Frame4", {153, 20, 66, 20}, u"無"_s);
    control("txt_Date_2", "QLineEdit", "Frame5", {20, 20, 33, 20}, u""_s);
    control("Label12", "QLabel", "Frame5", {53, 20, 26, 20}, u"年"_s);
    control("cmb_Date_3", "QComboBox", "Frame5", {80, 20, 53, 20}, u""_s);
    control("Label13", "QLabel", "Frame5", {133, 20, 27, 20}, u"月"_s);
    control("cmb_Date_5", "QComboBox", "Frame5", {160, 20, 53, 20}, u""_s);
    control("Label14", "QLabel", "Frame5", {213, 20, 27, 20}, u"日"_s);
    control("opt_Charge_0", "QRadioButton", "Frame6", {20, 20, 66, 20}, u"社\u3000員"_s);
    control("opt_Charge_1", "QRadioButton", "Frame6", {153, 20, 66, 20}, u"補\u3000助"_s);
    control("Label15", "QLabel", "Frame6", {20, 54, 53, 20}, u"氏\u3000名"_s);
    control("cmb_ChargeNm", "QComboBox", "Frame6", {73, 54, 100, 20}, u""_s);
    control("Label16", "QLabel", "Frame6", {20, 88, 53, 20}, u"摘\u3000要"_s);
    control("txt_RemarksColumn", "MultiLineBox", "Frame6", {72, 88, 153, 40}, u""_s);
    control("txt_find_0", "QLineEdit", "Frame7", {20, 20, 53, 20}, u""_s);
    control("Label20", "QLabel", "Frame7", {73, 20, 27, 20}, u"\uFF5E"_s);
    control("txt_find_1", "QLineEdit", "Frame7", {100, 20, 53, 20}, u""_s);
}

void TestLedgerWindowUi::controls()
{
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(QString, parent);
    QFETCH(QRect, geometry);
    QFETCH(QString, caption);

    Fixture f;
    QWidget* control = f.find(name);
    QVERIFY(control != nullptr);
    // className gives the most derived class that has its own meta-object, so the ListGrid and
    // MultiLineBox rows fail if a plain Qt widget takes their place.
    QCOMPARE(QString::fromLatin1(control->metaObject()->className()), kind);
    // Each control's accessible name must equal its object name.
    QCOMPARE(control->accessibleName(), name);
    // An empty parent column means the window itself; otherwise the named frame must exist before
    // the parents can be compared.
    const QWidget* expectedParent = parent.isEmpty() ? f.window.get() : f.find(parent);
    QVERIFY(expectedParent != nullptr);
    QCOMPARE(control->parentWidget(), expectedParent);
    // Geometry is relative to the parent, so controls inside a frame are placed in the frame's
    // coordinates.
    QCOMPARE(control->geometry(), geometry);
    QCOMPARE(captionOf(control), caption);
    // The load decides what is shown and enabled; nothing starts hidden for good.
    QVERIFY(!control->isHidden());
    QVERIFY(control->isEnabled());
}

void TestLedgerWindowUi::membersNameTheirControls()
{
    // The arrays must hold their controls by index: the entry code addresses them that way.
    Fixture f;
    const LedgerWindowUi& ui = f.ui;
    const std::vector<std::pair<QWidget*, QString>> members{
        {ui.txt_Date[0], u"txt_Date_0"_s},
        {ui.txt_Date[1], u"txt_Date_1"_s},
        {ui.txt_Date[2], u"txt_Date_2"_s},
        {ui.cmb_Date[0], u"cmb_Date_0"_s},
        {ui.cmb_Date[1], u"cmb_Date_1"_s},
        {ui.cmb_Date[2], u"cmb_Date_2"_s},
        {ui.cmb_Date[3], u"cmb_Date_3"_s},
        {ui.cmb_Date[4], u"cmb_Date_4"_s},
        {ui.cmb_Date[5], u"cmb_Date_5"_s},
        {ui.chkDevision[0], u"chkDevision_0"_s},
        {ui.chkDevision[1], u"chkDevision_1"_s},
        {ui.chkDevision[2], u"chkDevision_2"_s},
        {ui.opt_Charge[0], u"opt_Charge_0"_s},
        {ui.opt_Charge[1], u"opt_Charge_1"_s},
        {ui.txt_find[0], u"txt_find_0"_s},
        {ui.txt_find[1], u"txt_find_1"_s},
        {ui.txt_Entrust_0, u"txt_Entrust_0"_s},
        {ui.txt_Entrust_1, u"txt_Entrust_1"_s},
        {ui.MSFGrid, u"MSFGrid"_s},
        {ui.Label20, u"Label20"_s},
        {ui.txt_Delete, u"txt_Delete"_s},
        {ui.cmb_ChargeNm, u"cmb_ChargeNm"_s},
    };
    // Each member must exist and be the widget of that name; a swapped index, such as cmb_Date[2]
    // pointing at cmb_Date_4, fails here.
    for (const auto& [member, name] : members) {
        QVERIFY2(member != nullptr, qPrintable(name));
        QCOMPARE(member->objectName(), name);
    }

    const QStringList commands{
        u"cmd_Addnew"_s, u"cmd_Regist"_s, u"cmd_Show"_s,   u"cmd_First"_s,  u"cmd_Previous"_s,
        u"cmd_Next"_s,   u"cmd_Last"_s,   u"cmd_Delete"_s, u"cmd_Amend"_s,  u"cmd_FindAppoint"_s,
        u"cmd_Cancel"_s, u"cmd_Find"_s,   u"cmd_Open"_s,   u"cmd_Return"_s, u"cmd_AllOpen"_s,
        u"cmd_Back"_s,   u"cmd_CSV"_s,    u"cmd_Renew"_s,  u"cmd_Close"_s};
    QStringList given;
    // Sorting both lists ignores the order in which commandButtons returns its buttons, but a
    // missing, extra or repeated button still changes the list.
    for (const QPushButton* command : ui.commandButtons()) {
        QVERIFY(command != nullptr);
        given << command->objectName();
    }
    given.sort();
    QStringList expected = commands;
    expected.sort();
    QCOMPARE(given, expected);
}

void TestLedgerWindowUi::everyControlOnce()
{
    Fixture f;
    // Every control of the window and of its frames.
    const QStringList names{
        u"Label1"_s,          u"txt_TurnNum"_s,    u"txt_Delete"_s,       u"Frame1"_s,
        u"Frame2"_s,          u"Frame3"_s,         u"Frame4"_s,           u"Frame5"_s,
        u"Frame6"_s,          u"Frame7"_s,         u"cmd_Addnew"_s,       u"cmd_Regist"_s,
        u"cmd_Show"_s,        u"cmd_First"_s,      u"cmd_Previous"_s,     u"cmd_Next"_s,
        u"cmd_Last"_s,        u"cmd_Delete"_s,     u"cmd_Amend"_s,        u"cmd_FindAppoint"_s,
        u"cmd_Cancel"_s,      u"cmd_Find"_s,       u"cmd_Open"_s,         u"cmd_Return"_s,
        u"cmd_AllOpen"_s,     u"cmd_Back"_s,       u"cmd_CSV"_s,          u"cmd_Renew"_s,
        u"cmd_Close"_s,       u"MSFGrid"_s,        u"Label17"_s,          u"Label18"_s,
        u"Label19"_s,         u"chkDevision_0"_s,  u"chkDevision_1"_s,    u"chkDevision_2"_s,
        u"Label2"_s,          u"txt_Entrust_0"_s,  u"Label3"_s,           u"txt_Entrust_1"_s,
        u"opt_Corporation"_s, u"opt_Individual"_s, u"Label4"_s,           u"txt_Date_0"_s,
        u"Label5"_s,          u"cmb_Date_1"_s,     u"cmb_Date_0"_s,       u"Label6"_s,
        u"cmb_Contents"_s,    u"Label7"_s,         u"cmb_Disposal"_s,     u"Label8"_s,
        u"txt_Date_1"_s,      u"Label9"_s,         u"cmb_Date_2"_s,       u"Label10"_s,
        u"cmb_Date_4"_s,      u"Label11"_s,        u"opt_AppendLetter"_s, u"opt_NonAppendLetter"_s,
        u"txt_Date_2"_s,      u"Label12"_s,        u"cmb_Date_3"_s,       u"Label13"_s,
        u"cmb_Date_5"_s,      u"Label14"_s,        u"opt_Charge_0"_s,     u"opt_Charge_1"_s,
        u"Label15"_s,         u"cmb_ChargeNm"_s,   u"Label16"_s,          u"txt_RemarksColumn"_s,
        u"txt_find_0"_s,      u"Label20"_s,        u"txt_find_1"_s,
    };
    // Guards the table itself: it must hold 75 names, and each must match exactly one widget
    // anywhere under the window.
    QCOMPARE(names.size(), 75);
    for (const QString& name : names) {
        QCOMPARE(f.window->findChildren<QWidget*>(name).size(), 1);
    }
    // No control of the window is left without a name: every named child is in the table.
    for (QWidget* child : f.window->findChildren<QWidget*>()) {
        const QWidget* parent = child->parentWidget();
        const bool isControl =
            parent == f.window.get() || (qobject_cast<const QGroupBox*>(parent) != nullptr &&
                                         parent->parentWidget() == f.window.get());
        if (isControl) {
            QVERIFY2(names.contains(child->objectName()), qPrintable(child->objectName()));
        }
    }
}

void TestLedgerWindowUi::comboBoxesKeepTypedTextOutOfTheList()
{
    Fixture f;
    // The window is shown so that the combo boxes and their line edits are fully realised before
    // any typing.
    f.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    for (QComboBox* combo : f.window->findChildren<QComboBox*>()) {
        // Every combo box is editable, so dates and names can be typed; NoInsert keeps typed text
        // out of the list, and each box starts empty.
        QVERIFY2(combo->isEditable(), qPrintable(combo->objectName()));
        QCOMPARE(combo->insertPolicy(), QComboBox::NoInsert);
        // The lists belong to the load.
        QCOMPARE(combo->count(), 0);
    }
    QComboBox* day = f.ui.cmb_Date[4];
    day->addItems({u"1"_s, u"2"_s});
    day->lineEdit()->clear();
    // Typing 99 and Return in the day box makes 99 the current text, while the two added items
    // stay the only entries.
    QTest::keyClicks(day->lineEdit(), u"99"_s);
    QTest::keyClick(day->lineEdit(), Qt::Key_Return);
    QCOMPARE(day->currentText(), u"99"_s);
    QCOMPARE(day->count(), 2);
}

void TestLedgerWindowUi::optionsExcludeWithinTheirFrame()
{
    Fixture f;
    LedgerWindowUi& ui = f.ui;
    // QRadioButton is auto-exclusive among its siblings, so each frame forms its own group;
    // checking one option in each of three frames leaves all three checked.
    ui.opt_Corporation->setChecked(true);
    ui.opt_AppendLetter->setChecked(true);
    ui.opt_Charge[0]->setChecked(true);
    // Another frame's option leaves these alone.
    QVERIFY(ui.opt_Corporation->isChecked());
    QVERIFY(ui.opt_AppendLetter->isChecked());

    // Within a frame, checking the other option unchecks the first, while the checks made earlier
    // in other frames survive.
    ui.opt_Individual->setChecked(true);
    QVERIFY(!ui.opt_Corporation->isChecked());
    ui.opt_NonAppendLetter->setChecked(true);
    QVERIFY(!ui.opt_AppendLetter->isChecked());
    ui.opt_Charge[1]->setChecked(true);
    QVERIFY(!ui.opt_Charge[0]->isChecked());
    QVERIFY(ui.opt_Individual->isChecked());
    QVERIFY(ui.opt_NonAppendLetter->isChecked());
}

void TestLedgerWindowUi::initialColours_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QColor>("colour");

    // Frames, check boxes and the footer labels share the window's colour; the options and Label20
    // carry a slightly different one.
    QTest::newRow("window colour")
        << QStringList{u"Frame1"_s,        u"Frame2"_s,        u"Frame3"_s,  u"Frame4"_s,
                       u"Frame5"_s,        u"Frame6"_s,        u"Frame7"_s,  u"chkDevision_0"_s,
                       u"chkDevision_1"_s, u"chkDevision_2"_s, u"Label17"_s, u"Label18"_s,
                       u"Label19"_s}
        << QColor(163, 177, 192);
    QTest::newRow("options") << QStringList{u"opt_Corporation"_s,  u"opt_Individual"_s,
                                            u"opt_AppendLetter"_s, u"opt_NonAppendLetter"_s,
                                            u"opt_Charge_0"_s,     u"opt_Charge_1"_s,
                                            u"Label20"_s}
                             << QColor(169, 177, 192);
    QTest::newRow("labels") << QStringList{u"Label1"_s,  u"Label2"_s,  u"Label3"_s,  u"Label4"_s,
                                           u"Label5"_s,  u"Label6"_s,  u"Label7"_s,  u"Label8"_s,
                                           u"Label9"_s,  u"Label10"_s, u"Label11"_s, u"Label12"_s,
                                           u"Label13"_s, u"Label14"_s, u"Label15"_s, u"Label16"_s}
                            << QColor(225, 189, 174);
    QTest::newRow("entry boxes") << QStringList{u"txt_TurnNum"_s,       u"txt_Entrust_0"_s,
                                                u"txt_Entrust_1"_s,     u"txt_Date_0"_s,
                                                u"txt_Date_1"_s,        u"txt_Date_2"_s,
                                                u"txt_RemarksColumn"_s, u"cmb_Date_0"_s,
                                                u"cmb_Date_1"_s,        u"cmb_Date_2"_s,
                                                u"cmb_Date_3"_s,        u"cmb_Date_4"_s,
                                                u"cmb_Date_5"_s,        u"cmb_Contents"_s,
                                                u"cmb_Disposal"_s,      u"cmb_ChargeNm"_s}
                                 << QColor(241, 233, 245);
    QTest::newRow("search range") << QStringList{u"txt_find_0"_s, u"txt_find_1"_s}
                                  << QColor(159, 177, 178);
    QTest::newRow("commands")
        << QStringList{u"cmd_Addnew"_s,   u"cmd_Regist"_s,      u"cmd_Show"_s,    u"cmd_First"_s,
                       u"cmd_Previous"_s, u"cmd_Next"_s,        u"cmd_Last"_s,    u"cmd_Delete"_s,
                       u"cmd_Amend"_s,    u"cmd_FindAppoint"_s, u"cmd_Cancel"_s,  u"cmd_Find"_s,
                       u"cmd_Open"_s,     u"cmd_Return"_s,      u"cmd_AllOpen"_s, u"cmd_Back"_s,
                       u"cmd_CSV"_s,      u"cmd_Renew"_s}
        << QColor(209, 164, 200);
    QTest::newRow("close") << QStringList{u"cmd_Close"_s} << QColor(191, 224, 163);
}

void TestLedgerWindowUi::initialColours()
{
    QFETCH(QStringList, names);
    QFETCH(QColor, colour);

    Fixture f;
    for (const QString& name : names) {
        QWidget* control = f.find(name);
        QVERIFY2(control != nullptr, qPrintable(name));
        // This reads the stored colour; colourRoundTrip checks the drawn colour for a sample of
        // control kinds.
        QCOMPARE(Controls::background(control), colour);
    }
}

void TestLedgerWindowUi::colourRoundTrip_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QPoint>("inside"); // a point of the control that shows its background

    QTest::newRow("line edit") << u"txt_TurnNum"_s << QPoint(50, 10);
    QTest::newRow("plain text edit") << u"txt_RemarksColumn"_s << QPoint(100, 30);
    QTest::newRow("combo box edit field") << u"cmb_Date_4"_s << QPoint(20, 10);
    QTest::newRow("combo box in another frame") << u"cmb_ChargeNm"_s << QPoint(60, 10);
    QTest::newRow("label") << u"Label1"_s << QPoint(95, 10);
    QTest::newRow("check box") << u"chkDevision_0"_s << QPoint(63, 10);
    QTest::newRow("option button") << u"opt_Charge_1"_s << QPoint(63, 10);
    QTest::newRow("frame") << u"Frame7"_s << QPoint(150, 4);
    QTest::newRow("command button") << u"cmd_Regist"_s << QPoint(5, 5);
    QTest::newRow("close button") << u"cmd_Close"_s << QPoint(10, 16);
}

void TestLedgerWindowUi::colourRoundTrip()
{
    QFETCH(QString, name);
    QFETCH(QPoint, inside);

    Fixture f;
    f.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    QWidget* control = f.find(name);
    QVERIFY(control != nullptr);
    // The starting colour must already be the one that is drawn, not only the one that is stored.
    const QColor before = Controls::background(control);
    QCOMPARE(pixel(control, inside), before);

    const QColor marking(221, 229, 167);
    // After each change, both the stored colour and the drawn colour must follow.
    Controls::setBackground(control, marking);
    QCOMPARE(Controls::background(control), marking);
    QCOMPARE(pixel(control, inside), marking);

    // The entry checks put the colour back once the message is answered.
    Controls::setBackground(control, before);
    QCOMPARE(Controls::background(control), before);
    QCOMPARE(pixel(control, inside), before);
}

void TestLedgerWindowUi::disabledButtonLooksDisabled()
{
    Fixture f;
    f.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    QPushButton* regist = f.ui.cmd_Regist;
    // Images of the enabled and the disabled button must differ, so that the disabled state is
    // visible.
    const QImage enabled = regist->grab().toImage();
    regist->setEnabled(false);
    const QImage disabled = regist->grab().toImage();
    QVERIFY(enabled != disabled);
    // Still the command colour: only the text and the border grey out.
    QCOMPARE(disabled.pixelColor(5, 5), QColor(209, 164, 200));
}

void TestLedgerWindowUi::tabOrder()
{
    Fixture f;
    const QStringList expected{
        u"txt_TurnNum"_s,    u"txt_Delete"_s,        u"chkDevision_0"_s,       u"chkDevision_1"_s,
        u"chkDevision_2"_s,  u"txt_Entrust_0"_s,     u"txt_Entrust_1"_s,       u"opt_Corporation"_s,
        u"opt_Individual"_s, u"txt_Date_0"_s,        u"cmb_Date_1"_s,          u"cmb_Date_0"_s,
        u"cmb_Contents"_s,   u"cmb_Disposal"_s,      u"txt_Date_1"_s,          u"cmb_Date_2"_s,
        u"cmb_Date_4"_s,     u"opt_AppendLetter"_s,  u"opt_NonAppendLetter"_s, u"txt_Date_2"_s,
        u"cmb_Date_3"_s,     u"cmb_Date_5"_s,        u"opt_Charge_0"_s,        u"opt_Charge_1"_s,
        u"cmb_ChargeNm"_s,   u"txt_RemarksColumn"_s, u"cmd_Addnew"_s,          u"cmd_Regist"_s,
        u"cmd_Show"_s,       u"cmd_First"_s,         u"cmd_Previous"_s,        u"cmd_Next"_s,
        u"cmd_Last"_s,       u"cmd_Delete"_s,        u"cmd_Amend"_s,           u"cmd_FindAppoint"_s,
        u"cmd_Cancel"_s,     u"txt_find_0"_s,        u"txt_find_1"_s,          u"cmd_Find"_s,
        u"cmd_Open"_s,       u"cmd_Return"_s,        u"cmd_AllOpen"_s,         u"cmd_Back"_s,
        u"cmd_CSV"_s,        u"cmd_Renew"_s,         u"cmd_Close"_s,           u"MSFGrid"_s};

    // Walk the focus chain as Tab does. The chain is what the window sets; Qt's Tab key then
    // treats each pair of options as one stop, as the user expects of option buttons.
    QStringList visited;
    // The walk starts at txt_TurnNum and ends when it returns there; Qt's focus chain is circular,
    // so the walk stops after one round.
    QWidget* widget = f.ui.txt_TurnNum;
    do {
        // The mask test accepts both TabFocus and StrongFocus. Labels and frames have neither and
        // drop out, and disabled widgets are skipped.
        if ((widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && widget->isEnabled()) {
            const QString name = ownerControl(widget, f.window.get())->objectName();
            // A composite control can put several widgets in the chain, such as a combo box and
            // its line edit, so consecutive entries with one owner count as one stop.
            if (visited.isEmpty() || visited.last() != name) {
                visited << name;
            }
        }
        widget = widget->nextInFocusChain();
    } while (widget != f.ui.txt_TurnNum);
    QCOMPARE(visited, expected);
}

void TestLedgerWindowUi::multiLineBoxesPassTabOn()
{
    Fixture f;
    f.window->show();
    f.window->activateWindow();
    // Focus and key events need the window to be active, not only exposed.
    QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
    // Both multi-line boxes are plain text edits, which by default take Tab as text. Typing and
    // then pressing Tab must leave the text as typed and move the focus away.
    for (QPlainTextEdit* box : {f.ui.txt_Entrust_0, f.ui.txt_RemarksColumn}) {
        box->setFocus();
        QTest::keyClicks(box, u"Tokyo"_s);
        QTest::keyClick(box, Qt::Key_Tab);
        QCOMPARE(box->toPlainText(), u"Tokyo"_s);
        QVERIFY(!box->hasFocus());
    }
}

void TestLedgerWindowUi::screenshot()
{
    // A picture for the eye, only on request: MILTONA_SCREENSHOT=/path/to/file.png
    const QString path = qEnvironmentVariable("MILTONA_SCREENSHOT");
    // Skipped unless the variable names a file, so ordinary runs write nothing.
    if (path.isEmpty()) {
        QSKIP("MILTONA_SCREENSHOT not set");
    }
    Fixture f;
    f.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    // As the load leaves it: the second button of each shared place hidden.
    f.ui.cmd_Cancel->hide();
    f.ui.cmd_Return->hide();
    f.ui.cmd_Back->hide();
    f.ui.txt_Delete->hide();
    // Regist and Find are disabled here, and sample text fills the entry boxes, so the picture
    // shows both looks.
    f.ui.cmd_Regist->setEnabled(false);
    f.ui.cmd_Find->setEnabled(false);
    f.ui.opt_Corporation->setChecked(true);
    f.ui.txt_Entrust_1->setText(u"株式会社ミルトナ"_s);
    f.ui.txt_RemarksColumn->setPlainText(u"摘要の一行目\n二行目"_s);
    f.ui.txt_Entrust_0->setPlainText(u"東京都千代田区\n一丁目"_s);
    f.ui.cmb_Contents->setEditText(u"法人税申告"_s);
    // save returns false when the file cannot be written, which fails the test instead of silently
    // leaving no picture.
    QVERIFY(f.window->grab().save(path));
}

// QTEST_MAIN creates a QApplication, which widgets, showing and grab all need.
QTEST_MAIN(TestLedgerWindowUi)
#include "tst_ledgerwindowui.moc"
