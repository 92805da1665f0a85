/*
 * Builds the fixed-size retirement-date form on a given widget: captions around a year box and two
 * combo boxes, plus a set button, each placed by twip coordinates turned into pixels. One helper
 * creates every control, so object and accessible names always match. Colours come from the
 * class's window, entry and command colours, and tab order is chained last.
 */
#include "office/RetireDateDialogUi.h"

#include "ledger/LedgerWindowUi.h"

#include <QComboBox>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QWidget>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int TwipsPerPixel = 15;

// Converts a twip rectangle to pixels by truncating division: twips(615, 360, 800, 300) gives (41,
// 24, 53, 20), since 800/15 is 53.3.
QRect twips(int left, int top, int width, int height)
{
    return {left / TwipsPerPixel, top / TwipsPerPixel, width / TwipsPerPixel,
            height / TwipsPerPixel};
}

template <typename Control>
Control* create(QWidget* parent, const QString& name, const QRect& geometry)
{
    auto* control = new Control(parent);
    control->setObjectName(name);
    control->setAccessibleName(name);
    control->setGeometry(geometry);
    return control;
}

QLabel* label(QWidget* parent, const QString& name, const QRect& geometry, const QString& caption)
{
    auto* control = create<QLabel>(parent, name, geometry);
    control->setText(caption);
    return control;
}

QComboBox* comboBox(QWidget* parent, const QString& name, const QRect& geometry)
{
    auto* control = create<QComboBox>(parent, name, geometry);
    // Editable with NoInsert: the user can type a value, but Enter never adds it to the list.
    control->setEditable(true);
    control->setInsertPolicy(QComboBox::NoInsert);
    return control;
}

} // namespace

void RetireDateDialogUi::setupUi(QWidget* dialog)
{
    // Keeps a name the caller already set; only an unnamed widget becomes frmRetireDate.
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(u"frmRetireDate"_s);
    // 4875 by 1590 twips is 325 by 106 pixels.
    dialog->setFixedSize(4875 / TwipsPerPixel, 1590 / TwipsPerPixel);
    QFont font = dialog->font();
    font.setFamilies({u"ＭＳ Ｐゴシック"_s, u"MS PGothic"_s, u"Noto Sans CJK JP"_s,
                      u"Noto Sans JP"_s, u"IPAPGothic"_s});
    font.setPointSize(9);
    dialog->setFont(font);

    Label1 = label(dialog, u"Label1"_s, twips(120, 360, 495, 300), u"平成"_s);
    txt_RetireDate = create<QLineEdit>(dialog, u"txt_RetireDate"_s, twips(615, 360, 800, 300));
    Label2 = label(dialog, u"Label2"_s, twips(1410, 360, 495, 300), u"年"_s);
    cmb_RetireDate[0] = comboBox(dialog, u"cmb_RetireDate_0"_s, twips(1905, 360, 800, 300));
    Label3 = label(dialog, u"Label3"_s, twips(2700, 360, 495, 300), u"月"_s);
    cmb_RetireDate[1] = comboBox(dialog, u"cmb_RetireDate_1"_s, twips(3195, 360, 800, 300));
    Label4 = label(dialog, u"Label4"_s, twips(3990, 360, 495, 300), u"日"_s);
    cmd_Decide = create<QPushButton>(dialog, u"cmd_Decide"_s, twips(2985, 960, 1500, 500));
    cmd_Decide->setText(u"設定"_s);
    // Without auto-default the button does not become the dialog's default button when it takes
    // focus.
    cmd_Decide->setAutoDefault(false);

    QPalette palette = dialog->palette();
    palette.setColor(QPalette::Window, WindowColor);
    dialog->setPalette(palette);
    // Makes the widget fill its background with the palette's Window colour.
    dialog->setAutoFillBackground(true);
    for (QWidget* control : std::initializer_list<QWidget*>{Label1, Label2, Label3, Label4})
        LedgerWindowUi::setBackground(control, WindowColor);
    for (QWidget* control :
         std::initializer_list<QWidget*>{txt_RetireDate, cmb_RetireDate[0], cmb_RetireDate[1]})
        LedgerWindowUi::setBackground(control, EntryColor);
    LedgerWindowUi::setBackground(cmd_Decide, CommandColor);

    // Tab moves from the year box through both combo boxes to the button; labels take no focus.
    QWidget::setTabOrder(txt_RetireDate, cmb_RetireDate[0]);
    QWidget::setTabOrder(cmb_RetireDate[0], cmb_RetireDate[1]);
    QWidget::setTabOrder(cmb_RetireDate[1], cmd_Decide);
}
