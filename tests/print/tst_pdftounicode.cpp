/*
 * Tests PdfToUnicode, which rewrites a PDF font's ToUnicode map so that codes whose glyphs were
 * drawn as other characters read back as the characters shown. mendCMap gets a map wrapped in Head
 * and Tail and returns the mended map, or an empty array when it changes nothing or cannot read
 * the map. mend gets a whole PDF from pdfWith, or just its end together with that end's offset,
 * plus a lookup per base font name. The tests then check the offsets and stream lengths it
 * rewrites.
 */
#include "core/print/PdfToUnicode.h"

#include <QRegularExpression>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// As Qt writes a ToUnicode map, around the sections under test.
const QByteArray Head = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                        "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                        "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                        "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
const QByteArray Tail = "\nendcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";

// The Kangxi radicals ⽇ and ⽉ were drawn as 日 and 月.
QString drawnAs(char32_t c)
{
    // An empty result leaves the code's mapping as written; the tests rely on this for every other
    // code point, such as 0041 and 2F46.
    if (c == 0x2F47)
        return u"日"_s;
    if (c == 0x2F49)
        return u"月"_s;
    return {};
}

// A PDF of three objects, the third the map of the font in the second, with its cross-reference
// table, laid out as Qt lays out its files.
QByteArray pdfWith(const QByteArray& cmap)
{
    QList<QByteArray> objects{
        "1 0 obj\n<<\n/Type /Catalog\n>>\nendobj\n",
        "2 0 obj\n<< /Type /Font\n/Subtype /Type0\n/BaseFont /Test-Regular\n"
        "/Encoding /Identity-H\n/ToUnicode 3 0 R>>\nendobj\n",
        "3 0 obj\n<< /Length " + QByteArray::number(cmap.size()) + " >>\nstream\n" + cmap +
            "\nendstream\nendobj\n",
        "4 0 obj\n<<\n/Length 3\n>>\nstream\nabc\nendstream\nendobj\n",
    };
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (const QByteArray& object : objects) {
        // The offset is taken before the object is appended, so it points at the object's "n 0
        // obj" line.
        offsets << pdf.size();
        pdf += object;
    }
    const qsizetype xref = pdf.size();
    // Five entries: the free head of the list plus the four objects, each entry exactly 20 bytes
    // with a ten-digit offset.
    pdf += "xref\n0 5\n0000000000 65535 f \n";
    for (const qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<<\n/Size 5\n/Root 1 0 R\n>>\nstartxref\n" + QByteArray::number(xref) +
           " \n%%EOF\n";
    return pdf;
}

} // namespace

class TestPdfToUnicode final : public QObject {
    Q_OBJECT

private slots:
    void mendCMap_data();
    void mendCMap();
    void longMapInSectionsOfAHundred();
    void mendKeepsThePdfWhole();
    void mendTheEndOfAPdf_data();
    void mendTheEndOfAPdf();
    void otherFontsAndOtherFilesStayAsTheyAre();
};

void TestPdfToUnicode::mendCMap_data()
{
    QTest::addColumn<QByteArray>("sections");
    QTest::addColumn<QByteArray>("expected");

    // A list range expands to one bfchar line per code, so the identity entry <0000> is also
    // rewritten and the count becomes 4.
    QTest::newRow("range with a list")
        << QByteArray("2 beginbfrange\n<0000> <0000> <0000>\n"
                      "<0001> <0003> [<2F47> <5E74> <2F49> ]\nendbfrange")
        << QByteArray("4 beginbfchar\n<0000> <0000>\n<0001> <65E5>\n<0002> <5E74>\n"
                      "<0003> <6708>\nendbfchar");
    // A counting range adds one per code: 0005 to 2F46, 0006 to 2F47 (mended to 65E5), 0007 to
    // 2F48, so only the middle one changes but all three are written out.
    QTest::newRow("counting range")
        << QByteArray("1 beginbfrange\n<0005> <0007> <2F46>\nendbfrange")
        << QByteArray("3 beginbfchar\n<0005> <2F46>\n<0006> <65E5>\n<0007> <2F48>\nendbfchar");
    QTest::newRow("single characters")
        << QByteArray("2 beginbfchar\n<0010> <2F49>\n<0011> <0041>\nendbfchar")
        << QByteArray("2 beginbfchar\n<0010> <6708>\n<0011> <0041>\nendbfchar");
    // An empty expected value means mendCMap returns an empty array, here because nothing needs
    // mending or the list lacks its closing bracket.
    QTest::newRow("nothing to mend")
        << QByteArray("1 beginbfchar\n<0010> <65E5>\nendbfchar") << QByteArray();
    QTest::newRow("unreadable") << QByteArray("1 beginbfrange\n<0001> <0003> [<2F47>")
                                << QByteArray();
}

void TestPdfToUnicode::mendCMap()
{
    QFETCH(QByteArray, sections);
    QFETCH(QByteArray, expected);
    const QByteArray mended = PdfToUnicode::mendCMap(Head + sections + Tail, drawnAs);
    // Both sides share Head and Tail, so mendCMap must leave the text around the sections byte for
    // byte.
    QCOMPARE(mended, expected.isEmpty() ? QByteArray() : Head + expected + Tail);
}

