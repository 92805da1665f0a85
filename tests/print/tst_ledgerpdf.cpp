#include "core/print/LedgerPrintLayout.h"
#include "print/LedgerPdf.h"
#include "support/SampleOffice.h"
#include "support/SampleRecords.h"

#include <QFile>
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

} // namespace

class TestLedgerPdf final : public QObject {
    Q_OBJECT

private slots:
    void init();
    void pdfReadsAsPrinted();
    void pagesAreA4LandscapeWithTheFontEmbedded();
    void writeFailureLeavesNoFile();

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
    const LedgerPrint::Document doc =
        LedgerPrint::layOut(records(), SampleOffice::corporation(), {});
    const qsizetype pages = doc.pages.size();
    QCOMPARE(pages, 3);
    const QString path = m_dir->filePath(u"ledger.pdf"_s);
    const Status written = LedgerPdf::write(path, doc);
    QVERIFY2(written.ok(), qPrintable(written.reason()));

    const QString first = readText(path, 1);
    QVERIFY2(first.contains(u"税理士業務処理簿（法第41条及び第48条の16）"_s), qPrintable(first));
    QVERIFY(first.contains(u"作成期間 自 平成31年4月1日 至 令和2年3月31日"_s));
    QVERIFY(first.contains(u"税理士法人ミルトナ"_s));
    QVERIFY(first.contains(u"鈴木一郎（令和元年5月1日退職）"_s));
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

void TestLedgerPdf::pagesAreA4LandscapeWithTheFontEmbedded()
{
    const QString path = m_dir->filePath(u"ledger.pdf"_s);
    QVERIFY(LedgerPdf::write(path, LedgerPrint::layOut(records(), std::nullopt, {})).ok());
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
    const Status written =
        LedgerPdf::write(path, LedgerPrint::layOut(records(), SampleOffice::corporation(), {}));
    QVERIFY(!written.ok());
    QVERIFY(!written.reason().isEmpty());
    QVERIFY(!QFile::exists(path));
}

QTEST_MAIN(TestLedgerPdf)
#include "tst_ledgerpdf.moc"
