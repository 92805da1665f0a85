// New, register and amend: the commands that store what the entry panel holds.
#include "gui/ledger/LedgerWindow.h"

#include "core/entry/EntryRecord.h"
#include "core/store/LedgerFile.h"
#include "core/store/NumberText.h"
#include "gui/platform/Controls.h"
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

void LedgerWindow::cmd_Regist_Click()
{
    if (!ValidateEntry())
        return;
    const auto built = ReadEntry(readForm());
    if (const auto* problem = std::get_if<EntryProblem>(&built)) {
        reportProblem(*problem);
        return;
    }
    const LedgerRecord& record = std::get<LedgerRecord>(built);

    const LedgerFile data(m_folder.dataFile());
    const LedgerFile backup(m_folder.backupFile());
    const Result<qint32> dataCount = data.count();
    const Result<qint32> backupCount = backup.count();
    for (const auto* counted : {&dataCount, &backupCount}) {
        if (!counted->ok()) {
            reportFailure(counted->reason());
            return;
        }
    }
    // Both files take the record or neither does, so a full one stops the registration before
    // anything is written.
    if (dataCount.value() >= LedgerFile::MaxRecords ||
        backupCount.value() >= LedgerFile::MaxRecords) {
        m_report.refuse(
            QStringLiteral("業務処理簿のレコードが上限の%1件に達しているため、登録できません。")
                .arg(LedgerFile::MaxRecords),
            MessageTitles::OperationError);
        return;
    }

    if (m_state.RecordCount == 0) {
        m_report.tell(QStringLiteral("「登録」ボタンを押した後、必ず「表示」ボタンを押して下さい。"
                                     "又、レコードの一番目は削除しないで下さい"),
                      MessageTitles::Confirm);
        m_vars.NewTurnNum = static_cast<qint16>(record.TurnNum);
    }

    const qint32 dataRecord = dataCount.value() + 1;
    if (const Status written = data.write(dataRecord, record); !written.ok()) {
        reportFailure(written.reason());
        return;
    }
    const qint32 backupRecord = backupCount.value() + 1;
    if (const Status written = backup.write(backupRecord, record); !written.ok()) {
        // The history must hold every registered record: take the new one back out of the data
        // file rather than leave the two files disagreeing.
        const Status undone = data.cutBackTo(dataCount.value());
        reportFailure(undone.ok() ? written.reason()
                                  : written.reason() + QLatin1Char('\n') + undone.reason());
        return;
    }

    m_state.RecordCount = backupRecord;
    m_state.CurrentRecord = static_cast<qint16>(backupRecord);
    m_shown =
        ShownRecord{true, ViewMode::DataView, m_folder.dataFile(), static_cast<qint16>(dataRecord)};
    applyCommandState(CommandState::Registered);
    // 表示 is the one command left; with 登録 disabled under it, the focus would otherwise run on
    // to 閉じる, where a Space asks about closing the window.
    m_ui.cmd_Show->setFocus(Qt::OtherFocusReason);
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
    const auto built = ReadEntry(readForm());
    if (const auto* problem = std::get_if<EntryProblem>(&built)) {
        reportProblem(*problem);
        return;
    }
    const LedgerRecord& record = std::get<LedgerRecord>(built);

    ClearGrid();
    const LedgerFile data(m_folder.dataFile());
    const LedgerFile backup(m_folder.backupFile());
    const qint16 n = m_shown.number;
    const Result<LedgerRecord> old = data.read(n);
    if (!old.ok()) {
        reportFailure(old.reason());
        FillGrid();
        return;
    }

    // After a year-end renewal the backup runs ahead of the data file by the records of the
    // closed periods. The backup record is replaced only when it still holds the same
    // engagement, so a record of an earlier period is never overwritten.
    const Result<qint32> dataCount = data.count();
    const Result<qint32> backupCount = backup.count();
    for (const auto* counted : {&dataCount, &backupCount}) {
        if (!counted->ok()) {
            reportFailure(counted->reason());
            FillGrid();
            return;
        }
    }
    qint32 backupRecord = 0;
    const qint32 candidate = n + (backupCount.value() - dataCount.value());
    if (candidate >= 1 && candidate <= backupCount.value()) {
        const Result<LedgerRecord> held = backup.read(candidate);
        if (!held.ok()) {
            reportFailure(held.reason());
            FillGrid();
            return;
        }
        LedgerRecord compared = held.value();
        compared.Deleted = old.value().Deleted;
        if (compared == old.value())
            backupRecord = candidate;
    }

    if (const Status written = data.write(n, record); !written.ok()) {
        reportFailure(written.reason());
        FillGrid();
        return;
    }
    if (backupRecord > 0) {
        if (const Status written = backup.write(backupRecord, record); !written.ok()) {
            const Status restored = data.write(n, old.value());
            reportFailure(restored.ok() ? written.reason()
                                        : written.reason() + QLatin1Char('\n') + restored.reason());
        }
    } else {
        m_report.tell(QStringLiteral("全期間の履歴に同じ業務のレコードが見つからないため、"
                                     "履歴は修正されませんでした。"),
                      MessageTitles::ConfirmMessage);
    }
    FillGrid();
}
