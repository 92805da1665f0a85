/*
 * Tests the layout of a printed ledger of tax-accountant work: how wide text is and how it wraps,
 * the text of each table cell, the header built from the office record and print options, how
 * records are split into pages in registration or client order, and how a page is drawn. Most
 * tests build LedgerRecord values with the sample helpers and pass them, with an optional
 * OfficeRecord and LedgerPrint::Options, to LedgerPrint::layOut or LedgerPrint::Book. They then
 * check the Document's pages, rows and header lines. The helpers in the anonymous namespace turn
 * header lines into strings and collect record numbers and line counts from pages, so each
 * expectation reads as a plain list. Several tests take page capacity from the bodyLines of an
 * empty layout rather than from a fixed number.
 */
#include "core/print/ClientKey.h"
#include "core/print/LedgerPrintLayout.h"
#include "core/print/PageDrawing.h"
#include "core/print/TextWidth.h"
#include "support/SampleOffice.h"
#include "support/SampleRecords.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;
using LedgerPrint::Document;
using LedgerPrint::OfficeKind;
using LedgerPrint::Row;

// These declarations let QTest::addColumn and QFETCH store these types in the data-driven tests;
// without them those calls do not compile for these types.
Q_DECLARE_METATYPE(LedgerRecord)
Q_DECLARE_METATYPE(Era::Style)
Q_DECLARE_METATYPE(LedgerPrint::OfficeKind)
Q_DECLARE_METATYPE(LedgerPrint::Options)
Q_DECLARE_METATYPE(std::optional<OfficeRecord>)

namespace {

// The ideographic (full-width) space. Header indents and separators are built from it, and
// TextWidth counts it as two cells, so four of them make an indent of 8 cells.
const QString Space(QChar(0x3000));

// The default office of most tests: a corporation with an address, a period, named members and one
// retirement text.
OfficeRecord corporation()
{
    return SampleOffice::corporation();
}

// An individual practice: the practising accountant in slot 1, an assistant in slot 5.
OfficeRecord individualPractice()
{
    // Starting from the corporation keeps its address and period. Clearing both name arrays first
    // makes sure no corporation member leaks into this header, and slot 1 is index 0, slot 5 index
    // 4.
    OfficeRecord office = SampleOffice::corporation();
    // False marks an individual practice. The header then shows a 事務所名 line and puts the
    // practising accountant under 税理士名又は税理士法人名, with no 社員税理士名 caption.
    office.OfficeKind = false;
    office.OfficeName = u"山田税理士事務所"_s;
    office.AccountantName = {};
    office.RetireText = {};
    office.AccountantName[0] = u"山田一郎"_s;
    office.AccountantName[4] = u"佐藤花子"_s;
    return office;
}

// Only era and ownCommission are set; every other field keeps its default. ownCommission turns the
// □ box of the header into ■.
LedgerPrint::Options options(Era::Style era = Era::Style::ToReiwa, bool ownCommission = false)
{
    LedgerPrint::Options o;
    o.era = era;
    o.ownCommission = ownCommission;
    return o;
}

// Only the order changes: records are grouped under one heading row per client.
LedgerPrint::Options byClient()
{
    LedgerPrint::Options o;
    o.order = LedgerPrint::Order::ByClient;
    return o;
}

// Flattens a header line into comparable text; segments are either text or a blank of a given
// number of cells.
QString lineText(const LedgerPrint::HeaderLine& line)
{
    QString text;
    for (const LedgerPrint::Segment& segment : line)
        text += segment.blank > 0 ? u"＿"_s.repeated(segment.blank / 2) : segment.text;
    return text;
}

// One string per header line. The title is a separate field of Header and is not among these
// lines.
QStringList headerTexts(const LedgerPrint::Header& header)
{
    QStringList texts;
    for (const LedgerPrint::HeaderLine& line : header.lines)
        texts << lineText(line);
    return texts;
}

// Pads the remarks to the stored field width, the way a record read from a file carries them, so
// wrapping has to drop the padding.
LedgerRecord withRemarks(LedgerRecord record, const QString& remarks)
{
    record.Remarks = LedgerRecord::fixedWidth(remarks, LedgerRecord::RemarksWidth);
    return record;
}

// Only the completion date differs between records made here, which lets the client tests show
// that dates do not decide the order within a group.
LedgerRecord client(qint32 turnNum, const QString& name, qint16 year, qint16 month, qint16 day)
{
    LedgerRecord record = SampleRecords::record(turnNum, name);
    record.DoneYear = year;
    record.DoneMonth = month;
    record.DoneDay = day;
    return record;
}

// Name and padded address together make up the client key that the by-client order groups on.
LedgerRecord at(qint32 turnNum, const QString& name, const QString& address)
{
    LedgerRecord record = SampleRecords::record(turnNum, name);
    record.EntrustAddr = LedgerRecord::fixedWidth(address, LedgerRecord::EntrustAddrWidth);
    return record;
}

// The headings of a book laid out by client, in print order (repeated ones left out).
QStringList headingsOf(const Document& doc)
{
    // Each heading is joined with newlines, so a heading of several lines compares as one string.
    QStringList headings;
    for (const LedgerPrint::Page& page : doc.pages) {
        for (const Row& row : page.rows) {
            if (row.kind == Row::Kind::Heading && !row.continued)
                headings << row.heading.join(u'\n');
        }
    }
    return headings;
}

// A record whose name holds the byte FF, which code page 932 does not have.
LedgerRecord withUndecodableName()
{
    // Serialises a sample record, overwrites one byte of its name with FF and reads it back. The
    // cell and heading tests expect the name ABCD to come out as AB〓D.
    QByteArray bytes = SampleRecords::record(7, u"ABCD"_s).toBytes().value();
    bytes[62 + 2] = char(0xFF);
    return LedgerRecord::fromBytes(bytes);
}

// Turn numbers start at 101, and that number is what the first cell prints. Row record numbers are
// instead the 1-based positions in the list, so the third record has number 3 and prints 103.
QList<LedgerRecord> oneLineRecords(int count)
{
    QList<LedgerRecord> records;
    for (int i = 0; i < count; ++i)
        records << SampleRecords::record(101 + i);
    return records;
}

// The record numbers of a page's record rows, in print order.
QList<qint32> numbersOn(const LedgerPrint::Page& page)
{
    // Heading rows carry no record number and are skipped.
    QList<qint32> numbers;
    for (const Row& row : page.rows) {
        if (row.kind == Row::Kind::Record)
            numbers << row.recordNumber;
    }
    return numbers;
}

// Sums lineCount over every row, headings included. Tests compare the total with bodyLines, the
// lines one page body holds.
int linesOn(const LedgerPrint::Page& page)
{
    int lines = 0;
    for (const Row& row : page.rows)
        lines += row.lineCount;
    return lines;
}

} // namespace

// QTest runs the private slots in declaration order, and each _data slot supplies the rows of the
// slot with the same name without the suffix.
class TestLedgerPrintLayout final : public QObject {
    Q_OBJECT

private slots:
    void textWidth();
    void wrap_data();
    void wrap();

    void cellTexts_data();
    void cellTexts();
    void markedDatesCarryTheFootnote_data();
    void markedDatesCarryTheFootnote();
    void retirementText_data();
    void retirementText();

    void headerOfACorporation();
    void headerOfAnIndividualPractice();
    void headerCaptionsAndNotes_data();
    void headerCaptionsAndNotes();
    void headerKeepsNamesWholeWhenItWraps();
    void headerWithoutOfficeDataHasBlanks();
    void headerWithoutAPeriodLeavesItBlank();
    void headerWithANoDateIsMarkedOnEveryPage();

    void registrationOrderFillsPages_data();
    void registrationOrderFillsPages();
    void deletedRecordsOnlyWhenAsked();
    void onlyTheRecordsFoundWithTheirConditions();
    void deletedRowIsShadedAndStruckThrough();
    void bindingMarginIsFree_data();
    void bindingMarginIsFree();
    void rowTallerThanAPageGoesOn();
    void byClientGroupsInRegistrationOrder();
    void normalizedClientText_data();
    void normalizedClientText();
    void clientIsItsNameAndAddress_data();
    void clientIsItsNameAndAddress();
    void clientsSortByJapaneseCollation();
    void headingShowsGetaForUndecodableBytes();
    void groupSplitAcrossPagesRepeatsItsHeading();
    void headingStaysWithItsFirstRecord();
    void emptyLedgerIsOnePage();
    void bookLaysOutPagesWhenAsked();
};

