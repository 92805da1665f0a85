#include "core/print/LedgerPrintLayout.h"
#include "core/print/PageDrawing.h"
#include "print/LedgerPdf.h"
#include "support/FileBytes.h"
#include "support/FileSizeLimit.h"
#include "support/SampleOffice.h"
#include "support/SampleRecords.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// What a reader gets from the PDF: the output of a poppler tool. Ideographic spaces are read as
// spaces, and runs of spaces are one space.
QString poppler(const QString& tool, const QStringList& arguments)
{
    QProcess process;
    process.start(tool, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        qWarning("%s failed (poppler-utils is installed by scripts/deps.sh): %s", qPrintable(tool),
                 process.readAllStandardError().constData());
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

QString readText(const QString& pdf, int page)
{
    QString text = poppler(u"pdftotext"_s, {u"-f"_s, QString::number(page), u"-l"_s,
                                            QString::number(page), pdf, u"-"_s});
    text.replace(QChar(0x3000), u' ');
    static const QRegularExpression spaces(u"[ \\t]+"_s);
    return text.replace(spaces, u" "_s);
}

// Enough records for three pages, the last done on the first day of Reiwa.
QList<LedgerRecord> records()
{
    QList<LedgerRecord> list;
    for (int i = 0; i < 100; ++i)
        list << SampleRecords::record(101 + i, u"株式会社ミルトナ"_s);
    list.last().EntrustName =
        LedgerRecord::fixedWidth(u"有限会社あおい商事"_s, LedgerRecord::EntrustNameWidth);
    list.last().DoneYear = 31;
    list.last().DoneMonth = 5;
    list.last().DoneDay = 1;
    return list;
}

LedgerPrint::Book book(const QList<LedgerRecord>& list, const std::optional<OfficeRecord>& office,
                       const LedgerPrint::Options& options = {})
{
    return LedgerPrint::Book(LedgerPrint::Records::of(list), office, options);
}

// A record whose name holds the byte FF, which code page 932 does not have.
LedgerRecord withUndecodableName(qint32 turnNum)
{
    QByteArray bytes = SampleRecords::record(turnNum, u"ABCD"_s).toBytes().value();
    bytes[62 + 2] = char(0xFF);
    return LedgerRecord::fromBytes(bytes);
}

// The page as a viewer shows it, in grey levels at 144 dpi: 2 pixels to a point.
QImage pageImage(const QString& pdf, const QString& prefix, int page)
{
    poppler(u"pdftoppm"_s, {u"-gray"_s, u"-r"_s, u"144"_s, u"-f"_s, QString::number(page), u"-l"_s,
                            QString::number(page), u"-singlefile"_s, pdf, prefix});
    return QImage(prefix + u".pgm"_s);
}

// The mean grey level of a few pixels around a point given in points.
double greyAt(const QImage& image, QPointF point)
{
    double sum = 0;
    int count = 0;
    for (int dx = -1; dx <= 1; ++dx) {
        for (int dy = -1; dy <= 1; ++dy) {
            sum += qGray(image.pixel(int(point.x() * 2) + dx, int(point.y() * 2) + dy));
            ++count;
        }
    }
    return sum / count;
}

} // namespace

class TestLedgerPdf final : public QObject {
    Q_OBJECT

private slots:
    void init();
    void pdfReadsAsPrinted();
    void notesDeletedRowsAndGetaAsPrinted();
    void pagesAreA4LandscapeWithTheFontEmbedded();
    void writeFailureLeavesNoFile();
    void fullDiskLeavesTheOldFile_data();
    void fullDiskLeavesTheOldFile();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestLedgerPdf::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestLedgerPdf::pdfReadsAsPrinted()
{
    const LedgerPrint::Book doc = book(records(), SampleOffice::corporation());
    QCOMPARE(doc.pageCount(), 3);
    const QString path = m_dir->filePath(u"ledger.pdf"_s);
    const Status written = LedgerPdf::write(path, doc);
    QVERIFY2(written.ok(), qPrintable(written.reason()));

    const QString first = readText(path, 1);
    QVERIFY2(first.contains(u"税理士業務処理簿（法第41条及び第48条の16）"_s), qPrintable(first));
    QVERIFY(first.contains(u"作成期間 自 平成31年4月1日 至 令和2年3月31日"_s));
    QVERIFY(first.contains(u"税理士法人ミルトナ"_s));
    QVERIFY(first.contains(u"鈴木一郎（令和元年5月1日退職）"_s));
    // The form's captions, the office file's groups under them (a reader splits the line at
    // the wide gap between the groups).
    QVERIFY(first.contains(u"税理士名又は税理士法人名 税理士法人ミルトナ"_s));
    QVERIFY(first.contains(u"社員税理士名 代表社員 山田一郎"_s));
    QVERIFY(first.contains(u"社員 鈴木一郎（令和元年5月1日退職）、田中次郎"_s));
    QVERIFY(first.contains(u"所属税理士名 佐藤花子"_s));
    QVERIFY(first.contains(u"□ 税理士法施行規則第1条の2に規定する所属税理士が自ら委嘱を受けた"
                           u"税理士業務"_s));
    QVERIFY(first.contains(u"株式会社ミルトナ"_s));
    QVERIFY(first.contains(u"平成15年5月28日"_s));
    QVERIFY(first.contains(u"1 / 3"_s));

    // Every page repeats the header; the last holds the Reiwa date.
    const QString last = readText(path, 3);
    QVERIFY(last.contains(u"税理士業務処理簿（法第41条及び第48条の16）"_s));
    QVERIFY(last.contains(u"作成期間 自 平成31年4月1日 至 令和2年3月31日"_s));
    QVERIFY(last.contains(u"有限会社あおい商事"_s));
    QVERIFY2(last.contains(u"令和元年5月1日"_s), qPrintable(last));
    QVERIFY(last.contains(u"3 / 3"_s));

    // The glyphs the font shares with the Kangxi radicals read back as the characters drawn.
    for (const QString& text : {first, last}) {
        for (const QChar c : text)
            QVERIFY2(c.unicode() < 0x2E80 || c.unicode() > 0x2FDF, qPrintable(QString(c)));
    }
}

void TestLedgerPdf::notesDeletedRowsAndGetaAsPrinted()
{
    // By client, deleted records included, in Heisei: あおい商事 (records 1 and 2, the second
    // deleted), then the client whose name holds a byte that is not code page 932.
    QList<LedgerRecord> list{SampleRecords::record(101, u"あおい商事"_s),
                             SampleRecords::record(102, u"あおい商事"_s, 1),
                             withUndecodableName(103)};
    LedgerPrint::Options options;
    options.order = LedgerPrint::Order::ByClient;
    options.withDeleted = true;
    options.era = Era::Style::KeepHeisei;
    options.ownCommission = true;
    const LedgerPrint::Book printed = book(list, SampleOffice::corporation(), options);
    const QString path = m_dir->filePath(u"ledger.pdf"_s);
    const Status written = LedgerPdf::write(path, printed);
    QVERIFY2(written.ok(), qPrintable(written.reason()));

    const QString text = readText(path, 1);
    QVERIFY2(text.contains(u"（削除済みの記録を含む）"_s), qPrintable(text));
    QVERIFY(text.contains(u"平成換算（令和元年5月1日以降も平成の年で表示）"_s));
    QVERIFY(text.contains(u"■ 税理士法施行規則第1条の2に規定する所属税理士が自ら委嘱を受けた"
                          u"税理士業務"_s));
    QVERIFY(text.contains(u"委嘱者 AB〓D\n住所 東京都"_s));
    QVERIFY(text.contains(u"削除"_s));
    QVERIFY(text.contains(u"平成32年3月31日"_s));
    QVERIFY(!text.contains(QChar(0xFFFD)));
    // Every mark is the printing font's own: none comes from a fallback font.
    for (const QString& font : poppler(u"pdffonts"_s, {path}).split(u'\n').mid(2)) {
        if (!font.isEmpty())
            QVERIFY2(font.startsWith(u"NotoSansMonoCJKjp"_s), qPrintable(font));
    }

    // The deleted row is shaded where nothing is written: the free cell left of its number.
    const PageDrawing::Drawing drawing =
        PageDrawing::draw(printed.frame(), printed.page(0), 0, printed.pageCount());
    QCOMPARE(drawing.deletedShades.size(), 1);
    const QRectF shade = drawing.deletedShades.first();
    const double cell = printed.frame().geometry.cell();
    const QImage image = pageImage(path, m_dir->filePath(u"page"_s), 1);
    QVERIFY(!image.isNull());
    const QPointF inDeleted(shade.left() + 2 * cell, shade.top() + shade.height() / 4);
    const QPointF inLive = inDeleted - QPointF(0, shade.height() / 2 + 2);
    QVERIFY2(greyAt(image, inDeleted) < 230, qPrintable(QString::number(greyAt(image, inDeleted))));
    QVERIFY2(greyAt(image, inLive) > 250, qPrintable(QString::number(greyAt(image, inLive))));
    // And its texts are struck through: the line is dark all along, gaps between the
    // characters included.
    QVERIFY(!drawing.strikes.isEmpty());
    for (const QLineF& strike : drawing.strikes) {
        int dark = 0;
        const int steps = std::max(4, int(strike.length() * 2));
        for (int i = 0; i <= steps; ++i) {
            const QPointF p = strike.pointAt(double(i) / steps) * 2;
            int darkest = 255;
            for (int dy = -1; dy <= 1; ++dy)
                darkest = std::min(darkest, qGray(image.pixel(int(p.x()), int(p.y()) + dy)));
            dark += darkest < 160;
        }
        QVERIFY2(dark >= steps * 9 / 10, qPrintable(u"%1 of %2"_s.arg(dark).arg(steps)));
    }
}

void TestLedgerPdf::pagesAreA4LandscapeWithTheFontEmbedded()
{
    const QString path = m_dir->filePath(u"ledger.pdf"_s);
    // Without office data; the office window's kind makes 担当 one line, as with it.
    const LedgerPrint::Book blanks(LedgerPrint::Records::of(records()), std::nullopt, {}, {},
                                   LedgerPrint::OfficeKind::Corporation);
    QVERIFY(LedgerPdf::write(path, blanks).ok());
    const QString info = poppler(u"pdfinfo"_s, {path});
    QVERIFY2(info.contains(QRegularExpression(u"Pages:\\s+3\\n"_s)), qPrintable(info));
    QVERIFY2(info.contains(QRegularExpression(u"Page size:\\s+842 x 595 pts \\(A4\\)"_s)),
             qPrintable(info));

    const QStringList fonts = poppler(u"pdffonts"_s, {path}).split(u'\n').mid(2);
    QVERIFY(!fonts.isEmpty());
    for (const QString& font : fonts) {
        if (font.isEmpty())
            continue;
        QVERIFY2(font.startsWith(u"NotoSansMonoCJKjp"_s), qPrintable(font));
        // name, type (two words), encoding, then emb: yes
        QCOMPARE(font.simplified().split(u' ').value(4), u"yes"_s);
    }
}

void TestLedgerPdf::writeFailureLeavesNoFile()
{
    const QString path = m_dir->filePath(u"missing/ledger.pdf"_s);
    const Status written = LedgerPdf::write(path, book(records(), SampleOffice::corporation()));
    QVERIFY(!written.ok());
    QVERIFY(!written.reason().isEmpty());
    QVERIFY(!QFile::exists(path));
}

void TestLedgerPdf::fullDiskLeavesTheOldFile_data()
{
    QTest::addColumn<qint64>("shortBy"); // bytes short of the whole PDF

    const qint64 whole =
        LedgerPdf::render(book(records(), SampleOffice::corporation())).value().size();
    // The pages go to the file as they are drawn; the fonts and the table of objects last.
    QTest::newRow("while the pages are written") << whole - 1000;
    QTest::newRow("at the end") << qint64(100);
}

void TestLedgerPdf::fullDiskLeavesTheOldFile()
{
    if (!FileSizeLimit::available())
        QSKIP("no file size limit on this system");
    QFETCH(qint64, shortBy);
    const LedgerPrint::Book printed = book(records(), SampleOffice::corporation());
    const qint64 whole = LedgerPdf::render(printed).value().size();
    const QString path = m_dir->filePath(u"ledger.pdf"_s);
    QVERIFY(writeBytes(path, "old"));

    Status written = Status::success();
    {
        const FileSizeLimit limit(whole - shortBy);
        QVERIFY(limit.active());
        written = LedgerPdf::write(path, printed);
    }
    QVERIFY(!written.ok());
    QVERIFY2(written.reason().contains(u"ledger.pdf"_s), qPrintable(written.reason()));
    QCOMPARE(bytesOfExisting(path), QByteArray("old"));
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{u"ledger.pdf"_s});
}

QTEST_MAIN(TestLedgerPdf)
#include "tst_ledgerpdf.moc"
