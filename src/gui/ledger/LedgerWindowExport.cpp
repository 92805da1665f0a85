// CSV: the list as it stands, written to a file the user names (never over a ledger or one of
// the data folder's own files). The export copies the list's texts, whichever file the window
// shows; it reads no ledger file.
#include "gui/ledger/LedgerWindow.h"

#include "core/ledger/ListTexts.h"
#include "core/maintenance/CsvExport.h"
#include "gui/platform/DialogAnswer.h"
#include "gui/platform/FileDialogComponent.h"
#include "gui/platform/ListGrid.h"
#include "gui/platform/MessageTitles.h"

using namespace Qt::Literals::StringLiterals;

void LedgerWindow::cmd_CSV_Click()
{
    RequireRecords();
    if (m_vars.NoRecordFlag)
        return;
    if (m_report.ask(u"DataのすべてがGridに表示されていますか。"_s, MessageTitles::Confirm) !=
        DialogAnswer::Yes) {
        m_report.refuse(u"「表示」ボタンを押して下さい。"_s, MessageTitles::OperationError);
        return;
    }
    ExportCsv();
}

void LedgerWindow::ExportCsv()
{
    const CsvExport::Variant variant =
        m_report.ask(u"削除したDataも表示しますか。"_s, MessageTitles::Confirm) == DialogAnswer::Yes
            ? CsvExport::Variant::WithDeleted
            : CsvExport::Variant::LiveOnly;

    m_cmnDlog->setCancelError(true);
    const std::optional<QString> chosen = m_csvSave.ask(
        *m_cmnDlog, m_report, m_folder, proposedName(u"業務処理簿"_s, shownFileLabel(), u"csv"_s));
    if (!chosen)
        return;
    const QString& path = *chosen;
    const QList<QStringList> rows = gridRows();
    if (const Status written = CsvExport::exportRows(rows, variant, path); !written.ok()) {
        reportFailure(written.reason());
        return;
    }
    m_csvSave.saved(path);
    // The file's bytes stay as they are; the user learns where the export shows 〓. A file
    // that cannot be read again now has nothing more to say than the export already did.
    if (const Result<QByteArray> shown = LedgerFile(shownFilePath()).readAll(); shown.ok()) {
        const QList<Undecodable::Place> places =
            CsvExport::undecodableExported(shown.value(), rows, variant);
        if (!places.isEmpty())
            m_report.tell(Undecodable::exportWarning(places), MessageTitles::Confirm);
    }
}

QList<QStringList> LedgerWindow::gridRows() const
{
    // The header row and the record rows, never past the rows the list has: a list that was not
    // rebuilt after a registration holds fewer than the count.
    const ListGrid* grid = m_ui.MSFGrid;
    const qint32 last = std::min<qint32>(m_state.RecordCount, grid->rows() - 1);
    QList<QStringList> rows;
    rows.reserve(last + 1);
    for (qint32 row = 0; row <= last; ++row) {
        QStringList texts;
        texts.reserve(ListTexts::ColumnCount);
        for (int col = 0; col < ListTexts::ColumnCount; ++col)
            texts << grid->textMatrix(row, col);
        rows << texts;
    }
    return rows;
}