void TestLedgerPrintLayout::textWidth()
{
    // One cell for the one-byte characters of code page 932, two for all others.
    QCOMPARE(TextWidth::of(u"ABC"_s), 3);
    // Each of the three kanji takes two cells.
    QCOMPARE(TextWidth::of(u"東京都"_s), 6);
    // Half-width katakana and the separate voiced mark are one cell each: ｶ ﾌ ﾞ ｼ ｷ make 5.
    QCOMPARE(TextWidth::of(u"ｶﾌﾞｼｷ"_s), 5);
    // Full-width １ (2), half-width ､ (1), full-width ３ (2) and 号 (2) add up to 7.
    QCOMPARE(TextWidth::of(u"１､３号"_s), 7);
    // 平成 (4) + 31 (2) + 年 (2) + 3 (1) + 月期 (4) = 13.
    QCOMPARE(TextWidth::of(u"平成31年3月期"_s), 13);
}

// The width column is in cells, as counted by TextWidth::of. The expected lines show where wrap
// breaks and what it trims.
void TestLedgerPrintLayout::wrap_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("fits") << u"ABC"_s << 10 << QStringList{u"ABC"_s};
    // 東京都 fills the 6 cells exactly, so a break falls after every third kanji and 区 ends up alone.
    QTest::newRow("broken by width")
        << u"東京都千代田区"_s << 6 << QStringList{u"東京都"_s, u"千代田"_s, u"区"_s};
    // AB uses 2 of the 3 cells, and 東 needs 2 more, so it moves down.
    QTest::newRow("half and full width") << u"AB東"_s << 3 << QStringList{u"AB"_s, u"東"_s};
    // The voiced mark ﾞ counts as a character of its own, so ｶﾌﾞ fills the 3 cells.
    QTest::newRow("half-width kana") << u"ｶﾌﾞｼｷ"_s << 3 << QStringList{u"ｶﾌﾞ"_s, u"ｼｷ"_s};
    // The padding added by fixedWidth is trailing space; it is trimmed, leaving the 10-cell text
    // on one line.
    QTest::newRow("pad spaces dropped")
        << LedgerRecord::fixedWidth(u"法人税申告"_s, LedgerRecord::WorkContentsWidth) << 14
        << QStringList{u"法人税申告"_s};
    // The stored CRLF forces a break, and the padding after the second line is dropped.
    QTest::newRow("two-line address")
        << LedgerRecord::fixedWidth(u"東京都\r\n千代田区"_s, LedgerRecord::EntrustAddrWidth) << 26
        << QStringList{u"東京都"_s, u"千代田区"_s};
    // 控えを保管 fills all 10 cells, but 。 may not start a line, so 管 goes down with it.
    QTest::newRow("closing mark takes a character down")
        << u"控えを保管。"_s << 10 << QStringList{u"控えを保"_s, u"管。"_s};
    // Blank or empty text still gives one empty line, so its cell still takes a line of the row.
    QTest::newRow("only spaces") << u"   "_s << 10 << QStringList{QString()};
    QTest::newRow("empty") << QString() << 10 << QStringList{QString()};
    // A character wider than the width goes on a line of its own; it is neither dropped nor
    // broken.
    QTest::newRow("wider than the width") << u"東"_s << 1 << QStringList{u"東"_s};
    // A trailing line break adds no empty last line.
    QTest::newRow("line break at the end") << u"東京\r\n"_s << 10 << QStringList{u"東京"_s};
}

void TestLedgerPrintLayout::wrap()
{
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(QStringList, lines);
    QCOMPARE(TextWidth::wrap(text, width), lines);
}

