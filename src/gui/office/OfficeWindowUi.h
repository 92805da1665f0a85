#pragma once

#include <array>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;

// The controls of the office window, created and laid out once when the window object is made.
// Members keep the controls' names; arrays are named name_index as object names (txt_Date_1).
struct OfficeWindowUi final {
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;

    // The period: txt_Date(0) and txt_Date(1) the years, cmb_Date(0) and (1) the months,
    // cmb_Date(2) and (3) the days; the first of each pair on the 自 row, the second on 至.
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* Label9 = nullptr;
    QLabel* Label10 = nullptr;
    std::array<QLineEdit*, 2> txt_Date{};
    std::array<QComboBox*, 4> cmb_Date{};

    QLabel* Label11 = nullptr;
    QGroupBox* Frame1 = nullptr;
    QRadioButton* opt_Corporation = nullptr;
    QRadioButton* opt_Individual = nullptr;

    // txt_Name(0) the office address, txt_Name(1) the corporation's or the practice's name.
    QLabel* Label12 = nullptr;
    QLabel* Label13 = nullptr;
    std::array<QLineEdit*, 2> txt_Name{};

    QLabel* Label14 = nullptr;
    QLabel* Label15 = nullptr;
    QLabel* Label17 = nullptr;
    QLineEdit* txt_Name01 = nullptr;
    QLineEdit* txt_Name02 = nullptr;
    QLineEdit* txt_Name03 = nullptr;
    QLineEdit* txt_Name04 = nullptr;
    QLineEdit* txt_Name05 = nullptr;
    QLineEdit* txt_Name06 = nullptr;
    QLineEdit* txt_Name07 = nullptr;
    QLineEdit* txt_Name08 = nullptr;
    QLineEdit* txt_Name09 = nullptr;
    QLineEdit* txt_Name10 = nullptr;
    QLineEdit* txt_Name11 = nullptr;
    QLineEdit* txt_Name12 = nullptr;
    // txt_Retire(i) holds the retirement text of accountant i + 1.
    std::array<QLineEdit*, 12> txt_Retire{};

    QLabel* Label16 = nullptr;

    QPushButton* cmd_Server = nullptr;
    QPushButton* cmd_New = nullptr;
    QPushButton* cmd_Save = nullptr;
    QPushButton* cmd_Next = nullptr;
    QPushButton* cmd_Close = nullptr;

    // Creates every control as a child of window (the options inside Frame1) with its object
    // name and accessible name, position and size, caption, font, background colour and the
    // tab order of the form. Texts, list items and visibility are left to the window's load,
    // which runs again each time the window is opened.
    void setupUi(QWidget* window);

    // txt_Name01..txt_Name12: element 0 is accountant slot 1.
    std::array<QLineEdit*, 12> accountantNames() const;
};
