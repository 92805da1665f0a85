/*
 * Tests ListTexts and ListRows. ListTexts holds the fixed table of fifteen list columns, each with
 * a header, a width in twips and an alignment, and turns a LedgerRecord into fifteen cell texts.
 * ListRows reads whole records from a byte file and serves those texts by row and column. Cell
 * cases change one field of the padded corporate sample and check a single column. The ListRows
 * cases build a file of concatenated record bytes. They check the row count, out-of-range reads
 * and that each cell matches rowTexts whatever is read first.
 */
#include "core/ledger/ListRows.h"
#include "core/ledger/ListTexts.h"
#include "support/SampleRecords.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

// Lets a LedgerRecord be carried in a QTest data column.
Q_DECLARE_METATYPE(LedgerRecord)

namespace {

const QChar IdeographicSpace(0x3000);

// Pad spaces written out by count, so a wrong count shows in the test rather than hiding in a
// literal.
QString spaces(int count)
{
    return QString(count, u' ');
}

// A corporate client's record as the store hands it over: every text padded to its width.
LedgerRecord corporateRecord()
{
    // The corporate sample, reference number 101, with every text padded to its field width.
    return SampleRecords::record();
}

// An individual client as the entry panel builds one: month 0, unit "年分", no certificate.
LedgerRecord individualRecord()
{
    return SampleRecords::individual(101, u"株式会社ミルトナ"_s);
}

} // namespace

class TestListTexts final : public QObject {
    Q_OBJECT

private slots:
    void columns_data();
    void columns();
    void headerTextsFollowColumns();

    void devisionText_data();
    void devisionText();

    void rowTextsOfCorporateRecord();
    void rowTextsCell_data();
    void rowTextsCell();

    void listRowsReadTheBytes();
    void listRowsKeepRowsApart();
};

void TestListTexts::columns_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<ListTexts::ColumnIndex>("name"); // what code and tests call it
    QTest::addColumn<QString>("header");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("alignment"); // the grid's CellAlignment value, 0 for none

    // Five characters joined by four ideographic spaces make nine characters; the remarks header
    // is two characters around five spaces, seven in all.
    const QString address =
        QStringList{u"委"_s, u"嘱"_s, u"者"_s, u"住"_s, u"所"_s}.join(IdeographicSpace);
    const QString remarks = u"備"_s + QString(5, IdeographicSpace) + u"考"_s;

    QTest::newRow("0 reference number")
        << 0 << ListTexts::TurnNumColumn << u"整理番号"_s << 800 << 7;
    // The deletion column has width 0 and no alignment.
    QTest::newRow("1 deletion") << 1 << ListTexts::DeletedColumn << u"削除"_s << 0 << 0;
    QTest::newRow("2 work category")
        << 2 << ListTexts::DevisionColumn << u"業務区分"_s << 1200 << 1;
    QTest::newRow("3 client kind") << 3 << ListTexts::CorporationColumn << u"法・個"_s << 800 << 1;
    QTest::newRow("4 address") << 4 << ListTexts::EntrustAddrColumn << address << 4500 << 1;
    QTest::newRow("5 name") << 5 << ListTexts::EntrustNameColumn << u"委嘱者法人名・氏名"_s << 2000
                            << 1;
    QTest::newRow("6 work period")
        << 6 << ListTexts::WorkPeriodColumn << u"業務処理年分"_s << 1500 << 1;
    QTest::newRow("7 contents") << 7 << ListTexts::WorkContentsColumn << u"業務処理内容"_s << 1500
                                << 1;
    QTest::newRow("8 disposal") << 8 << ListTexts::WorkDisposalColumn << u"業務処理"_s << 1500 << 1;
    QTest::newRow("9 processing date")
        << 9 << ListTexts::DoneDateColumn << u"業務処理日付"_s << 1500 << 4;
    QTest::newRow("10 attachment") << 10 << ListTexts::AppendLetterColumn << u"添付"_s << 600 << 1;
    QTest::newRow("11 certificate date")
        << 11 << ListTexts::ProxyDateColumn << u"税務代理証書日付"_s << 1500 << 4;
    QTest::newRow("12 charge") << 12 << ListTexts::ChargeColumn << u"担当"_s << 600 << 1;
    QTest::newRow("13 accountant")
        << 13 << ListTexts::ChargeNameColumn << u"税理士名"_s << 1200 << 1;
    QTest::newRow("14 remarks") << 14 << ListTexts::RemarksColumn << remarks << 5000 << 0;
}

