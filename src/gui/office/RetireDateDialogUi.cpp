/*
 * Lays out the retirement-date dialog: a year field, month and day lists between fixed labels, and
 * the 設定 button below them, all coloured as in the office window. Texts and list items are left to
 * the dialog's start-up.
 */
#include "gui/office/RetireDateDialogUi.h"

#include "gui/platform/Controls.h"
#include "gui/platform/FormBuilder.h"
#include "gui/platform/FormColors.h"

#include <QComboBox>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

using namespace FormBuilder;
using namespace Qt::Literals::StringLiterals;

void RetireDateDialogUi::setupUi(QWidget* dialog)
{
    // RetireDateDialog names itself before calling setupUi, so this fallback matters only to
    // callers that have not named the dialog.
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(u"frmRetireDate"_s);
    dialog->setFixedSize(twipsSize(4875, 1590));
    dialog->setFont(formFont(dialog->font(), 9));

    Label1 = label(dialog, u"Label1"_s, twips(120, 360, 495, 300), u"平成"_s);
    txt_RetireDate = create<QLineEdit>(dialog, u"txt_RetireDate"_s, twips(615, 360, 800, 300));
    Label2 = label(dialog, u"Label2"_s, twips(1410, 360, 495, 300), u"年"_s);
    cmb_RetireDate[0] = comboBox(dialog, u"cmb_RetireDate_0"_s, twips(1905, 360, 800, 300));
    Label3 = label(dialog, u"Label3"_s, twips(2700, 360, 495, 300), u"月"_s);
    cmb_RetireDate[1] = comboBox(dialog, u"cmb_RetireDate_1"_s, twips(3195, 360, 800, 300));
    // The 日 label follows the day list on screen, but RetireText puts 退職 straight after the day
    // number.
    Label4 = label(dialog, u"Label4"_s, twips(3990, 360, 495, 300), u"日"_s);
    cmd_Decide = button(dialog, u"cmd_Decide"_s, twips(2985, 960, 1500, 500), u"設定"_s);

    Controls::setWindowBackground(dialog, FormColors::Window);
    Controls::setBackground({Label1, Label2, Label3, Label4}, FormColors::Window);
    Controls::setBackground({txt_RetireDate, cmb_RetireDate[0], cmb_RetireDate[1]},
                            FormColors::Entry);
    Controls::setBackground(cmd_Decide, FormColors::Command);

    // Tab goes year, month, day, then 設定; the labels take no focus.
    FormBuilder::setTabOrder({txt_RetireDate, cmb_RetireDate[0], cmb_RetireDate[1], cmd_Decide});
}
