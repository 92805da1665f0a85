// 読　込(一期間), 読　込(全期間) and their 戻　る: the window shows a year file or the backup
// file's history of every period instead of the data file, and comes back to the data file.
#include "gui/ledger/LedgerWindow.h"

#include "core/maintenance/Views.h"
#include "gui/platform/FileDialogComponent.h"
#include "gui/platform/ListGrid.h"
#include "gui/platform/MessageTitles.h"

#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

namespace {

const QColor Unmarked(255, 255, 255);

} // namespace

void LedgerWindow::cmd_Open_Click()
{
    const std::optional<QString> path =
        m_store.keepsClosedYears() ? chooseKeptYear() : chooseYearFile();
    if (!path)
        return;
    emptyWindow();
    m_shown.setYearFile(*path);
    if (!openView(ViewMode::YearFileView)) {
        backToDataView();
        return;
    }
    // A sifted list has its first row marked already.
    if (!m_shown.isFiltered())
        RefreshHighlight();
    applyCommandState(CommandState::YearFileOpened);
}

std::optional<QString> LedgerWindow::chooseKeptYear()
{
    const StoreResult<QStringList> names = m_store.closedYears();
    if (!names.ok()) {
        reportFailure(names.reason());
        return std::nullopt;
    }
    if (names.value().isEmpty()) {
        m_report.refuse(u"サーバーの台帳には、年度更新で閉じた年度がまだありません。"_s,
                        MessageTitles::OperationError);
        return std::nullopt;
    }
    const QString typed =
        m_dialogs.inputBox(this, Views::yearChoicePrompt(names.value()), u"Dataの読込"_s);
    const Result<std::optional<QString>> chosen = Views::chosenYear(typed, names.value());
    if (!chosen.ok()) {
        m_report.refuse(chosen.reason() + u"\n画面は読込の前の表示のままです。"_s,
                        MessageTitles::InputError);
        return std::nullopt;
    }
    return chosen.value();
}

std::optional<QString> LedgerWindow::chooseYearFile()
{
    m_cmnDlog->setCancelError(true);
    m_cmnDlog->setDialogTitle(u"Dataの読込"_s);
    m_cmnDlog->setFilter(u"datﾃﾞｰﾀ(*.dat)|*.dat"_s);
    // Its own start: where a year file was last opened, else where the last one was closed.
    m_cmnDlog->setFileName((m_openFolder.isEmpty() ? m_yearSave.startFolder() : m_openFolder) +
                           u'/');
    // The file is chosen and checked before the window lets go of what it shows: after a cancel
    // or a refused name the window still shows its file, its records and its commands, so no
    // command can take an emptied list for the ledger.
    if (m_cmnDlog->ShowOpen() == FileDialogComponent::Outcome::Cancelled)
        return std::nullopt;
    const QString path = m_cmnDlog->fileName();
    if (const std::optional<QString> refusal = Views::openRefusal(path)) {
        m_report.refuse(*refusal + u"\n画面は読込の前の表示のままです。"_s,
                        MessageTitles::OperationError);
        return std::nullopt;
    }
    m_openFolder = QFileInfo(path).absolutePath();
    return path;
}

void LedgerWindow::cmd_Return_Click()
{
    backToDataView();
}

void LedgerWindow::cmd_AllOpen_Click()
{
    emptyWindow();
    // A history that has gone beside the data file's records is reported by the store, not made
    // anew empty behind the user's back (registration asks before it starts one).
    if (!openView(ViewMode::AllPeriodsView)) {
        backToDataView();
        return;
    }
    applyCommandState(CommandState::AllPeriodsOpened);
}

void LedgerWindow::cmd_Back_Click()
{
    backToDataView();
}

void LedgerWindow::backToDataView()
{
    emptyWindow();
    openDataView();
    applyCommandState(CommandState::DataViewReturned);
}

void LedgerWindow::emptyWindow()
{
    ClearEntry();
    ClearGrid();
    ClearDevision();
    ResetCombos();
    m_shown.forgetRecord();
}

void LedgerWindow::showEmptyView()
{
    m_shown.setCount(0);
    FillGrid();
    // The one body row of an empty list carries no mark of the file shown before.
    paintRow(1, Unmarked);
    m_shown.setCurrent(0);
}

bool LedgerWindow::openView(ViewMode mode)
{
    m_shown.setView(mode);
    const std::optional<qint32> count = countView(m_shown.ledgerView());
    if (!count || *count < 1) {
        showEmptyView();
        return count.has_value();
    }
    m_shown.setCount(*count);
    m_shown.setCurrent(1);
    // A sifted list goes on in the view: its first row is shown, not record 1.
    if (m_shown.isFiltered()) {
        FillGrid();
        showFirstShownRow();
        return true;
    }
    ShowRecord(1);
    FillGrid();
    return true;
}

void LedgerWindow::openDataView()
{
    m_shown.setView(ViewMode::DataView);
    m_shown.setCount(countDataFile().value_or(0));
    if (m_shown.count() < 1) {
        showEmptyView();
        return;
    }
    if (m_shown.isFiltered()) {
        FillGrid();
        showFirstShownRow();
        return;
    }
    ShowRecord(1);
    FillGrid();
    RefreshHighlight();
    // The cursor on the first live row; in a file whose first rows are all deleted, on record 1,
    // which the panel shows.
    m_shown.setCurrent(m_shown.firstLive().value_or(1));
}

std::optional<qint32> LedgerWindow::countShownFile()
{
    // A year-file view whose open dialog was cancelled before any file was chosen shows nothing.
    if (m_shown.view() == ViewMode::YearFileView && m_shown.yearFile().isEmpty())
        return 0;
    return countView(m_shown.ledgerView());
}
