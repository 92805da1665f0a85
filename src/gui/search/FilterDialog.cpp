/*
 * Builds the filter window by hand, with every control at a fixed twip position, and moves
 * conditions between its controls and a SearchForm value: setForm fills the controls and form
 * reads them back. Apply turns the form it reads into SearchConditions or a SearchProblem. A
 * problem is shown on the box it concerns through the Reporter. Otherwise searchRequested is
 * emitted and the window stays open, so the receiver can answer with tellNothingFound. Each 空欄
 * check box disables the box beside it, and setLists refills the three combo boxes from lists the
 * caller supplies.
 */
#include "gui/search/FilterDialog.h"

#include "gui/platform/Controls.h"
#include "gui/platform/FormBuilder.h"
#include "gui/platform/FormColors.h"
#include "gui/platform/MessageTitles.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace FormBuilder;
using namespace Qt::Literals::StringLiterals;

namespace {

// The rows of the boxes, in twips: the caption, the box, and 空欄 beside it.
constexpr int CaptionLeft = 240;
// The caption column runs from 240 to 1740, and boxes start 120 twips to its right at 1860. A text
// box 4680 wide ends at 6540, which leaves 180 twips before the 空欄 check box.
constexpr int CaptionWidth = 1500;
constexpr int BoxLeft = 1860;
constexpr int BlankLeft = 6720;
// Every row control is 300 high, which leaves 120 twips between the 420-twip row steps of rowTop.
constexpr int RowHeight = 300;

// Row 0 sits at 900 and each further row 420 lower. Row 6, the last combo row, is at 3420.
// rowTop(7) is 3840, so the 業務区分 frame, 660 high, ends at 4500, above the frames that start at
// 4620.
int rowTop(int row)
{
    return 900 + 420 * row;
}

} // namespace

