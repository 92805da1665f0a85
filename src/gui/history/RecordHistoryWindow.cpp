/*
 * Shows the stored versions of one ledger record in a separate window, one table row per version,
 * with the cells of changed fields highlighted and late entries coloured. showHistory and
 * recordChanged both set m_subject and then call fill, which reads the record's changes from the
 * store and builds the rows through VersionRows. The restore button does not write anything: after
 * re-checking the subject, it emits restoreRequested with the record number for another window to
 * carry out.
 */
#include "gui/history/RecordHistoryWindow.h"

#include "core/history/VersionRows.h"
#include "gui/platform/FormBuilder.h"
#include "gui/platform/MessageTitles.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {

// The control is created with parent, so Qt's parent-child ownership deletes it and the returned
// raw pointer needs no delete.
template <typename Control> Control* named(QWidget* parent, const QString& name)
{
    auto* control = new Control(parent);
    FormBuilder::setName(control, name);
    return control;
}

} // namespace

// Qt::Window makes this a top-level window of its own even though it has a parent.
RecordHistoryWindow::RecordHistoryWindow(const LedgerStore& store, Dialogs& dialogs,
                                         QWidget* parent)
    : QWidget(parent, Qt::Window), m_store(store), m_report(dialogs, this)
{
    FormBuilder::setName(this, u"frmRecordHistory"_s);
    setWindowTitle(u"訂正削除履歴"_s);
    resize(1100, 420);

    lbl_Record = named<QLabel>(this, u"lbl_Record"_s);
    lbl_Notice = named<QLabel>(this, u"lbl_Notice"_s);
    lbl_Notice->setWordWrap(true);
    lbl_Notice->setStyleSheet(u"QLabel#lbl_Notice { color: #a00000; }"_s);
    grd_Versions = named<QTableWidget>(this, u"grd_Versions"_s);
    // The grid is read-only, and a click selects exactly one whole row.
    grd_Versions->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grd_Versions->setSelectionBehavior(QAbstractItemView::SelectRows);
    grd_Versions->setSelectionMode(QAbstractItemView::SingleSelection);
    grd_Versions->verticalHeader()->setVisible(false);
    // The column count and headers come from VersionRows, so the row texts and LateColumn used in
    // fill must match that layout.
    grd_Versions->setColumnCount(VersionRows::columnCount());
    grd_Versions->setHorizontalHeaderLabels(VersionRows::headerTexts());
    cmd_Restore = named<QPushButton>(this, u"cmd_Restore"_s);
    cmd_Restore->setText(u"復元"_s);
    cmd_Close = named<QPushButton>(this, u"cmd_Close"_s);
    cmd_Close->setText(u"閉じる"_s);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmd_Restore);
    buttons->addWidget(cmd_Close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lbl_Record);
    layout->addWidget(lbl_Notice);
    layout->addWidget(grd_Versions, 1);
    layout->addLayout(buttons);
    setTabOrder(grd_Versions, cmd_Restore);
    setTabOrder(cmd_Restore, cmd_Close);

    connect(cmd_Restore, &QPushButton::clicked, this, &RecordHistoryWindow::cmd_Restore_Click);
    // No delete-on-close attribute is set here, so closing only hides the window and showHistory
    // can show the same object again.
    connect(cmd_Close, &QPushButton::clicked, this, &QWidget::close);
}

void RecordHistoryWindow::showHistory(const HistorySubject& subject)
{
    // The subject is stored before fill, because fill reads only m_subject.
    m_subject = subject;
    fill();
    show();
    raise();
    activateWindow();
}

void RecordHistoryWindow::recordChanged(const HistorySubject& subject)
{
    // Hidden windows, and writes to any other record, are ignored; a match needs the same view
    // kind, year and record number. For example, a write to record 5 while record 7 is shown
    // changes nothing.
    if (!isVisible() || subject.view.kind != m_subject.view.kind ||
        subject.view.year != m_subject.view.year || subject.record != m_subject.record)
        return;
    // The new subject replaces the old one, so its bytes decide the caption and whether 復元 is
    // enabled.
    m_subject = subject;
    fill();
}

void RecordHistoryWindow::fill()
{
    // The caption and the restore button are set before the store is read, so they are current
    // even when the read fails.
    lbl_Record->setText(
        VersionRows::caption(m_subject.view.kind, m_subject.record, m_subject.bytes));
    cmd_Restore->setEnabled(VersionRows::restorable(m_subject.view.kind, m_subject.bytes));
    // The old rows are cleared first, so a failed read leaves an empty grid rather than the
    // previous versions.
    grd_Versions->setRowCount(0);

    const StoreResult<ChangeList> read =
        m_store.changes(ChangeFilter{m_subject.view, m_subject.record});
    if (!read.ok()) {
        // A failed read is reported twice: in the notice label and in a refusal message box.
        lbl_Notice->setText(read.reason());
        m_report.refuse(read.reason(), MessageTitles::OperationError);
        return;
    }
    const ChangeList& list = read.value();
    QStringList notices;
    // The notice holds the damage text and/or the "no versions" text, one per line; with neither,
    // the label is hidden.
    if (!list.damage.isEmpty())
        notices << list.damage;
    if (list.entries.isEmpty())
        notices << VersionRows::noneText();
    lbl_Notice->setText(notices.join(u'\n'));
    lbl_Notice->setVisible(!notices.isEmpty());

    const QList<VersionRows::Row> rows = VersionRows::rows(list.entries);
    grd_Versions->setRowCount(int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r) {
        const VersionRows::Row& row = rows.at(r);
        for (int col = 0; col < int(row.texts.size()); ++col) {
            auto* item = new QTableWidgetItem(row.texts.at(col));
            // A changed field gets the ChangedCell background and a bold copy of the item's own
            // font.
            if (row.changedColumns.contains(col)) {
                item->setBackground(ChangedCell);
                QFont bold = item->font();
                bold.setBold(true);
                item->setFont(bold);
            }
            if (col == VersionRows::LateColumn && row.late)
                item->setForeground(QColor(192, 0, 0));
            // setItem transfers ownership of the item to the table.
            grd_Versions->setItem(r, col, item);
        }
    }
    grd_Versions->resizeColumnsToContents();
    // The view scrolls to the last row in list order, and only when there is a row.
    if (!rows.isEmpty())
        grd_Versions->scrollToBottom();
}

void RecordHistoryWindow::cmd_Restore_Click()
{
    // The check is repeated on click against the current subject, so no request is emitted for a
    // subject that cannot be restored.
    if (!VersionRows::restorable(m_subject.view.kind, m_subject.bytes))
        return;
    emit restoreRequested(m_subject.record);
}
