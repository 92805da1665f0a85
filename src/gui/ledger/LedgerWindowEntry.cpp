// The ledger window's entry panel: moving a record into its controls and back, resetting it,
// the client-type options and the certificate question.
#include "gui/ledger/LedgerWindow.h"

#include "core/entry/EntryTextLimit.h"
#include "gui/platform/Controls.h"
#include "gui/platform/DialogAnswer.h"
#include "gui/platform/InputLimit.h"
#include "gui/platform/MessageTitles.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>

namespace {

// Any stored value other than 0 and LedgerRecord::Ticked shows as greyed. A stray value such as 7
// therefore appears partly checked, and checkValueOf then stores it back as 2.
Qt::CheckState checkStateOf(qint16 value)
{
    if (value == 0)
        return Qt::Unchecked;
    return value == LedgerRecord::Ticked ? Qt::Checked : Qt::PartiallyChecked;
}

// The stored values of a check box: 0 not ticked, 1 ticked, 2 greyed.
qint16 checkValueOf(Qt::CheckState state)
{
    // PartiallyChecked breaks out to the final return of 2. That return also covers any state
    // outside the three enumerators.
    switch (state) {
    case Qt::Unchecked:
        return 0;
    case Qt::Checked:
        return LedgerRecord::Ticked;
    case Qt::PartiallyChecked:
        break;
    }
    return 2;
}

} // namespace

// Each text box takes no more than its field keeps, so what is typed is what is stored.
void LedgerWindow::limitTextBoxes()
{
    // EntryTextLimit::of must give a limit for every field listed here, because the optional is
    // dereferenced without a check. controlOf turns each field into the box that gets the limit.
    for (EntryField field :
         {EntryField::EntrustAddr, EntryField::EntrustName, EntryField::WorkYearUnit,
          EntryField::WorkContents, EntryField::WorkDisposal, EntryField::ChargeName,
          EntryField::Remarks}) {
        const std::optional<EntryTextLimit> limit = EntryTextLimit::of(field);
        // When a typed or pasted text is too long, InputLimit calls back here. The box is then
        // marked and reported through reportOnField with the input-error title, just as a
        // validation problem is.
        InputLimit::apply(controlOf(field), {limit->bytes, limit->pasteMessage()}, m_dialogs,
                          [this](QWidget* box, const QString& message) {
                              m_report.reportOnField(box, message, MessageTitles::InputError);
                          });
    }
}

// Reads one record, number n, of the file the window shows. On a failed read it reports and
// returns false, leaving m_shown and the panel untouched. Callers such as cmd_Delete_Click stop on
// false.
bool LedgerWindow::ShowRecord(qint32 n)
{
    const StoreResult<QByteArray> read = m_store.readRecords(m_shown.ledgerView(), n, 1);
    if (!read.ok()) {
        reportFailure(read.reason());
        return false;
    }
    // m_shown keeps the bytes as read. After a failed deletion write, cmd_Delete_Click puts back
    // the deletion flag from these bytes.
    m_shown.showRecord(n, read.value());
    showInPanel(LedgerRecord::fromBytes(read.value()));
    return true;
}