// m_report takes this dialog as its window, so its message boxes are modal to the filter window
// rather than to whatever opened it.
FilterDialog::FilterDialog(Dialogs& dialogs, QWidget* parent)
    : QDialog(parent), m_report(dialogs, this)
{
    setName(this, u"frmFilter"_s);
    setWindowTitle(u"絞込"_s);
    // The size is fixed because every control sits at an absolute position and would not follow a
    // resize.
    setFixedSize(twipsSize(8400, 6840));
    setFont(formFont(font(), 9));

    lbl_FilterIntro = label(this, u"lbl_FilterIntro"_s, twips(240, 150, 7920, 600),
                            u"書いた条件をすべて満たすレコードだけを一覧に表示します。何も書いて"
                            u"いない欄は条件になりません。「空欄」はその欄に何も書かれていない"
                            u"レコードを探します。"_s);
    // Word wrap with top alignment lets the long introduction fill its 600-twip-high label as
    // several lines.
    lbl_FilterIntro->setWordWrap(true);
    lbl_FilterIntro->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    // Both helpers place a control on the row grid: every caption goes in the caption column, and
    // every 空欄 box in the column at BlankLeft.
    const auto caption = [this](const QString& name, int row, const QString& text) {
        return label(this, name, twips(CaptionLeft, rowTop(row), CaptionWidth, RowHeight), text);
    };
    const auto blank = [this](const QString& name, int row) {
        return checkBox(this, name, twips(BlankLeft, rowTop(row), 1440, RowHeight), u"空欄"_s);
    };

    QLabel* lbl_FilterClient = caption(u"lbl_FilterClient"_s, 0, u"委嘱者"_s);
    txt_FilterClient = FormBuilder::create<QLineEdit>(this, u"txt_FilterClient"_s,
                                                      twips(BoxLeft, rowTop(0), 4680, RowHeight));
    txt_FilterClient->setPlaceholderText(u"会社名・氏名の一部"_s);
    chk_FilterClientBlank = blank(u"chk_FilterClientBlank"_s, 0);

    QLabel* lbl_FilterAddress = caption(u"lbl_FilterAddress"_s, 1, u"住　所"_s);
    txt_FilterAddress = FormBuilder::create<QLineEdit>(this, u"txt_FilterAddress"_s,
                                                       twips(BoxLeft, rowTop(1), 4680, RowHeight));
    txt_FilterAddress->setPlaceholderText(u"住所の一部"_s);
    chk_FilterAddressBlank = blank(u"chk_FilterAddressBlank"_s, 1);

    // Dates and years in the stored Heisei numbers, as the entry panel takes them.
    QLabel* lbl_FilterDone = caption(u"lbl_FilterDone"_s, 2, u"業務処理日付"_s);
    QLabel* lbl_FilterDoneEra0 =
        label(this, u"lbl_FilterDoneEra0"_s, twips(BoxLeft, rowTop(2), 420, RowHeight), u"平成"_s);
    // The date row is laid out left to right: the era label at 1860 is 420 wide, so the From box
    // starts at 2280. The box is 1200 wide, so the tilde follows at 3480.
    txt_FilterDoneFrom = FormBuilder::create<QLineEdit>(this, u"txt_FilterDoneFrom"_s,
                                                        twips(2280, rowTop(2), 1200, RowHeight));
    QLabel* lbl_FilterDoneTilde =
        label(this, u"lbl_FilterDoneTilde"_s, twips(3480, rowTop(2), 300, RowHeight), u"～"_s);
    QLabel* lbl_FilterDoneEra1 =
        label(this, u"lbl_FilterDoneEra1"_s, twips(3780, rowTop(2), 420, RowHeight), u"平成"_s);
    txt_FilterDoneTo = FormBuilder::create<QLineEdit>(this, u"txt_FilterDoneTo"_s,
                                                      twips(4200, rowTop(2), 1200, RowHeight));
    QLabel* lbl_FilterDoneHint = label(this, u"lbl_FilterDoneHint"_s,
                                       twips(5460, rowTop(2), 2700, RowHeight), u"年.月.日"_s);
    // The placeholders show only while a box is empty, and they are never read as a condition.
    for (QLineEdit* date : {txt_FilterDoneFrom, txt_FilterDoneTo})
        date->setPlaceholderText(u"例 30.4.1"_s);

    QLabel* lbl_FilterYear = caption(u"lbl_FilterYear"_s, 3, u"業務処理年分"_s);
    QLabel* lbl_FilterYearEra0 =
        label(this, u"lbl_FilterYearEra0"_s, twips(BoxLeft, rowTop(3), 420, RowHeight), u"平成"_s);
    // The year boxes are 600 wide, half the width of the date boxes, and each is followed by a 年
    // label.
    txt_FilterYearFrom = FormBuilder::create<QLineEdit>(this, u"txt_FilterYearFrom"_s,
                                                        twips(2280, rowTop(3), 600, RowHeight));
    QLabel* lbl_FilterYearUnit0 =
        label(this, u"lbl_FilterYearUnit0"_s, twips(2880, rowTop(3), 300, RowHeight), u"年"_s);
    QLabel* lbl_FilterYearTilde =
        label(this, u"lbl_FilterYearTilde"_s, twips(3180, rowTop(3), 300, RowHeight), u"～"_s);
    QLabel* lbl_FilterYearEra1 =
        label(this, u"lbl_FilterYearEra1"_s, twips(3480, rowTop(3), 420, RowHeight), u"平成"_s);
    txt_FilterYearTo = FormBuilder::create<QLineEdit>(this, u"txt_FilterYearTo"_s,
                                                      twips(3900, rowTop(3), 600, RowHeight));
    QLabel* lbl_FilterYearUnit1 =
        label(this, u"lbl_FilterYearUnit1"_s, twips(4500, rowTop(3), 300, RowHeight), u"年"_s);

    QLabel* lbl_FilterContents = caption(u"lbl_FilterContents"_s, 4, u"内　容"_s);
    // The three combo boxes start empty; their items come only from setLists.
    cmb_FilterContents =
        comboBox(this, u"cmb_FilterContents"_s, twips(BoxLeft, rowTop(4), 3000, RowHeight));
    chk_FilterContentsBlank = blank(u"chk_FilterContentsBlank"_s, 4);
    QLabel* lbl_FilterDisposal = caption(u"lbl_FilterDisposal"_s, 5, u"処　理"_s);
    cmb_FilterDisposal =
        comboBox(this, u"cmb_FilterDisposal"_s, twips(BoxLeft, rowTop(5), 3000, RowHeight));
    chk_FilterDisposalBlank = blank(u"chk_FilterDisposalBlank"_s, 5);
    QLabel* lbl_FilterCharge = caption(u"lbl_FilterCharge"_s, 6, u"担当税理士"_s);
    cmb_FilterCharge =
        comboBox(this, u"cmb_FilterCharge"_s, twips(BoxLeft, rowTop(6), 3000, RowHeight));
    chk_FilterChargeBlank = blank(u"chk_FilterChargeBlank"_s, 6);

    QGroupBox* fra_FilterDevision =
        frame(this, u"fra_FilterDevision"_s, twips(240, rowTop(7), 7920, 660), u"業務区分"_s);
    const std::array<QString, 3> kinds{u"１　号"_s, u"２　号"_s, u"３　号"_s};
    // Check box i sits at 240 + 1440·i inside its frame, so the three land at 240, 1680 and 3120,
    // each 1200 wide.
    for (std::size_t i = 0; i < chk_FilterDevision.size(); ++i)
        chk_FilterDevision[i] =
            checkBox(fra_FilterDevision, indexedName(u"chk_FilterDevision"_s, i),
                     twips(240 + 1440 * static_cast<int>(i), 270, 1200, RowHeight), kinds[i]);

    QGroupBox* fra_FilterClientKind =
        frame(this, u"fra_FilterClientKind"_s, twips(240, 4620, 3900, 660), u"法人・個人"_s);
    // The three options share one frame as parent, which makes them exclusive among themselves and
    // keeps them apart from the attachment options.
    opt_FilterAnyKind = option(fra_FilterClientKind, u"opt_FilterAnyKind"_s,
                               twips(240, 270, 1260, RowHeight), u"指定なし"_s);
    opt_FilterCorporation = option(fra_FilterClientKind, u"opt_FilterCorporation"_s,
                                   twips(1560, 270, 1080, RowHeight), u"法　人"_s);
    opt_FilterIndividual = option(fra_FilterClientKind, u"opt_FilterIndividual"_s,
                                  twips(2700, 270, 1080, RowHeight), u"個　人"_s);
    QGroupBox* fra_FilterAttachment =
        frame(this, u"fra_FilterAttachment"_s, twips(4260, 4620, 3900, 660), u"添付書面"_s);
    opt_FilterAnyAttachment = option(fra_FilterAttachment, u"opt_FilterAnyAttachment"_s,
                                     twips(240, 270, 1260, RowHeight), u"指定なし"_s);
    opt_FilterAttached = option(fra_FilterAttachment, u"opt_FilterAttached"_s,
                                twips(1560, 270, 1080, RowHeight), u"有"_s);
    opt_FilterNotAttached = option(fra_FilterAttachment, u"opt_FilterNotAttached"_s,
                                   twips(2700, 270, 1080, RowHeight), u"無"_s);

    chk_FilterWithDeleted = checkBox(this, u"chk_FilterWithDeleted"_s,
                                     twips(240, 5460, 5000, RowHeight), u"削除したものも含める"_s);

    cmd_FilterClear =
        button(this, u"cmd_FilterClear"_s, twips(240, 6060, 1680, 500), u"条件クリア"_s);
    cmd_FilterApply = button(this, u"cmd_FilterApply"_s, twips(4440, 6060, 1680, 500), u"絞込"_s);
    cmd_FilterClose =
        button(this, u"cmd_FilterClose"_s, twips(6480, 6060, 1680, 500), u"キャンセル"_s);
    // Enter in a box searches, as in every search box; Esc closes.
    cmd_FilterApply->setDefault(true);
    // Apply and Clear run the handlers below. The close button rejects the dialog, as Esc does, so
    // it closes without a search.
    connect(cmd_FilterApply, &QPushButton::clicked, this, &FilterDialog::cmd_FilterApply_Click);
    connect(cmd_FilterClear, &QPushButton::clicked, this, &FilterDialog::cmd_FilterClear_Click);
    connect(cmd_FilterClose, &QPushButton::clicked, this, &QDialog::reject);

    // These are connected before setForm, so a form with a 空欄 box ticked also disables the box
    // that goes with it.
    pairWithBlank(chk_FilterClientBlank, txt_FilterClient);
    pairWithBlank(chk_FilterAddressBlank, txt_FilterAddress);
    pairWithBlank(chk_FilterContentsBlank, cmb_FilterContents);
    pairWithBlank(chk_FilterDisposalBlank, cmb_FilterDisposal);
    pairWithBlank(chk_FilterChargeBlank, cmb_FilterCharge);
    // The dialog starts from an empty SearchForm, the same state that 条件クリア restores.
    setForm(SearchForm());

    // Labels, frames and check boxes take the window colour, so only the captions, options, entry
    // boxes and buttons stand out.
    Controls::setWindowBackground(this, FormColors::Window);
    Controls::setBackground(
        {lbl_FilterIntro,         lbl_FilterDoneEra0,      lbl_FilterDoneTilde,
         lbl_FilterDoneEra1,      lbl_FilterDoneHint,      lbl_FilterYearEra0,
         lbl_FilterYearUnit0,     lbl_FilterYearTilde,     lbl_FilterYearEra1,
         lbl_FilterYearUnit1,     fra_FilterDevision,      fra_FilterClientKind,
         fra_FilterAttachment,    chk_FilterDevision[0],   chk_FilterDevision[1],
         chk_FilterDevision[2],   chk_FilterClientBlank,   chk_FilterAddressBlank,
         chk_FilterContentsBlank, chk_FilterDisposalBlank, chk_FilterChargeBlank,
         chk_FilterWithDeleted},
        FormColors::Window);
    Controls::setBackground({lbl_FilterClient, lbl_FilterAddress, lbl_FilterDone, lbl_FilterYear,
                             lbl_FilterContents, lbl_FilterDisposal, lbl_FilterCharge},
                            FormColors::Label);
    Controls::setBackground({opt_FilterAnyKind, opt_FilterCorporation, opt_FilterIndividual,
                             opt_FilterAnyAttachment, opt_FilterAttached, opt_FilterNotAttached},
                            FormColors::Option);
    Controls::setBackground({txt_FilterClient, txt_FilterAddress, txt_FilterDoneFrom,
                             txt_FilterDoneTo, txt_FilterYearFrom, txt_FilterYearTo,
                             cmb_FilterContents, cmb_FilterDisposal, cmb_FilterCharge},
                            FormColors::Entry);
    Controls::setBackground({cmd_FilterClear, cmd_FilterApply}, FormColors::Command);
    Controls::setBackground(cmd_FilterClose, FormColors::Close);

    // Tab goes down the rows, each box followed by its 空欄 check box. Apply comes before Clear,
    // although Clear stands to its left.
    FormBuilder::setTabOrder(
        {txt_FilterClient,        chk_FilterClientBlank, txt_FilterAddress,
         chk_FilterAddressBlank,  txt_FilterDoneFrom,    txt_FilterDoneTo,
         txt_FilterYearFrom,      txt_FilterYearTo,      cmb_FilterContents,
         chk_FilterContentsBlank, cmb_FilterDisposal,    chk_FilterDisposalBlank,
         cmb_FilterCharge,        chk_FilterChargeBlank, chk_FilterDevision[0],
         chk_FilterDevision[1],   chk_FilterDevision[2], opt_FilterAnyKind,
         opt_FilterCorporation,   opt_FilterIndividual,  opt_FilterAnyAttachment,
         opt_FilterAttached,      opt_FilterNotAttached, chk_FilterWithDeleted,
         cmd_FilterApply,         cmd_FilterClear,       cmd_FilterClose});
    // The client box has the focus when the dialog opens, as it does after a clear or a search
    // that found nothing.
    txt_FilterClient->setFocus(Qt::OtherFocusReason);
}

