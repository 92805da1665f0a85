// The printed ledger on a full ledger (LedgerGenerator::fullLedger: 32,766 records), for
// scripts/bench.sh.
//
//   bench_print                      the print preview in the ledger window: the time from
//                                    「プレビュー」 to its first page on the screen beside the
//                                    same page's layout alone (reading the file, finding where
//                                    the pages begin, laying out the first page, no drawing),
//                                    and the memory above the open ledger window while every
//                                    page of the preview is shown in turn
//   bench_print layout FILE [OFFICE] every page of FILE laid out without drawing, as
//                                    miltona-ledger pdf lays them out: the yardstick of the PDF
//   bench_print office OUT           writes the sample office data to OUT
//
// Lines starting with "BENCH" are for scripts/bench.sh: BENCH <name> <value>.
#include "FullLedger.h"
#include "core/office/OfficeFile.h"
#include "core/print/LedgerPrintLayout.h"
#include "core/store/LedgerFile.h"
#include "gui/ledger/PrintDialogs.h"
#include "gui/ledger/PrintPreviewDialog.h"
#include "gui/ledger/QtPrintDialogs.h"
#include "support/SampleOffice.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

constexpr int Runs = 5;

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// A line of /proc/self/status in kB: VmRSS now, VmHWM the peak since the last reset.
qint64 statusKb(const char* key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(qsizetype(qstrlen(key))).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

// Lets the peak start again from the memory in use now.
void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

void report(const char* name, double value)
{
    std::printf("BENCH %s %.3f\n", name, value);
    std::fflush(stdout);
}

// The print windows of the benchmark: the options as the user left them, accepted at once (the
// clock starts there, as at a click on プレビュー), and the program's own preview, shown
// without waiting; it is timed to its first page and then shown page by page.
class TimedPrintDialogs final : public PrintDialogs {
public:
    explicit TimedPrintDialogs(Dialogs& dialogs) : m_qt(dialogs) {}

    std::optional<LedgerPrint::Options> askOptions(QWidget*, const PrintRequest&) override
    {
        resetPeak();
        m_timer.start();
        return LedgerPrint::Options{};
    }

    void preview(QWidget* parent, const LedgerPrint::Book& book,
                 const std::function<void()>& savePdf) override
    {
        const auto dialog = m_qt.createPreview(parent, book, savePdf);
        bool painted = false;
        QObject::connect(dialog.get(), &PrintPreviewDialog::pagePainted,
                         [&painted](int page) { painted = painted || page == 1; });
        dialog->show();
        while (!painted && m_timer.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        firstPageMs.push_back(double(m_timer.nsecsElapsed()) / 1e6);
        pages = dialog->pageCount();
        if (!walkPages)
            return;
        for (int page = 2; page <= dialog->pageCount(); ++page) {
            dialog->setCurrentPage(page);
            dialog->repaint();
        }
        peakKb = statusKb("VmHWM:");
    }

    std::vector<double> firstPageMs;
    int pages = 0;
    bool walkPages = false;
    qint64 peakKb = -1;

private:
    QtPrintDialogs m_qt;
    QElapsedTimer m_timer;
};

int previewInWindow()
{
    FullLedger ledger;
    if (!ledger.write() ||
        !OfficeFile::save(ledger.folder.officeFile(), SampleOffice::corporation()).ok())
        return 1;
    ledger.window.load();
    QCoreApplication::processEvents();
    auto* print = ledger.window.findChild<QPushButton*>(QStringLiteral("cmd_Print"));
    if (print == nullptr)
        return 1;

    TimedPrintDialogs dialogs(ledger.dialogs);
    ledger.window.setPrintDialogs(dialogs);
    // The memory of the open ledger window before its first 印刷: the first preview's peak
    // over it counts what printing loads once (fonts, the print system) too.
    const qint64 windowKb = statusKb("VmRSS:");
    dialogs.walkPages = true;
    print->click();
    QCoreApplication::processEvents();
    report("preview_above_window_kb", double(dialogs.peakKb - windowKb));
    dialogs.walkPages = false;
    dialogs.firstPageMs.clear();
    for (int run = 0; run < Runs; ++run) {
        print->click();
        QCoreApplication::processEvents();
    }
    report("preview_pages", dialogs.pages);
    report("preview_first_page_ms", median(dialogs.firstPageMs));

    // The yardstick: the same first page laid out alone, from the file, without drawing.
    std::vector<double> layouts;
    const std::optional<OfficeRecord> office = SampleOffice::corporation();
    for (int run = 0; run < Runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        const LedgerFile file(ledger.folder.dataFile());
        const QByteArray bytes = file.readRecordsBytes(1, file.count().value()).value();
        const LedgerPrint::Book book(LedgerPrint::Records::ofFile(bytes), office, {});
        const LedgerPrint::Page first = book.page(0);
        layouts.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (first.rows.isEmpty())
            return 1;
    }
    report("preview_layout_ms", median(layouts));
    return 0;
}

// Every page laid out and dropped, as miltona-ledger pdf goes through them.
int layOutEveryPage(const QString& path, const QString& officePath)
{
    const Result<QByteArray> bytes = LedgerFile(path).readAll();
    if (!bytes.ok())
        return 1;
    std::optional<OfficeRecord> office;
    if (!officePath.isEmpty())
        office = OfficeFile::load(officePath).value();
    const LedgerPrint::Book book(LedgerPrint::Records::ofFile(bytes.value()), office, {});
    qsizetype rows = 0;
    for (int index = 0; index < book.pageCount(); ++index)
        rows += book.page(index).rows.size();
    std::printf("%d pages, %lld rows\n", book.pageCount(), static_cast<long long>(rows));
    return rows > 0 ? 0 : 1;
}

} // namespace

int main(int argc, char* argv[])
{
    const QStringList arguments = [argc, argv] {
        QStringList list;
        for (int i = 1; i < argc; ++i)
            list << QString::fromLocal8Bit(argv[i]);
        return list;
    }();
    if (arguments.value(0) == QStringLiteral("layout") && arguments.size() >= 2) {
        QCoreApplication app(argc, argv);
        return layOutEveryPage(arguments[1], arguments.value(2));
    }
    if (arguments.value(0) == QStringLiteral("office") && arguments.size() == 2) {
        QCoreApplication app(argc, argv);
        return OfficeFile::save(arguments[1], SampleOffice::corporation()).ok() ? 0 : 1;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return previewInWindow();
}
