#pragma once

#include <array>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QWidget;
class ListGrid;

// The controls of the ledger window, created and laid out once when the window object is made.
// Members keep the controls' names; arrays are named name_index as object names (txt_Date_1).
struct LedgerWindowUi final {
    QLabel* Label1 = nullptr;
    QLineEdit* txt_TurnNum = nullptr;
    QLineEdit* txt_Delete = nullptr;

    QGroupBox* Frame1 = nullptr;
    QGroupBox* Frame2 = nullptr;
    QGroupBox* Frame3 = nullptr;
    QGroupBox* Frame4 = nullptr;
    QGroupBox* Frame5 = nullptr;
    QGroupBox* Frame6 = nullptr;
    QGroupBox* Frame7 = nullptr;

    QPushButton* cmd_Addnew = nullptr;
    QPushButton* cmd_Regist = nullptr;
    QPushButton* cmd_Show = nullptr;
    QPushButton* cmd_First = nullptr;
    QPushButton* cmd_Previous = nullptr;
    QPushButton* cmd_Next = nullptr;
    QPushButton* cmd_Last = nullptr;
    QPushButton* cmd_Delete = nullptr;
    QPushButton* cmd_Amend = nullptr;
    QPushButton* cmd_FindAppoint = nullptr;
    QPushButton* cmd_Cancel = nullptr;
    QPushButton* cmd_Find = nullptr;
    QPushButton* cmd_Open = nullptr;
    QPushButton* cmd_Return = nullptr;
    QPushButton* cmd_AllOpen = nullptr;
    QPushButton* cmd_Back = nullptr;
    QPushButton* cmd_CSV = nullptr;
    QPushButton* cmd_Renew = nullptr;
    QPushButton* cmd_Close = nullptr;
    // 印刷 is not a control of the form: the window adds it in the free place beside 表示, and
    // its states are kept with those of the form's buttons.
    QPushButton* cmd_Print = nullptr;
    // 絞込 and its 絞込解除 are not controls of the form either: the window adds them above the
    // command column, and the line that tells how many rows a sifted list shows just above the
    // list.
    QPushButton* cmd_Filter = nullptr;
    QPushButton* cmd_FilterCancel = nullptr;
    QLabel* lbl_FilterCount = nullptr;
    // Beside it, the line that tells that another program changed the ledger since the list
    // was read.
    QLabel* lbl_Stale = nullptr;
    // 履歴 and the list's 削除したものも表示 are not controls of the form either: the window adds
    // them with the change history (LedgerWindowHistory.cpp).
    QPushButton* cmd_History = nullptr;
    QCheckBox* chk_ShowDeleted = nullptr;
    // The list's menu of a row: 履歴 and 復元.
    QMenu* mnu_List = nullptr;
    QAction* act_History = nullptr;
    QAction* act_Restore = nullptr;

    ListGrid* MSFGrid = nullptr;
    QLabel* Label17 = nullptr;
    QLabel* Label18 = nullptr;
    QLabel* Label19 = nullptr;

    // Frame1: kinds of work
    std::array<QCheckBox*, 3> chkDevision{};
    // Frame2: the client
    QLabel* Label2 = nullptr;
    QPlainTextEdit* txt_Entrust_0 = nullptr; // address, several lines
    QLabel* Label3 = nullptr;
    QLineEdit* txt_Entrust_1 = nullptr; // name
    QRadioButton* opt_Corporation = nullptr;
    QRadioButton* opt_Individual = nullptr;
    // Frame3: the work
    QLabel* Label4 = nullptr;
    std::array<QLineEdit*, 3> txt_Date{}; // work year, processing year, certificate year
    std::array<QComboBox*, 6> cmb_Date{}; // unit, closing month, months and days
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    QComboBox* cmb_Contents = nullptr;
    QLabel* Label7 = nullptr;
    QComboBox* cmb_Disposal = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* Label9 = nullptr;
    QLabel* Label10 = nullptr;
    QLabel* Label11 = nullptr;
    // Frame4: attachments
    QRadioButton* opt_AppendLetter = nullptr;
    QRadioButton* opt_NonAppendLetter = nullptr;
    // Frame5: certificate date
    QLabel* Label12 = nullptr;
    QLabel* Label13 = nullptr;
    QLabel* Label14 = nullptr;
    // Frame6: accountant and remarks
    std::array<QRadioButton*, 2> opt_Charge{};
    QLabel* Label15 = nullptr;
    QComboBox* cmb_ChargeNm = nullptr;
    QLabel* Label16 = nullptr;
    QPlainTextEdit* txt_RemarksColumn = nullptr;
    // Frame7: reference-number range of the search
    std::array<QLineEdit*, 2> txt_find{};
    QLabel* Label20 = nullptr;

    // Creates every control as a child of window (or of its frame) with its object name and
    // accessible name, position and size, caption, font, background colour, and a tab order
    // that follows the entry panel. The combo-box lists, texts and enabled/visible states are
    // left to the window's load, which may run several times.
    void setupUi(QWidget* window);

    // Every command button of the form (印刷 is not one), for setting colours.
    std::array<QPushButton*, 19> commandButtons() const;
};