void TestListTexts::columns()
{
    QFETCH(int, column);
    QFETCH(ListTexts::ColumnIndex, name);
    QFETCH(QString, header);
    QFETCH(int, width);
    QFETCH(int, alignment);

    // The enum value must equal the column's position, so ColumnIndex can index columns() and
    // rowTexts directly.
    QCOMPARE(int(name), column);
    const ListTexts::Column& c = ListTexts::columns().at(static_cast<std::size_t>(column));
    QCOMPARE(c.header, header);
    QCOMPARE(c.widthTwips, width);
    QCOMPARE(static_cast<int>(c.bodyAlignment), alignment);
}

void TestListTexts::headerTextsFollowColumns()
{
    const QStringList headers = ListTexts::headerTexts();
    QCOMPARE(headers.size(), 15);
    QCOMPARE(headers.at(ListTexts::TurnNumColumn), u"整理番号"_s);
    QCOMPARE(headers.at(ListTexts::DeletedColumn), u"削除"_s);
    // The address spreads five characters over nine, the remarks two over seven.
    QCOMPARE(headers.at(ListTexts::EntrustAddrColumn).size(), 9);
    QCOMPARE(headers.at(ListTexts::EntrustAddrColumn).count(IdeographicSpace), 4);
    QCOMPARE(headers.at(ListTexts::RemarksColumn).size(), 7);
    QCOMPARE(headers.at(ListTexts::RemarksColumn).count(IdeographicSpace), 5);
    for (int i = 0; i < 15; ++i)
        QCOMPARE(headers.at(i), ListTexts::columns().at(static_cast<std::size_t>(i)).header);
}

void TestListTexts::devisionText_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("second");
    QTest::addColumn<int>("third");
    QTest::addColumn<QString>("expected");

    // The separator is the half-width ideographic comma, not "、" or ",".
    const QString comma(QChar(0xFF64));
    QTest::newRow("none") << 0 << 0 << 0 << QString();
    QTest::newRow("1") << 1 << 0 << 0 << u"１号"_s;
    QTest::newRow("2") << 0 << 1 << 0 << u"２号"_s;
    QTest::newRow("3") << 0 << 0 << 1 << u"３号"_s;
    // The numbers are joined by the comma and 号 is written once, after the last number.
    QTest::newRow("1 2") << 1 << 1 << 0 << u"１"_s + comma + u"２号"_s;
    QTest::newRow("1 3") << 1 << 0 << 1 << u"１"_s + comma + u"３号"_s;
    QTest::newRow("2 3") << 0 << 1 << 1 << u"２"_s + comma + u"３号"_s;
    QTest::newRow("1 2 3") << 1 << 1 << 1 << u"１"_s + comma + u"２"_s + comma + u"３号"_s;
    // A check box in any state but unticked counts as ticked: an option-style -1 or a stray
    // value from a foreign file still lists its number.
    QTest::newRow("-1 and 2 count as ticked") << -1 << 0 << 2 << u"１"_s + comma + u"３号"_s;
}

void TestListTexts::devisionText()
{
    QFETCH(int, first);
    QFETCH(int, second);
    QFETCH(int, third);
    QFETCH(QString, expected);

    const QString text = ListTexts::DevisionText(
        static_cast<qint16>(first), static_cast<qint16>(second), static_cast<qint16>(third));
    QCOMPARE(text, expected);
    QCOMPARE(text.isEmpty(), expected.isEmpty());
}

