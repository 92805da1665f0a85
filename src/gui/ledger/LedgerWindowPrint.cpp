// 印刷: the file the window shows, in the national standard form, through the options dialog and
// the print preview, from which the user prints or saves a PDF.
#include "gui/ledger/LedgerWindow.h"

#include "core/office/OfficeFile.h"
#include "core/store/LedgerFile.h"
#include "gui/ledger/QtPrintDialogs.h"
#include "gui/platform/Controls.h"
#include "gui/platform/FileDialogComponent.h"
#include "gui/platform/FormBuilder.h"
#include "gui/platform/FormColors.h"
#include "print/LedgerPdf.h"

#include <QDir>
#include <QFileInfo>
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
    cmd_Print = FormBuilder::button(this, u"cmd_Print"_s, FormBuilder::twips(2370, 3720, 625, 625),
                                    u"印刷"_s);
    cmd_Print->setShortcut(QKeySequence::Print);
    cmd_Print->setToolTip(u"印刷（Ctrl+P）"_s);
    Controls::setBackground(cmd_Print, FormColors::Command);
    QWidget::setTabOrder(m_ui.cmd_Show, cmd_Print);
    connect(cmd_Print, &QPushButton::clicked, this, &LedgerWindow::cmd_Print_Click);

    m_qtPrintDialogs = std::make_unique<QtPrintDialogs>();
    m_printDialogs = m_qtPrintDialogs.get();
}

void LedgerWindow::cmd_Print_Click()
{
    RequireRecords();
    if (m_vars.NoRecordFlag)
        return;

    // The period of the office data belongs to the current ledger: a closed year or the
    // history of all years gets the period as blanks to be filled in by hand.
    const Result<OfficeRecord> read = OfficeFile::load(m_folder.officeFile());
    std::optional<OfficeRecord> office;
    if (read.ok())
        office = read.value();
    const QString path = shownFilePath();
    PrintRequest request;
    request.options = m_printOptions;
    switch (m_vars.ViewMode) {
    case ViewMode::DataView:
        request.file = u"印刷する記録：現在の期間（一期間）の業務処理簿"_s;
        break;
    case ViewMode::YearFileView:
        request.file = u"印刷する記録：年度ファイル %1"_s.arg(QDir::toNativeSeparators(path));
        break;
    case ViewMode::AllPeriodsView:
        request.file = u"印刷する記録：全期間の業務処理簿"_s;
        break;
    }
    if (!office) {
        request.note =
            u"事務所データを読めないため、作成期間と作成者は手書き用の空欄になります。"_s;
    } else if (m_vars.ViewMode != ViewMode::DataView) {
        office->period = Period{};
        request.note =
            u"作成者は事務所データから印刷します。作成期間は手書き用の空欄になります。"_s;
    } else {
        request.note = u"作成期間と作成者は事務所データから印刷します。"_s;
    }

    const std::optional<LedgerPrint::Options> options = m_printDialogs->askOptions(this, request);
    if (!options)
        return;
    m_printOptions = *options;

    // The file as it is now, not as the list was last filled.
    const LedgerFile file(path);
    const Result<qint32> count = file.count(LedgerFile::WhenMissing::Fail);
    if (!count.ok()) {
        reportFailure(count.reason());
        return;
    }
    const Result<QList<LedgerRecord>> records =
        file.readRecords(1, std::min(count.value(), LedgerFile::MaxRecords));
    if (!records.ok()) {
        reportFailure(records.reason());
        return;
    }
    std::optional<LedgerPrint::Document> document;
    {
        const WaitCursor wait;
        document = LedgerPrint::layOut(records.value(), office, m_printOptions);
    }
    m_printDialogs->preview(this, *document, [this, &document] { savePrintedPdf(*document); });
}

void LedgerWindow::savePrintedPdf(const LedgerPrint::Document& document)
{
    m_cmnDlog->setCancelError(true);
    const std::optional<QString> chosen =
        m_pdfSave.ask(*m_cmnDlog, m_report, m_folder,
                      proposedName(u"税理士業務処理簿"_s, shownFileLabel(), u"pdf"_s));
    if (!chosen)
        return;
    Status written = Status::success();
    {
        const WaitCursor wait;
        written = LedgerPdf::write(*chosen, document);
    }
    if (!written.ok()) {
        reportFailure(written.reason());
        return;
    }
    m_pdfSave.saved(*chosen);
}
