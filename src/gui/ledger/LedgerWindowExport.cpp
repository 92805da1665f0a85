// CSV: the list as it stands, written to a file the user names (never over a ledger or one of
// the data folder's own files). The export copies the list's texts, whichever file the window
// shows; it reads no ledger file.
#include "gui/ledger/LedgerWindow.h"

#include "core/maintenance/CsvExport.h"
#include "gui/platform/DialogAnswer.h"
#include "gui/platform/FileDialogComponent.h"
#include "gui/platform/MessageTitles.h"

using namespace Qt::Literals::StringLiterals;

void LedgerWindow::cmd_CSV_Click()
{
    if (!RequireRecords())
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
    const std::optional<QString> chosen =
        m_csvSave.ask(*m_cmnDlog, m_report, m_folder,
                      proposedName(u"業務処理簿"_s, m_shown.label(m_state.period), u"csv"_s));
    if (!chosen)
        return;
    const QList<QStringList> rows = m_shown.listTexts();
    if (const Status written = CsvExport::exportRows(rows, variant, *chosen); !written.ok()) {
        reportFailure(written.reason());
        return;
    }
    m_csvSave.saved(*chosen);
    // The file's bytes stay as they are; the user learns where the export shows 〓.
    const QList<Undecodable::Place> places =
        CsvExport::undecodableExported(m_shown.rows()->bytes(), rows, variant);
    if (!places.isEmpty())
        m_report.tell(Undecodable::exportWarning(places), MessageTitles::Confirm);
}