void TestListTexts::rowTextsOfCorporateRecord()
{
    const QStringList texts = ListTexts::rowTexts(corporateRecord());
    // Texts keep their pad spaces: the address is 3 + 47 = 50 characters and the remarks 5 + 75 =
    // 80, matching the checks below.
    const QStringList expected{
        u"101"_s,
        u"0"_s,
        u"１"_s + QChar(0xFF64) + u"３号"_s,
        u"法人"_s,
        u"東京都"_s + spaces(47),
        u"株式会社ミルトナ"_s + spaces(22),
        u"平成15年3月期"_s + spaces(4),
        u"法人税申告"_s + spaces(25),
        u"作成"_s + spaces(28),
        u"平成15年5月28日"_s,
        u"有"_s,
        u"平成15年5月20日"_s,
        u"社員"_s,
        u"鈴木一郎"_s + spaces(26),
        u"期限内申告"_s + spaces(75),
    };
    QCOMPARE(texts, expected);
    QCOMPARE(texts.at(ListTexts::EntrustAddrColumn).size(), 50);
    QCOMPARE(texts.at(ListTexts::RemarksColumn).size(), 80);
}

void TestListTexts::rowTextsCell_data()
{
    QTest::addColumn<LedgerRecord>("record");
    QTest::addColumn<ListTexts::ColumnIndex>("column");
    QTest::addColumn<QString>("expected");

    LedgerRecord r = corporateRecord();
    r.TurnNum = -5;
    QTest::newRow("negative reference number") << r << ListTexts::TurnNumColumn << u"-5"_s;
    // 70000 does not fit 16 bits; the reference number is written whole.
    r.TurnNum = 70000; // wider than 16 bits: written whole
    QTest::newRow("32-bit reference number") << r << ListTexts::TurnNumColumn << u"70000"_s;

    r = corporateRecord();
    r.Deleted = 1;
    QTest::newRow("deleted") << r << ListTexts::DeletedColumn << u"1"_s;

    r = corporateRecord();
    r.Devision = {0, 0, 0};
    QTest::newRow("no work category") << r << ListTexts::DevisionColumn << QString();

    const LedgerRecord individual = individualRecord();
    QTest::newRow("individual kind") << individual << ListTexts::CorporationColumn << u"個人"_s;
    QTest::newRow("individual period")
        << individual << ListTexts::WorkPeriodColumn << u"平成15年分"_s + spaces(4);
    QTest::newRow("individual no certificate")
        << individual << ListTexts::ProxyDateColumn << QString();

    // Only -1 makes a corporation; neither option selected reads as an individual.
    r = corporateRecord();
    r.IsCorporation = 0;
    r.IsIndividual = 0;
    QTest::newRow("no kind selected") << r << ListTexts::CorporationColumn << u"個人"_s;
    QTest::newRow("no kind selected period")
        << r << ListTexts::WorkPeriodColumn << u"平成15月期"_s + spaces(4);

    r = corporateRecord();
    r.WorkMonth = 0;
    QTest::newRow("corporation month 0")
        << r << ListTexts::WorkPeriodColumn << u"平成15年0月期"_s + spaces(4);
    r.WorkMonth = 12;
    r.WorkYear = 1;
    QTest::newRow("corporation month 12")
        << r << ListTexts::WorkPeriodColumn << u"平成1年12月期"_s + spaces(4);

    r = corporateRecord();
    r.DoneYear = 0;
    r.DoneMonth = 0;
    r.DoneDay = 0;
    // A zero processing date still prints every part, unlike the certificate date, which empties
    // when its year is 0.
    QTest::newRow("zero processing date") << r << ListTexts::DoneDateColumn << u"平成0年0月0日"_s;

    r = corporateRecord();
    r.ProxyYear = 0; // month and day left over do not matter
    // The year alone decides: with year 0 the cell is empty, whatever the month and day hold.
    QTest::newRow("certificate year 0") << r << ListTexts::ProxyDateColumn << QString();
    r.ProxyYear = 16;
    r.ProxyMonth = 1;
    r.ProxyDay = 9;
    QTest::newRow("certificate date") << r << ListTexts::ProxyDateColumn << u"平成16年1月9日"_s;

    r = corporateRecord();
    r.AppendLetter = 0;
    r.NonAppendLetter = LedgerRecord::Selected;
    // 無 is shown whenever AppendLetter is not selected, whether NonAppendLetter is selected or 0.
    QTest::newRow("no attachment") << r << ListTexts::AppendLetterColumn << u"無"_s;
    r.NonAppendLetter = 0;
    QTest::newRow("attachment not selected") << r << ListTexts::AppendLetterColumn << u"無"_s;

    r = corporateRecord();
    r.Charge = {0, LedgerRecord::Selected};
    // 補助 is shown unless the first Charge slot is selected, including when neither slot is.
    QTest::newRow("assistant") << r << ListTexts::ChargeColumn << u"補助"_s;
    r.Charge = {0, 0};
    QTest::newRow("no charge selected") << r << ListTexts::ChargeColumn << u"補助"_s;

    // A field filled to its width keeps every character and gains no space.
    r = corporateRecord();
    // Fifteen characters plus fifteen spaces fill the name's thirty characters, the same width as
    // the sample's 8 + 22.
    r.EntrustName = QString(15, QChar(0x5C71)) + spaces(15); // 15 full-width 山
    QTest::newRow("name kept whole")
        << r << ListTexts::EntrustNameColumn << QString(15, QChar(0x5C71)) + spaces(15);
    r.Remarks = QString(80, u'x');
    QTest::newRow("remarks full") << r << ListTexts::RemarksColumn << QString(80, u'x');
}

