/*
 * Builds the modal dialog shown before the print preview and maps its controls to and from
 * LedgerPrint::Options. The constructor shows the file and office texts from the PrintRequest,
 * creates the order, deleted-record, era and own-commission choices, then presets them from
 * request.options. options() reads the same controls back into a fresh Options. The office button
 * runs the request's chooseOffice callback, kept as m_chooseOffice, and replaces the office texts
 * only when the callback returns a value. Preview accepts the dialog and Cancel rejects it.
 */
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
    : QDialog(parent), m_chooseOffice(request.chooseOffice)
{
    setName(this, u"frmPrintOptions"_s);
    setWindowTitle(u"印刷"_s);
    setFixedSize(twipsSize(8400, 7320));
    setFont(formFont(font(), 9));

    Label1 = label(this, u"Label1"_s, twips(240, 180, 7920, 840), request.file);
    // The file name may be a long path, so it wraps over the label's lines rather than being cut
    // off.
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    QGroupBox* Frame1 = frame(this, u"Frame1"_s, twips(240, 1140, 7920, 900), u"並び順"_s);
    opt_Registration =
        option(Frame1, u"opt_Registration"_s, twips(240, 360, 1500, 300), u"登録順"_s);
    opt_ByClient = option(Frame1, u"opt_ByClient"_s, twips(1800, 360, 5880, 300),
                          u"委嘱者別（委嘱者の名前と住所ごと、その中は登録順）"_s);

    chk_WithDeleted = checkBox(this, u"chk_WithDeleted"_s, twips(480, 2160, 7440, 300),
                               u"削除したレコードを含める（取り消し線を付けて印刷）"_s);

    QGroupBox* Frame2 = frame(this, u"Frame2"_s, twips(240, 2580, 7920, 900), u"元号"_s);
    opt_Reiwa = option(Frame2, u"opt_Reiwa"_s, twips(240, 360, 1800, 300), u"令和に換算"_s);
    opt_Heisei = option(Frame2, u"opt_Heisei"_s, twips(2100, 360, 5580, 300),
                        u"平成のまま（令和元年5月1日以降も平成の年で印刷）"_s);

    // The box of the form, ticked on the page when this is ticked.
    chk_OwnCommission = checkBox(this, u"chk_OwnCommission"_s, twips(480, 3600, 7680, 300),
                                 LedgerPrint::OwnCommission);

    QGroupBox* Frame3 =
        frame(this, u"Frame3"_s, twips(240, 4020, 7920, 2460), u"作成期間と作成者"_s);
    Label2 = label(Frame3, u"Label2"_s, twips(240, 300, 5880, 660), {});
    Label2->setWordWrap(true);
    cmd_Office = button(Frame3, u"cmd_Office"_s, twips(6240, 300, 1440, 420), u"事務所データ…"_s);
    cmd_Office->setToolTip(u"別の事務所データのファイル（OfficeReg.csv や事務所データの写し）"
                           u"を選びます"_s);
    Label3 = label(Frame3, u"Label3"_s, twips(240, 1020, 7440, 1320), {});
    Label3->setWordWrap(true);
    Label3->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    connect(cmd_Office, &QPushButton::clicked, this, &PrintOptionsDialog::cmd_Office_Click);
    // A default-constructed chooseOffice leaves the button disabled, so the dialog still opens
    // without a way to change office files.
    cmd_Office->setEnabled(static_cast<bool>(m_chooseOffice));
    // Must come after Label2 and Label3 are created, because showOffice writes into both.
    showOffice(request.office);

    cmd_Preview = button(this, u"cmd_Preview"_s, twips(4440, 6660, 1680, 500), u"プレビュー"_s);
    cmd_Cancel = button(this, u"cmd_Cancel"_s, twips(6480, 6660, 1680, 500), u"キャンセル"_s);
    // Enter triggers the preview.
    cmd_Preview->setDefault(true);
    connect(cmd_Preview, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmd_Cancel, &QPushButton::clicked, this, &QDialog::reject);

    // Only one button of each radio pair is checked explicitly. The other clears because each pair
    // shares a group-box parent and is exclusive. Any order other than ByClient presets 登録順, and
    // any era other than KeepHeisei presets 令和に換算.
    const LedgerPrint::Options& options = request.options;
    (options.order == LedgerPrint::Order::ByClient ? opt_ByClient : opt_Registration)
        ->setChecked(true);
    chk_WithDeleted->setChecked(options.withDeleted);
    (options.era == Era::Style::KeepHeisei ? opt_Heisei : opt_Reiwa)->setChecked(true);
    chk_OwnCommission->setChecked(options.ownCommission);

    Controls::setWindowBackground(this, FormColors::Window);
    Controls::setBackground(
        {Label1, Label2, Label3, Frame1, Frame2, Frame3, chk_WithDeleted, chk_OwnCommission},
        FormColors::Window);
    Controls::setBackground({opt_Registration, opt_ByClient, opt_Reiwa, opt_Heisei},
                            FormColors::Option);
    Controls::setBackground(cmd_Office, FormColors::Command);
    Controls::setBackground(cmd_Preview, FormColors::Command);
    Controls::setBackground(cmd_Cancel, FormColors::Close);
    FormBuilder::setTabOrder({opt_Registration, opt_ByClient, chk_WithDeleted, opt_Reiwa,
                              opt_Heisei, chk_OwnCommission, cmd_Office, cmd_Preview, cmd_Cancel});
}

LedgerPrint::Options PrintOptionsDialog::options() const
{
    LedgerPrint::Options options;
    // Reads back what the constructor set. With ByClient in the request, opt_ByClient is checked
    // and ByClient returns; any other request order comes back as Registration.
    options.order =
        opt_ByClient->isChecked() ? LedgerPrint::Order::ByClient : LedgerPrint::Order::Registration;
    options.withDeleted = chk_WithDeleted->isChecked();
    options.era = opt_Heisei->isChecked() ? Era::Style::KeepHeisei : Era::Style::ToReiwa;
    options.ownCommission = chk_OwnCommission->isChecked();
    return options;
}

void PrintOptionsDialog::cmd_Office_Click()
{
    // Checked again because calling an empty std::function throws std::bad_function_call.
    if (!m_chooseOffice)
        return;
    // When the user cancels or the file cannot be read, the callback returns nothing and the
    // labels keep the texts they had.
    if (const std::optional<PrintOfficeText> chosen = m_chooseOffice(this))
        showOffice(*chosen);
}

void PrintOptionsDialog::showOffice(const PrintOfficeText& office)
{
    Label2->setText(office.source);
    Label3->setText(office.note);
}