void TestLedgerPrintLayout::cellTexts_data()
{
    QTest::addColumn<LedgerRecord>("record");
    QTest::addColumn<Era::Style>("style");
    QTest::addColumn<OfficeKind>("kind");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("expected");

    // ToReiwa shows dates from the first Reiwa day on in Reiwa; KeepHeisei goes on counting Heisei
    // years.
    constexpr auto Reiwa = Era::Style::ToReiwa;
    constexpr auto Heisei = Era::Style::KeepHeisei;
    constexpr auto Corporation = OfficeKind::Corporation;
    // With the sample record, a corporation and Reiwa style, each column must give the matching
    // entry of texts.
    const LedgerRecord sample = SampleRecords::record();
    const QStringList texts{u"101"_s,
                            u"１､３号"_s,
                            u"法人"_s,
                            u"東京都"_s,
                            u"株式会社ミルトナ"_s,
                            u"平成15年3月期"_s,
                            u"法人税申告"_s,
                            u"作成"_s,
                            u"平成15年5月28日"_s,
                            u"有"_s,
                            u"平成15年5月20日"_s,
                            u"社員"_s,
                            u"鈴木一郎"_s,
                            u"期限内申告"_s};
    // One row per column of the sample record; the other rows below test single columns.
    for (int column = 0; column < LedgerPrint::ColumnCount; ++column) {
        QTest::addRow("sample column %d", column)
            << sample << Reiwa << Corporation << column << texts[column];
    }

    // WorkYear and WorkMonth make the period text of column 5, shown with 月期 for this record.
    LedgerRecord closing = sample;
    closing.WorkYear = 31;
    closing.WorkMonth = 5;
    // May of H31 falls after the era change, so ToReiwa prints it as Reiwa year 1, written 元年.
    QTest::newRow("May closing of H31")
        << closing << Reiwa << Corporation << 5 << u"令和元年5月期"_s;
    QTest::newRow("May closing kept")
        << closing << Heisei << Corporation << 5 << u"平成31年5月期"_s;
    closing.WorkMonth = 3;
    // March of H31 comes before the change and stays in Heisei even under ToReiwa.
    QTest::newRow("March closing of H31")
        << closing << Reiwa << Corporation << 5 << u"平成31年3月期"_s;
    closing.WorkYear = 1;
    // Year 1 is written 元年 in Heisei as well.
    QTest::newRow("March closing of H1")
        << closing << Heisei << Corporation << 5 << u"平成元年3月期"_s;

    // The individual sample uses 年分: the whole year H31 is printed as 令和元年分 under ToReiwa, H32 as
    // 令和2年分, and H30 stays Heisei.
    LedgerRecord individual = SampleRecords::individual();
    individual.WorkYear = 31;
    QTest::newRow("year H31") << individual << Reiwa << Corporation << 5 << u"令和元年分"_s;
    QTest::newRow("year H31 kept") << individual << Heisei << Corporation << 5 << u"平成31年分"_s;
    individual.WorkYear = 32;
    QTest::newRow("year H32") << individual << Reiwa << Corporation << 5 << u"令和2年分"_s;
    individual.WorkYear = 30;
    QTest::newRow("year H30") << individual << Reiwa << Corporation << 5 << u"平成30年分"_s;
    individual.WorkYear = 1;
    QTest::newRow("year H1") << individual << Reiwa << Corporation << 5 << u"平成元年分"_s;
    QTest::newRow("year H1 kept") << individual << Heisei << Corporation << 5 << u"平成元年分"_s;
    // The individual sample's certificate column prints empty; column 2 shows the 個人 option.
    QTest::newRow("no certificate") << individual << Reiwa << Corporation << 10 << QString();
    QTest::newRow("individual") << individual << Reiwa << Corporation << 2 << u"個人"_s;

    // The completion date is on the first Reiwa day and the certificate date on the day before.
    // Each is converted, or not, on its own.
    LedgerRecord dates = sample;
    dates.DoneYear = 31;
    dates.DoneMonth = 5;
    dates.DoneDay = 1;
    dates.ProxyYear = 31;
    dates.ProxyMonth = 4;
    dates.ProxyDay = 30;
    QTest::newRow("done on the first Reiwa day")
        << dates << Reiwa << Corporation << 8 << u"令和元年5月1日"_s;
    QTest::newRow("certificate on the last Heisei day")
        << dates << Reiwa << Corporation << 10 << u"平成31年4月30日"_s;
    QTest::newRow("done kept") << dates << Heisei << Corporation << 8 << u"平成31年5月1日"_s;
    dates.DoneYear = 1;
    dates.DoneMonth = 1;
    dates.DoneDay = 8;
    QTest::newRow("first day of Heisei")
        << dates << Heisei << Corporation << 8 << u"平成元年1月8日"_s;

    // 担当: what the option means in the office; each option pair blank when neither is chosen.
    LedgerRecord assistant = sample;
    assistant.Charge = {0, LedgerRecord::Selected};
    QTest::newRow("assistant") << assistant << Reiwa << Corporation << 11 << u"所属"_s;
    QTest::newRow("assistant of an individual practice")
        << assistant << Reiwa << OfficeKind::Individual << 11 << u"所属"_s;
    // With the first option set, the office kind picks the word: 社員 for a corporation, 開業 for an
    // individual practice, and both words when the kind is Unknown.
    QTest::newRow("practising accountant")
        << sample << Reiwa << OfficeKind::Individual << 11 << u"開業"_s;
    QTest::newRow("member or practitioner without office data")
        << sample << Reiwa << OfficeKind::Unknown << 11 << u"社員又は開業"_s;
    // Every option pair is cleared, so columns 2, 9 and 11 come out empty.
    LedgerRecord unchosen = sample;
    unchosen.Charge = {0, 0};
    unchosen.IsCorporation = 0;
    unchosen.IsIndividual = 0;
    unchosen.AppendLetter = 0;
    unchosen.NonAppendLetter = 0;
    QTest::newRow("neither 社員 nor 所属") << unchosen << Reiwa << Corporation << 11 << QString();
    QTest::newRow("neither 法人 nor 個人") << unchosen << Reiwa << Corporation << 2 << QString();
    QTest::newRow("neither 有 nor 無") << unchosen << Reiwa << Corporation << 9 << QString();
    // The unit says 月期, so the month belongs to the period even without the kind.
    QTest::newRow("period without the kind")
        << unchosen << Reiwa << Corporation << 5 << u"平成15年3月期"_s;
    LedgerRecord noDocuments = sample;
    noDocuments.AppendLetter = 0;
    noDocuments.NonAppendLetter = LedgerRecord::Selected;
    QTest::newRow("無") << noDocuments << Reiwa << Corporation << 9 << u"無"_s;
    // With both 法人 and 個人 set, both words are joined with ・.
    LedgerRecord both = sample;
    both.IsIndividual = LedgerRecord::Selected;
    QTest::newRow("both 法人 and 個人") << both << Reiwa << Corporation << 2 << u"法人・個人"_s;

    // Numbers that are no date: as stored, in Heisei, marked, never in Reiwa.
    const auto done = [&sample](qint16 year, qint16 month, qint16 day) {
        LedgerRecord r = sample;
        r.DoneYear = year;
        r.DoneMonth = month;
        r.DoneDay = day;
        return r;
    };
    // An impossible date is printed as stored, in Heisei, with ※ appended. It is never converted,
    // even under ToReiwa and past year 31.
    QTest::newRow("month 0") << done(15, 0, 1) << Reiwa << Corporation << 8 << u"平成15年0月1日※"_s;
    QTest::newRow("month 13") << done(32, 13, 1) << Reiwa << Corporation << 8
                              << u"平成32年13月1日※"_s;
    QTest::newRow("day 0") << done(15, 5, 0) << Reiwa << Corporation << 8 << u"平成15年5月0日※"_s;
    QTest::newRow("day 32") << done(15, 5, 32) << Reiwa << Corporation << 8
                            << u"平成15年5月32日※"_s;
    QTest::newRow("31 April") << done(32, 4, 31) << Reiwa << Corporation << 8
                              << u"平成32年4月31日※"_s;
    // H5 is 1993, not a leap year, so 29 February is marked.
    QTest::newRow("29 February of H5")
        << done(5, 2, 29) << Reiwa << Corporation << 8 << u"平成5年2月29日※"_s;
    // H4 is 1992, a leap year, so 29 February is a real date and carries no mark.
    QTest::newRow("29 February of H4")
        << done(4, 2, 29) << Reiwa << Corporation << 8 << u"平成4年2月29日"_s;
    QTest::newRow("year 0") << done(0, 5, 1) << Reiwa << Corporation << 8 << u"平成0年5月1日※"_s;
    QTest::newRow("negative year")
        << done(-2, 5, 1) << Reiwa << Corporation << 8 << u"平成-2年5月1日※"_s;
    QTest::newRow("year 100") << done(100, 5, 1) << Reiwa << Corporation << 8
                              << u"平成100年5月1日※"_s;
    // A zero completion date is printed as numbers with a mark, not left blank.
    QTest::newRow("zero date") << done(0, 0, 0) << Heisei << Corporation << 8
                               << u"平成0年0月0日※"_s;
    // The sample's certificate date with its day set to 0 is marked the same way.
    LedgerRecord certificate = sample;
    certificate.ProxyDay = 0;
    QTest::newRow("certificate day 0")
        << certificate << Reiwa << Corporation << 10 << u"平成15年5月0日※"_s;
    // A period year out of range is marked; the 年分 form keeps the raw number.
    LedgerRecord year = SampleRecords::individual();
    year.WorkYear = 32737;
    QTest::newRow("年分 of 32737") << year << Reiwa << Corporation << 5 << u"平成32737年分※"_s;
    year.WorkYear = 0;
    QTest::newRow("年分 of 0") << year << Reiwa << Corporation << 5 << u"平成0年分※"_s;
    // Month 13 or 0 in a 月期 period is printed as stored and marked.
    LedgerRecord month = sample;
    month.WorkYear = 32;
    month.WorkMonth = 13;
    QTest::newRow("月期 of month 13") << month << Reiwa << Corporation << 5 << u"平成32年13月期※"_s;
    month.WorkMonth = 0;
    QTest::newRow("月期 of month 0") << month << Reiwa << Corporation << 5 << u"平成32年0月期※"_s;

    // The undecodable byte becomes a geta mark in the name column, not a replacement character.
    QTest::newRow("undecodable byte")
        << withUndecodableName() << Reiwa << Corporation << 4 << u"AB〓D"_s;
}

void TestLedgerPrintLayout::cellTexts()
{
    QFETCH(LedgerRecord, record);
    QFETCH(Era::Style, style);
    QFETCH(OfficeKind, kind);
    QFETCH(int, column);
    QFETCH(QString, expected);
    // cellTexts gives every column for one record; the index is cast because at takes a
    // std::size_t.
    QCOMPARE(LedgerPrint::cellTexts(record, style, kind).at(static_cast<std::size_t>(column)),
             expected);
}

// Each row says whether the record, printed alone on the second page, makes that page need the
// marked-date footnote.
void TestLedgerPrintLayout::markedDatesCarryTheFootnote_data()
{
    QTest::addColumn<LedgerRecord>("record");
    QTest::addColumn<bool>("marked");

    LedgerRecord record = SampleRecords::record();
    QTest::newRow("dates") << record << false;
    // June has 30 days, so the 31st is not a date.
    record.DoneDay = 31;
    record.DoneMonth = 6;
    QTest::newRow("31 June") << record << true;
    record = SampleRecords::record();
    record.ProxyMonth = 13;
    QTest::newRow("certificate in month 13") << record << true;
    record = SampleRecords::record();
    record.ProxyYear = 0;
    record.ProxyMonth = 0;
    record.ProxyDay = 0;
    // An all-zero certificate date means no certificate and needs no mark.
    QTest::newRow("no certificate") << record << false;
    record = SampleRecords::individual();
    record.WorkYear = 32737;
    QTest::newRow("年分 of 32737") << record << true;
}

void TestLedgerPrintLayout::markedDatesCarryTheFootnote()
{
    QFETCH(LedgerRecord, record);
    QFETCH(bool, marked);

    // The record on the second page: only that page carries the footnote.
    QList<LedgerRecord> records =
        oneLineRecords(LedgerPrint::layOut({}, corporation(), {}).bodyLines);
    record.TurnNum = 900;
    records << record;
    const Document doc = LedgerPrint::layOut(records, corporation(), {});
    QCOMPARE(doc.pages.size(), 2);
    QVERIFY(!doc.needsFootnote(doc.pages[0]));
    QCOMPARE(doc.needsFootnote(doc.pages[1]), marked);

    // Counts how many drawn texts on a page are the footnote. A marked page must draw it exactly
    // once, an unmarked page never.
    const auto footnotes = [&doc](int index) {
        int count = 0;
        for (const PageDrawing::Text& text : PageDrawing::draw(doc, index).texts)
            count += text.text == u"※ 記録されている数字のまま（日付として正しくありません）"_s;
        return count;
    };
    QCOMPARE(footnotes(0), 0);
    QCOMPARE(footnotes(1), marked ? 1 : 0);
}

