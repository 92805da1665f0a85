// 年度更新: the year's book is closed. The data file becomes a year file of the user's choosing
// and is deleted, and the office window opens for the next period.
#include "gui/ledger/LedgerWindow.h"

#include "core/maintenance/OfficeCopy.h"
#include "core/maintenance/Renewal.h"
#include "gui/platform/DialogAnswer.h"
#include "gui/platform/FileDialogComponent.h"
#include "gui/platform/MessageTitles.h"

using namespace Qt::Literals::StringLiterals;

void LedgerWindow::cmd_Renew_Click()
{
    if (!RequireRecords())
        return;
    if (m_report.ask(u"年度更新をするとレコードの追加・削除ができません。\nよろしいですか"_s,
                     MessageTitles::ConfirmMessage) != DialogAnswer::Yes)
        return;
    // A closed year is written once: never over another file, least of all an earlier year.
    const std::optional<QString> chosen =
        m_yearSave.ask(*m_cmnDlog, m_report, m_folder,
                       proposedName(u"処理簿"_s, SavePath::yearLabel(m_state.period), u"dat"_s));
    if (!chosen)
        return;
    const QString& yearPath = *chosen;

    // A write a crash interrupted is settled first, so the year file takes the whole year.
    if (!prepareWrite())
        return;
    // The data file goes only once the year file holds every byte of it.
    const LedgerFile data(m_folder.dataFile());
    if (const Status copied = Renewal::copyYear(data, yearPath); !copied.ok()) {
        reportFailure(copied.reason());
        return;
    }
    m_yearSave.saved(yearPath);
    // The closed year is printed later with the office data of its period: a copy of it goes
    // beside the year file. Without it the year still closes; the user is told.
    const std::optional<QString> officeCopyFailure = writeOfficeCopy(yearPath);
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
    m_shown.setView(ViewMode::DataView);
    showEmptyView();
    applyCommandState(CommandState::Loaded);
    setRangeBoxes(false);

    if (officeCopyFailure)
        reportFailure(*officeCopyFailure);
    close();
    emit yearClosed();
}

std::optional<QString> LedgerWindow::writeOfficeCopy(const QString& yearPath)
{
    Result<OfficeCopy::Outcome> written = OfficeCopy::write(m_folder, yearPath, false);
    if (written.ok() && written.value() == OfficeCopy::Outcome::Occupied) {
        if (m_report.ask(OfficeCopy::replaceQuestion(yearPath), MessageTitles::ConfirmMessage) !=
            DialogAnswer::Yes)
            return std::nullopt;
        written = OfficeCopy::write(m_folder, yearPath, true);
    }
    if (!written.ok())
        return OfficeCopy::failureMessage(yearPath, written.reason());
    return std::nullopt;
}
