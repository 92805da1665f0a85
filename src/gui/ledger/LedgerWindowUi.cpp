/*
 * Builds the ledger window's fixed form in one pass. It names and sizes the window, creates each
 * label, frame, button and the list grid at fixed twips positions, and puts the entry controls
 * inside their frames. It then colours every control and sets one tab order across them. Captions
 * are set here; combo-box lists, texts and which button of each overlapping pair shows are not.
 * commandButtons returns the 19 buttons setupUi creates, and setupUi uses it to colour them, so
 * the two must name the same buttons.
 */
#include "gui/ledger/LedgerWindowUi.h"

#include "gui/platform/Controls.h"
#include "gui/platform/FormBuilder.h"
#include "gui/platform/FormColors.h"
#include "gui/platform/ListGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>

using namespace FormBuilder;
using namespace Qt::Literals::StringLiterals;

void LedgerWindowUi::setupUi(QWidget* window)
{
    // A name the caller set before setupUi is kept; only an unnamed window gets frmDisposalNote.
    if (window->objectName().isEmpty()) {
        window->setObjectName(u"frmDisposalNote"_s);
    }
    window->setWindowTitle(u"税理士業務処理登録"_s);
    // Fixed size: every control below sits at an absolute twips position, with no layout to reflow
    // it if the window were resized.
    window->setFixedSize(twipsSize(15240, 11115));
    // The font is set on the window before any child exists; the children created afterwards take
    // it from their parent, and no control below sets a font of its own.
    window->setFont(formFont(window->font(), 9));

    Label1 = label(window, u"Label1"_s, twips(480, 480, 1500, 300), u"整理番号"_s);
    txt_TurnNum = create<QLineEdit>(window, u"txt_TurnNum"_s, twips(1980, 480, 1000, 300));
    txt_Delete = create<QLineEdit>(window, u"txt_Delete"_s, twips(3240, 120, 1095, 270));

    // Frames are created on the window and later receive their controls as children, so positions
    // in the Frame sections below count from each frame's corner, not the window's.
    Frame1 = frame(window, u"Frame1"_s, twips(480, 1200, 2500, 2100), u"業務区分"_s);
    Frame2 = frame(window, u"Frame2"_s, twips(3208, 480, 4800, 1700), u"委嘱者"_s);
    Frame3 = frame(window, u"Frame3"_s, twips(3208, 2280, 4800, 2700), u"業務処理状況"_s);
    Frame4 = frame(window, u"Frame4"_s, twips(8236, 480, 3700, 900), u"添付書面"_s);
    Frame5 = frame(window, u"Frame5"_s, twips(8236, 1680, 3700, 900), u"税務代理権限証書提出日"_s);
    Frame6 = frame(window, u"Frame6"_s, twips(8236, 2880, 3700, 2100), u"担当税理士及び摘要"_s);
    // Frame7 shares the 整理番号 caption with Label1, but it frames the search range in txt_find, not
    // the number being entered.
    Frame7 = frame(window, u"Frame7"_s, twips(12240, 1960, 2500, 800), u"整理番号"_s);

    cmd_Addnew = button(window, u"cmd_Addnew"_s, twips(480, 3720, 625, 625), u"新規"_s);
    cmd_Regist = button(window, u"cmd_Regist"_s, twips(1110, 3720, 625, 625), u"登録"_s);
    cmd_Show = button(window, u"cmd_Show"_s, twips(1740, 3720, 625, 625), u"表示"_s);
    cmd_First = button(window, u"cmd_First"_s, twips(480, 4350, 625, 625), u"<<"_s);
    cmd_Previous = button(window, u"cmd_Previous"_s, twips(1110, 4350, 625, 625), u"<"_s);
    cmd_Next = button(window, u"cmd_Next"_s, twips(1740, 4350, 625, 625), u">"_s);
    cmd_Last = button(window, u"cmd_Last"_s, twips(2370, 4350, 625, 625), u">>"_s);
    cmd_Delete = button(window, u"cmd_Delete"_s, twips(12240, 480, 1000, 500), u"削　除"_s);
    cmd_Amend = button(window, u"cmd_Amend"_s, twips(13740, 480, 1000, 500), u"修　正"_s);
    // The pairs below share one place; the search and the file switching swap them by
    // visibility.
    cmd_FindAppoint =
        button(window, u"cmd_FindAppoint"_s, twips(12240, 1220, 1000, 500), u"検索指定"_s);
    // cmd_Cancel is created after cmd_FindAppoint in the same rectangle, so while both are visible
    // it is drawn on top; setupUi leaves both shown.
    cmd_Cancel = button(window, u"cmd_Cancel"_s, twips(12240, 1220, 1000, 500), u"解　除"_s);
    cmd_Find = button(window, u"cmd_Find"_s, twips(13740, 1220, 1000, 500), u"検　索"_s);
    cmd_Open = button(window, u"cmd_Open"_s, twips(12240, 3000, 1000, 500), u"読　込\n(一期間)"_s);
    // Same rectangle as cmd_Open: this pair belongs to the single-period view.
    cmd_Return = button(window, u"cmd_Return"_s, twips(12240, 3000, 1000, 500), u"戻　る"_s);
    cmd_AllOpen =
        button(window, u"cmd_AllOpen"_s, twips(13800, 3000, 1000, 500), u"読　込\n(全期間)"_s);
    // Same rectangle as cmd_AllOpen: this pair belongs to the all-periods view.
    cmd_Back = button(window, u"cmd_Back"_s, twips(13800, 3000, 1000, 500), u"戻　る"_s);
    cmd_CSV = button(window, u"cmd_CSV"_s, twips(12240, 3740, 1000, 500), u"CSV"_s);
    cmd_Renew = button(window, u"cmd_Renew"_s, twips(13800, 3740, 1000, 500), u"年度更新"_s);
    cmd_Close = button(window, u"cmd_Close"_s, twips(12240, 4480, 2560, 500), u"閉じる"_s);

    // The grid is created on the window, not in a frame; its rows, columns and content are not set
    // here.
    MSFGrid = create<ListGrid>(window, u"MSFGrid"_s, twips(480, 5280, 14415, 5415));
    Label17 = label(window, u"Label17"_s, twips(480, 10800, 4000, 300),
                    u"ミルトナ　法第41条及び第48条の16"_s);
    Label18 = label(window, u"Label18"_s, twips(11880, 10800, 1500, 300), u"Miltona"_s);
    Label19 = label(window, u"Label19"_s, twips(13380, 10800, 1500, 300), u"Version 0.1"_s);

    // Frame1: kinds of work
    const std::array<QString, 3> devisionCaptions{u"１　号"_s, u"２　号"_s, u"３　号"_s};
    // The loop bound comes from chkDevision, and devisionCaptions has the same three entries, so
    // both arrays must grow together. The second twips argument steps by 600, giving 300, 900 and
    // 1500 for i = 0, 1 and 2.
    for (std::size_t i = 0; i < chkDevision.size(); ++i) {
        const int top = 300 + 600 * static_cast<int>(i);
        chkDevision[i] = checkBox(Frame1, indexedName(u"chkDevision"_s, i),
                                  twips(300, top, 1000, 300), devisionCaptions[i]);
    }

    // Frame2: the client
    Label2 = label(Frame2, u"Label2"_s, twips(300, 300, 1200, 300), u"住　所"_s);
    txt_Entrust_0 = multiLine(Frame2, u"txt_Entrust_0"_s, twips(1500, 300, 3000, 500));
    Label3 = label(Frame2, u"Label3"_s, twips(300, 960, 1200, 300), u"会社名・氏名"_s);
    txt_Entrust_1 = create<QLineEdit>(Frame2, u"txt_Entrust_1"_s, twips(1500, 960, 3000, 300));
    // Both radio buttons have Frame2 as parent, and Qt makes radio buttons that share a parent
    // exclusive. They therefore form a pair apart from the pairs in Frame4 and Frame6.
    opt_Corporation =
        option(Frame2, u"opt_Corporation"_s, twips(300, 1320, 1200, 300), u"法　人"_s);
    opt_Individual = option(Frame2, u"opt_Individual"_s, twips(1500, 1320, 1200, 300), u"個　人"_s);

    // Frame3: the work
    Label4 = label(Frame3, u"Label4"_s, twips(300, 300, 1000, 300), u"平成"_s);
    // The txt_Date and cmb_Date indexes follow the object names, not the screen. In this row
    // cmb_Date[1] stands left of cmb_Date[0], and indexes 3 and 5 belong to Frame5.
    txt_Date[0] = create<QLineEdit>(Frame3, u"txt_Date_0"_s, twips(1305, 300, 500, 300));
    Label5 = label(Frame3, u"Label5"_s, twips(1800, 300, 495, 300), u"年"_s);
    cmb_Date[1] = comboBox(Frame3, u"cmb_Date_1"_s, twips(2295, 300, 800, 300));
    cmb_Date[0] = comboBox(Frame3, u"cmb_Date_0"_s, twips(3090, 300, 1000, 300));
    Label6 = label(Frame3, u"Label6"_s, twips(300, 900, 1000, 300), u"内　容"_s);
    cmb_Contents = comboBox(Frame3, u"cmb_Contents"_s, twips(1305, 900, 2000, 300));
    Label7 = label(Frame3, u"Label7"_s, twips(300, 1500, 1000, 300), u"処　理"_s);
    cmb_Disposal = comboBox(Frame3, u"cmb_Disposal"_s, twips(1305, 1500, 1500, 300));
    Label8 = label(Frame3, u"Label8"_s, twips(300, 2100, 1000, 300), u"年月日"_s);
    txt_Date[1] = create<QLineEdit>(Frame3, u"txt_Date_1"_s, twips(1305, 2100, 500, 300));
    Label9 = label(Frame3, u"Label9"_s, twips(1800, 2100, 400, 300), u"年"_s);
    // Processing date: the year in txt_Date[1], then cmb_Date[2] and cmb_Date[4] for the parts
    // labelled 月 and 日.
    cmb_Date[2] = comboBox(Frame3, u"cmb_Date_2"_s, twips(2205, 2100, 800, 300));
    Label10 = label(Frame3, u"Label10"_s, twips(3000, 2100, 405, 300), u"月"_s);
    cmb_Date[4] = comboBox(Frame3, u"cmb_Date_4"_s, twips(3405, 2100, 800, 300));
    Label11 = label(Frame3, u"Label11"_s, twips(4200, 2100, 405, 300), u"日"_s);

    // Frame4: attachments
    opt_AppendLetter = option(Frame4, u"opt_AppendLetter"_s, twips(300, 300, 1000, 300), u"有"_s);
    opt_NonAppendLetter =
        option(Frame4, u"opt_NonAppendLetter"_s, twips(2300, 300, 1000, 300), u"無"_s);

    // Frame5: certificate date
    txt_Date[2] = create<QLineEdit>(Frame5, u"txt_Date_2"_s, twips(300, 300, 500, 300));
    Label12 = label(Frame5, u"Label12"_s, twips(795, 300, 400, 300), u"年"_s);
    // Frame5 takes the remaining indexes, cmb_Date[3] and cmb_Date[5], between its 年, 月 and 日
    // labels.
    cmb_Date[3] = comboBox(Frame5, u"cmb_Date_3"_s, twips(1200, 300, 800, 300));
    Label13 = label(Frame5, u"Label13"_s, twips(1995, 300, 405, 300), u"月"_s);
    cmb_Date[5] = comboBox(Frame5, u"cmb_Date_5"_s, twips(2400, 300, 800, 300));
    Label14 = label(Frame5, u"Label14"_s, twips(3195, 300, 405, 300), u"日"_s);

    // Frame6: accountant and remarks. The load gives opt_Charge(0) the caption of the office
    // kind; a corporation's until then.
    opt_Charge[0] = option(Frame6, u"opt_Charge_0"_s, twips(300, 300, 1000, 300), u"社　員"_s);
    opt_Charge[1] = option(Frame6, u"opt_Charge_1"_s, twips(2300, 300, 1000, 300), u"補　助"_s);
    Label15 = label(Frame6, u"Label15"_s, twips(300, 810, 800, 300), u"氏　名"_s);
    cmb_ChargeNm = comboBox(Frame6, u"cmb_ChargeNm"_s, twips(1095, 810, 1500, 300));
    Label16 = label(Frame6, u"Label16"_s, twips(300, 1320, 800, 300), u"摘　要"_s);
    txt_RemarksColumn = multiLine(Frame6, u"txt_RemarksColumn"_s, twips(1080, 1320, 2300, 600));

    // Frame7: reference-number range of the search
    txt_find[0] = create<QLineEdit>(Frame7, u"txt_find_0"_s, twips(300, 300, 800, 300));
    Label20 = label(Frame7, u"Label20"_s, twips(1095, 300, 405, 300), u"～"_s);
    txt_find[1] = create<QLineEdit>(Frame7, u"txt_find_1"_s, twips(1500, 300, 800, 300));

    // Colours. The window paints its own background by palette; every control gets a style
    // sheet scoped to its own name, so no rule of the window reaches into the controls.
    Controls::setWindowBackground(window, FormColors::Window);
    Controls::setBackground({Frame1, Frame2, Frame3, Frame4, Frame5, Frame6, Frame7, chkDevision[0],
                             chkDevision[1], chkDevision[2], Label17, Label18, Label19},
                            FormColors::Window);
    Controls::setBackground({opt_Corporation, opt_Individual, opt_AppendLetter, opt_NonAppendLetter,
                             opt_Charge[0], opt_Charge[1], Label20},
                            FormColors::Option);
    Controls::setBackground({Label1, Label2, Label3, Label4, Label5, Label6, Label7, Label8, Label9,
                             Label10, Label11, Label12, Label13, Label14, Label15, Label16},
                            FormColors::Label);
    // The entry colour covers every field the user fills in the panel, whether single-line,
    // multi-line or combo. txt_Delete is in none of these groups and gets no colour here.
    Controls::setBackground({txt_TurnNum, txt_Entrust_0, txt_Entrust_1, txt_Date[0], txt_Date[1],
                             txt_Date[2], txt_RemarksColumn, cmb_Date[0], cmb_Date[1], cmb_Date[2],
                             cmb_Date[3], cmb_Date[4], cmb_Date[5], cmb_Contents, cmb_Disposal,
                             cmb_ChargeNm},
                            FormColors::Entry);
    // The search-range boxes get a colour of their own, apart from the entry fields.
    Controls::setBackground({txt_find[0], txt_find[1]}, FormColors::Find);
    // Only the 19 buttons of commandButtons are coloured here. setupUi never assigns cmd_Print,
    // cmd_Filter, cmd_FilterCancel or cmd_History, so they are still null at this point.
    for (QPushButton* command : commandButtons()) {
        Controls::setBackground(command,
                                command == cmd_Close ? FormColors::Close : FormColors::Command);
    }

    // Tab follows the entry panel as the user fills it, then the commands, then the list. The
    // deletion flag box sits beside the reference number; the load hides it, so Tab passes it.
    FormBuilder::setTabOrder(
        {txt_TurnNum,    txt_Delete,        chkDevision[0],      chkDevision[1],
         chkDevision[2], txt_Entrust_0,     txt_Entrust_1,       opt_Corporation,
         opt_Individual, txt_Date[0],       cmb_Date[1],         cmb_Date[0],
         cmb_Contents,   cmb_Disposal,      txt_Date[1],         cmb_Date[2],
         cmb_Date[4],    opt_AppendLetter,  opt_NonAppendLetter, txt_Date[2],
         cmb_Date[3],    cmb_Date[5],       opt_Charge[0],       opt_Charge[1],
         cmb_ChargeNm,   txt_RemarksColumn, cmd_Addnew,          cmd_Regist,
         cmd_Show,       cmd_First,         cmd_Previous,        cmd_Next,
         cmd_Last,       cmd_Delete,        cmd_Amend,           cmd_FindAppoint,
         cmd_Cancel,     txt_find[0],       txt_find[1],         cmd_Find,
         cmd_Open,       cmd_Return,        cmd_AllOpen,         cmd_Back,
         cmd_CSV,        cmd_Renew,         cmd_Close,           MSFGrid});
}

// The 19 in the return type must match the names listed. A shorter list would still compile and
// leave null entries at the end, which the colour loop in setupUi would hand to
// Controls::setBackground; a longer list does not compile.
std::array<QPushButton*, 19> LedgerWindowUi::commandButtons() const
{
    return {cmd_Addnew, cmd_Regist, cmd_Show,   cmd_First,  cmd_Previous,
            cmd_Next,   cmd_Last,   cmd_Delete, cmd_Amend,  cmd_FindAppoint,
            cmd_Cancel, cmd_Find,   cmd_Open,   cmd_Return, cmd_AllOpen,
            cmd_Back,   cmd_CSV,    cmd_Renew,  cmd_Close};
}