// The stored retirement text is in the form written by the office dialog. retirementText completes
// it and converts its era.
void TestLedgerPrintLayout::retirementText_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<Era::Style>("style");
    QTest::addColumn<QString>("expected");

    // The dialog stores the day without 日, and the printed text adds it.
    QTest::newRow("as the dialog writes it")
        << u"平成15年3月31退職"_s << Era::Style::ToReiwa << u"平成15年3月31日退職"_s;
    QTest::newRow("first Reiwa day")
        << u"平成31年5月1退職"_s << Era::Style::ToReiwa << u"令和元年5月1日退職"_s;
    QTest::newRow("kept") << u"平成31年5月1退職"_s << Era::Style::KeepHeisei
                          << u"平成31年5月1日退職"_s;
    // Full-width digits are read as numbers; H32 is after the change and is printed as 令和2年.
    QTest::newRow("full-width digits")
        << u"平成３２年４月１退職"_s << Era::Style::ToReiwa << u"令和2年4月1日退職"_s;
    QTest::newRow("typed with 日")
        << u"平成20年1月10日退職"_s << Era::Style::ToReiwa << u"平成20年1月10日退職"_s;
    // Text that is not a date is only trimmed.
    QTest::newRow("other text as it stands")
        << u" 退職済み "_s << Era::Style::ToReiwa << u"退職済み"_s;
    // Without a year the text stays exactly as stored: 日 is not added and no mark is set.
    QTest::newRow("empty year as the dialog allows it")
        << u"平成年1月1退職"_s << Era::Style::ToReiwa << u"平成年1月1退職"_s;
    // 30 February is not a date: 日 is added and ※ goes before 退職, but the era is not converted.
    QTest::newRow("no date: as stored, marked")
        << u"平成32年2月30退職"_s << Era::Style::ToReiwa << u"平成32年2月30日※退職"_s;
    QTest::newRow("first year") << u"平成1年3月31退職"_s << Era::Style::KeepHeisei
                                << u"平成元年3月31日退職"_s;
}

void TestLedgerPrintLayout::retirementText()
{
    QFETCH(QString, stored);
    QFETCH(Era::Style, style);
    QFETCH(QString, expected);
    QCOMPARE(LedgerPrint::retirementText(stored, style), expected);
}

void TestLedgerPrintLayout::headerOfACorporation()
{
    // The width passed in is the table width in cells, which the header lines must fit.
    const LedgerPrint::Header header =
        LedgerPrint::header(corporation(), options(), LedgerPrint::Geometry::tableWidth());
    QCOMPARE(header.title, u"税理士業務処理簿（法第41条及び第48条の16）"_s);
    QVERIFY(!header.marked);
    // Captions under 作成者 are indented by four full-width spaces, 8 cells.
    const QString indent = Space.repeated(4);
    QCOMPARE(headerTexts(header),
             (QStringList{u"作成期間　自　平成31年4月1日　至　令和2年3月31日"_s,
                          u"作成者　事務所所在地　東京都千代田区丸の内１－２－３"_s,
                          indent + u"税理士名又は税理士法人名　税理士法人ミルトナ"_s,
                          indent + u"社員税理士名　代表社員　山田一郎　　社員　鈴木一郎"
                                   u"（令和元年5月1日退職）、田中次郎"_s,
                          indent + u"所属税理士名　佐藤花子"_s,
                          u"□ 税理士法施行規則第1条の2に規定する所属税理士が自ら委嘱を受けた"
                          u"税理士業務"_s}));

    // With KeepHeisei, the retirement date and the end of the period stay in Heisei, and the
    // header's last line is the note that says so.
    const LedgerPrint::Header kept = LedgerPrint::header(
        corporation(), options(Era::Style::KeepHeisei), LedgerPrint::Geometry::tableWidth());
    QVERIFY(headerTexts(kept).join(u'\n').contains(u"鈴木一郎（平成31年5月1日退職）"_s));
    QCOMPARE(headerTexts(kept).first(), u"作成期間　自　平成31年4月1日　至　平成32年3月31日"_s);
    QCOMPARE(headerTexts(kept).last(), u"平成換算（令和元年5月1日以降も平成の年で表示）"_s);
}

void TestLedgerPrintLayout::headerOfAnIndividualPractice()
{
    // mid(1) skips the period line, which is the same as for the corporation.
    const QStringList texts = headerTexts(
        LedgerPrint::header(individualPractice(), options(), LedgerPrint::Geometry::tableWidth()));
    const QString indent = Space.repeated(4);
    QCOMPARE(texts.mid(1), (QStringList{u"作成者　事務所所在地　東京都千代田区丸の内１－２－３"_s,
                                        indent + u"事務所名　山田税理士事務所"_s,
                                        indent + u"税理士名又は税理士法人名　山田一郎"_s,
                                        indent + u"所属税理士名　佐藤花子"_s,
                                        u"□ 税理士法施行規則第1条の2に規定する所属税理士が"
                                        u"自ら委嘱を受けた税理士業務"_s}));
    // Slots 9 to 12 are hidden in the office window of an individual practice.
    OfficeRecord hidden = individualPractice();
    // Index 8 is slot 9. Its name must not appear for an individual practice, although the slot
    // holds text.
    hidden.AccountantName[8] = u"表示されない"_s;
    QVERIFY(
        !headerTexts(LedgerPrint::header(hidden, options(), LedgerPrint::Geometry::tableWidth()))
             .join(u'\n')
             .contains(u"表示されない"_s));
}

void TestLedgerPrintLayout::headerCaptionsAndNotes_data()
{
    // The office is optional, so a row can ask for the header without office data.
    QTest::addColumn<std::optional<OfficeRecord>>("office");
    QTest::addColumn<LedgerPrint::Options>("options");
    QTest::addColumn<bool>("deletedPrinted");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("notShown");

    const QString box =
        u"□ 税理士法施行規則第1条の2に規定する所属税理士が自ら委嘱を受けた税理士業務"_s;
    const QString ticked =
        u"■ 税理士法施行規則第1条の2に規定する所属税理士が自ら委嘱を受けた税理士業務"_s;
    const QString deleted = u"（削除済みの記録を含む）"_s;
    const QString heisei = u"平成換算（令和元年5月1日以降も平成の年で表示）"_s;
    const std::optional<OfficeRecord> corp = corporation();
    const std::optional<OfficeRecord> individual = individualPractice();
    const std::optional<OfficeRecord> none;

    // A corporation shows member and staff captions and an unticked box; it shows no 補助 or 開業
    // caption and no note.
    QTest::newRow("corporation") << corp << options() << false
                                 << QStringList{u"社員税理士名"_s, u"所属税理士名"_s,
                                                u"税理士名又は税理士法人名"_s, box}
                                 << QStringList{u"補助"_s, u"開業"_s, ticked, deleted, heisei};
    QTest::newRow("individual practice")
        << individual << options() << false
        << QStringList{u"税理士名又は税理士法人名　山田一郎"_s, u"所属税理士名　佐藤花子"_s}
        << QStringList{u"社員"_s, u"補助"_s};
    QTest::newRow("no office data")
        << none << options() << false
        << QStringList{u"税理士名又は税理士法人名"_s, u"社員税理士名"_s, u"所属税理士名"_s, box}
        << QStringList{u"補助"_s};
    QTest::newRow("own commission") << corp << options(Era::Style::ToReiwa, true) << false
                                    << QStringList{ticked} << QStringList{box};
    QTest::newRow("deleted records printed")
        << corp << options() << true << QStringList{deleted} << QStringList{heisei};
    QTest::newRow("Heisei kept") << corp << options(Era::Style::KeepHeisei) << false
                                 << QStringList{heisei} << QStringList{deleted};
    // Both notes share one line, separated by two full-width spaces.
    QTest::newRow("both notes") << none << options(Era::Style::KeepHeisei) << true
                                << QStringList{deleted + u"　　"_s + heisei} << QStringList{};
}

