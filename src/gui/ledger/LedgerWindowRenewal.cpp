// 年度更新: the year's book is closed. The data file becomes a year file of the user's choosing
// and is deleted, and the office window opens for the next period.
#include "gui/ledger/LedgerWindow.h"

#include "core/maintenance/OfficeCopy.h"
#include "core/store/LedgerFile.h"
#include "gui/platform/DialogAnswer.h"
#include "gui/platform/FileDialogComponent.h"
#include "gui/platform/MessageTitles.h"

#include <QDir>
#include <QFileInfo>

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
    const std::optional<QString> renewed =
        throughStore<QString>([&](const QString&) { return m_store.renew(yearPath); }, {});
    if (!renewed)
        return;
    m_yearSave.saved(yearPath);
    // The closed year is printed later with the office data of its period: a copy of it goes
    // beside the year file, unless the store kept one itself. A store that keeps the year
    // itself still leaves the year file where the user asked for it. Without either the year
    // is closed all the same; the user is told.
    const std::optional<QString> copyFailure =
        m_store.keepsClosedYears() ? writeYearCopy(yearPath) : writeOfficeCopy(yearPath);
    tellRepaired(*renewed);
    showClosedYear();
    if (copyFailure)
        reportFailure(*copyFailure);
    close();
    emit yearClosed();
}

void LedgerWindow::closeForYearClosedElsewhere()
{
    // The message box runs the event loop, where another notice may be read meanwhile.
    if (!isVisible() || m_closingWithoutQuestion)
        return;
    m_closingWithoutQuestion = true;
    m_report.tell(u"他の端末で年度更新が行われました。\n"
                  u"この画面の年度には登録できません。事務所登録の画面に戻ります。"_s,
                  MessageTitles::Confirm);
    close();
    m_closingWithoutQuestion = false;
    emit yearClosed();
}

void LedgerWindow::showClosedYear()
{
    ClearEntry();
    ClearDevision();
    ClearGrid();
    ResetCombos();
    // Should the window stay open, it stands on the new period's book, which is empty, as a
    // window just loaded does: no filter either.
    m_shown.setView(ViewMode::DataView);
    resetFilter();
    showEmptyView();
    applyCommandState(CommandState::Loaded);
    setRangeBoxes(false);
}

std::optional<QString> LedgerWindow::writeYearCopy(const QString& yearPath)
{
    const StoreResult<QByteArray> year =
        m_store.readAll(LedgerView::closedYear(QFileInfo(yearPath).fileName()));
    // Read back and compared, as the year file the files' own 年度更新 writes.
    const Status written = year.ok()
                               ? LedgerFile::writeCopy(yearPath, year.value(), u"サーバーの年度"_s)
                               : Status::failure(year.reason());
    if (written.ok())
        return std::nullopt;
    return u"年度更新は済み、この年度はサーバーの台帳に残っていますが、年度ファイル「%1」を"
           u"保存できませんでした。\n%2\n\n年度ファイルは miltona-ledger server export --years で"
           u"いつでも書き出せます。"_s.arg(QDir::toNativeSeparators(yearPath), written.reason());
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
