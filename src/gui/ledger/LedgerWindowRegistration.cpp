// New, register and amend: the commands that store what the entry panel holds.
#include "gui/ledger/LedgerWindow.h"

#include "core/maintenance/Registration.h"
#include "core/store/LedgerStore.h"
#include "gui/platform/Controls.h"
#include "gui/platform/MessageTitles.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace Qt::Literals::StringLiterals;

void LedgerWindow::cmd_Addnew_Click()
{
    ClearEntry();
    ClearDevision();
    ResetCombos();
    m_shown.forgetRecord();
    Controls::setOption(m_ui.opt_Corporation, true);
    Controls::setOption(m_ui.opt_Individual, false);
    opt_Corporation_Click();
    Controls::setComboText(m_ui.cmb_Date[0], QStringLiteral("月期"));
    Controls::setComboText(m_ui.cmb_Date[1], QStringLiteral("1"));
    m_ui.cmb_Date[1]->setEnabled(true);
    m_ui.txt_Date[2]->clear();
    Controls::setComboText(m_ui.cmb_Date[3], QStringLiteral("1"));
    Controls::setComboText(m_ui.cmb_Date[5], QStringLiteral("1"));
    Controls::setOption(m_ui.opt_AppendLetter, false);
    Controls::setOption(m_ui.opt_NonAppendLetter, false);
    Controls::setOption(m_ui.opt_Charge[0], false);
    Controls::setOption(m_ui.opt_Charge[1], false);
    applyCommandState(CommandState::NewEntry);
    m_ui.txt_TurnNum->setFocus(Qt::OtherFocusReason);

    if (const std::optional<qint32> count = countDataFile())
        m_shown.setCount(*count);
    m_proposedTurnNum = QString::number(Registration::proposal(m_vars.NewTurnNum, m_shown.count()));
    m_ui.txt_TurnNum->setText(m_proposedTurnNum);
    m_ui.txt_Delete->setText(QStringLiteral("0"));
    RefreshHighlight();
}

void LedgerWindow::cmd_Regist_Click()
{
    if (!ValidateEntry())
        return;
    const std::optional<LedgerRecord> record = recordToWrite();
    if (!record)
        return;
    // Records another program added since 新規 counted them would make the proposed number one
    // of theirs: the count is taken again and the user decides anew.
    const auto numberCheck = Registration::numberCheck(record->TurnNum, m_vars.NewTurnNum);
    // A proposal left as it was is the store's to give: on a shared ledger another desk may
    // have registered under it meanwhile, and the record then takes the next number instead.
    const bool proposed = m_ui.txt_TurnNum->text() == m_proposedTurnNum;
    const std::optional<LedgerStore::Written> written = throughStore<LedgerStore::Written>(
        [&](const QString& agreed) {
            return m_store.registerRecord(
                {*record, m_shown.dataMark(), numberCheck, agreed, proposed});
        },
        [this] { return recountAdvice(); });
    if (!written)
        return;
    LedgerRecord stored = *record;
    if (written->turnNum && *written->turnNum != record->TurnNum) {
        stored.TurnNum = *written->turnNum;
        m_ui.txt_TurnNum->setText(QString::number(stored.TurnNum));
        m_report.tell(Registration::numberTakenNotice(record->TurnNum, stored.TurnNum),
                      MessageTitles::Confirm);
    }
    if (written->dataRecord == 1) {
        m_report.tell(Registration::firstRecordNotice(), MessageTitles::Confirm);
        m_vars.NewTurnNum = static_cast<qint16>(stored.TurnNum);
        m_firstNumberKnown = true;
    }
    // The store wrote these very bytes; the panel now shows them as that record.
    m_shown.registered(*written, stored.toBytes().value());
    applyCommandState(CommandState::Registered);
    // 表示 is the one command left; with 登録 disabled under it, the focus would otherwise run on
    // to 閉じる, where a Space asks about closing the window.
    m_ui.cmd_Show->setFocus(Qt::OtherFocusReason);
}

void LedgerWindow::cmd_Amend_Click()
{
    if (!RequireRecords())
        return;
    if (const std::optional<QString> refusal = amendRefusal()) {
        m_report.refuse(*refusal, MessageTitles::OperationError);
        return;
    }
    const std::optional<LedgerRecord> record = recordToWrite();
    if (!record)
        return;
    // Only the record the panel shows, and only while it holds what the panel read.
    const std::optional<LedgerStore::Written> written = throughStore<LedgerStore::Written>(
        [&](const QString&) {
            return m_store.amendRecord(m_shown.record().number, *record, m_shown.shownRecordMark());
        },
        [] { return u"「表示」ボタンで読み直し、修正するレコードをもう一度選んで下さい。"_s; });
    if (!written)
        return;
    m_shown.recordWritten(record->toBytes().value(), written->mark);
    if (written->backupRecord == 0)
        m_report.tell(u"全期間の履歴に同じ業務のレコードが見つからないため、履歴は修正されません"
                      u"でした。"_s,
                      MessageTitles::ConfirmMessage);
    ClearGrid();
    FillGrid();
    emit recordChanged(
        HistorySubject{LedgerView::current(), m_shown.record().number, m_shown.record().bytes});
}

QString LedgerWindow::recountAdvice()
{
    if (const std::optional<qint32> count = countDataFile())
        m_shown.setCount(*count);
    return Registration::recountAdvice(m_shown.count(), m_vars.NewTurnNum);
}

std::optional<QString> LedgerWindow::amendRefusal() const
{
    if (!m_shown.record().valid)
        return u"修正するレコードが表示されていません。"_s;
    // A year file or the history shown here is not the ledger of the period.
    if (m_shown.record().view != ViewMode::DataView)
        return u"過去のデータは修正できません。「戻　る」ボタンで現在のデータに戻して下さい。"_s;
    return std::nullopt;
}
