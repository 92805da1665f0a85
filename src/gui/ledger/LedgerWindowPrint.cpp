// 印刷: the file the window shows, in the national standard form, through the options dialog and
// the print preview, from which the user prints or saves a PDF.
#include "gui/ledger/LedgerWindow.h"

#include "core/print/PrintOffice.h"
#include "core/print/PrintRecords.h"
#include "core/search/RecordMatcher.h"
#include "gui/ledger/QtPrintDialogs.h"
#include "gui/platform/Controls.h"
#include "gui/platform/FileDialogComponent.h"
#include "gui/platform/FormBuilder.h"
#include "gui/platform/FormColors.h"
#include "gui/platform/MessageTitles.h"
#include "print/LedgerPdf.h"

#include <QGuiApplication>
#include <QPushButton>

using namespace Qt::Literals::StringLiterals;

namespace {

// The wait cursor while a long ledger is laid out or written.
class WaitCursor final {
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace

void LedgerWindow::setUpPrint()
{
    // The row of 新規, 登録 and 表示 has one button's room left, above >>.
    QPushButton* cmd_Print = FormBuilder::button(
        this, u"cmd_Print"_s, FormBuilder::twips(2370, 3720, 625, 625), u"印刷"_s);
    cmd_Print->setShortcut(QKeySequence::Print);
    cmd_Print->setToolTip(u"印刷（Ctrl+P）"_s);
    Controls::setBackground(cmd_Print, FormColors::Command);
    QWidget::setTabOrder(m_ui.cmd_Show, cmd_Print);
    connect(cmd_Print, &QPushButton::clicked, this, &LedgerWindow::cmd_Print_Click);
    m_ui.cmd_Print = cmd_Print;

    m_qtPrintDialogs = std::make_unique<QtPrintDialogs>(m_dialogs);
    m_printDialogs = m_qtPrintDialogs.get();
}

void LedgerWindow::cmd_Print_Click()
{
    if (!RequireShownRows())
        return;
    // A closed year is printed with the office data of its own period when the renewal kept
    // a copy of it; the user may choose another office file.
    PrintOffice::Choice office = PrintOffice::byDefault(m_shown.view(), m_store, m_shown.path());
    PrintRequest request;
    request.options = m_printOptions;
    request.file = PrintRecords::caption(m_shown.view(), m_shown.path());
    if (const std::optional<SearchConditions>& filter = m_shown.filter())
        request.file += u'\n' + PrintRecords::filterCaption(filter->describe(m_printOptions.era),
                                                            m_shown.listedRows());
    request.office = {office.source, office.note};
    request.chooseOffice = [this, &office](QWidget* parent) -> std::optional<PrintOfficeText> {
        std::optional<PrintOffice::Choice> chosen = choosePrintOffice(parent, office.path);
        if (!chosen)
            return std::nullopt;
        office = std::move(*chosen);
        return PrintOfficeText{office.source, office.note};
    };
    const std::optional<LedgerPrint::Options> options = m_printDialogs->askOptions(this, request);
    if (!options)
        return;
    m_printOptions = *options;

    std::optional<LedgerPrint::Book> book = printedBook(office.office);
    if (book)
        m_printDialogs->preview(this, *book, [this, &book] { savePrintedPdf(*book); });
}

std::optional<LedgerPrint::Book>
LedgerWindow::printedBook(const std::optional<OfficeRecord>& office)
{
    const StoreResult<QByteArray> bytes = m_store.readAll(m_shown.ledgerView());
    if (!bytes.ok()) {
        reportFailure(bytes.reason());
        return std::nullopt;
    }
    // Only where the pages begin is worked out here; each page is laid out when it is shown.
    const WaitCursor wait;
    LedgerPrint::Records records = LedgerPrint::Records::ofFile(bytes.value());
    // A sifted list prints the records its conditions find in the file as it is now, and says
    // so in the header.
    if (const std::optional<SearchConditions>& filter = m_shown.filter()) {
        RecordMatcher matcher(*filter);
        records.only = matcher.matchingRecords(bytes.value());
        records.chosenBy = filter->describe(m_printOptions.era);
    }
    // Without office data, 社員 or 開業 as the entry panel calls the option.
    return std::make_optional<LedgerPrint::Book>(
        std::move(records), office, m_printOptions, LedgerPrint::Geometry(),
        m_state.OfficeKind ? LedgerPrint::OfficeKind::Corporation
                           : LedgerPrint::OfficeKind::Individual);
}

std::optional<PrintOffice::Choice> LedgerWindow::choosePrintOffice(QWidget* parent,
                                                                   const QString& current)
{
    FileDialogRequest dialog;
    dialog.dialogTitle = u"事務所データの選択"_s;
    dialog.filter = u"csvﾃﾞｰﾀ(*.csv)|*.csv"_s;
    dialog.fileName = current;
    const FileDialogResult chosen = m_dialogs.showOpen(parent, dialog);
    if (!chosen.accepted)
        return std::nullopt;
    Result<PrintOffice::Choice> read = PrintOffice::chosen(m_shown.view(), chosen.path);
    if (!read.ok()) {
        m_dialogs.beep();
        m_dialogs.messageBox(parent, read.reason(), Dialogs::Buttons::Ok, Dialogs::Icon::Warning,
                             MessageTitles::OperationError);
        return std::nullopt;
    }
    return std::move(read.value());
}

void LedgerWindow::savePrintedPdf(const LedgerPrint::Book& book)
{
    m_cmnDlog->setCancelError(true);
    const std::optional<QString> chosen =
        m_pdfSave.ask(*m_cmnDlog, m_report, m_folder,
                      proposedName(u"税理士業務処理簿"_s, exportLabel(), u"pdf"_s));
    if (!chosen)
        return;
    Status written = Status::success();
    {
        const WaitCursor wait;
        written = LedgerPdf::write(*chosen, book);
    }
    if (!written.ok()) {
        reportFailure(written.reason());
        return;
    }
    m_pdfSave.saved(*chosen);
}
