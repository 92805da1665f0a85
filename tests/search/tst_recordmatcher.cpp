/*
 * Tests RecordMatcher, which decides whether the raw bytes of one ledger record meet a
 * SearchConditions, and which lists the numbers, counted from 1, of the matching records in a
 * file's bytes. Each matches_data row starts from the sample record built by yamada(), changes one
 * field through LedgerRecord, then serialises it with toBytes, so the matcher is always fed
 * file-format bytes. The rows cover deletion, text fields folded for width, kana kind and spacing,
 * blank fields, inclusive date and year ranges, kind ticks, client kind and attachment, and
 * combinations in which every set condition must hold. matchingRecords and collect are checked for
 * numbering, a cut-off tail and block offsets.
 */
#include "core/search/RecordMatcher.h"
#include "core/store/LedgerRecord.h"
#include "support/SampleRecords.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

Q_DECLARE_METATYPE(SearchConditions)

namespace {

using ClientKind = SearchConditions::ClientKind;
using Attachment = SearchConditions::Attachment;

// The sample engagement for 「山田　太郎」: a corporation at 東京都, １号 and ３号 ticked, year
// 15, processed 平成15年5月28日, documents attached, 鈴木一郎 in charge.
LedgerRecord yamada()
{
    // Record 101 with the given name; every helper below starts from it, so each row differs from
    // the sample in one field only.
    return SampleRecords::record(101, u"山田　太郎"_s);
}

QByteArray bytesOf(const LedgerRecord& record)
{
    // value() takes the serialised bytes out of the result; the helpers rely on serialisation
    // succeeding for the sample and the fixed-width fields set here.
    return record.toBytes().value();
}

QByteArray withName(const QString& name)
{
    LedgerRecord r = yamada();
    // fixedWidth fits the text to the field's width, so an empty QString gives a field of pads
    // only, which the blank rows rely on.
    r.EntrustName = LedgerRecord::fixedWidth(name, LedgerRecord::EntrustNameWidth);
    return bytesOf(r);
}

QByteArray withAddress(const QString& address)
{
    LedgerRecord r = yamada();
    r.EntrustAddr = LedgerRecord::fixedWidth(address, LedgerRecord::EntrustAddrWidth);
    return bytesOf(r);
}

QByteArray doneOn(qint16 year, qint16 month, qint16 day)
{
    LedgerRecord r = yamada();
    // The date is stored as three separate numbers, so impossible combinations such as 31 April
    // can be written and the matcher must cope with them.
    r.DoneYear = year;
    r.DoneMonth = month;
    r.DoneDay = day;
    return bytesOf(r);
}

QByteArray ofYear(qint16 year)
{
    LedgerRecord r = yamada();
    r.WorkYear = year;
    return bytesOf(r);
}

SearchConditions client(const QString& text)
{
    // A default SearchConditions sets nothing, so each of these helpers turns on exactly one
    // condition.
    SearchConditions c;
    c.client.text = text;
    return c;
}

SearchConditions doneBetween(std::optional<StoredDate> from, std::optional<StoredDate> to)
{
    SearchConditions c;
    c.doneFrom = from;
    c.doneTo = to;
    return c;
}

SearchConditions yearsBetween(std::optional<qint16> from, std::optional<qint16> to)
{
    SearchConditions c;
    c.yearFrom = from;
    c.yearTo = to;
    return c;
}

} // namespace

class TestRecordMatcher final : public QObject {
    Q_OBJECT

private slots:
    void matches_data();
    void matches();
    void matchingRecords();
    void collectNumbersBlocks();
    void notARecord();
};

