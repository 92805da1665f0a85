#include "core/print/LedgerPrintLayout.h"
#include "core/print/TextWidth.h"
#include "support/SampleOffice.h"
#include "support/SampleRecords.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;
using LedgerPrint::Document;
using LedgerPrint::Row;

Q_DECLARE_METATYPE(LedgerRecord)
Q_DECLARE_METATYPE(Era::Style)

namespace {

const QString Space(QChar(0x3000));

OfficeRecord corporation()
{
    return SampleOffice::corporation();
}

QString lineText(const LedgerPrint::HeaderLine& line)
{
    QString text;
    for (const LedgerPrint::Segment& segment : line)
        text += segment.blank > 0 ? u"＿"_s.repeated(segment.blank / 2) : segment.text;
    return text;
}

QStringList headerTexts(const LedgerPrint::Header& header)
{
    QStringList texts;
    for (const LedgerPrint::HeaderLine& line : header.lines)
        texts << lineText(line);
    return texts;
}

LedgerRecord withRemarks(LedgerRecord record, const QString& remarks)
{
    record.Remarks = LedgerRecord::fixedWidth(remarks, LedgerRecord::RemarksWidth);
    return record;
}

LedgerRecord client(qint32 turnNum, const QString& name, qint16 year, qint16 month, qint16 day)
{
    LedgerRecord record = SampleRecords::record(turnNum, name);
    record.DoneYear = year;
    record.DoneMonth = month;
    record.DoneDay = day;
    return record;
}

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
    QList<qint32> numbers;
    for (const Row& row : page.rows) {
        if (row.kind == Row::Kind::Record)
            numbers << row.recordNumber;
    }
    return numbers;
}

int linesOn(const LedgerPrint::Page& page)
{
    int lines = 0;
    for (const Row& row : page.rows)
        lines += row.lineCount;
    return lines;
}

} // namespace

class TestLedgerPrintLayout final : public QObject {
    Q_OBJECT

private slots:
    void textWidth();
    void wrap_data();
    void wrap();

    void cellTexts_data();
    void cellTexts();
    void retirementText_data();
    void retirementText();

    void headerOfACorporation();
    void headerOfAnIndividualPractice();
    void headerKeepsNamesWholeWhenItWraps();
    void headerWithoutOfficeDataHasBlanks();
    void headerWithoutAPeriodLeavesItBlank();

    void registrationOrderFillsPages_data();
    void registrationOrderFillsPages();
    void deletedRecordsOnlyWhenAsked();
    void rowTallerThanAPageGoesOn();
    void byClientGroupsByNameThenDate();
    void groupSplitAcrossPagesRepeatsItsHeading();
    void headingStaysWithItsFirstRecord();
    void emptyLedgerIsOnePage();
};

void TestLedgerPrintLayout::textWidth()
{
    // One cell for the one-byte characters of code page 932, two for all others.
    QCOMPARE(TextWidth::of(u"ABC"_s), 3);
    QCOMPARE(TextWidth::of(u"東京都"_s), 6);
    QCOMPARE(TextWidth::of(u"ｶﾌﾞｼｷ"_s), 5);
    QCOMPARE(TextWidth::of(u"１､３号"_s), 7);
    QCOMPARE(TextWidth::of(u"平成31年3月期"_s), 13);
}