void LedgerWindow::showInPanel(const LedgerRecord& record)
{
    // Texts are shown without their pad spaces: a cursor put at the end of a text lands after
    // its last character, where typing goes on, not after spaces the field cuts off. Storing
    // pads them again, so an unchanged record is stored as the same bytes.
    m_ui.txt_TurnNum->setText(QString::number(record.TurnNum));
    m_ui.txt_Delete->setText(QString::number(record.Deleted));
    // The number of check boxes sets the loop's bound, so the record's Devision array is indexed
    // with the boxes' positions.
    for (size_t i = 0; i < m_ui.chkDevision.size(); ++i)
        m_ui.chkDevision[i]->setCheckState(checkStateOf(record.Devision[i]));
    // Selecting a client type from the record behaves as the user's click does; the closing
    // month and the unit are filled afterwards so the stored values win over its defaults.
    Controls::setOption(m_ui.opt_Corporation, record.IsCorporation != 0);
    // opt_Corporation_Click enables the work-month box and sets it to 1 with unit 月期. For a
    // corporation whose WorkMonth is 3, the month box shows 1 for a moment and then 3 once the
    // month is set below.
    if (record.IsCorporation != 0)
        opt_Corporation_Click();
    // If both flags are nonzero, both clicks run. SetYearBasis runs last, so it leaves the month
    // box disabled, yet the stored month is still written into it below.
    Controls::setOption(m_ui.opt_Individual, record.IsIndividual != 0);
    if (record.IsIndividual != 0)
        opt_Individual_Click();
    Controls::setMultiLineText(m_ui.txt_Entrust_0, LedgerRecord::unpadded(record.EntrustAddr));
    Controls::setLineText(m_ui.txt_Entrust_1, LedgerRecord::unpadded(record.EntrustName));
    // Numbers are shown with QString::number, so a stored 0 shows as "0", not as an empty box.
    m_ui.txt_Date[0]->setText(QString::number(record.WorkYear));
    Controls::setComboText(m_ui.cmb_Date[1], QString::number(record.WorkMonth));
    Controls::setComboText(m_ui.cmb_Date[0], LedgerRecord::unpadded(record.WorkYearUnit));
    Controls::setComboText(m_ui.cmb_Contents, LedgerRecord::unpadded(record.WorkContents));
    Controls::setComboText(m_ui.cmb_Disposal, LedgerRecord::unpadded(record.WorkDisposal));
    m_ui.txt_Date[1]->setText(QString::number(record.DoneYear));
    Controls::setComboText(m_ui.cmb_Date[2], QString::number(record.DoneMonth));
    Controls::setComboText(m_ui.cmb_Date[4], QString::number(record.DoneDay));
    Controls::setOption(m_ui.opt_AppendLetter, record.AppendLetter != 0);
    Controls::setOption(m_ui.opt_NonAppendLetter, record.NonAppendLetter != 0);
    m_ui.txt_Date[2]->setText(QString::number(record.ProxyYear));
    Controls::setComboText(m_ui.cmb_Date[3], QString::number(record.ProxyMonth));
    Controls::setComboText(m_ui.cmb_Date[5], QString::number(record.ProxyDay));
    Controls::setOption(m_ui.opt_Charge[0], record.Charge[0] != 0);
    Controls::setOption(m_ui.opt_Charge[1], record.Charge[1] != 0);
    Controls::setComboText(m_ui.cmb_ChargeNm, LedgerRecord::unpadded(record.ChargeName));
    Controls::setMultiLineText(m_ui.txt_RemarksColumn, LedgerRecord::unpadded(record.Remarks));
}

// Every control's text is copied as typed, with no parsing. ::ValidateEntry checks it in
// ValidateEntry. Each field must be read from the same control that controlOf names for it, so
// that a problem marks the box that was read.
EntryForm LedgerWindow::readForm() const
{
    EntryForm form;
    form.TurnNum = m_ui.txt_TurnNum->text();
    form.Delete = m_ui.txt_Delete->text();
    // A greyed box is read as 2 and an unknown state also falls to 2, both through checkValueOf.
    for (size_t i = 0; i < m_ui.chkDevision.size(); ++i)
        form.Devision[i] = checkValueOf(m_ui.chkDevision[i]->checkState());
    form.Corporation = m_ui.opt_Corporation->isChecked();
    form.Individual = m_ui.opt_Individual->isChecked();
    form.EntrustAddr = Controls::multiLineText(m_ui.txt_Entrust_0);
    form.EntrustName = m_ui.txt_Entrust_1->text();
    form.WorkYear = m_ui.txt_Date[0]->text();
    form.WorkMonth = m_ui.cmb_Date[1]->currentText();
    form.WorkYearUnit = m_ui.cmb_Date[0]->currentText();
    form.WorkContents = m_ui.cmb_Contents->currentText();
    form.WorkDisposal = m_ui.cmb_Disposal->currentText();
    form.DoneYear = m_ui.txt_Date[1]->text();
    form.DoneMonth = m_ui.cmb_Date[2]->currentText();
    form.DoneDay = m_ui.cmb_Date[4]->currentText();
    form.AppendLetter = m_ui.opt_AppendLetter->isChecked();
    form.NonAppendLetter = m_ui.opt_NonAppendLetter->isChecked();
    form.ProxyYear = m_ui.txt_Date[2]->text();
    form.ProxyMonth = m_ui.cmb_Date[3]->currentText();
    form.ProxyDay = m_ui.cmb_Date[5]->currentText();
    form.Charge[0] = m_ui.opt_Charge[0]->isChecked();
    form.Charge[1] = m_ui.opt_Charge[1]->isChecked();
    form.ChargeName = m_ui.cmb_ChargeNm->currentText();
    form.Remarks = Controls::multiLineText(m_ui.txt_RemarksColumn);
    return form;
}