void TestLedgerPrintLayout::headerCaptionsAndNotes()
{
    QFETCH(std::optional<OfficeRecord>, office);
    QFETCH(LedgerPrint::Options, options);
    QFETCH(bool, deletedPrinted);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, notShown);

    const QStringList lines = headerTexts(
        LedgerPrint::header(office, options, LedgerPrint::Geometry::tableWidth(), deletedPrinted));
    const QString text = lines.join(u'\n');
    for (const QString& expected : shown)
        QVERIFY2(text.contains(expected), qPrintable(expected + u"\n"_s + text));
    for (const QString& unexpected : notShown)
        QVERIFY2(!text.contains(unexpected), qPrintable(unexpected + u"\n"_s + text));
    // Every header line must fit the table width, however it is built.
    for (const QString& line : lines)
        QVERIFY2(TextWidth::of(line) <= LedgerPrint::Geometry::tableWidth(), qPrintable(line));
}

void TestLedgerPrintLayout::headerKeepsNamesWholeWhenItWraps()
{
    OfficeRecord office = corporation();
    QStringList names;
    // Every slot gets a long, numbered name and a retirement date, so the member list cannot fit
    // on one line and must wrap.
    for (std::size_t slot = 0; slot < office.AccountantName.size(); ++slot) {
        office.AccountantName[slot] = u"長谷川健太郎%1"_s.arg(slot + 1);
        office.RetireText[slot] = u"平成30年12月31退職"_s;
        names << office.AccountantName[slot] + u"（平成30年12月31日退職）"_s;
    }
    // The member and staff lines all start after the same indented caption, so wrapped lines can
    // be checked against its width.
    const int width = LedgerPrint::Geometry::tableWidth();
    const QStringList texts = headerTexts(LedgerPrint::header(office, options(), width));
    // The members wrap under their caption's first name; the assistants start on a line of
    // their own caption.
    const QString members = Space.repeated(4) + u"社員税理士名　"_s;
    const QString staff = Space.repeated(4) + u"所属税理士名　"_s;
    qsizetype first = -1;
    qsizetype staffLine = -1;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        if (texts[i].startsWith(members))
            first = i;
        if (texts[i].startsWith(staff))
            staffLine = i;
    }
    // first > 0 places the member line after the period; staffLine > first + 1 proves the members
    // took at least two lines.
    QVERIFY2(first > 0 && staffLine > first + 1, qPrintable(texts.join(u'\n')));
    // The first member carries the 代表社員 label.
    QVERIFY(texts[first].contains(u"代表社員　長谷川健太郎1"_s));
    // A wrapped line starts under the first name: the prefix is 4 spaces (8 cells) + 社員税理士名 (12) +
    // one space (2) = 22 cells, so 11 full-width spaces and not 12.
    const QString under = Space.repeated(TextWidth::of(members) / 2);
    // The loop stops before the last line, the unindented □ box line, and leaves out the two
    // caption lines.
    for (qsizetype i = first; i < texts.size() - 1; ++i) {
        const QString& line = texts[i];
        QVERIFY2(TextWidth::of(line) <= width, qPrintable(line));
        if (i != first && i != staffLine) {
            QVERIFY2(line.startsWith(under) && !line.startsWith(under + Space), qPrintable(line));
        }
    }
    // The test expects slot 9's name on the staff line and, below, slot 8's name among the members
    // only.
    QVERIFY(texts[staffLine].contains(u"長谷川健太郎9"_s));
    const QString all = texts.join(u'\n');
    for (const QString& name : names)
        QVERIFY2(all.contains(name), qPrintable(name));
    // No member's name among the assistants' lines, and none of theirs among the members'.
    const QString memberLines = texts.mid(first, staffLine - first).join(u'\n');
    QVERIFY(!memberLines.contains(u"長谷川健太郎9"_s));
    QVERIFY(!texts.mid(staffLine).join(u'\n').contains(u"長谷川健太郎8"_s));
}

void TestLedgerPrintLayout::headerWithoutOfficeDataHasBlanks()
{
    // Without office data every field becomes a blank of underscores, and the period carries no
    // era name.
    const LedgerPrint::Header header =
        LedgerPrint::header(std::nullopt, options(), LedgerPrint::Geometry::tableWidth());
    const QStringList texts = headerTexts(header);
    QCOMPARE(texts.first(), u"作成期間　自　＿＿＿＿年＿＿月＿＿日　至　＿＿＿＿年＿＿月＿＿日"_s);
    // Six lines: the period, the address, the three name captions and the box line.
    QCOMPARE(texts.size(), 6);
    QVERIFY(texts[1].startsWith(u"作成者　事務所所在地　＿"_s));
    QVERIFY(texts[2].startsWith(Space.repeated(4) + u"税理士名又は税理士法人名　＿"_s));
    QVERIFY(texts[3].startsWith(Space.repeated(4) + u"社員税理士名　＿"_s));
    QVERIFY(texts[4].startsWith(Space.repeated(4) + u"所属税理士名　＿"_s));
    for (const QString& text : texts)
        QVERIFY2(!text.contains(u"平成"_s) && !text.contains(u"令和"_s), qPrintable(text));
}

void TestLedgerPrintLayout::headerWithoutAPeriodLeavesItBlank()
{
    // A closed year printed with the current office data: the names, but no period.
    OfficeRecord office = corporation();
    // A default Period leaves the period blank, while the names still come from the office.
    office.period = Period{};
    const QStringList texts =
        headerTexts(LedgerPrint::header(office, options(), LedgerPrint::Geometry::tableWidth()));
    QCOMPARE(texts.first(), u"作成期間　自　＿＿＿＿年＿＿月＿＿日　至　＿＿＿＿年＿＿月＿＿日"_s);
    QCOMPARE(texts[2], Space.repeated(4) + u"税理士名又は税理士法人名　税理士法人ミルトナ"_s);
}

void TestLedgerPrintLayout::headerWithANoDateIsMarkedOnEveryPage()
{
    OfficeRecord office = corporation();
    // A zero day makes the end of the period not a date: it is printed with ※ and marks the whole
    // header.
    office.period.PeriodToDay = 0;
    // Sixty one-line records need two pages. Because the header is printed on every page, every
    // page needs the footnote.
    const Document doc = LedgerPrint::layOut(oneLineRecords(60), office, {});
    QVERIFY(doc.header.marked);
    QCOMPARE(headerTexts(doc.header).first(),
             u"作成期間　自　平成31年4月1日　至　平成32年3月0日※"_s);
    QCOMPARE(doc.pages.size(), 2);
    for (const LedgerPrint::Page& page : doc.pages)
        QVERIFY(doc.needsFootnote(page));

    OfficeRecord retired = corporation();
    // April has 30 days, so this retirement text also marks the header.
    retired.RetireText[4] = u"平成31年4月31退職"_s;
    QVERIFY(LedgerPrint::header(retired, options(), LedgerPrint::Geometry::tableWidth()).marked);
}

void TestLedgerPrintLayout::registrationOrderFillsPages_data()
{
    QTest::addColumn<bool>("withOffice");
    QTest::addColumn<LedgerPrint::Options>("options");
    QTest::addColumn<int>("bodyLines");
    // Without office data the kind of office comes from elsewhere (the office window), so that
    // 担当 takes one line.

    // Worked out by hand from the geometry (a line 9.55 pt below a header of six lines leaves
    // 430.2 pt) and checked on the printed page: 45 one-line records below six header lines,
    // 44 below seven.
    QTest::newRow("office data") << true << options() << 45;
    QTest::newRow("no office data") << false << options() << 45;
    QTest::newRow("with the note of Heisei") << true << options(Era::Style::KeepHeisei) << 44;
}

void TestLedgerPrintLayout::registrationOrderFillsPages()
{
    QFETCH(bool, withOffice);
    QFETCH(LedgerPrint::Options, options);
    QFETCH(int, bodyLines);

    // Two full pages plus seven rows; with 45 lines per page that is 97 records on pages of 45, 45
    // and 7.
    const int count = 2 * bodyLines + 7;
    // The last argument gives the office kind to use when no office record is passed.
    const Document doc = LedgerPrint::layOut(
        oneLineRecords(count), withOffice ? std::optional(corporation()) : std::nullopt, options,
        {}, OfficeKind::Corporation);
    QCOMPARE(doc.bodyLines, bodyLines);
    QCOMPARE(doc.recordCount, count);
    QCOMPARE(doc.pages.size(), 3);
    QCOMPARE(doc.pages[0].rows.size(), bodyLines);
    QCOMPARE(doc.pages[1].rows.size(), bodyLines);
    QCOMPARE(doc.pages[2].rows.size(), 7);
    QList<qint32> all;
    for (const LedgerPrint::Page& page : doc.pages)
        all << numbersOn(page);
    QCOMPARE(all.size(), count);
    // Record numbers run 1..count across the pages with no gap, in registration order.
    for (int i = 0; i < count; ++i)
        QCOMPARE(all[i], i + 1);
    // The page number reads page / total.
    QCOMPARE(doc.pageNumber(0), u"1 / 3"_s);
    QCOMPARE(doc.pageNumber(2), u"3 / 3"_s);
}

