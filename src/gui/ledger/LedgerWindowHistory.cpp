// 履歴 and 復元: the change history of the record the panel or a list row shows, asked of the
// history window through Application, and a deleted record of the data file made live again.
// The list can show its deleted rows, so that one can be chosen.
#include "gui/ledger/LedgerWindow.h"

#include "core/ledger/ListTexts.h"
#include "gui/platform/Controls.h"
#include "gui/platform/DialogAnswer.h"
#include "gui/platform/FormBuilder.h"
#include "gui/platform/FormColors.h"
#include "gui/platform/ListGrid.h"
#include "gui/platform/ListGridModel.h"
#include "gui/platform/MessageTitles.h"

#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableView>

using namespace Qt::Literals::StringLiterals;

namespace {

// This text is added to the failure message both when the row's bytes are missing and when
// throughStore asks for its message.
const QString ReadAgain = u"「表示」ボタンで一覧を読み直してから、もう一度復元して下さい。"_s;

} // namespace

// Both menu actions work on m_menuRow. showListMenu sets it just before the menu pops up, so each
// action acts on the row that was right-clicked last.
void LedgerWindow::setUpHistory()
{
    // Under the list, between the program's name and its version: the form leaves that strip
    // free.
    QPushButton* cmd_History = FormBuilder::button(
        this, u"cmd_History"_s, FormBuilder::twips(9960, 10740, 1000, 360), u"履歴"_s);
    Controls::setBackground(cmd_History, FormColors::Command);
    connect(cmd_History, &QPushButton::clicked, this, &LedgerWindow::cmd_History_Click);
    m_ui.cmd_History = cmd_History;

    QCheckBox* chk_ShowDeleted =
        FormBuilder::checkBox(this, u"chk_ShowDeleted"_s,
                              FormBuilder::twips(7200, 10770, 2600, 300), u"削除したものも表示"_s);
    Controls::setBackground(chk_ShowDeleted, FormColors::Window);
    connect(chk_ShowDeleted, &QCheckBox::clicked, this, &LedgerWindow::chk_ShowDeleted_Click);
    m_ui.chk_ShowDeleted = chk_ShowDeleted;
    QWidget::setTabOrder(m_ui.MSFGrid, chk_ShowDeleted);
    QWidget::setTabOrder(chk_ShowDeleted, cmd_History);

    m_ui.mnu_List = new QMenu(this);
    FormBuilder::setName(m_ui.mnu_List, u"mnu_List"_s);
    m_ui.act_History = m_ui.mnu_List->addAction(u"履歴"_s);
    m_ui.act_History->setObjectName(u"act_History"_s);
    m_ui.act_Restore = m_ui.mnu_List->addAction(u"復元"_s);
    m_ui.act_Restore->setObjectName(u"act_Restore"_s);
    connect(m_ui.act_History, &QAction::triggered, this,
            [this] { requestHistoryOfRow(m_menuRow); });
    connect(m_ui.act_Restore, &QAction::triggered, this, [this] { restoreRecord(m_menuRow); });

    QTableView* view = m_ui.MSFGrid->view();
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view, &QWidget::customContextMenuRequested, this, &LedgerWindow::showListMenu);
}

// Before setUpHistory has made the box, this returns false, so listShown hides deleted rows.
bool LedgerWindow::showsDeleted() const
{
    return m_ui.chk_ShowDeleted != nullptr && m_ui.chk_ShowDeleted->isChecked();
}

// The enabled state of cmd_History stands for whether a command may run now.
void LedgerWindow::chk_ShowDeleted_Click()
{
    // The list is filled anew only where a command may run; otherwise the tick goes back.
    if (!m_ui.cmd_History->isEnabled()) {
        // The blocker silences the box's signals while the tick is put back, so the revert starts
        // no handler of its own.
        const QSignalBlocker quiet(m_ui.chk_ShowDeleted);
        m_ui.chk_ShowDeleted->setChecked(!m_ui.chk_ShowDeleted->isChecked());
        return;
    }
    FillGrid();
    RefreshHighlight();
}