void FilterDialog::setLists(const QStringList& contents, const QStringList& disposal,
                            const QStringList& charges)
{
    // fillCombo gets each combo's current text along with the new items, taken before the refill.
    const auto fill = [](QComboBox* combo, const QStringList& items) {
        Controls::fillCombo(combo, items, combo->currentText());
    };
    fill(cmb_FilterContents, contents);
    fill(cmb_FilterDisposal, disposal);
    fill(cmb_FilterCharge, charges);
}

SearchForm FilterDialog::form() const
{
    SearchForm f;
    f.client = txt_FilterClient->text();
    f.clientBlank = chk_FilterClientBlank->isChecked();
    f.address = txt_FilterAddress->text();
    f.addressBlank = chk_FilterAddressBlank->isChecked();
    f.doneFrom = txt_FilterDoneFrom->text();
    f.doneTo = txt_FilterDoneTo->text();
    f.yearFrom = txt_FilterYearFrom->text();
    f.yearTo = txt_FilterYearTo->text();
    f.contents = cmb_FilterContents->currentText();
    f.contentsBlank = chk_FilterContentsBlank->isChecked();
    f.disposal = cmb_FilterDisposal->currentText();
    f.disposalBlank = chk_FilterDisposalBlank->isChecked();
    f.charge = cmb_FilterCharge->currentText();
    f.chargeBlank = chk_FilterChargeBlank->isChecked();
    // One flag per 業務区分 check box, in the same order as the boxes in the frame.
    for (std::size_t i = 0; i < f.devision.size(); ++i)
        f.devision[i] = chk_FilterDevision[i]->isChecked();
    // Corporation is tested first, then Individual. If neither is checked, the kind reads as Any,
    // so an unchecked group also means no condition.
    f.clientKind = opt_FilterCorporation->isChecked()  ? SearchConditions::ClientKind::Corporation
                   : opt_FilterIndividual->isChecked() ? SearchConditions::ClientKind::Individual
                                                       : SearchConditions::ClientKind::Any;
    f.attachment = opt_FilterAttached->isChecked()      ? SearchConditions::Attachment::Attached
                   : opt_FilterNotAttached->isChecked() ? SearchConditions::Attachment::NotAttached
                                                        : SearchConditions::Attachment::Any;
    f.includeDeleted = chk_FilterWithDeleted->isChecked();
    return f;
}

