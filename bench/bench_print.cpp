// Prints a full ledger (32,766 records, one in ten deleted) to PDF and compares it with the CSV
// export of the same file in the same run; then measures what Qt's print preview costs before it
// shows its first page, since it lays out every page first.
#include "core/ledger/ListTexts.h"
#include "core/maintenance/CsvExport.h"
#include "core/print/LedgerPrintLayout.h"
#include "core/store/LedgerFile.h"
#include "gui/ledger/QtPrintDialogs.h"
#include "print/LedgerPainter.h"
#include "print/LedgerPdf.h"
#include "support/SampleOffice.h"
#include "support/SampleRecords.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int Records = 32766;

double seconds(QElapsedTimer& timer)
{
    return static_cast<double>(timer.restart()) / 1000.0;
}

// The resident memory of the process, in MB, as the system counts it.
double residentMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}

// Records as offices write them: two-line addresses, remarks of one to three lines.
QByteArray ledgerFile()
{
    const QStringList names{QStringLiteral("株式会社山田商事"), QStringLiteral("有限会社あおい"),
                            QStringLiteral("鈴木一郎"), QStringLiteral("ｶﾌﾞｼｷｶﾞｲｼｬ ｻｸﾗ")};
    QByteArray file;
    file.reserve(qint64(Records) * LedgerRecord::Size);
    for (int i = 1; i <= Records; ++i) {
        LedgerRecord record = SampleRecords::record(i, names[i % names.size()]);
        record.Deleted = i > 1 && i % 10 == 0 ? 1 : 0;
        record.EntrustAddr = LedgerRecord::fixedWidth(
            i % 3 == 0 ? QStringLiteral("東京都千代田区丸の内一丁目２番３号\r\nミルトナビル５階")
                       : QStringLiteral("東京都千代田区丸の内一丁目"),
            LedgerRecord::EntrustAddrWidth);
        record.Remarks =
            LedgerRecord::fixedWidth(QStringLiteral("期限内申告。控えを保管。").repeated(1 + i % 3),
                                     LedgerRecord::RemarksWidth);
        record.DoneYear = static_cast<qint16>(28 + i % 6);
        record.DoneMonth = static_cast<qint16>(1 + i % 12);
        record.DoneDay = static_cast<qint16>(1 + i % 28);
        file += record.toBytes().value();
    }
    return file;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Vandrel01.dat"));
    QFile data(path);
    const QByteArray bytes = ledgerFile();
    if (!data.open(QIODevice::WriteOnly) || data.write(bytes) != bytes.size())
        return 1;
    data.close();

    const OfficeRecord office = SampleOffice::corporation();

    QElapsedTimer timer;
    timer.start();

    // The CSV export of the same file: read, the list's texts, the file.
    const QList<LedgerRecord> records = LedgerFile(path).readRecords(1, Records).value();
    QList<QStringList> rows{ListTexts::headerTexts()};
    for (const LedgerRecord& record : records)
        rows << ListTexts::rowTexts(record);
    const QByteArray csv = CsvExport::build(rows, CsvExport::Variant::LiveOnly).value();
    if (!CsvExport::write(dir.filePath(QStringLiteral("list.csv")), csv).ok())
        return 1;
    const double csvSeconds = seconds(timer);
    std::printf("%-44s %8.2f s\n", "CSV export (read, texts, write)", csvSeconds);

    // The PDF: read, lay out, draw, mend the text maps, write.
    const QList<LedgerRecord> again = LedgerFile(path).readRecords(1, Records).value();
    const LedgerPrint::Document document = LedgerPrint::layOut(again, office, {});
    const double layout = seconds(timer);
    const Status written = LedgerPdf::write(dir.filePath(QStringLiteral("ledger.pdf")), document);
    if (!written.ok())
        return 1;
    const double drawing = seconds(timer);
    const double pdfSeconds = layout + drawing;
    std::printf("%-44s %8.2f s\n", "PDF: read and lay out", layout);
    std::printf("%-44s %8.2f s\n", "PDF: draw and write", drawing);
    std::printf(
        "%-44s %8lld pages, %lld records, %.1f MB\n", "PDF",
        static_cast<long long>(document.pages.size()), static_cast<long long>(document.recordCount),
        static_cast<double>(QFile(dir.filePath(QStringLiteral("ledger.pdf"))).size()) / 1e6);
    std::printf("%-44s %8.1f x\n", "PDF time over CSV time", pdfSeconds / csvSeconds);

    LedgerPrint::Options byClient;
    byClient.order = LedgerPrint::Order::ByClient;
    const LedgerPrint::Document grouped = LedgerPrint::layOut(again, office, byClient);
    std::printf("%-44s %8.2f s, %lld pages\n", "lay out by client (委嘱者別)", seconds(timer),
                static_cast<long long>(grouped.pages.size()));

    // One page on its own, as a preview that drew pages on demand would show the first.
    QImage page(1169, 827, QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        QPainter painter(&page);
        LedgerPainter(document.geometry).paintPage(painter, document, 0);
    }
    std::printf("%-44s %8.3f s\n", "one page drawn on its own", seconds(timer));

    // Qt's preview records every page before it shows the first.
    const double before = residentMegabytes();
    QPrinter printer(QPrinter::HighResolution);
    const auto preview = QtPrintDialogs::createPreview(printer, nullptr, document, [] {});
    auto* pages = preview->findChild<QPrintPreviewWidget*>();
    timer.restart();
    pages->updatePreview();
    std::printf("%-44s %8.2f s, %d pages, +%.0f MB\n", "print preview before its first page",
                seconds(timer), pages->pageCount(), residentMegabytes() - before);
    return 0;
}