void TestRecordMatcher::matches_data()
{
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<SearchConditions>("conditions");
    QTest::addColumn<bool>("found");

    const QByteArray base = bytesOf(yamada());
    LedgerRecord deleted = yamada();
    deleted.Deleted = 1;
    SearchConditions withDeleted;
    withDeleted.includeDeleted = true;

    // No condition: every live record, the deleted ones only when asked for.
    QTest::newRow("no condition") << base << SearchConditions() << true;
    QTest::newRow("no condition, deleted") << bytesOf(deleted) << SearchConditions() << false;
    QTest::newRow("deleted included") << bytesOf(deleted) << withDeleted << true;
    deleted.Deleted = 2;
    QTest::newRow("any flag but 0 is deleted") << bytesOf(deleted) << SearchConditions() << false;
    // A matching name does not bring a deleted record back: the deletion rule is checked alongside
    // the text, and only includeDeleted lifts it.
    SearchConditions deletedByName = client(u"山田太郎"_s);
    QTest::newRow("deleted, found by name only when included")
        << bytesOf(deleted) << deletedByName << false;
    deletedByName.includeDeleted = true;
    QTest::newRow("deleted, included, found by name") << bytesOf(deleted) << deletedByName << true;

    // The client's name: a part of it, as a clerk reads it.
    QTest::newRow("typed without the space") << base << client(u"山田太郎"_s) << true;
    // Spaces of either width, leading, trailing or doubled, are dropped on both sides before
    // comparing, so these rows all match the stored name with its ideographic space.
    QTest::newRow("typed with a half-width space") << base << client(u"山田 太郎"_s) << true;
    QTest::newRow("typed with pads") << base << client(u"　山田　　太郎　"_s) << true;
    QTest::newRow("part") << base << client(u"田太"_s) << true;
    QTest::newRow("another name") << base << client(u"山田次郎"_s) << false;
    // The typed text must be contained in the stored name, so a longer text fails even though the
    // stored name is its prefix.
    QTest::newRow("longer than the name") << base << client(u"山田太郎様"_s) << false;
    // Width and kana kind are folded on both sides: half-width katakana match full-width, hiragana
    // match katakana, and full-width capitals match lower-case letters.
    QTest::newRow("half-width kana typed")
        << withName(u"ヤマダ商店"_s) << client(u"ﾔﾏﾀﾞ"_s) << true;
    QTest::newRow("half-width kana stored")
        << withName(u"ｶﾌﾞｼｷｶﾞｲｼｬ ｻｸﾗ"_s) << client(u"カブシキガイシャ　サクラ"_s) << true;
    QTest::newRow("hiragana typed, katakana stored")
        << withName(u"ヤマダ商店"_s) << client(u"やまだ"_s) << true;
    QTest::newRow("katakana typed, hiragana stored")
        << withName(u"やまだ商店"_s) << client(u"ヤマダ"_s) << true;
    QTest::newRow("full-width letters, small letters")
        << withName(u"abc商事"_s) << client(u"ＡＢＣ"_s) << true;
    // Compatibility folding makes the single parenthesised character equal to the three characters
    // (株).
    QTest::newRow("NFKC: parenthesised ideograph")
        << withName(u"(株)山田商事"_s) << client(u"㈱山田"_s) << true;
    // Folding stops short of voicing marks and small kana, so names that differ only there stay
    // different.
    QTest::newRow("voicing differs") << withName(u"サドウ"_s) << client(u"サトウ"_s) << false;
    QTest::newRow("small kana differs")
        << withName(u"キヤノン"_s) << client(u"キャノン"_s) << false;
    // Text made only of spaces is no condition at all, so any live record matches.
    QTest::newRow("spaces alone are no condition") << base << client(u"　 "_s) << true;

    // 空欄: nothing but spaces and line breaks.
    SearchConditions blankName;
    // The blank flag asks for a field with nothing in it; it is a condition of its own, not empty
    // text.
    blankName.client.blank = true;
    QTest::newRow("blank: pads only") << withName(QString()) << blankName << true;
    QTest::newRow("blank: ideographic spaces") << withName(u"　　"_s) << blankName << true;
    QTest::newRow("blank: a name") << base << blankName << false;
    SearchConditions blankAddress;
    blankAddress.address.blank = true;
    QTest::newRow("blank: a line break") << withAddress(u"\r\n"_s) << blankAddress << true;
    QTest::newRow("blank: the address is set") << base << blankAddress << false;
    // When blank is set the text beside it is ignored, so the empty name matches even though the
    // typed text is not in it.
    SearchConditions blankBesideText = blankName;
    blankBesideText.client.text = u"山田"_s;
    QTest::newRow("blank wins over a text beside it")
        << withName(QString()) << blankBesideText << true;

    // The address, across its line break.
    SearchConditions address;
    // The line break is dropped before searching, so a text can run from the first address line
    // into the second.
    address.address.text = u"丸の内ミルトナ"_s;
    QTest::newRow("address across a line break")
        << withAddress(u"東京都千代田区丸の内\r\nミルトナビル"_s) << address << true;
    address.address.text = u"大阪"_s;
    QTest::newRow("address elsewhere")
        << withAddress(u"東京都千代田区丸の内\r\nミルトナビル"_s) << address << false;
    SearchConditions addressNotName;
    addressNotName.address.text = u"山田"_s;
    // Each text condition looks only at its own field; the address condition never searches the
    // client's name.
    QTest::newRow("the address is not the name") << base << addressNotName << false;

    // 内容, 処理, 担当税理士: each its own field.
    SearchConditions contents;
    contents.contents.text = u"法人税"_s;
    QTest::newRow("contents") << base << contents << true;
    contents.contents.text = u"所得税"_s;
    QTest::newRow("other contents") << base << contents << false;
    SearchConditions disposal;
    disposal.disposal.text = u"作成"_s;
    QTest::newRow("disposal") << base << disposal << true;
    disposal.disposal.text = u"法人税"_s;
    QTest::newRow("disposal is not contents") << base << disposal << false;
    SearchConditions charge;
    charge.charge.text = u"すずき"_s;
    // Hiragana does not find a name stored in kanji: folding relates kana to kana only.
    QTest::newRow("charge, in hiragana") << base << charge << false;
    charge.charge.text = u"鈴木 一郎"_s;
    QTest::newRow("charge") << base << charge << true;
    charge.charge.text = u"山田"_s;
    QTest::newRow("charge is not the client") << base << charge << false;
    SearchConditions blankCharge;
    blankCharge.charge.blank = true;
    LedgerRecord noCharge = yamada();
    // An empty QString pads the charge field to its width, which the blank condition reads as
    // empty.
    noCharge.ChargeName = LedgerRecord::fixedWidth(QString(), LedgerRecord::ChargeNameWidth);
    QTest::newRow("charge blank") << bytesOf(noCharge) << blankCharge << true;

    // 業務処理日付 (平成15年5月28日): both ends belong to the range.
    QTest::newRow("from the day") << base << doneBetween(StoredDate{15, 5, 28}, {}) << true;
    QTest::newRow("from the day after") << base << doneBetween(StoredDate{15, 5, 29}, {}) << false;
    QTest::newRow("to the day") << base << doneBetween({}, StoredDate{15, 5, 28}) << true;
    QTest::newRow("to the day before") << base << doneBetween({}, StoredDate{15, 5, 27}) << false;
    QTest::newRow("the one day") << base
                                 << doneBetween(StoredDate{15, 5, 28}, StoredDate{15, 5, 28})
                                 << true;
    // Dates compare by year, then month, then day: 4/30 to 5/1 holds no 28 May, and 6/1 is later
    // than 5/28 even though its day is smaller.
    QTest::newRow("month decides before day")
        << base << doneBetween(StoredDate{15, 4, 30}, StoredDate{15, 5, 1}) << false;
    QTest::newRow("later month, smaller day")
        << base << doneBetween(StoredDate{15, 6, 1}, {}) << false;
    QTest::newRow("year decides before month")
        << base << doneBetween({}, StoredDate{14, 12, 31}) << false;
    QTest::newRow("a year around it")
        << base << doneBetween(StoredDate{14, 6, 1}, StoredDate{16, 1, 31}) << true;
    // A range whose start is after its end is not refused here; it just contains no date.
    QTest::newRow("reversed range finds nothing")
        << base << doneBetween(StoredDate{15, 12, 31}, StoredDate{15, 1, 1}) << false;
    // Numbers that are no date are never inside a range, but found without one.
    QTest::newRow("31 April, inside by its numbers")
        << doneOn(15, 4, 31) << doneBetween(StoredDate{15, 4, 1}, StoredDate{15, 5, 1}) << false;
    QTest::newRow("31 April, no range") << doneOn(15, 4, 31) << SearchConditions() << true;
    QTest::newRow("month 13, open range")
        << doneOn(15, 13, 1) << doneBetween(StoredDate{15, 1, 1}, {}) << false;
    // All three parts zero is no date either, so even an open range leaves the record out.
    QTest::newRow("zero date, open range")
        << doneOn(0, 0, 0) << doneBetween({}, StoredDate{15, 12, 31}) << false;
    // Leap years follow the calendar year behind the era year: Heisei 16 has 29 February, Heisei
    // 15 does not.
    QTest::newRow("29 February of H16 (2004)")
        << doneOn(16, 2, 29) << doneBetween(StoredDate{16, 2, 1}, StoredDate{16, 2, 29}) << true;
    QTest::newRow("29 February of H15 (2003)")
        << doneOn(15, 2, 29) << doneBetween(StoredDate{15, 2, 1}, StoredDate{15, 3, 1}) << false;
    // Years keep counting past the era change, so year 38 compares as later than year 31 with no
    // era conversion.
    QTest::newRow("Reiwa dates in Heisei numbers")
        << doneOn(38, 1, 5) << doneBetween(StoredDate{31, 5, 1}, {}) << true;

    // 業務処理年分 (15).
    QTest::newRow("year from 15") << base << yearsBetween(15, {}) << true;
    QTest::newRow("year from 16") << base << yearsBetween(16, {}) << false;
    QTest::newRow("year to 15") << base << yearsBetween({}, 15) << true;
    QTest::newRow("year to 14") << base << yearsBetween({}, 14) << false;
    // Work years outside 1 to 99 fail any year range, even one that is open at that end.
    QTest::newRow("year 0 is no year") << ofYear(0) << yearsBetween({}, 20) << false;
    QTest::newRow("year 100 is no year") << ofYear(100) << yearsBetween(1, {}) << false;

    // 業務区分 (１号 and ３号 ticked): every kind asked for must be ticked.
    SearchConditions kinds;
    // Unticked entries ask nothing, so asking for kind 1 alone matches a record that also has kind
    // 3 ticked.
    kinds.devision = {true, false, false};
    QTest::newRow("kind 1") << base << kinds << true;
    kinds.devision = {false, true, false};
    QTest::newRow("kind 2") << base << kinds << false;
    kinds.devision = {true, false, true};
    QTest::newRow("kinds 1 and 3") << base << kinds << true;
    kinds.devision = {true, true, false};
    QTest::newRow("kinds 1 and 2") << base << kinds << false;
    LedgerRecord oddTick = yamada();
    // The record's tick is tested as nonzero, so a stored 2 counts as ticked.
    oddTick.Devision = {0, 2, 0};
    kinds.devision = {false, true, false};
    QTest::newRow("any value but 0 is ticked") << bytesOf(oddTick) << kinds << true;

    // 法人/個人 and 添付書面, as the list shows them.
    SearchConditions kind;
    kind.clientKind = ClientKind::Corporation;
    QTest::newRow("corporation") << base << kind << true;
    QTest::newRow("corporation, individual record")
        << bytesOf(SampleRecords::individual()) << kind << false;
    kind.clientKind = ClientKind::Individual;
    QTest::newRow("individual") << bytesOf(SampleRecords::individual()) << kind << true;
    QTest::newRow("individual, corporate record") << base << kind << false;
    // Clearing IsCorporation makes the record count as individual, even though the sample sets no
    // individual flag.
    LedgerRecord neither = yamada();
    neither.IsCorporation = 0;
    QTest::newRow("neither selected shows 個人") << bytesOf(neither) << kind << true;
    SearchConditions attached;
    attached.attachment = Attachment::Attached;
    QTest::newRow("attached") << base << attached << true;
    attached.attachment = Attachment::NotAttached;
    QTest::newRow("not attached, record attached") << base << attached << false;
    // A not-attached record has AppendLetter cleared and NonAppendLetter set to Selected.
    LedgerRecord notAttached = yamada();
    notAttached.AppendLetter = 0;
    notAttached.NonAppendLetter = LedgerRecord::Selected;
    QTest::newRow("not attached") << bytesOf(notAttached) << attached << true;

    // Combinations: every condition must hold.
    SearchConditions both = client(u"山田太郎"_s);
    both.doneFrom = StoredDate{15, 1, 1};
    both.doneTo = StoredDate{15, 12, 31};
    QTest::newRow("name and period") << base << both << true;
    both.doneTo = StoredDate{15, 5, 27};
    QTest::newRow("name, period misses") << base << both << false;
    both = client(u"山田太郎"_s);
    both.clientKind = ClientKind::Individual;
    QTest::newRow("name, kind misses") << base << both << false;
    both = client(u"山田太郎"_s);
    both.charge.text = u"鈴木"_s;
    both.contents.text = u"法人税申告"_s;
    both.devision = {false, false, true};
    both.yearFrom = 15;
    both.attachment = Attachment::Attached;
    QTest::newRow("seven conditions") << base << both << true;
    // An address that is not in the record turns the whole result false, since conditions combine
    // with and.
    both.address.text = u"大阪"_s;
    QTest::newRow("seven hold, the eighth does not") << base << both << false;

    // Bytes straight from a file: a byte that is not code page 932 leaves the rest findable.
    QByteArray undecodable = base;
    // The name field's offset comes from the record layout, so the eight replaced bytes land at
    // the start of the stored name.
    const int nameAt = ledgerField("EntrustName").offset;
    undecodable.replace(nameAt, 8, "\x81\x20\x8E\x52\x93\x63  "_ba);
    // Decoding must carry on past a byte it cannot read, so the name condition still finds text
    // after it, and that byte keeps the field from reading as blank.
    QTest::newRow("undecodable byte beside the name") << undecodable << client(u"山田"_s) << true;
    QTest::newRow("undecodable byte is not blank") << undecodable << blankName << false;
}

