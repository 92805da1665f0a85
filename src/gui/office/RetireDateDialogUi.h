#pragma once

#include <array>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// The controls of the retirement-date dialog: one row 平成 year 年 month 月 day 日 and the
// button below it. Object names as in the office window: cmb_RetireDate_0 is the month.
struct RetireDateDialogUi final {
    QLabel* Label1 = nullptr;
    QLineEdit* txt_RetireDate = nullptr;
    QLabel* Label2 = nullptr;
    std::array<QComboBox*, 2> cmb_RetireDate{}; // month, day
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QPushButton* cmd_Decide = nullptr;

    // Creates the controls with their names, positions, captions and colours; the texts and
    // list items are the dialog's start-up, which runs on every new opening.
    void setupUi(QWidget* dialog);
};