// Only the text boxes and the two find boxes are emptied here. Check boxes and combos are reset by
// ClearDevision and ResetCombos. The deletion box is hidden as well as emptied.
void LedgerWindow::ClearEntry()
{
    m_ui.txt_TurnNum->clear();
    m_ui.txt_Delete->clear();
    m_ui.txt_Delete->hide();
    m_ui.txt_Entrust_0->clear();
    m_ui.txt_Entrust_1->clear();
    m_ui.txt_find[0]->clear();
    m_ui.txt_find[1]->clear();
    for (QLineEdit* year : m_ui.txt_Date)
        year->clear();
    m_ui.txt_RemarksColumn->clear();
}

void LedgerWindow::ClearDevision()
{
    for (QCheckBox* box : m_ui.chkDevision)
        box->setCheckState(Qt::Unchecked);
}

void LedgerWindow::ResetCombos()
{
    // Indices 2 to 5 are the done and proxy months and days. The work month and unit, cmb_Date[1]
    // and [0], are left to SetYearBasis or opt_Corporation_Click.
    for (int i : {2, 3, 4, 5})
        Controls::setComboText(m_ui.cmb_Date[static_cast<size_t>(i)], QStringLiteral("1"));
    Controls::setComboText(m_ui.cmb_Contents, QString());
    Controls::setComboText(m_ui.cmb_Disposal, QString());
    Controls::setComboText(m_ui.cmb_ChargeNm, QString());
}

// The work month is emptied and disabled, and the unit becomes 年分. opt_Corporation_Click is the
// call that enables the month box again.
void LedgerWindow::SetYearBasis()
{
    Controls::setComboText(m_ui.cmb_Date[1], QString());
    m_ui.cmb_Date[1]->setEnabled(false);
    Controls::setComboText(m_ui.cmb_Date[0], QStringLiteral("年分"));
}

void LedgerWindow::opt_Corporation_Click()
{
    m_ui.cmb_Date[1]->setEnabled(true);
    Controls::setComboText(m_ui.cmb_Date[1], QStringLiteral("1"));
    Controls::setComboText(m_ui.cmb_Date[0], QStringLiteral("月期"));
}

void LedgerWindow::opt_Individual_Click()
{
    SetYearBasis();
}

// On Yes the done date is copied into the proxy date: done year 5, month 4, day 10 gives proxy 5,
// 4, 10. On any other answer the three proxy boxes are set to "0".
void LedgerWindow::cmb_Date4_LostFocus()
{
    if (m_dialogs.messageBox(this, QStringLiteral("税務代理権限証書を提出しましたか。"),
                             Dialogs::Buttons::YesNo, Dialogs::Icon::Warning,
                             QStringLiteral("税務代理権限証書の確認")) == DialogAnswer::Yes) {
        m_ui.txt_Date[2]->setText(m_ui.txt_Date[1]->text());
        Controls::setComboText(m_ui.cmb_Date[3], m_ui.cmb_Date[2]->currentText());
        Controls::setComboText(m_ui.cmb_Date[5], m_ui.cmb_Date[4]->currentText());
        return;
    }
    m_ui.txt_Date[2]->setText(QStringLiteral("0"));
    Controls::setComboText(m_ui.cmb_Date[3], QStringLiteral("0"));
    Controls::setComboText(m_ui.cmb_Date[5], QStringLiteral("0"));
}

bool LedgerWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_ui.cmb_Date[4] && event->type() == QEvent::FocusOut) {
        // Leaving the box asks once. Opening its own list, another window taking over, or the
        // question's own box taking the focus is not leaving it.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (!m_askingCertificate && reason != Qt::PopupFocusReason &&
            reason != Qt::ActiveWindowFocusReason) {
            // The flag is set around the call, so a FocusOut that arrives while the question is
            // open is ignored rather than asked again.
            m_askingCertificate = true;
            cmb_Date4_LostFocus();
            m_askingCertificate = false;
        }
    }
    // The base class gets every event, so this filter never consumes the FocusOut; the combo still
    // handles it as usual.
    return QWidget::eventFilter(watched, event);
}