void TestLedgerPrintLayout::wrap_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("fits") << u"ABC"_s << 10 << QStringList{u"ABC"_s};
    QTest::newRow("broken by width")
        << u"東京都千代田区"_s << 6 << QStringList{u"東京都"_s, u"千代田"_s, u"区"_s};
    QTest::newRow("half and full width") << u"AB東"_s << 3 << QStringList{u"AB"_s, u"東"_s};
    QTest::newRow("half-width kana") << u"ｶﾌﾞｼｷ"_s << 3 << QStringList{u"ｶﾌﾞ"_s, u"ｼｷ"_s};
    QTest::newRow("pad spaces dropped")
        << LedgerRecord::fixedWidth(u"法人税申告"_s, LedgerRecord::WorkContentsWidth) << 14
        << QStringList{u"法人税申告"_s};
    QTest::newRow("two-line address")
        << LedgerRecord::fixedWidth(u"東京都\r\n千代田区"_s, LedgerRecord::EntrustAddrWidth) << 26
        << QStringList{u"東京都"_s, u"千代田区"_s};
    QTest::newRow("closing mark takes a character down")
        << u"控えを保管。"_s << 10 << QStringList{u"控えを保"_s, u"管。"_s};
    QTest::newRow("only spaces") << u"   "_s << 10 << QStringList{QString()};
    QTest::newRow("empty") << QString() << 10 << QStringList{QString()};
    QTest::newRow("wider than the width") << u"東"_s << 1 << QStringList{u"東"_s};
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
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("expected");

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
    for (int column = 0; column < LedgerPrint::ColumnCount; ++column) {
        QTest::addRow("sample column %d", column)
            << sample << Era::Style::ToReiwa << column << texts[column];
    }

    LedgerRecord closing = sample;
    closing.WorkYear = 31;
    closing.WorkMonth = 5;
    QTest::newRow("May closing of H31")
        << closing << Era::Style::ToReiwa << 5 << u"令和元年5月期"_s;
    QTest::newRow("May closing kept")
        << closing << Era::Style::KeepHeisei << 5 << u"平成31年5月期"_s;
    closing.WorkMonth = 3;
    QTest::newRow("March closing of H31")
        << closing << Era::Style::ToReiwa << 5 << u"平成31年3月期"_s;

    LedgerRecord individual = SampleRecords::individual();
    individual.WorkYear = 31;
    QTest::newRow("year H31") << individual << Era::Style::ToReiwa << 5 << u"令和元年分"_s;
    QTest::newRow("year H31 kept") << individual << Era::Style::KeepHeisei << 5 << u"平成31年分"_s;
    individual.WorkYear = 32;
    QTest::newRow("year H32") << individual << Era::Style::ToReiwa << 5 << u"令和2年分"_s;
    individual.WorkYear = 30;
    QTest::newRow("year H30") << individual << Era::Style::ToReiwa << 5 << u"平成30年分"_s;
    QTest::newRow("no certificate") << individual << Era::Style::ToReiwa << 10 << QString();
    QTest::newRow("individual") << individual << Era::Style::ToReiwa << 2 << u"個人"_s;

    LedgerRecord dates = sample;
    dates.DoneYear = 31;
    dates.DoneMonth = 5;
    dates.DoneDay = 1;
    dates.ProxyYear = 31;
    dates.ProxyMonth = 4;
    dates.ProxyDay = 30;
    QTest::newRow("done on the first Reiwa day")
        << dates << Era::Style::ToReiwa << 8 << u"令和元年5月1日"_s;
    QTest::newRow("certificate on the last Heisei day")
        << dates << Era::Style::ToReiwa << 10 << u"平成31年4月30日"_s;
    QTest::newRow("done kept") << dates << Era::Style::KeepHeisei << 8 << u"平成31年5月1日"_s;
}

void TestLedgerPrintLayout::cellTexts()
{
    QFETCH(LedgerRecord, record);
    QFETCH(Era::Style, style);
    QFETCH(int, column);
    QFETCH(QString, expected);
    QCOMPARE(LedgerPrint::cellTexts(record, style).at(static_cast<std::size_t>(column)), expected);
}

