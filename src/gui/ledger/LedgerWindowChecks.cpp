// How the ledger window reports what is wrong with an entry: a beep, the message, and for a
// field the marking colour while the message is on screen, then the focus.
#include "gui/ledger/LedgerWindow.h"

#include "core/entry/EntryValidation.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

bool LedgerWindow::ValidateEntry()
{
    const std::optional<EntryProblem> problem = ::ValidateEntry(readForm(), m_state.period);
    if (problem)
        reportProblem(*problem);
    return !problem;
}

void LedgerWindow::reportProblem(const EntryProblem& problem)
{
    m_report.reportOnField(controlOf(problem.field), problem.message, problem.title());
}

QWidget* LedgerWindow::controlOf(EntryField field) const
{
    switch (field) {
    case EntryField::None:
    case EntryField::Delete: // hidden: there is nothing to point at
        return nullptr;
    case EntryField::TurnNum:
        return m_ui.txt_TurnNum;
    case EntryField::EntrustAddr:
        return m_ui.txt_Entrust_0;
    case EntryField::EntrustName:
        return m_ui.txt_Entrust_1;
    case EntryField::WorkYear:
        return m_ui.txt_Date[0];
    case EntryField::WorkMonth:
        return m_ui.cmb_Date[1];
    case EntryField::WorkYearUnit:
        return m_ui.cmb_Date[0];
    case EntryField::WorkContents:
        return m_ui.cmb_Contents;
    case EntryField::WorkDisposal:
        return m_ui.cmb_Disposal;
    case EntryField::DoneYear:
        return m_ui.txt_Date[1];
    case EntryField::DoneMonth:
        return m_ui.cmb_Date[2];
    case EntryField::DoneDay:
        return m_ui.cmb_Date[4];
    case EntryField::ProxyYear:
        return m_ui.txt_Date[2];
    case EntryField::ProxyMonth:
        return m_ui.cmb_Date[3];
    case EntryField::ProxyDay:
        return m_ui.cmb_Date[5];
    case EntryField::ChargeName:
        return m_ui.cmb_ChargeNm;
    case EntryField::Remarks:
        return m_ui.txt_RemarksColumn;
    }
    return nullptr;
}