void TestLedgerPrintLayout::deletedRecordsOnlyWhenAsked()
{
    QList<LedgerRecord> records = oneLineRecords(4);
    records[2].Deleted = 1;
    const auto note = [](const Document& doc) {
        return headerTexts(doc.header).contains(u"（削除済みの記録を含む）"_s);
    };

    // Default options leave deleted records out but keep the numbers of the others, so record 4
    // keeps its number.
    const Document live = LedgerPrint::layOut(records, corporation(), {});
    QCOMPARE(live.recordCount, 3);
    QCOMPARE(numbersOn(live.pages[0]), (QList<qint32>{1, 2, 4}));
    QVERIFY(!note(live));

    LedgerPrint::Options withDeleted;
    withDeleted.withDeleted = true;
    const Document all = LedgerPrint::layOut(records, corporation(), withDeleted);
    QCOMPARE(numbersOn(all.pages[0]), (QList<qint32>{1, 2, 3, 4}));
    const Row& deleted = all.pages[0].rows[2];
    QVERIFY(deleted.deleted);
    // The deleted row's first cell gets 削除 as a second line, so the row takes two lines.
    QCOMPARE(deleted.cells[0], (QStringList{u"103"_s, u"削除"_s}));
    QCOMPARE(deleted.lineCount, 2);
    QVERIFY(!all.pages[0].rows[1].deleted);
    QVERIFY(note(all));

    // Asked for, but none is deleted: the header says nothing of deleted records.
    QVERIFY(!note(LedgerPrint::layOut(oneLineRecords(4), corporation(), withDeleted)));
}

void TestLedgerPrintLayout::onlyTheRecordsFoundWithTheirConditions()
{
    QList<LedgerRecord> records = oneLineRecords(6);
    records[3].Deleted = 1;
    const QString line = u"絞込条件：委嘱者「山田太郎」"_s;
    const auto found = [&records, &line](const LedgerPrint::Options& options,
                                         QList<qint32> numbers) {
        // Records::of wraps a list. only holds 1-based record numbers to print, and chosenBy is
        // the text of the conditions that chose them.
        LedgerPrint::Records r = LedgerPrint::Records::of(records);
        r.only = std::move(numbers);
        r.chosenBy = line;
        return LedgerPrint::Book(std::move(r), corporation(), options).document();
    };

    // Only the records named, in their order; numbers that are no record are none.
    const Document live = found({}, {0, 2, 4, 5, 7});
    QCOMPARE(live.recordCount, 2);
    QCOMPARE(numbersOn(live.pages[0]), (QList<qint32>{2, 5}));
    // The header says how they were chosen, on its last line.
    QCOMPARE(headerTexts(live.header).last(), line);
    LedgerPrint::Options withDeleted;
    withDeleted.withDeleted = true;
    // With withDeleted the deleted record 4 is printed too.
    QCOMPARE(numbersOn(found(withDeleted, {2, 4, 5}).pages[0]), (QList<qint32>{2, 4, 5}));
    // In by-client order both records named are printed.
    QCOMPARE(numbersOn(found(byClient(), {6, 1}).pages[0]).size(), 2);
    // None found: an empty book that still says what was looked for.
    const Document none = found({}, {});
    QCOMPARE(none.recordCount, 0);
    QCOMPARE(headerTexts(none.header).last(), line);

    // A long line of conditions wraps within the table; the whole file prints no such line.
    const QString longLine = u"絞込条件："_s + u"委嘱者「山田太郎」、"_s.repeated(30);
    LedgerPrint::Records r = LedgerPrint::Records::of(records);
    r.only = QList<qint32>{1};
    r.chosenBy = longLine;
    const QStringList lines =
        headerTexts(LedgerPrint::Book(std::move(r), corporation(), {}).document().header);
    QStringList wrapped;
    for (const QString& text : lines) {
        QVERIFY2(TextWidth::of(text) <= LedgerPrint::Geometry::tableWidth(), qPrintable(text));
        if (!wrapped.isEmpty() || text.startsWith(u"絞込条件："_s))
            wrapped << text;
    }
    QVERIFY(wrapped.size() > 1);
    // Joined back together, the wrapped lines equal the original: wrapping adds no indent and
    // loses no character.
    QCOMPARE(wrapped.join(QString()), longLine);
    // Without a list of numbers there is no condition line.
    QVERIFY(!headerTexts(LedgerPrint::layOut(records, corporation(), {}).header)
                 .join(u'\n')
                 .contains(u"絞込条件"_s));
}

void TestLedgerPrintLayout::deletedRowIsShadedAndStruckThrough()
{
    QList<LedgerRecord> records = oneLineRecords(3);
    records[1].Deleted = 1;
    LedgerPrint::Options withDeleted;
    withDeleted.withDeleted = true;
    const Document doc = LedgerPrint::layOut(records, corporation(), withDeleted);
    // Draws page 0 into the boxes, lines and texts a printer would get.
    const PageDrawing::Drawing drawing = PageDrawing::draw(doc, 0);

    // One shade over the deleted row, the table's full width and its two lines.
    QCOMPARE(drawing.deletedShades.size(), 1);
    const QRectF shade = drawing.deletedShades.first();
    const LedgerPrint::Geometry& g = doc.geometry;
    // The shade spans the table: cells times cell size in points, and two line heights for the
    // two-line row.
    QCOMPARE(shade.left(), g.left());
    QVERIFY(qAbs(shade.width() - LedgerPrint::Geometry::tableWidth() * g.cell()) < 1e-6);
    QVERIFY(qAbs(shade.height() - 2 * g.lineHeight()) < 1e-6);

    // Every text inside it is struck through, but the mark that says it is deleted.
    int struck = 0;
    for (const PageDrawing::Text& text : drawing.texts) {
        if (!shade.contains(text.box.center()))
            continue;
        // A text counts as struck when a strike runs at its vertical centre and stays within its
        // left and right edges.
        const bool hasStrike = std::any_of(
            drawing.strikes.begin(), drawing.strikes.end(), [&text](const QLineF& strike) {
                return qAbs(strike.y1() - text.box.center().y()) < 1e-6 &&
                       strike.x1() >= text.box.left() - 1e-6 &&
                       strike.x2() <= text.box.right() + 1e-6;
            });
        // The 削除 mark itself is the one text in the row left unstruck.
        QCOMPARE(hasStrike, text.text != u"削除"_s);
        struck += hasStrike;
    }
    // A text in each of the 14 columns, and only those.
    QCOMPARE(struck, 14);
    // The total number of strikes equals those in the deleted row, so no strike falls outside it.
    QCOMPARE(drawing.strikes.size(), 14);
}

void TestLedgerPrintLayout::bindingMarginIsFree_data()
{
    QTest::addColumn<LedgerPrint::Options>("options");
    QTest::newRow("registration order") << options();
    QTest::newRow("by client") << byClient();
}

void TestLedgerPrintLayout::bindingMarginIsFree()
{
    QFETCH(LedgerPrint::Options, options);
    // Deleted shading, strikes and a marked date are switched on so that every kind of drawn item
    // is checked against the margins.
    options.withDeleted = true;
    QList<LedgerRecord> records = oneLineRecords(3);
    records[1].Deleted = 1;
    records[2].DoneMonth = 13;
    const Document doc = LedgerPrint::layOut(records, corporation(), options);
    const PageDrawing::Drawing drawing = PageDrawing::draw(doc, 0);

    // At least 20 mm free on the left for punching; 10 mm on the other edges, as before.
    const double left = 20 / 25.4 * 72;
    const double edge = 10 / 25.4 * 72;
    const double right = doc.geometry.pageWidth - edge;
    const double bottom = doc.geometry.pageHeight - edge;
    const auto inside = [&](const QRectF& box) {
        return box.left() >= left - 1e-6 && box.right() <= right + 1e-6 &&
               box.top() >= edge - 1e-6 && box.bottom() <= bottom + 1e-6;
    };
    QVERIFY(!drawing.texts.isEmpty());
    for (const PageDrawing::Text& text : drawing.texts)
        QVERIFY2(inside(text.box), qPrintable(text.text));
    // Both plain and deleted shades must lie within the free margins.
    for (const QList<QRectF>& boxes : {drawing.shades, drawing.deletedShades}) {
        for (const QRectF& box : boxes)
            QVERIFY(inside(box));
    }
    for (const QList<QLineF>& lines : {drawing.rules, drawing.strikes}) {
        for (const QLineF& line : lines)
            QVERIFY(inside(QRectF(line.p1(), line.p2()).normalized()));
    }
    // The table reaches the right margin: the room given up on the left is the font's.
    double widest = 0;
    // The rightmost rule must sit exactly on the right margin, so the table is pushed right and
    // not shrunk.
    for (const QLineF& rule : drawing.rules)
        widest = std::max(widest, std::max(rule.x1(), rule.x2()));
    QVERIFY(qAbs(widest - right) < 1e-6);
}