void TestListTexts::rowTextsCell()
{
    QFETCH(LedgerRecord, record);
    QFETCH(ListTexts::ColumnIndex, column);
    QFETCH(QString, expected);

    const QStringList texts = ListTexts::rowTexts(record);
    QCOMPARE(texts.size(), 15);
    QCOMPARE(texts.at(column), expected);
}

void TestListTexts::listRowsReadTheBytes()
{
    QByteArray file;
    file += corporateRecord().toBytes().value();
    file += individualRecord().toBytes().value();
    // A record as another program may have left it: reference number -5 and deletion flag 2
    // written by hand, and a byte in the name that code page 932 has no character for.
    QByteArray odd = corporateRecord().toBytes().value();
    odd.replace(0, 6, QByteArray::fromHex("fbffffff0200"));
    odd[ledgerField("EntrustName").offset] = char(0xFF);
    file += odd;
    // ListRows counts only whole records, so a tail shorter than LedgerRecord::Size adds no row.
    file += QByteArray(100, 'x'); // a cut-off tail is no row

    const ListRows rows(file);
    QCOMPARE(rows.count(), 3);
    QCOMPARE(rows.text(2, ListTexts::TurnNumColumn), u"-5"_s);
    QCOMPARE(rows.text(2, ListTexts::DeletedColumn), u"2"_s);
    // A byte with no character in the code page shows as 〓.
    QCOMPARE(rows.text(2, ListTexts::EntrustNameColumn).left(1), u"〓"_s);
    // Every cell is the text the list has always shown for the record, whichever cell is read
    // first.
    for (int index = 2; index >= 0; --index) {
        const QStringList expected = ListTexts::rowTexts(LedgerRecord::fromBytes(
            QByteArrayView(file).sliced(qsizetype(index) * LedgerRecord::Size)));
        for (int col = ListTexts::ColumnCount - 1; col >= 0; --col)
            QCOMPARE(rows.text(index, col), expected.at(col));
        QCOMPARE(rows.rowTexts(index), expected);
    }
    // A row or column out of range gives an empty text.
    QCOMPARE(rows.text(3, ListTexts::TurnNumColumn), QString());
    QCOMPARE(rows.text(-1, ListTexts::TurnNumColumn), QString());
    QCOMPARE(rows.text(0, ListTexts::ColumnCount), QString());
}

void TestListTexts::listRowsKeepRowsApart()
{
    // Rows far apart share the slots of the decoded rows; each must still read its own texts.
    constexpr int Count = 600;
    QByteArray file;
    for (int i = 0; i < Count; ++i)
        file += SampleRecords::record(i + 1, u"委嘱者%1"_s.arg(i + 1)).toBytes().value();
    const ListRows rows(file);
    // The order jumps forward and back and revisits row 0 after other rows, so a row read again
    // after far-off rows must still give its own texts.
    const int order[] = {0, 128, 256, 0, 512, 1, 129, 599, 471, 0};
    for (int index : order) {
        QCOMPARE(rows.text(index, ListTexts::EntrustNameColumn).trimmed(),
                 u"委嘱者%1"_s.arg(index + 1));
        // Row i holds reference number i + 1, written as a plain number.
        QCOMPARE(rows.text(index, ListTexts::TurnNumColumn), QString::number(index + 1));
    }
}

QTEST_GUILESS_MAIN(TestListTexts)
#include "tst_listtexts.moc"
