// 年度更新: the year's book is closed. The data file becomes a year file of the user's choosing
// and is deleted, and the office window opens for the next period.
#include "gui/ledger/LedgerWindow.h"

#include "core/maintenance/OwnFiles.h"
#include "core/maintenance/Renewal.h"
#include "gui/platform/DialogAnswer.h"
#include "gui/platform/FileDialogComponent.h"
#include "gui/platform/MessageTitles.h"

using namespace Qt::Literals::StringLiterals;

void LedgerWindow::cmd_Renew_Click()
{
    RequireRecords();
    if (m_vars.NoRecordFlag)
        return;
    if (m_report.ask(u"年度更新をするとレコードの追加・削除ができません。\nよろしいですか"_s,
                     MessageTitles::ConfirmMessage) != DialogAnswer::Yes)
        return;
    m_cmnDlog->setDialogTitle(u"Dataの保存"_s);
    m_cmnDlog->setFilter(u"datﾃﾞｰﾀ(*.dat)|*.dat"_s);
    if (m_cmnDlog->ShowSave() == FileDialogComponent::Outcome::Cancelled)
        return;
    const QString yearPath = m_cmnDlog->fileName();
    if (const std::optional<QString> refusal =
            OwnFiles::refusal(yearPath, m_folder, u"年度ファイル"_s)) {
        m_report.refuse(*refusal, MessageTitles::OperationError);
        return;
    }

    // A write a crash interrupted is settled first, so the year file takes the whole year.
    if (!prepareWrite())
        return;
    // The data file goes only once the year file holds every byte of it.
    const LedgerFile data(m_folder.dataFile());
    if (const Status copied = Renewal::copyYear(data, yearPath); !copied.ok()) {
        reportFailure(copied.reason());
        return;
    }
    const Result<QString> removed = Renewal::removeDataFile(data, yearPath);
    if (!removed.ok()) {
        reportFailure(removed.reason());
        return;
    }
    tellRepaired(removed.value());

    ClearEntry();
    ClearDevision();
    ClearGrid();
    ResetCombos();
    // Should the window stay open, it stands on the new period's book, which is empty.
    m_vars.ViewMode = ViewMode::DataView;
    showEmptyView();
    applyCommandState(CommandState::Loaded);
    setRangeBoxes(false);

    close();
    emit yearClosed();
}