void TestLedgerPrintLayout::rowTallerThanAPageGoesOn()
{
    // A short page, so that a remark of 27 lines is taller than it.
    LedgerPrint::Geometry small;
    // 260 pt leaves a body of only a few lines.
    small.pageHeight = 260;
    QString remarks;
    // 26 lines of a followed by z make a remark of 27 lines.
    for (int i = 0; i < 26; ++i)
        remarks += u"a\r\n"_s;
    remarks += u"z"_s;
    const QList<LedgerRecord> records{SampleRecords::record(1),
                                      withRemarks(SampleRecords::record(2), remarks),
                                      SampleRecords::record(3)};
    const Document doc = LedgerPrint::layOut(records, corporation(), {}, small);
    const int capacity = doc.bodyLines;
    // More than two lines, so record 1 and part of record 2 share page 1; fewer than 26, so the
    // remark needs more than one page.
    QVERIFY2(capacity > 2 && capacity < 26, qPrintable(QString::number(capacity)));

    // The tall row starts below record 1 and goes on page after page, every line once.
    int printedLines = 0;
    int expectedFirst = 0;
    for (qsizetype p = 0; p < doc.pages.size(); ++p) {
        QVERIFY(linesOn(doc.pages[p]) <= capacity);
        for (const Row& row : doc.pages[p].rows) {
            if (row.recordNumber != 2)
                continue;
            // Each piece of the tall row starts at the line where the previous one stopped, so no
            // line is lost or repeated.
            QCOMPARE(row.firstLine, expectedFirst);
            expectedFirst += row.lineCount;
            printedLines += row.lineCount;
        }
    }
    QCOMPARE(printedLines, 27);
    QCOMPARE(numbersOn(doc.pages.first()).first(), 1);
    // The tall row starts right below record 1 on the first page; it does not wait for an empty
    // page.
    QCOMPARE(doc.pages.first().rows[1].firstLine, 0);
    QCOMPARE(numbersOn(doc.pages.last()).last(), 3);
}

void TestLedgerPrintLayout::byClientGroupsInRegistrationOrder()
{
    // Dates are shuffled across registration order so that a date sort would give a different
    // order.
    const QList<LedgerRecord> records{
        client(1, u"かもめ商店"_s, 16, 2, 1), client(2, u"あおい商事"_s, 16, 3, 1),
        client(3, u"かもめ商店"_s, 15, 12, 1), client(4, u"あおい商事"_s, 15, 1, 5),
        client(5, u"あおい商事"_s, 15, 1, 5)};
    const Document doc = LedgerPrint::layOut(records, corporation(), byClient());

    QCOMPARE(doc.pages.size(), 1);
    const QList<Row>& rows = doc.pages[0].rows;
    // Two headings and five records.
    QCOMPARE(rows.size(), 7);
    QCOMPARE(rows[0].kind, Row::Kind::Heading);
    QCOMPARE(rows[0].heading, QStringList{u"委嘱者　あおい商事　　住所　東京都"_s});
    QVERIFY(!rows[0].continued);
    // In the order they were registered, whatever their dates.
    QCOMPARE(numbersOn(LedgerPrint::Page{rows.mid(1, 3)}), (QList<qint32>{2, 4, 5}));
    QCOMPARE(rows[4].kind, Row::Kind::Heading);
    QCOMPARE(rows[4].heading, QStringList{u"委嘱者　かもめ商店　　住所　東京都"_s});
    QCOMPARE(numbersOn(LedgerPrint::Page{rows.mid(5)}), (QList<qint32>{1, 3}));
}

// The client key is compared in normalized form: spaces of either width collapse to one half-width
// space, the ends are trimmed, and NFKC folds width and compatibility forms.
void TestLedgerPrintLayout::normalizedClientText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("as it is") << u"山田太郎"_s << u"山田太郎"_s;
    QTest::newRow("half-width space") << u"山田 太郎"_s << u"山田 太郎"_s;
    QTest::newRow("full-width space") << u"山田　太郎"_s << u"山田 太郎"_s;
    QTest::newRow("a run of both") << u"山田 　 太郎"_s << u"山田 太郎"_s;
    QTest::newRow("trailing pad") << u"山田太郎      "_s << u"山田太郎"_s;
    QTest::newRow("trailing full-width") << u"山田太郎　"_s << u"山田太郎"_s;
    QTest::newRow("leading spaces") << u"　山田太郎"_s << u"山田太郎"_s;
    QTest::newRow("line break") << u"東京都\r\n千代田区"_s << u"東京都 千代田区"_s;
    QTest::newRow("full-width letters and digits") << u"ＡＢＣ商事１２３"_s << u"ABC商事123"_s;
    QTest::newRow("half-width katakana") << u"ｶﾌﾞｼｷｶﾞｲｼｬ"_s << u"カブシキガイシャ"_s;
    QTest::newRow("compatibility ideograph") << u"㈱ミルトナ"_s << u"(株)ミルトナ"_s;
    // The geta mark left by an undecodable byte is kept as it is.
    QTest::newRow("geta stays") << u"AB〓D"_s << u"AB〓D"_s;
    QTest::newRow("empty") << QString() << QString();
}

void TestLedgerPrintLayout::normalizedClientText()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(ClientKey::normalized(text), expected);
}

// Records with the same normalized name and address share one heading. The heading shows the first
// record's text as stored, not the normalized form.
void TestLedgerPrintLayout::clientIsItsNameAndAddress_data()
{
    QTest::addColumn<QList<LedgerRecord>>("records");
    QTest::addColumn<QStringList>("headings");

    QTest::newRow("spaces of both widths")
        << QList<LedgerRecord>{at(1, u"山田 太郎"_s, u"東京都"_s),
                               at(2, u"山田　太郎"_s, u"東京都"_s)}
        << QStringList{u"委嘱者　山田 太郎　　住所　東京都"_s};
    QTest::newRow("runs and trailing spaces")
        << QList<LedgerRecord>{at(1, u"山田　太郎"_s, u"東京都 千代田区"_s),
                               at(2, u"山田 　太郎　"_s, u"東京都　　千代田区　"_s)}
        << QStringList{u"委嘱者　山田　太郎　　住所　東京都 千代田区"_s};
    // The full-width and half-width forms fall into one group each, and the headings keep the
    // full-width text of records 1 and 3.
    QTest::newRow("NFKC forms") << QList<LedgerRecord>{at(1, u"ＡＢＣ商事"_s, u"東京都１－２"_s),
                                                       at(2, u"ABC商事"_s, u"東京都1-2"_s),
                                                       at(3, u"ｶﾓﾒ"_s, u"東京都"_s),
                                                       at(4, u"カモメ"_s, u"東京都"_s)}
                                << QStringList{u"委嘱者　ＡＢＣ商事　　住所　東京都１－２"_s,
                                               u"委嘱者　ｶﾓﾒ　　住所　東京都"_s};
    // The same name at another address is another client, and each address gets its own heading.
    QTest::newRow("same name at two addresses")
        << QList<LedgerRecord>{at(1, u"南野花子"_s, u"大阪府"_s), at(2, u"南野花子"_s, u"東京都"_s),
                               at(3, u"南野花子"_s, u"大阪府"_s)}
        << QStringList{u"委嘱者　南野花子　　住所　大阪府"_s,
                       u"委嘱者　南野花子　　住所　東京都"_s};
    // The heading prints the stored line break as a full-width space, while the key treats it as
    // one space and so matches the one-line address.
    QTest::newRow("two-line address and its one-line form")
        << QList<LedgerRecord>{at(1, u"山田商店"_s, u"東京都\r\n千代田区"_s),
                               at(2, u"山田商店"_s, u"東京都 千代田区"_s)}
        << QStringList{u"委嘱者　山田商店　　住所　東京都　千代田区"_s};
}