void FilterDialog::setForm(const SearchForm& f)
{
    txt_FilterClient->setText(f.client);
    chk_FilterClientBlank->setChecked(f.clientBlank);
    txt_FilterAddress->setText(f.address);
    chk_FilterAddressBlank->setChecked(f.addressBlank);
    txt_FilterDoneFrom->setText(f.doneFrom);
    txt_FilterDoneTo->setText(f.doneTo);
    txt_FilterYearFrom->setText(f.yearFrom);
    txt_FilterYearTo->setText(f.yearTo);
    Controls::setComboText(cmb_FilterContents, f.contents);
    chk_FilterContentsBlank->setChecked(f.contentsBlank);
    Controls::setComboText(cmb_FilterDisposal, f.disposal);
    chk_FilterDisposalBlank->setChecked(f.disposalBlank);
    Controls::setComboText(cmb_FilterCharge, f.charge);
    chk_FilterChargeBlank->setChecked(f.chargeBlank);
    // The same index pairs each flag with its check box, as form() reads them.
    for (std::size_t i = 0; i < f.devision.size(); ++i)
        chk_FilterDevision[i]->setChecked(f.devision[i]);
    using ClientKind = SearchConditions::ClientKind;
    using Attachment = SearchConditions::Attachment;
    (f.clientKind == ClientKind::Corporation  ? opt_FilterCorporation
     : f.clientKind == ClientKind::Individual ? opt_FilterIndividual
                                              : opt_FilterAnyKind)
        ->setChecked(true);
    (f.attachment == Attachment::Attached      ? opt_FilterAttached
     : f.attachment == Attachment::NotAttached ? opt_FilterNotAttached
                                               : opt_FilterAnyAttachment)
        ->setChecked(true);
    // Each option is set with setChecked(true) only; being exclusive within its frame unchecks the
    // other two.
    chk_FilterWithDeleted->setChecked(f.includeDeleted);
}

