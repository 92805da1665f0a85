/*
 * Builds the office window's controls and sets their places, fonts, colours and tab order. The
 * period is a grid of two rows sharing seven columns. The twelve accountant fields are made in a
 * loop, kept in a local array, and then copied into the separate members txt_Name01 to txt_Name12,
 * which accountantNames() gathers back in the same order. Texts, list items and visibility are not
 * set here.
 */
#include "gui/office/OfficeWindowUi.h"

#include "gui/platform/Controls.h"
#include "gui/platform/FormBuilder.h"
#include "gui/platform/FormColors.h"

#include <QComboBox>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>

#include <initializer_list>
#include <vector>

using namespace FormBuilder;
using namespace Qt::Literals::StringLiterals;

void OfficeWindowUi::setupUi(QWidget* window)
{
    // A name the caller has already set is kept; only an unnamed window gets the form's name.
    if (window->objectName().isEmpty())
        window->setObjectName(u"frmOfficeRegist"_s);
    window->setWindowTitle(u"事務所登録"_s);
    window->setFixedSize(twipsSize(11880, 11115));
    window->setFont(formFont(window->font(), 9));

    Label1 = label(window, u"Label1"_s, twips(1500, 240, 9000, 1095), u"ミルトナ"_s);
    Label1->setFont(formFont(window->font(), 48));
    Label1->setAlignment(Qt::AlignCenter);
    Label2 = label(window, u"Label2"_s, twips(1500, 1680, 9000, 600),
                   u"（法第４１条及び第４８条の１６）"_s);
    Label2->setFont(formFont(window->font(), 24));
    Label2->setAlignment(Qt::AlignCenter);

    // The two rows of the period share their columns.
    constexpr std::array<int, 7> columns{3750, 4450, 5055, 5750, 6345, 7050, 7650};
    // Each cell is 600 wide and 300 high. For example, cell(3, 2640) puts cmb_Date[0], the 自
    // month, at x 5750 on the first row.
    const auto cell = [&](std::size_t column, int top) {
        return twips(columns[column], top, 600, 300);
    };
    Label3 = label(window, u"Label3"_s, cell(0, 2640), u"自"_s);
    txt_Date[0] = create<QLineEdit>(window, indexedName(u"txt_Date"_s, 0), cell(1, 2640));
    Label4 = label(window, u"Label4"_s, cell(2, 2640), u"年"_s);
    cmb_Date[0] = comboBox(window, indexedName(u"cmb_Date"_s, 0), cell(3, 2640));
    Label5 = label(window, u"Label5"_s, cell(4, 2640), u"月"_s);
    cmb_Date[2] = comboBox(window, indexedName(u"cmb_Date"_s, 2), cell(5, 2640));
    Label6 = label(window, u"Label6"_s, cell(6, 2640), u"日"_s);
    Label7 = label(window, u"Label7"_s, cell(0, 3360), u"至"_s);
    txt_Date[1] = create<QLineEdit>(window, indexedName(u"txt_Date"_s, 1), cell(1, 3360));
    Label8 = label(window, u"Label8"_s, cell(2, 3360), u"年"_s);
    cmb_Date[1] = comboBox(window, indexedName(u"cmb_Date"_s, 1), cell(3, 3360));
    Label9 = label(window, u"Label9"_s, cell(4, 3360), u"月"_s);
    cmb_Date[3] = comboBox(window, indexedName(u"cmb_Date"_s, 3), cell(5, 3360));
    Label10 = label(window, u"Label10"_s, cell(6, 3360), u"日"_s);

    Label11 = label(window, u"Label11"_s, twips(1500, 3960, 1000, 300), u"作成者"_s);
    Frame1 = frame(window, u"Frame1"_s, twips(3750, 3960, 2000, 800), u"法人又は個人"_s);
    // The two options exclude each other because they share the frame as parent.
    opt_Corporation = option(Frame1, u"opt_Corporation"_s, twips(240, 300, 800, 300), u"法人"_s);
    opt_Individual = option(Frame1, u"opt_Individual"_s, twips(1080, 300, 800, 300), u"個人"_s);

    Label12 = label(window, u"Label12"_s, twips(1500, 5280, 2000, 300), u"事務所所在地"_s);
    txt_Name[0] =
        create<QLineEdit>(window, indexedName(u"txt_Name"_s, 0), twips(3750, 5280, 4000, 300));
    Label13 = label(window, u"Label13"_s, twips(1500, 5940, 2000, 300), u"税理士法人名"_s);
    txt_Name[1] =
        create<QLineEdit>(window, indexedName(u"txt_Name"_s, 1), twips(3750, 5940, 4000, 300));

    Label14 = label(window, u"Label14"_s, twips(1500, 6600, 2000, 300), u"代表社員税理士名"_s);
    Label15 = label(window, u"Label15"_s, twips(1500, 7260, 2000, 300), u"社員税理士名"_s);
    Label17 = label(window, u"Label17"_s, twips(1500, 7920, 2000, 300), u"補助税理士名"_s);

    // Two accountants to a row: odd slots on the left, even slots on the right, each followed
    // by its retirement field.
    constexpr std::array<int, 6> rowTops{6600, 6900, 7260, 7560, 7920, 8220};
    // The loop fills this local array and txt_Retire side by side, so names[slot] and
    // txt_Retire[slot] always belong to the same accountant.
    std::array<QLineEdit*, 12> names{};
    for (std::size_t slot = 0; slot < names.size(); ++slot) {
        // Each pair of slots shares a row. For example, slot 5 is the sixth accountant: row 5 / 2
        // = 2, top 7260, on the right because 5 is odd, so its name is at x 7200 and its
        // retirement field at 8505.
        const int top = rowTops[slot / 2];
        const bool left = slot % 2 == 0;
        // The number is 1-based and zero-padded to two digits, so slot 0 is named txt_Name01 and
        // slot 11 is named txt_Name12, matching the members. The retirement fields instead take
        // the 0-based slot through indexedName.
        names[slot] = create<QLineEdit>(
            window, u"txt_Name%1"_s.arg(static_cast<int>(slot) + 1, 2, 10, QChar(u'0')),
            twips(left ? 3750 : 7200, top, 1300, 300));
        txt_Retire[slot] = create<QLineEdit>(window, indexedName(u"txt_Retire"_s, slot),
                                             twips(left ? 5055 : 8505, top, 2000, 300));
    }
    // The members are not an array, so each is set one by one. accountantNames() must list them in
    // this same order for its index to match txt_Retire.
    txt_Name01 = names[0];
    txt_Name02 = names[1];
    txt_Name03 = names[2];
    txt_Name04 = names[3];
    txt_Name05 = names[4];
    txt_Name06 = names[5];
    txt_Name07 = names[6];
    txt_Name08 = names[7];
    txt_Name09 = names[8];
    txt_Name10 = names[9];
    txt_Name11 = names[10];
    txt_Name12 = names[11];

    Label16 = label(window, u"Label16"_s, twips(1500, 8880, 9000, 975),
                    u"(注)処理簿の作成者名は、作成期間の末日現在の社員税理士及び補助税理士の氏名を"
                    u"記入する｡但し､退職した \r\n社員税理士及び補助税理士がいる場合には、当該税理士"
                    u"も記入の上、退職年月日を付して記入する"_s);
    // Word wrap lets the long note flow over several lines inside its 9000-wide box, top-left
    // aligned.
    Label16->setWordWrap(true);
    Label16->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    cmd_Server = button(window, u"cmd_Server"_s, twips(1500, 10320, 1500, 500), u"接続先"_s);
    cmd_New = button(window, u"cmd_New"_s, twips(4560, 10320, 1500, 500), u"新規作成"_s);
    cmd_Save = button(window, u"cmd_Save"_s, twips(6060, 10320, 1500, 500), u"保　 存"_s);
    cmd_Next = button(window, u"cmd_Next"_s, twips(7560, 10320, 1500, 500), u"次　　へ"_s);
    cmd_Close = button(window, u"cmd_Close"_s, twips(9060, 10320, 1500, 500), u"閉じる"_s);

    // Colours. The window paints its own background by palette; every control gets a style
    // sheet scoped to its own name, so no rule of the window reaches into the controls.
    Controls::setWindowBackground(window, FormColors::Window);
    // The options sit on Frame1, so they share its window colour instead of standing out as
    // separate boxes.
    Controls::setBackground({Frame1, opt_Corporation, opt_Individual, Label16}, FormColors::Window);
    Controls::setBackground({Label1, Label2, Label3, Label4, Label5, Label6, Label7, Label8, Label9,
                             Label10, Label11, Label12, Label13, Label14, Label15, Label17},
                            FormColors::Label);
    Controls::setBackground({txt_Date[0], txt_Date[1], cmb_Date[0], cmb_Date[1], cmb_Date[2],
                             cmb_Date[3], txt_Name[0], txt_Name[1]},
                            FormColors::Entry);
    // The accountant fields are only in the local array, not in an initializer list, so they are
    // coloured one at a time here.
    for (std::size_t slot = 0; slot < names.size(); ++slot) {
        Controls::setBackground(names[slot], FormColors::Entry);
        Controls::setBackground(txt_Retire[slot], FormColors::Entry);
    }
    Controls::setBackground({cmd_Server, cmd_New, cmd_Save, cmd_Next}, FormColors::Command);
    // 閉じる alone gets the close colour; the other four commands share one colour.
    Controls::setBackground(cmd_Close, FormColors::Close);

    // Down the period and the office, then each column of accountants with their retirement
    // fields, then the commands.
    std::vector<QWidget*> tabOrder{txt_Date[0], txt_Date[1], cmb_Date[0],     cmb_Date[1],
                                   cmb_Date[2], cmb_Date[3], opt_Corporation, opt_Individual,
                                   txt_Name[0], txt_Name[1]};
    // Column 0 takes slots 0, 2, 4, 6, 8 and 10, first their names and then their retirement
    // fields. Column 1 does the same with slots 1 to 11. So Tab goes down one column of names
    // before it reaches their retirement texts.
    for (std::size_t column = 0; column < 2; ++column) {
        for (std::size_t slot = column; slot < names.size(); slot += 2)
            tabOrder.push_back(names[slot]);
        for (std::size_t slot = column; slot < names.size(); slot += 2)
            tabOrder.push_back(txt_Retire[slot]);
    }
    // 接続先 comes last in the tab order, although it is drawn first of the row of commands.
    tabOrder.insert(tabOrder.end(), {cmd_New, cmd_Save, cmd_Next, cmd_Close, cmd_Server});
    FormBuilder::setTabOrder(tabOrder);
}

// controlOfValue maps values 9 to 20 of the office file onto this array by index − 9. Element n
// and txt_Retire[n] are the same accountant, which the retirement dialog relies on when it writes
// field n.
std::array<QLineEdit*, 12> OfficeWindowUi::accountantNames() const
{
    return {txt_Name01, txt_Name02, txt_Name03, txt_Name04, txt_Name05, txt_Name06,
            txt_Name07, txt_Name08, txt_Name09, txt_Name10, txt_Name11, txt_Name12};
}