void TestRecordMatcher::matches()
{
    QFETCH(QByteArray, record);
    QFETCH(SearchConditions, conditions);
    QFETCH(bool, found);
    // Every row must hold exactly one record's worth of bytes; a wrong size would test the size
    // check that notARecord covers instead.
    QCOMPARE(record.size(), LedgerRecord::Size);
    RecordMatcher matcher(conditions);
    QCOMPARE(matcher.matches(record), found);
    // The same matcher again, now that its folder has learned the characters.
    QCOMPARE(matcher.matches(record), found);
}

void TestRecordMatcher::matchingRecords()
{
    // Six records and the first 100 bytes of a seventh, cut off by the end of the file.
    QByteArray file;
    // The numbers in the trailing comments are what matchingRecords must report, counting from 1.
    file += withName(u"山田　太郎"_s); // 1
    file += withName(u"鈴木商事"_s);   // 2
    LedgerRecord deleted = yamada();
    deleted.Deleted = 1;
    file += bytesOf(deleted);              // 3
    file += withName(u"ﾔﾏﾀﾞ ﾀﾛｳ"_s);       // 4
    file += withName(u"やまだ　たろう"_s); // 5
    file += withName(u"山田太郎"_s);       // 6
    // The 100 bytes after six whole records are no full record and are never matched, not even by
    // the match-everything conditions.
    file += withName(u"山田太郎"_s).first(100);

    // The kanji search finds only the kanji names, and the katakana search finds the half-width
    // and hiragana ones, since folding never relates kanji to kana.
    RecordMatcher kanji(client(u"山田太郎"_s));
    QCOMPARE(kanji.matchingRecords(file), (QList<qint32>{1, 6}));
    RecordMatcher kana(client(u"ヤマダタロウ"_s));
    QCOMPARE(kana.matchingRecords(file), (QList<qint32>{4, 5}));
    SearchConditions everything;
    everything.includeDeleted = true;
    RecordMatcher all(everything);
    QCOMPARE(all.matchingRecords(file), (QList<qint32>{1, 2, 3, 4, 5, 6}));
    RecordMatcher live{SearchConditions()};
    QCOMPARE(live.matchingRecords(file), (QList<qint32>{1, 2, 4, 5, 6}));
    // Empty input gives an empty list, not a failure.
    QCOMPARE(live.matchingRecords(QByteArray()), QList<qint32>());
}

void TestRecordMatcher::collectNumbersBlocks()
{
    // Records handed out a block at a time keep their numbers in the file.
    const QByteArray block = withName(u"鈴木商事"_s) + withName(u"山田太郎"_s);
    RecordMatcher matcher(client(u"山田"_s));
    QList<qint32> numbers;
    // The second argument is the file number of the block's first record, and collect appends to
    // the list instead of clearing it, so 1025 + 1 gives 1026 and 1027 + 1 gives 1028.
    matcher.collect(block, 1025, numbers);
    matcher.collect(block, 1027, numbers);
    QCOMPARE(numbers, (QList<qint32>{1026, 1028}));
}

void TestRecordMatcher::notARecord()
{
    RecordMatcher matcher{SearchConditions()};
    const QByteArray record = bytesOf(yamada());
    QVERIFY(matcher.matches(record));
    // matches checks the byte count first: one byte short or one byte over is refused even with no
    // conditions set.
    QVERIFY(!matcher.matches(record.first(LedgerRecord::Size - 1)));
    QVERIFY(!matcher.matches(record + ' '));
}

QTEST_GUILESS_MAIN(TestRecordMatcher)
#include "tst_recordmatcher.moc"