void TestLedgerPrintLayout::clientIsItsNameAndAddress()
{
    QFETCH(QList<LedgerRecord>, records);
    QFETCH(QStringList, headings);
    const Document doc = LedgerPrint::layOut(records, corporation(), byClient());
    QCOMPARE(headingsOf(doc), headings);
    // Every record once.
    QList<qint32> printed = numbersOn(doc.pages[0]);
    std::sort(printed.begin(), printed.end());
    QList<qint32> all;
    for (qint32 n = 1; n <= records.size(); ++n)
        all << n;
    QCOMPARE(printed, all);
}

void TestLedgerPrintLayout::clientsSortByJapaneseCollation()
{
    // Latin letters, then kana (hiragana and katakana together), then kanji by character: the
    // records hold no reading of a kanji name.
    const QList<LedgerRecord> records{
        at(1, u"山田商店"_s, u"東京都"_s), at(2, u"カモメ商会"_s, u"東京都"_s),
        at(3, u"ABC商事"_s, u"東京都"_s),  at(4, u"あおい商事"_s, u"東京都"_s),
        at(5, u"きりん堂"_s, u"東京都"_s), at(6, u"山田商店"_s, u"大阪府"_s)};
    // Two clients with the same name are ordered by address: 大阪府 comes before 東京都.
    const Document doc = LedgerPrint::layOut(records, corporation(), byClient());
    QCOMPARE(headingsOf(doc),
             (QStringList{
                 u"委嘱者　ABC商事　　住所　東京都"_s, u"委嘱者　あおい商事　　住所　東京都"_s,
                 u"委嘱者　カモメ商会　　住所　東京都"_s, u"委嘱者　きりん堂　　住所　東京都"_s,
                 u"委嘱者　山田商店　　住所　大阪府"_s, u"委嘱者　山田商店　　住所　東京都"_s}));
}

void TestLedgerPrintLayout::headingShowsGetaForUndecodableBytes()
{
    const Document doc = LedgerPrint::layOut({withUndecodableName()}, corporation(), byClient());
    QCOMPARE(headingsOf(doc), QStringList{u"委嘱者　AB〓D　　住所　東京都"_s});
    // No drawn text may hold the Unicode replacement character; the undecodable byte is shown only
    // as a geta.
    for (const PageDrawing::Text& text : PageDrawing::draw(doc, 0).texts)
        QVERIFY2(!text.text.contains(QChar(0xFFFD)), qPrintable(text.text));
}

void TestLedgerPrintLayout::groupSplitAcrossPagesRepeatsItsHeading()
{
    QList<LedgerRecord> records;
    // The capacity comes from an empty layout, so the test follows whatever the geometry gives.
    const Document probe = LedgerPrint::layOut({}, corporation(), {});
    const int perPage = probe.bodyLines;
    // One client has five records more than a page holds, and the single record of a second client
    // follows them.
    for (int i = 0; i < perPage + 5; ++i)
        records << client(i + 1, u"あおい商事"_s, 20, 1, 1);
    records << client(perPage + 6, u"かもめ商店"_s, 20, 1, 1);
    const Document doc = LedgerPrint::layOut(records, corporation(), byClient());

    QCOMPARE(doc.pages.size(), 2);
    const QList<Row>& first = doc.pages[0].rows;
    const QList<Row>& second = doc.pages[1].rows;
    QCOMPARE(first.size(), perPage);
    QCOMPARE(first[0].kind, Row::Kind::Heading);
    // Page 1 holds the heading and perPage - 1 records.
    QCOMPARE(numbersOn(doc.pages[0]).size(), perPage - 1);
    // The group goes on below its heading again, marked as continued.
    QCOMPARE(second[0].kind, Row::Kind::Heading);
    QVERIFY(second[0].continued);
    // The repeated heading adds （続き） after the name.
    QCOMPARE(second[0].heading, QStringList{u"委嘱者　あおい商事（続き）　　住所　東京都"_s});
    QCOMPARE(second[1].recordNumber, perPage);
    // The next client's group starts with its own heading, not continued.
    const qsizetype next = second.size() - 2;
    QCOMPARE(second[next].kind, Row::Kind::Heading);
    QVERIFY(!second[next].continued);
    QCOMPARE(second[next + 1].recordNumber, perPage + 6);
}

void TestLedgerPrintLayout::headingStaysWithItsFirstRecord()
{
    const int perPage = LedgerPrint::layOut({}, corporation(), {}).bodyLines;
    // The first group fills the page but for one line: the second group's heading would fit
    // there, its first record would not.
    QList<LedgerRecord> records;
    // A heading plus perPage - 2 records fill all but one line of page 1.
    for (int i = 0; i < perPage - 2; ++i)
        records << client(i + 1, u"あおい商事"_s, 20, 1, 1);
    records << client(perPage - 1, u"かもめ商店"_s, 20, 1, 1);
    const Document doc = LedgerPrint::layOut(records, corporation(), byClient());

    QCOMPARE(doc.pages.size(), 2);
    // The line left free stays empty: the second heading moves to page 2 with its record.
    QCOMPARE(linesOn(doc.pages[0]), perPage - 1);
    QCOMPARE(doc.pages[1].rows.size(), 2);
    QCOMPARE(doc.pages[1].rows[0].kind, Row::Kind::Heading);
    QVERIFY(!doc.pages[1].rows[0].continued);
    QCOMPARE(doc.pages[1].rows[1].recordNumber, perPage - 1);
}

void TestLedgerPrintLayout::emptyLedgerIsOnePage()
{
    QList<LedgerRecord> records = oneLineRecords(2);
    records[1].Deleted = 1;
    records[0].Deleted = 1;
    // Every record is deleted and there is no office, yet the book still has one empty page and a
    // page count.
    const Document doc = LedgerPrint::layOut(records, std::nullopt, {});
    QCOMPARE(doc.pages.size(), 1);
    QVERIFY(doc.pages[0].rows.isEmpty());
    QCOMPARE(doc.recordCount, 0);
    QCOMPARE(doc.pageNumber(0), u"1 / 1"_s);
}

void TestLedgerPrintLayout::bookLaysOutPagesWhenAsked()
{
    // The book reads a record when it finds the pages and again only for the page asked for.
    QList<LedgerRecord> list = oneLineRecords(100);
    int reads = 0;
    LedgerPrint::Records records = LedgerPrint::Records::of(list);
    const auto read = records.read;
    records.read = [&reads, read](qint32 n) {
        ++reads;
        return read(n);
    };
    const LedgerPrint::Book book(records, corporation(), {});
    // Finding the pages reads each of the 100 records once.
    QCOMPARE(reads, 100);
    QCOMPARE(book.pageCount(), 3);
    const LedgerPrint::Page last = book.page(2);
    // The last page holds records 91 to 100, ten more reads, so the pages hold 45, 45 and 10.
    QCOMPARE(reads, 110);
    QCOMPARE(numbersOn(last).first(), 91);
    QCOMPARE(book.document().pages.size(), 3);
    // Page indexes outside 0..pageCount-1 give an empty page.
    QVERIFY(book.page(3).rows.isEmpty());
    QVERIFY(book.page(-1).rows.isEmpty());

    // The records of a file, a record cut short at its end read as far as it goes.
    QByteArray bytes;
    for (const LedgerRecord& record : oneLineRecords(2))
        bytes += record.toBytes().value();
    // Only the first 200 bytes of a third record follow two whole ones.
    bytes += SampleRecords::record(103).toBytes().value().left(200);
    const LedgerPrint::Records file = LedgerPrint::Records::ofFile(bytes);
    // The record cut short still counts, and read takes a 1-based number.
    QCOMPARE(file.count, 3);
    QCOMPARE(file.read(3).TurnNum, 103);
    // The test expects the number and name of the cut record to come through from the bytes that
    // remain.
    QCOMPARE(file.read(3).EntrustName, SampleRecords::record(103).EntrustName);
}

// Runs the tests without creating a GUI application; the moc include is needed because the
// Q_OBJECT class is defined in this .cpp file.
QTEST_GUILESS_MAIN(TestLedgerPrintLayout)
#include "tst_ledgerprintlayout.moc"