// Meant for the receiver of searchRequested to call when the conditions match nothing. The refusal
// beeps, and the focus returns to the first box so the conditions can be changed.
void FilterDialog::tellNothingFound()
{
    m_report.refuse(u"条件に合うレコードはありません。\n条件を変えて、もう一度「絞込」を押して"
                    u"下さい。"_s,
                    MessageTitles::Confirm);
    txt_FilterClient->setFocus(Qt::OtherFocusReason);
}

void FilterDialog::cmd_FilterApply_Click()
{
    // form() reads the controls into a SearchForm and conditions() checks it. The result holds
    // either the conditions or a problem that names a field and carries a message.
    const std::variant<SearchConditions, SearchProblem> read = form().conditions();
    if (const auto* problem = std::get_if<SearchProblem>(&read)) {
        // The box named by the problem is marked while the message is shown and then gets the
        // focus. Nothing is emitted.
        m_report.reportOnField(boxOf(problem->field), problem->message, MessageTitles::InputError);
        return;
    }
    // The dialog stays open after emitting, so the user can change the conditions and search
    // again.
    emit searchRequested(std::get<SearchConditions>(read));
}

void FilterDialog::cmd_FilterClear_Click()
{
    // Resetting the form also unticks every 空欄 box, which turns the boxes it disabled back on.
    setForm(SearchForm());
    txt_FilterClient->setFocus(Qt::OtherFocusReason);
}

QWidget* FilterDialog::boxOf(SearchField field) const
{
    // Charge, and any value not listed here, give the charge combo. So a widget is always
    // returned, and reportOnField never falls back to a plain refusal.
    switch (field) {
    case SearchField::Client:
        return txt_FilterClient;
    case SearchField::Address:
        return txt_FilterAddress;
    case SearchField::DoneFrom:
        return txt_FilterDoneFrom;
    case SearchField::DoneTo:
        return txt_FilterDoneTo;
    case SearchField::YearFrom:
        return txt_FilterYearFrom;
    case SearchField::YearTo:
        return txt_FilterYearTo;
    case SearchField::Contents:
        return cmb_FilterContents;
    case SearchField::Disposal:
        return cmb_FilterDisposal;
    case SearchField::Charge:
        break;
    }
    return cmb_FilterCharge;
}

void FilterDialog::pairWithBlank(QCheckBox* blank, QWidget* box)
{
    // The box is the connection's context, so the lambda goes away with it. A ticked 空欄 only greys
    // the box out: form() still reads the box's text alongside the tick.
    connect(blank, &QCheckBox::toggled, box, [box](bool checked) { box->setEnabled(!checked); });
}
