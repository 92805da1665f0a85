// 絞込 and 絞込解除: the list shows only the records that meet the conditions the user gives in
// the filter dialog, and everything again. The moves, a click on a row, 削除, CSV and 印刷 work
// on the rows shown; the line above the list tells how many there are of how many.
#include "gui/ledger/LedgerWindow.h"

#include "gui/platform/Controls.h"
#include "gui/platform/FormBuilder.h"
#include "gui/platform/FormColors.h"
#include "gui/platform/ListGrid.h"
#include "gui/platform/MessageTitles.h"
#include "gui/search/FilterDialog.h"

#include <QComboBox>
#include <QFont>
#include <QLabel>
#include <QPushButton>

using namespace Qt::Literals::StringLiterals;

namespace {

const QColor FilterLine(255, 247, 200);
const QColor Unmarked(255, 255, 255);

QStringList itemsOf(const QComboBox* combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

} // namespace

void LedgerWindow::setUpFilter()
{
    // Above 削　除 and 修　正, in the strip the form leaves free above its frames; the rest of the
    // strip stays free for more commands.
    QPushButton* cmd_Filter = FormBuilder::button(
        this, u"cmd_Filter"_s, FormBuilder::twips(12240, 30, 1000, 390), u"絞込"_s);
    cmd_Filter->setToolTip(u"条件に合うレコードだけを一覧に表示します"_s);
    QPushButton* cmd_FilterCancel = FormBuilder::button(
        this, u"cmd_FilterCancel"_s, FormBuilder::twips(13740, 30, 1000, 390), u"絞込解除"_s);
    cmd_FilterCancel->setToolTip(u"絞込をやめて、すべてのレコードを一覧に表示します"_s);
    Controls::setBackground({cmd_Filter, cmd_FilterCancel}, FormColors::Command);
    QWidget::setTabOrder(m_ui.cmd_Amend, cmd_Filter);
    QWidget::setTabOrder(cmd_Filter, cmd_FilterCancel);
    connect(cmd_Filter, &QPushButton::clicked, this, &LedgerWindow::cmd_Filter_Click);
    connect(cmd_FilterCancel, &QPushButton::clicked, this, &LedgerWindow::cmd_FilterCancel_Click);
    m_ui.cmd_Filter = cmd_Filter;
    m_ui.cmd_FilterCancel = cmd_FilterCancel;

    // Just above the list, so a list of some records is never taken for the whole ledger.
    QLabel* count = FormBuilder::label(this, u"lbl_FilterCount"_s,
                                       FormBuilder::twips(480, 4995, 7500, 285), QString());
    QFont bold = count->font();
    bold.setBold(true);
    count->setFont(bold);
    Controls::setBackground(count, FilterLine);
    count->hide();
    m_ui.lbl_FilterCount = count;

    QLabel* stale = FormBuilder::label(this, u"lbl_Stale"_s,
                                       FormBuilder::twips(8100, 4995, 6795, 285), QString());
    stale->setFont(bold);
    Controls::setBackground(stale, FilterLine);
    stale->hide();
    m_ui.lbl_Stale = stale;
    setChangesUnheard(false);

    connect(m_ui.MSFGrid, &ListGrid::rowClicked, this, &LedgerWindow::MSFGrid_Click);
}

void LedgerWindow::resetFilter()
{
    m_shown.setFilter(std::nullopt);
    m_filterForm = SearchForm();
    // A window loaded again starts with an empty dialog.
    delete m_filterDialog;
    m_filterDialog = nullptr;
    showFilterCount();
}

void LedgerWindow::cmd_Filter_Click()
{
    if (!RequireRecords())
        return;
    if (m_filterDialog == nullptr) {
        m_filterDialog = new FilterDialog(m_dialogs, this);
        connect(m_filterDialog, &FilterDialog::searchRequested, this, &LedgerWindow::applyFilter);
    }
    m_filterDialog->setLists(itemsOf(m_ui.cmb_Contents), itemsOf(m_ui.cmb_Disposal),
                             itemsOf(m_ui.cmb_ChargeNm));
    // The conditions in force, as they were typed; otherwise whatever the dialog last held.
    if (m_shown.isFiltered())
        m_filterDialog->setForm(m_filterForm);
    // Over the window and in its way until it is closed, without waiting for it here.
    m_filterDialog->open();
}

void LedgerWindow::applyFilter(const SearchConditions& conditions)
{
    const std::optional<SearchConditions> before = m_shown.filter();
    const qint32 rowsBefore = m_shown.listedRows();
    m_shown.setFilter(conditions);
    if (m_shown.listedRows() == 0) {
        // Nothing found: the list stays as it was, the dialog for other conditions.
        m_shown.setFilter(before);
        m_filterDialog->tellNothingFound();
        return;
    }
    // The marks stay on their rows through any refill; the rows are about to be other records.
    if (rowsBefore >= 1)
        m_ui.MSFGrid->setRowsBackColor(1, rowsBefore, Unmarked);
    m_filterForm = m_filterDialog->form();
    m_filterDialog->accept();
    listShown();
    showFirstShownRow();
    applyCommandState(CommandState::Filtered);
}

void LedgerWindow::cmd_FilterCancel_Click()
{
    if (!m_shown.isFiltered())
        return;
    UnhighlightAll();
    m_shown.setFilter(std::nullopt);
    listShown();
    // The record on the panel stays the current one, in its own row of the whole list.
    const ShownLedger::Record& shown = m_shown.record();
    const std::optional<qint32> row =
        shown.valid && shown.view == m_shown.view() ? m_shown.rowOf(shown.number) : std::nullopt;
    if (row) {
        m_shown.setCurrent(*row);
        HighlightRow(*row);
    } else {
        RefreshHighlight();
        m_shown.setCurrent(m_shown.firstLive().value_or(m_shown.count() > 0 ? 1 : 0));
    }
    applyCommandState(CommandState::FilterReleased);
    // The button pressed is off now; the focus stays by it rather than run on down the column.
    m_ui.cmd_Filter->setFocus(Qt::OtherFocusReason);
}

void LedgerWindow::showFilterCount()
{
    const QString summary = m_shown.filterSummary();
    m_ui.lbl_FilterCount->setText(summary);
    m_ui.lbl_FilterCount->setVisible(!summary.isEmpty());
}

void LedgerWindow::showFirstShownRow()
{
    UnhighlightAll();
    if (m_shown.listedRows() < 1) {
        m_shown.setCurrent(0);
        return;
    }
    m_shown.setCurrent(1);
    ShowRecord(m_shown.recordAt(1));
    HighlightRow(1);
}

void LedgerWindow::followShownRecord()
{
    // A refill of a sifted list: the record on the panel keeps the mark where it still is shown;
    // otherwise the first row takes it.
    const ShownLedger::Record& shown = m_shown.record();
    const std::optional<qint32> row =
        shown.valid && shown.view == m_shown.view() ? m_shown.rowOf(shown.number) : std::nullopt;
    if (row) {
        m_shown.setCurrent(*row);
        HighlightRow(*row);
        return;
    }
    m_shown.setCurrent(m_shown.listedRows() > 0 ? 1 : 0);
    RefreshHighlight();
}

bool LedgerWindow::RequireShownRows()
{
    if (!RequireRecords())
        return false;
    if (!m_shown.isFiltered() || m_shown.listedRows() > 0)
        return true;
    m_report.refuse(u"絞込の条件に合うレコードが一覧にありません。"_s,
                    MessageTitles::OperationError);
    return false;
}

void LedgerWindow::MSFGrid_Click(int row)
{
    // A click shows the row's record as the moves do, and only when they could: not while a new
    // record is being entered or registered, whose panel the click would overwrite.
    if (!m_ui.cmd_First->isEnabled())
        return;
    const qint32 record = m_shown.recordAt(row);
    if (record < 1 || row > m_shown.listedRows())
        return;
    UnhighlightAll();
    m_shown.setCurrent(row);
    ShowRecord(record);
    HighlightRow(row);
}

QString LedgerWindow::exportLabel() const
{
    const QString label = m_shown.label(m_state.period);
    if (!m_shown.isFiltered())
        return label;
    return label.isEmpty() ? u"絞込"_s : label + u"_絞込"_s;
}