void TestLedgerPrintLayout::retirementText_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<Era::Style>("style");
    QTest::addColumn<QString>("expected");

    QTest::newRow("as the dialog writes it")
        << u"平成15年3月31退職"_s << Era::Style::ToReiwa << u"平成15年3月31日退職"_s;
    QTest::newRow("first Reiwa day")
        << u"平成31年5月1退職"_s << Era::Style::ToReiwa << u"令和元年5月1日退職"_s;
    QTest::newRow("kept") << u"平成31年5月1退職"_s << Era::Style::KeepHeisei
                          << u"平成31年5月1日退職"_s;
    QTest::newRow("full-width digits")
        << u"平成３２年４月１退職"_s << Era::Style::ToReiwa << u"令和2年4月1日退職"_s;
    QTest::newRow("typed with 日")
        << u"平成20年1月10日退職"_s << Era::Style::ToReiwa << u"平成20年1月10日退職"_s;
    QTest::newRow("other text as it stands")
        << u" 退職済み "_s << Era::Style::ToReiwa << u"退職済み"_s;
    QTest::newRow("empty year as the dialog allows it")
        << u"平成年1月1退職"_s << Era::Style::ToReiwa << u"平成年1月1退職"_s;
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
    const LedgerPrint::Header header = LedgerPrint::header(corporation(), Era::Style::ToReiwa,
                                                           LedgerPrint::Geometry::tableWidth());
    QCOMPARE(header.title, u"税理士業務処理簿（法第41条及び第48条の16）"_s);
    const QString indent = Space.repeated(4);
    QCOMPARE(headerTexts(header),
             (QStringList{u"作成期間　自　平成31年4月1日　至　令和2年3月31日"_s,
                          u"作成者　事務所所在地　東京都千代田区丸の内１－２－３"_s,
                          indent + u"税理士法人名　税理士法人ミルトナ"_s,
                          indent + u"代表社員税理士　山田一郎　　社員税理士　鈴木一郎"
                                   u"（令和元年5月1日退職）、田中次郎　　補助税理士　佐藤花子"_s}));

    const LedgerPrint::Header kept = LedgerPrint::header(corporation(), Era::Style::KeepHeisei,
                                                         LedgerPrint::Geometry::tableWidth());
    QVERIFY(headerTexts(kept).join(u'\n').contains(u"鈴木一郎（平成31年5月1日退職）"_s));
    QCOMPARE(headerTexts(kept).first(), u"作成期間　自　平成31年4月1日　至　平成32年3月31日"_s);
}

void TestLedgerPrintLayout::headerOfAnIndividualPractice()
{
    OfficeRecord office = corporation();
    office.OfficeKind = false;
    const QStringList texts = headerTexts(
        LedgerPrint::header(office, Era::Style::ToReiwa, LedgerPrint::Geometry::tableWidth()));
    const QString indent = Space.repeated(4);
    // Slots 9 to 12 are hidden in the office window of an individual practice.
    QCOMPARE(texts.mid(2), (QStringList{indent + u"税理士事務所名　税理士法人ミルトナ"_s,
                                        indent + u"開業税理士　山田一郎　　補助税理士　鈴木一郎"
                                                 u"（令和元年5月1日退職）、田中次郎"_s}));
}

void TestLedgerPrintLayout::headerKeepsNamesWholeWhenItWraps()
{
    OfficeRecord office = corporation();
    QStringList names;
    for (std::size_t slot = 0; slot < office.AccountantName.size(); ++slot) {
        office.AccountantName[slot] = u"長谷川健太郎%1"_s.arg(slot + 1);
        office.RetireText[slot] = u"平成30年12月31退職"_s;
        names << office.AccountantName[slot] + u"（平成30年12月31日退職）"_s;
    }
    const int width = LedgerPrint::Geometry::tableWidth();
    const QStringList texts = headerTexts(LedgerPrint::header(office, Era::Style::ToReiwa, width));
    const QStringList accountants = texts.mid(3);
    QVERIFY2(accountants.size() >= 2, qPrintable(texts.join(u'\n')));
    const QString all = accountants.join(u'\n');
    for (const QString& line : accountants) {
        QVERIFY2(TextWidth::of(line) <= width, qPrintable(line));
        QVERIFY(line.startsWith(Space.repeated(4)));
    }
    for (const QString& name : names)
        QVERIFY2(all.contains(name), qPrintable(name));
}

void TestLedgerPrintLayout::headerWithoutOfficeDataHasBlanks()
{
    const LedgerPrint::Header header =
        LedgerPrint::header(std::nullopt, Era::Style::ToReiwa, LedgerPrint::Geometry::tableWidth());
    const QStringList texts = headerTexts(header);
    QCOMPARE(texts.first(), u"作成期間　自　＿＿＿＿年＿＿月＿＿日　至　＿＿＿＿年＿＿月＿＿日"_s);
    QCOMPARE(texts.size(), 5);
    QVERIFY(texts[1].startsWith(u"作成者　事務所所在地　＿"_s));
    for (const QString& text : texts)
        QVERIFY2(!text.contains(u"平成"_s) && !text.contains(u"令和"_s), qPrintable(text));
}