void TestPdfToUnicode::longMapInSectionsOfAHundred()
{
    QByteArray list;
    // Codes 0000 to 0095 (150 of them) all map to 0041 except the last. A single mended code still
    // has the whole range rewritten, split into sections of 100 and 50.
    for (int i = 0; i < 150; ++i)
        list += i == 149 ? "<2F47>" : "<0041> ";
    const QByteArray mended = PdfToUnicode::mendCMap(
        Head + "1 beginbfrange\n<0000> <0095> [" + list + "]\nendbfrange" + Tail, drawnAs);
    QCOMPARE(mended.count("100 beginbfchar"), 1);
    QCOMPARE(mended.count("50 beginbfchar"), 1);
    QVERIFY(mended.contains("<0095> <65E5>\nendbfchar"));
}

void TestPdfToUnicode::mendKeepsThePdfWhole()
{
    const QByteArray cmap =
        Head + "1 beginbfrange\n<0001> <0002> [<2F47> <2F49>]\nendbfrange" + Tail;
    const QByteArray mended =
        PdfToUnicode::mend(pdfWith(cmap), {{QByteArray("Test-Regular"), drawnAs}});
    QVERIFY(mended.contains("<0001> <65E5>\n<0002> <6708>"));

    // Every object is where the table says, the table where startxref says, and the map's
    // length is its new length.
    static const QRegularExpression startxref(u"startxref\\s+(\\d+)"_s);
    const qsizetype xref = startxref.match(QString::fromLatin1(mended)).captured(1).toLongLong();
    QVERIFY(mended.mid(xref).startsWith("xref\n0 5\n"));
    // Skipping "xref", "0 5" and the free entry leaves the four object entries in object order.
    const QList<QByteArray> entries = mended.mid(xref).split('\n').mid(3, 4);
    for (int n = 1; n <= 4; ++n) {
        const qsizetype offset = entries[n - 1].left(10).toLongLong();
        QVERIFY2(mended.mid(offset).startsWith(QByteArray::number(n) + " 0 obj"),
                 entries[n - 1].constData());
    }
    const qsizetype three = entries[2].left(10).toLongLong();
    static const QRegularExpression length(u"/Length (\\d+)"_s);
    // The first 40 bytes of object 3 reach past its /Length value, since "3 0 obj\n<< /Length "
    // takes 19 of them.
    const qsizetype streamLength =
        length.match(QString::fromLatin1(mended.mid(three, 40))).captured(1).toLongLong();
    // The stream data starts after "stream\n", which is seven bytes. Unless /Length was updated to
    // the mended map's size, "\nendstream" would not follow the data.
    const qsizetype data = mended.indexOf("stream\n", three) + 7;
    QCOMPARE(mended.mid(data + streamLength, 10), QByteArray("\nendstream"));
}

void TestPdfToUnicode::mendTheEndOfAPdf_data()
{
    QTest::addColumn<QByteArray>("from"); // the end starts where this object does
    QTest::addColumn<bool>("mended");

    QTest::newRow("from the font") << QByteArray("2 0 obj") << true;
    // The font or its map was written before the end that is kept: they stay as Qt wrote them.
    QTest::newRow("from the map") << QByteArray("3 0 obj") << false;
    QTest::newRow("after the map") << QByteArray("4 0 obj") << false;
}

void TestPdfToUnicode::mendTheEndOfAPdf()
{
    QFETCH(QByteArray, from);
    QFETCH(bool, mended);
    const QByteArray pdf =
        pdfWith(Head + "1 beginbfrange\n<0001> <0002> [<2F47> <2F49>]\nendbfrange" + Tail);
    const QHash<QByteArray, PdfToUnicode::TextOf> fonts{{QByteArray("Test-Regular"), drawnAs}};
    // base is the kept end's offset in the whole file. It must be above 0 because indexOf gives -1
    // when the text is missing.
    const qsizetype base = pdf.indexOf(from);
    QVERIFY(base > 0);

    // The end mended on its own is the end of the PDF mended whole.
    const QByteArray end = PdfToUnicode::mend(pdf.mid(base), fonts, base);
    if (mended) {
        const QByteArray whole = PdfToUnicode::mend(pdf, fonts);
        // The whole file must actually change, or the comparison below would hold trivially.
        QVERIFY(whole != pdf);
        QCOMPARE(pdf.left(base) + end, whole);
    } else {
        // The font, object 2, lies before the kept end, so its map cannot be tied to Test-Regular
        // and the end comes back unchanged.
        QCOMPARE(end, pdf.mid(base));
    }
}

void TestPdfToUnicode::otherFontsAndOtherFilesStayAsTheyAre()
{
    const QByteArray pdf = pdfWith(Head + "1 beginbfchar\n<0001> <2F47>\nendbfchar" + Tail);
    // Only a font whose /BaseFont matches a key is mended.
    QCOMPARE(PdfToUnicode::mend(pdf, {{QByteArray("Other-Regular"), drawnAs}}), pdf);
    // The replacement keeps the same length, so no offset moves; without a startxref keyword, mend
    // returns the file untouched.
    const QByteArray noTable = QByteArray(pdf).replace("startxref", "startxxxx");
    QCOMPARE(PdfToUnicode::mend(noTable, {{QByteArray("Test-Regular"), drawnAs}}), noTable);
}

// The .moc include is needed because Q_OBJECT is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestPdfToUnicode)
#include "tst_pdftounicode.moc"
