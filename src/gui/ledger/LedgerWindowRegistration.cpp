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
    m_shown = ShownRecord();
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
        m_state.RecordCount = *count;
    m_ui.txt_TurnNum->setText(QString::number(qint32(m_vars.NewTurnNum) + m_state.RecordCount));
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
    if (m_dataAsRead && !store.checkAsRead(*m_dataAsRead, lastRecordOf(*m_dataAsRead)).ok()) {
        if (const std::optional<qint32> count = countDataFile())
            m_state.RecordCount = *count;
        reportFailure(store.changedSinceRead() +
                      QStringLiteral("\n今の登録件数は%1件で、次の整理番号は%2です。整理番号を"
                                     "確かめてから、もう一度「登録」を押して下さい。")
                          .arg(m_state.RecordCount)
                          .arg(qint32(m_vars.NewTurnNum) + m_state.RecordCount));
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

    if (m_state.RecordCount == 0) {
        m_report.tell(QStringLiteral("「登録」ボタンを押した後、必ず「表示」ボタンを押して下さい。"
                                     "又、レコードの一番目は削除しないで下さい"),
                      MessageTitles::Confirm);
        m_vars.NewTurnNum = static_cast<qint16>(record.TurnNum);
    }

    const Result<LedgerStore::Written> written = store.registerRecord(record, m_dataAsRead);
    if (!written.ok()) {
        reportFailure(written.reason());
        return;
    }
    tellRepaired(written.value().repaired);
    if (m_dataAsRead) {
        m_dataAsRead->length += LedgerRecord::Size;
        m_dataAsRead->record = record.toBytes().value();
    }

    const qint32 dataRecord = written.value().dataRecord;
    const qint32 backupRecord = written.value().backupRecord;
    m_state.RecordCount = backupRecord;
    m_state.CurrentRecord = static_cast<qint16>(backupRecord);
    // The store wrote these very bytes; the panel now shows them as record dataRecord.
    m_shown = ShownRecord{true, ViewMode::DataView, m_folder.dataFile(),
                          static_cast<qint16>(dataRecord), record.toBytes().value()};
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
    RequireRecords();
    if (m_vars.NoRecordFlag)
        return;
    if (!m_shown.valid) {
        m_report.refuse(QStringLiteral("修正するレコードが表示されていません。"),
                        MessageTitles::OperationError);
        return;
    }
    if (m_shown.viewMode != ViewMode::DataView) {
        m_report.refuse(
            QStringLiteral("過去のデータは修正できません。「戻　る」ボタンで現在のデータに戻して"
                           "下さい。"),
            MessageTitles::OperationError);
        return;
    }
    // A deleted record stays as it was deleted, in the data file and in the history.
    const Result<LedgerRecord> stored = LedgerFile(m_folder.dataFile()).read(m_shown.number);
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
    if (!dataFileUnchanged(m_shown.number, m_shown.bytes,
                           QStringLiteral("「表示」ボタンで読み直し、修正するレコードをもう一度"
                                          "選んで下さい。")))
        return;

    ClearGrid();
    std::optional<LedgerStore::AsRead> asRead = m_dataAsRead;
    if (asRead)
        asRead->record = m_shown.bytes;
    const Result<LedgerStore::Written> written =
        LedgerStore(m_folder).amendRecord(m_shown.number, record, asRead);
    if (!written.ok()) {
        reportFailure(written.reason());
        FillGrid();
        return;
    }
    tellRepaired(written.value().repaired);
    m_shown.bytes = record.toBytes().value();
    if (written.value().backupRecord == 0)
        m_report.tell(QStringLiteral("全期間の履歴に同じ業務のレコードが見つからないため、"
                                     "履歴は修正されませんでした。"),
                      MessageTitles::ConfirmMessage);
    FillGrid();
}