void TestLedgerPrintLayout::headerWithoutAPeriodLeavesItBlank()
{
    // A closed year printed with the current office data: the names, but no period.
    OfficeRecord office = corporation();
    office.period = Period{};
    const QStringList texts = headerTexts(
        LedgerPrint::header(office, Era::Style::ToReiwa, LedgerPrint::Geometry::tableWidth()));
    QCOMPARE(texts.first(), u"作成期間　自　＿＿＿＿年＿＿月＿＿日　至　＿＿＿＿年＿＿月＿＿日"_s);
    QCOMPARE(texts[2], Space.repeated(4) + u"税理士法人名　税理士法人ミルトナ"_s);
}

void TestLedgerPrintLayout::registrationOrderFillsPages_data()
{
    QTest::addColumn<bool>("withOffice");
    QTest::addColumn<int>("bodyLines");

    // Checked on the printed page: 45 one-line records below a four-line header, 44 below the
    // five lines of blanks.
    QTest::newRow("office data") << true << 45;
    QTest::newRow("no office data") << false << 44;
}

void TestLedgerPrintLayout::registrationOrderFillsPages()
{
    QFETCH(bool, withOffice);
    QFETCH(int, bodyLines);

    const int count = 2 * bodyLines + 7;
    const Document doc = LedgerPrint::layOut(
        oneLineRecords(count), withOffice ? std::optional(corporation()) : std::nullopt, {});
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
    for (int i = 0; i < count; ++i)
        QCOMPARE(all[i], i + 1);
    QCOMPARE(doc.pageNumber(0), u"1 / 3"_s);
    QCOMPARE(doc.pageNumber(2), u"3 / 3"_s);
}

void TestLedgerPrintLayout::deletedRecordsOnlyWhenAsked()
{
    QList<LedgerRecord> records = oneLineRecords(4);
    records[2].Deleted = 1;

    const Document live = LedgerPrint::layOut(records, corporation(), {});
    QCOMPARE(live.recordCount, 3);
    QCOMPARE(numbersOn(live.pages[0]), (QList<qint32>{1, 2, 4}));

    LedgerPrint::Options options;
    options.withDeleted = true;
    const Document all = LedgerPrint::layOut(records, corporation(), options);
    QCOMPARE(numbersOn(all.pages[0]), (QList<qint32>{1, 2, 3, 4}));
    const Row& deleted = all.pages[0].rows[2];
    QVERIFY(deleted.deleted);
    QCOMPARE(deleted.cells[0], (QStringList{u"103"_s, u"削除"_s}));
    QCOMPARE(deleted.lineCount, 2);
    QVERIFY(!all.pages[0].rows[1].deleted);
}

void TestLedgerPrintLayout::rowTallerThanAPageGoesOn()
{
    // A short page, so that a remark of 27 lines is taller than it.
    LedgerPrint::Geometry small;
    small.pageHeight = 260;
    QString remarks;
    for (int i = 0; i < 26; ++i)
        remarks += u"a\r\n"_s;
    remarks += u"z"_s;
    const QList<LedgerRecord> records{SampleRecords::record(1),
                                      withRemarks(SampleRecords::record(2), remarks),
                                      SampleRecords::record(3)};
    const Document doc = LedgerPrint::layOut(records, corporation(), {}, small);
    const int capacity = doc.bodyLines;
    QVERIFY2(capacity > 2 && capacity < 26, qPrintable(QString::number(capacity)));

    // The tall row starts below record 1 and goes on page after page, every line once.
    int printedLines = 0;
    int expectedFirst = 0;
    for (qsizetype p = 0; p < doc.pages.size(); ++p) {
        QVERIFY(linesOn(doc.pages[p]) <= capacity);
        for (const Row& row : doc.pages[p].rows) {
            if (row.recordNumber != 2)
                continue;
            QCOMPARE(row.firstLine, expectedFirst);
            expectedFirst += row.lineCount;
            printedLines += row.lineCount;
        }
    }
    QCOMPARE(printedLines, 27);
    QCOMPARE(numbersOn(doc.pages.first()).first(), 1);
    QCOMPARE(doc.pages.first().rows[1].firstLine, 0);
    QCOMPARE(numbersOn(doc.pages.last()).last(), 3);
}

