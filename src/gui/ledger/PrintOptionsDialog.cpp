#include "gui/ledger/PrintOptionsDialog.h"

#include "gui/platform/Controls.h"
#include "gui/platform/FormBuilder.h"
#include "gui/platform/FormColors.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

using namespace FormBuilder;
using namespace Qt::Literals::StringLiterals;

PrintOptionsDialog::PrintOptionsDialog(const PrintRequest& request, QWidget* parent)
    : QDialog(parent)
{
    setName(this, u"frmPrintOptions"_s);
    setWindowTitle(u"印刷"_s);
    setFixedSize(twipsSize(6600, 4560));
    setFont(formFont(font(), 9));

    Label1 = label(this, u"Label1"_s, twips(240, 180, 6120, 540), request.file);
    Label1->setWordWrap(true);

    QGroupBox* Frame1 = frame(this, u"Frame1"_s, twips(240, 840, 6120, 900), u"並び順"_s);
    opt_Registration =
        option(Frame1, u"opt_Registration"_s, twips(240, 360, 1500, 300), u"登録順"_s);
    opt_ByClient = option(Frame1, u"opt_ByClient"_s, twips(1800, 360, 4200, 300),
                          u"委嘱者別（委嘱者名、業務処理日付の順）"_s);

    chk_WithDeleted = checkBox(this, u"chk_WithDeleted"_s, twips(480, 1860, 5000, 300),
                               u"削除したレコードを含める"_s);

    QGroupBox* Frame2 = frame(this, u"Frame2"_s, twips(240, 2280, 6120, 900), u"元号"_s);
    opt_Reiwa = option(Frame2, u"opt_Reiwa"_s, twips(240, 360, 1800, 300), u"令和に換算"_s);
    opt_Heisei = option(Frame2, u"opt_Heisei"_s, twips(2100, 360, 1800, 300), u"平成のまま"_s);

    Label2 = label(this, u"Label2"_s, twips(240, 3300, 6120, 540), request.note);
    Label2->setWordWrap(true);

    cmd_Preview = button(this, u"cmd_Preview"_s, twips(2760, 3900, 1680, 500), u"プレビュー"_s);
    cmd_Cancel = button(this, u"cmd_Cancel"_s, twips(4680, 3900, 1680, 500), u"キャンセル"_s);
    cmd_Preview->setDefault(true);
    connect(cmd_Preview, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmd_Cancel, &QPushButton::clicked, this, &QDialog::reject);

    const LedgerPrint::Options& options = request.options;
    (options.order == LedgerPrint::Order::ByClient ? opt_ByClient : opt_Registration)
        ->setChecked(true);
    chk_WithDeleted->setChecked(options.withDeleted);
    (options.era == Era::Style::KeepHeisei ? opt_Heisei : opt_Reiwa)->setChecked(true);

    Controls::setWindowBackground(this, FormColors::Window);
    Controls::setBackground({Label1, Label2, Frame1, Frame2, chk_WithDeleted}, FormColors::Window);
    Controls::setBackground({opt_Registration, opt_ByClient, opt_Reiwa, opt_Heisei},
                            FormColors::Option);
    Controls::setBackground(cmd_Preview, FormColors::Command);
    Controls::setBackground(cmd_Cancel, FormColors::Close);
    FormBuilder::setTabOrder({opt_Registration, opt_ByClient, chk_WithDeleted, opt_Reiwa,
                              opt_Heisei, cmd_Preview, cmd_Cancel});
}

LedgerPrint::Options PrintOptionsDialog::options() const
{
    LedgerPrint::Options options;
    options.order =
        opt_ByClient->isChecked() ? LedgerPrint::Order::ByClient : LedgerPrint::Order::Registration;
    options.withDeleted = chk_WithDeleted->isChecked();
    options.era = opt_Heisei->isChecked() ? Era::Style::KeepHeisei : Era::Style::ToReiwa;
    return options;
}
