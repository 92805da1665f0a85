// New, register and amend: the commands that store what the entry panel holds.
#include "gui/ledger/LedgerWindow.h"

#include "core/entry/EntryRecord.h"
#include "core/maintenance/ReferenceNumbers.h"
#include "core/store/LedgerFile.h"
#include "core/store/LedgerStore.h"
#include "core/store/NumberText.h"
#include "gui/platform/Controls.h"
#include "gui/platform/DialogAnswer.h"
#include "gui/platform/MessageTitles.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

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
    m_ui.txt_TurnNum->setText(QString::number(qint32(m_vars.NewTurnNum) + m_shown.count()));
    m_ui.txt_Delete->setText(QStringLiteral("0"));
    RefreshHighlight();
}

std::optional<LedgerRecord> LedgerWindow::recordToWrite()
{
    auto built = ReadEntry(readForm());
    if (const auto* problem = std::get_if<EntryProblem>(&built)) {
        reportProblem(*problem);
        return std::nullopt;
    }
    if (!prepareWrite())
        return std::nullopt;
    return std::get<LedgerRecord>(std::move(built));
}

void LedgerWindow::cmd_Regist_Click()
{
    if (!ValidateEntry())
        return;
    const std::optional<LedgerRecord> built = recordToWrite();
    if (!built)
        return;
    const LedgerRecord& record = *built;
    const LedgerStore store(m_folder);
    // Records another program added since 新規 counted them would make the proposed number
    // one of theirs: the count is taken again and the user decides anew.
    if (const std::optional<LedgerStore::AsRead>& asRead = m_shown.dataAsRead();
        asRead && !store.checkAsRead(*asRead, lastRecordOf(*asRead)).ok()) {
        if (const std::optional<qint32> count = countDataFile())
            m_shown.setCount(*count);
        reportFailure(store.changedSinceRead() +
                      QStringLiteral("\n今の登録件数は%1件で、次の整理番号は%2です。整理番号を"
                                     "確かめてから、もう一度「登録」を押して下さい。")
                          .arg(m_shown.count())
                          .arg(qint32(m_vars.NewTurnNum) + m_shown.count()));
        return;
    }
    if (!confirmMissingHistory())
        return;
    const Result<qint32> dataCount = LedgerFile(m_folder.dataFile()).count();
    if (!dataCount.ok()) {
        reportFailure(dataCount.reason());
        return;
    }
    // Both files take the record or neither does, so a full one stops the registration before
    // anything is written.
    if (dataCount.value() >= LedgerFile::MaxRecords) {
        m_report.refuse(
            QStringLiteral("業務処理簿のレコードが上限の%1件に達しているため、登録できません。")
                .arg(LedgerFile::MaxRecords),
            MessageTitles::OperationError);
        return;
    }
    if (!confirmReferenceNumber(record, dataCount.value()))
        return;
    const Result<bool> historyFull = store.historyFull();
    if (!historyFull.ok()) {
        reportFailure(historyFull.reason());
        return;
    }
    if (historyFull.value() && !setHistoryAside())
        return;

    if (m_shown.count() == 0) {
        m_report.tell(QStringLiteral("「登録」ボタンを押した後、必ず「表示」ボタンを押して下さい。"
                                     "又、レコードの一番目は削除しないで下さい"),
                      MessageTitles::Confirm);
        m_vars.NewTurnNum = static_cast<qint16>(record.TurnNum);
    }

    const Result<LedgerStore::Written> written = store.registerRecord(record, m_shown.dataAsRead());
    if (!written.ok()) {
        reportFailure(written.reason());
        return;
    }
    tellRepaired(written.value().repaired);
    // The store wrote these very bytes; the panel now shows them as that record.
    m_shown.registered(written.value().dataRecord, written.value().backupRecord,
                       record.toBytes().value());
    applyCommandState(CommandState::Registered);
    // 表示 is the one command left; with 登録 disabled under it, the focus would otherwise run on
    // to 閉じる, where a Space asks about closing the window.
    m_ui.cmd_Show->setFocus(Qt::OtherFocusReason);
}

bool LedgerWindow::confirmReferenceNumber(const LedgerRecord& record, qint32 dataCount)
{
    // Deletion finds a record by its number, so a number carried twice, or a gap that breaks
    // the run, is the user's choice and not a slip of the keyboard.
    const Result<QByteArray> records =
        dataCount > 0 ? LedgerFile(m_folder.dataFile()).readRecordsBytes(1, dataCount)
                      : Result<QByteArray>::success(QByteArray());
    if (!records.ok()) {
        reportFailure(records.reason());
        return false;
    }
    const std::optional<QString> question = ReferenceNumbers::registrationQuestion(
        records.value(), record.TurnNum, qint64(m_vars.NewTurnNum) + dataCount);
    if (!question)
        return true;
    m_dialogs.beep();
    if (m_report.ask(*question, MessageTitles::ConfirmMessage, Dialogs::Buttons::YesNoDefaultNo) ==
        DialogAnswer::Yes)
        return true;
    m_ui.txt_TurnNum->setFocus(Qt::OtherFocusReason);
    m_ui.txt_TurnNum->selectAll();
    return false;
}

void LedgerWindow::cmd_Amend_Click()
{
    if (!RequireRecords())
        return;
    if (!m_shown.record().valid) {
        m_report.refuse(QStringLiteral("修正するレコードが表示されていません。"),
                        MessageTitles::OperationError);
        return;
    }
    if (m_shown.record().view != ViewMode::DataView) {
        m_report.refuse(
            QStringLiteral("過去のデータは修正できません。「戻　る」ボタンで現在のデータに戻して"
                           "下さい。"),
            MessageTitles::OperationError);
        return;
    }
    // A deleted record stays as it was deleted, in the data file and in the history.
    const Result<LedgerRecord> stored =
        LedgerFile(m_folder.dataFile()).read(m_shown.record().number);
    if (!stored.ok()) {
        reportFailure(stored.reason());
        return;
    }
    if (stored.value().Deleted != 0) {
        m_report.refuse(LedgerStore::deletedNotAmendable(), MessageTitles::OperationError);
        return;
    }
    const std::optional<LedgerRecord> built = recordToWrite();
    if (!built)
        return;
    const LedgerRecord& record = *built;
    if (!dataFileUnchanged(m_shown.record().number, m_shown.record().bytes,
                           QStringLiteral("「表示」ボタンで読み直し、修正するレコードをもう一度"
                                          "選んで下さい。")))
        return;

    ClearGrid();
    const std::optional<LedgerStore::AsRead> asRead =
        m_shown.dataAsReadHolding(m_shown.record().bytes);
    const Result<LedgerStore::Written> written =
        LedgerStore(m_folder).amendRecord(m_shown.record().number, record, asRead);
    if (!written.ok()) {
        reportFailure(written.reason());
        FillGrid();
        return;
    }
    tellRepaired(written.value().repaired);
    m_shown.recordWritten(record.toBytes().value());
    if (written.value().backupRecord == 0)
        m_report.tell(QStringLiteral("全期間の履歴に同じ業務のレコードが見つからないため、"
                                     "履歴は修正されませんでした。"),
                      MessageTitles::ConfirmMessage);
    FillGrid();
}