// It refuses when no record is shown, or when the panel's record came from another view. That way
// a record number is never sent with a view it was not read from.
void LedgerWindow::cmd_History_Click()
{
    const ShownLedger::Record& shown = m_shown.record();
    if (!shown.valid || shown.view != m_shown.view()) {
        m_report.refuse(u"履歴を見るレコードを表示して下さい。"_s, MessageTitles::OperationError);
        return;
    }
    emit historyRequested(HistorySubject{m_shown.ledgerView(), shown.number, shown.bytes});
}

void LedgerWindow::requestHistoryOfRow(qint32 row)
{
    // Empty bytes, for a row with no listed record, end the request without a message.
    const QByteArrayView bytes = m_shown.listedRecord(row);
    if (bytes.isEmpty())
        return;
    emit historyRequested(HistorySubject{m_shown.ledgerView(), row, bytes.toByteArray()});
}

void LedgerWindow::showListMenu(const QPoint& position)
{
    QTableView* view = m_ui.MSFGrid->view();
    // rowAt gives -1 below the last row. A model row is turned into a grid row before the list is
    // asked for its record.
    const int modelRow = view->rowAt(position.y());
    if (modelRow < 0 || !m_ui.cmd_History->isEnabled())
        return;
    const qint32 row = m_ui.MSFGrid->model()->gridRowOf(modelRow);
    if (m_shown.listedRecord(row).isEmpty())
        return;
    m_menuRow = row;
    // 履歴 is always offered. 復元 is offered only for a deleted row of the data file.
    m_ui.act_Restore->setEnabled(m_shown.view() == ViewMode::DataView && m_shown.isDeleted(row));
    m_ui.mnu_List->popup(view->viewport()->mapToGlobal(position));
}

void LedgerWindow::restoreRecord(qint32 n)
{
    if (m_shown.view() != ViewMode::DataView) {
        m_report.refuse(u"過去のデータは復元できません。「戻　る」ボタンで現在のデータに戻して"
                        u"下さい。"_s,
                        MessageTitles::OperationError);
        return;
    }
    // These are the bytes as the list read them. They are both the record shown in the question
    // and part of the mark the write is checked against.
    const QByteArray asRead = m_shown.listedRecord(n).toByteArray();
    if (asRead.isEmpty()) {
        reportFailure(m_store.changedUnderneath().reason + u'\n' + ReadAgain);
        return;
    }
    const LedgerRecord record = LedgerRecord::fromBytes(asRead);
    const QString name = LedgerRecord::unpadded(record.EntrustName);
    // TurnNum 12 with a padded name shows as 整理番号 12 and the name without its pad spaces. The
    // default button is No.
    if (m_report.ask(u"整理番号 %1「%2」を復元しますか。"_s.arg(record.TurnNum).arg(name),
                     MessageTitles::ConfirmMessage,
                     Dialogs::Buttons::YesNoDefaultNo) != DialogAnswer::Yes)
        return;
    // Written only while the data file is as the list read it.
    const std::optional<LedgerStore::Written> written = throughStore<LedgerStore::Written>(
        [&](const QString&) {
            // The data mark is given this record's listed bytes, so the store writes only if the
            // file still matches the list.
            return m_store.restoreRecord(n, m_shown.dataMark().withRecord(n, asRead));
        },
        [] { return ReadAgain; });
    if (!written)
        return;
    // The mark after the write becomes the list's reference, so the next write compares against
    // the file as it is now.
    m_shown.setDataMark(written->mark);
    // The panel's record is copied by value before the list is refilled.
    const ShownLedger::Record panel = m_shown.record();
    relistAfterDeletion(m_shown.count());
    // The panel is read again only when it shows this same record of the data file.
    if (panel.valid && panel.view == ViewMode::DataView && panel.number == n)
        ShowRecord(n);
    // The bytes sent come from the refilled list, that is, as read after the write, under
    // LedgerView::current().
    emit recordChanged(
        HistorySubject{LedgerView::current(), n, m_shown.listedRecord(n).toByteArray()});
}