void TestLedgerPrintLayout::byClientGroupsByNameThenDate()
{
    const QList<LedgerRecord> records{
        client(1, u"かもめ商店"_s, 16, 2, 1), client(2, u"あおい商事"_s, 16, 3, 1),
        client(3, u"かもめ商店"_s, 15, 12, 1), client(4, u"あおい商事"_s, 15, 1, 5),
        client(5, u"あおい商事"_s, 15, 1, 5)};
    LedgerPrint::Options options;
    options.order = LedgerPrint::Order::ByClient;
    const Document doc = LedgerPrint::layOut(records, corporation(), options);

    QCOMPARE(doc.pages.size(), 1);
    const QList<Row>& rows = doc.pages[0].rows;
    QCOMPARE(rows.size(), 7);
    QCOMPARE(rows[0].kind, Row::Kind::Heading);
    QCOMPARE(rows[0].heading, QStringList{u"委嘱者　あおい商事　　住所　東京都"_s});
    QVERIFY(!rows[0].continued);
    // By processing date; on the same day by record number.
    QCOMPARE(numbersOn(LedgerPrint::Page{rows.mid(1, 3)}), (QList<qint32>{4, 5, 2}));
    QCOMPARE(rows[4].kind, Row::Kind::Heading);
    QCOMPARE(rows[4].heading, QStringList{u"委嘱者　かもめ商店　　住所　東京都"_s});
    QCOMPARE(numbersOn(LedgerPrint::Page{rows.mid(5)}), (QList<qint32>{3, 1}));
}

void TestLedgerPrintLayout::groupSplitAcrossPagesRepeatsItsHeading()
{
    QList<LedgerRecord> records;
    const Document probe = LedgerPrint::layOut({}, corporation(), {});
    const int perPage = probe.bodyLines;
    for (int i = 0; i < perPage + 5; ++i)
        records << client(i + 1, u"あおい商事"_s, 20, 1, 1);
    records << client(perPage + 6, u"かもめ商店"_s, 20, 1, 1);
    LedgerPrint::Options options;
    options.order = LedgerPrint::Order::ByClient;
    const Document doc = LedgerPrint::layOut(records, corporation(), options);

    QCOMPARE(doc.pages.size(), 2);
    const QList<Row>& first = doc.pages[0].rows;
    const QList<Row>& second = doc.pages[1].rows;
    QCOMPARE(first.size(), perPage);
    QCOMPARE(first[0].kind, Row::Kind::Heading);
    QCOMPARE(numbersOn(doc.pages[0]).size(), perPage - 1);
    // The group goes on below its heading again, marked as continued.
    QCOMPARE(second[0].kind, Row::Kind::Heading);
    QVERIFY(second[0].continued);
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
    for (int i = 0; i < perPage - 2; ++i)
        records << client(i + 1, u"あおい商事"_s, 20, 1, 1);
    records << client(perPage - 1, u"かもめ商店"_s, 20, 1, 1);
    LedgerPrint::Options options;
    options.order = LedgerPrint::Order::ByClient;
    const Document doc = LedgerPrint::layOut(records, corporation(), options);

    QCOMPARE(doc.pages.size(), 2);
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
    const Document doc = LedgerPrint::layOut(records, std::nullopt, {});
    QCOMPARE(doc.pages.size(), 1);
    QVERIFY(doc.pages[0].rows.isEmpty());
    QCOMPARE(doc.recordCount, 0);
    QCOMPARE(doc.pageNumber(0), u"1 / 1"_s);
}

QTEST_GUILESS_MAIN(TestLedgerPrintLayout)
#include "tst_ledgerprintlayout.moc"
