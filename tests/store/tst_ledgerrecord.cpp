/*
 * Checks how LedgerRecord turns into its fixed-size byte layout and back. Each text field sits at
 * a fixed offset and byte width, is encoded in a two-byte code page, is padded with space bytes,
 * and decodes to a string of exactly that many characters. Data rows give a record, the patches
 * that turn a blank record's bytes into its expected encoding, and the record expected after the
 * round trip. Further tests check that shown bytes re-encode unchanged, that text outside the code
 * page is refused by field name, and that a bad byte in one field does not spill into the next.
 */
#include "core/store/LedgerRecord.h"

#include <QTest>

namespace {

using Patch = QPair<int, QByteArray>;
using Patches = QList<Patch>;

QByteArray spaces(int n)
{
    return QByteArray(n, ' ');
}

// The bytes an empty new record is written as: all text fields padded with spaces.
QByteArray blankRecordBytes()
{
    // Each pair is an offset and a byte width; every byte outside these seven text fields holds
    // numbers or flags and stays zero.
    QByteArray bytes(LedgerRecord::Size, '\0');
    const QList<QPair<int, int>> textFields{{12, 50},  {62, 30},  {100, 6}, {106, 30},
                                            {136, 30}, {186, 30}, {216, 80}};
    for (const auto& [offset, width] : textFields)
        bytes.replace(offset, width, spaces(width));
    return bytes;
}

LedgerRecord blankRecord()
{
    // Mirrors blankRecordBytes: each text is as many spaces as its field has bytes, so where no
    // patch applies the record encodes to that blank layout.
    LedgerRecord record;
    record.EntrustAddr = QString(50, u' ');
    record.EntrustName = QString(30, u' ');
    record.WorkYearUnit = QString(6, u' ');
    record.WorkContents = QString(30, u' ');
    record.WorkDisposal = QString(30, u' ');
    record.ChargeName = QString(30, u' ');
    record.Remarks = QString(80, u' ');
    return record;
}

} // namespace

// Lets LedgerRecord be used as a QTest data column and fetched with QFETCH.
Q_DECLARE_METATYPE(LedgerRecord)

class TestLedgerRecord final : public QObject {
    Q_OBJECT

private slots:
    void layout_data();
    void layout();
    void readsTextsPaddedToTheirWidth();
    void storesAShownRecordUnchanged();
    void refusesTextTheCodePageCannotHold();
    void decodesEachFieldOnItsOwn();
};

void TestLedgerRecord::layout_data()
{
    // The readBack column differs from record only where encoding padded or cut a text.
    QTest::addColumn<LedgerRecord>("record");
    QTest::addColumn<Patches>("patches");
    QTest::addColumn<LedgerRecord>("readBack");

    {
        LedgerRecord record = blankRecord();
        record.TurnNum = 1;
        record.Devision = {1, 0, 1};
        // Selected flags appear as FF FF at their offsets in the patches at 92, 166 and 182;
        // unselected flags stay zero.
        record.IsCorporation = LedgerRecord::Selected;
        record.WorkYear = 15;
        record.WorkMonth = 3;
        record.WorkYearUnit = u"月期"_qs;
        record.DoneYear = 15;
        record.DoneMonth = 4;
        record.DoneDay = 20;
        record.AppendLetter = LedgerRecord::Selected;
        record.Charge = {LedgerRecord::Selected, 0};
        LedgerRecord readBack = record;
        // WorkYearUnit is six bytes wide; its two characters take four, so two space bytes follow,
        // and the decoded text is padded to six characters.
        readBack.WorkYearUnit = u"月期    "_qs;
        QTest::newRow("corporate client, closing month 3")
            << record
            << Patches{{0, QByteArray("\x01\x00\x00\x00", 4)},
                       {6, QByteArray("\x01\x00\x00\x00\x01\x00", 6)},
                       {92, QByteArray("\xFF\xFF\x00\x00\x0F\x00\x03\x00", 8)},
                       {100, QByteArray("\x8C\x8E\x8A\xFA  ")},
                       {166, QByteArray("\x0F\x00\x04\x00\x14\x00\xFF\xFF\x00\x00", 10)},
                       {182, QByteArray("\xFF\xFF\x00\x00", 4)}}
            << readBack;
    }
    {
        LedgerRecord record = blankRecord();
        // A negative number checks that the turn number keeps its sign through the round trip.
        record.TurnNum = -5;
        record.IsIndividual = LedgerRecord::Selected;
        record.WorkYear = 15;
        record.WorkYearUnit = u"年分"_qs;
        record.NonAppendLetter = LedgerRecord::Selected;
        record.Charge = {0, LedgerRecord::Selected};
        LedgerRecord readBack = record;
        readBack.WorkYearUnit = u"年分    "_qs;
        QTest::newRow("individual client, reference number -5")
            << record
            << Patches{{0, QByteArray("\xFB\xFF\xFF\xFF", 4)},
                       {92, QByteArray("\x00\x00\xFF\xFF\x0F\x00\x00\x00", 8)},
                       {100, QByteArray("\x94\x4E\x95\xAA  ")},
                       {172, QByteArray("\x00\x00\xFF\xFF", 4)},
                       {182, QByteArray("\x00\x00\xFF\xFF", 4)}}
            << readBack;
    }
    {
        LedgerRecord record = blankRecord();
        const QString fifteen = u"あいうえおかきくけこさしすせそ"_qs;
        // Fifteen two-byte characters fill the 30-byte name exactly, so the sixteenth is dropped
        // and the decoded name is padded with 15 spaces to 30 characters.
        record.EntrustName = fifteen + u"た"_qs; // the 16th character does not fit
        LedgerRecord readBack = record;
        readBack.EntrustName = fifteen + QString(15, u' ');
        QTest::newRow("fifteen full-width characters fill the name")
            << record
            << Patches{{62, QByteArray("\x82\xA0\x82\xA2\x82\xA4\x82\xA6\x82\xA8\x82\xA9\x82\xAB"
                                       "\x82\xAD\x82\xAF\x82\xB1\x82\xB3\x82\xB5\x82\xB7\x82\xB9"
                                       "\x82\xBB")}}
            << readBack;
    }
    {
        LedgerRecord record = blankRecord();
        record.EntrustName = u"ABCDEFGHIJ"_qs;
        LedgerRecord readBack = record;
        // Ten one-byte characters leave 20 space bytes, which read back as 20 spaces.
        readBack.EntrustName = u"ABCDEFGHIJ"_qs + QString(20, u' ');
        QTest::newRow("ASCII name padded with spaces")
            << record << Patches{{62, QByteArray("ABCDEFGHIJ") + spaces(20)}} << readBack;
    }
    {
        LedgerRecord record = blankRecord();
        record.WorkContents = u"法人税申告"_qs;
        LedgerRecord readBack = record;
        // Five characters take ten of the 30 bytes, and the 20 space bytes plus the padding to 30
        // characters give 25 spaces.
        readBack.WorkContents = u"法人税申告"_qs + QString(25, u' ');
        QTest::newRow("content of ten bytes")
            << record
            << Patches{{106, QByteArray("\x96\x40\x90\x6C\x90\xC5\x90\x5C\x8D\x90") + spaces(20)}}
            << readBack;
    }
    {
        LedgerRecord record = blankRecord();
        // CR LF inside a text is stored as is and counts as two characters: the address is 9
        // characters in 16 bytes, so it reads back with 41 spaces to reach 50.
        record.EntrustAddr = u"東京都\r\n千代田区"_qs;
        record.Remarks = u"一行目\r\n二行目"_qs;
        LedgerRecord readBack = record;
        readBack.EntrustAddr = u"東京都\r\n千代田区"_qs + QString(41, u' ');
        readBack.Remarks = u"一行目\r\n二行目"_qs + QString(72, u' ');
        QTest::newRow("line break inside the address")
            << record
            << Patches{{12,
                        QByteArray("\x93\x8C\x8B\x9E\x93\x73\r\n\x90\xE7\x91\xE3\x93\x63\x8B\xE6") +
                            spaces(34)},
                       {216, QByteArray("\x88\xEA\x8D\x73\x96\xDA\r\n\x93\xF1\x8D\x73\x96\xDA") +
                                 spaces(64)}}
            << readBack;
    }
}

void TestLedgerRecord::layout()
{
    QFETCH(LedgerRecord, record);
    QFETCH(Patches, patches);
    QFETCH(LedgerRecord, readBack);

    // Patches are applied in order over the blank bytes, so where two overlap the later one wins.
    QByteArray expected = blankRecordBytes();
    for (const Patch& patch : patches)
        expected.replace(patch.first, patch.second.size(), patch.second);

    const Result<QByteArray> bytes = record.toBytes();
    QVERIFY2(bytes.ok(), qPrintable(bytes.reason()));
    QCOMPARE(bytes.value().size(), LedgerRecord::Size);
    // Compared as spaced hex so that a failure prints the differing bytes readably.
    QCOMPARE(bytes.value().toHex(' '), expected.toHex(' '));
    // Checked against readBack, not record, because decoding returns each text padded to its
    // field's width.
    QCOMPARE(LedgerRecord::fromBytes(bytes.value()), readBack);
}

void TestLedgerRecord::readsTextsPaddedToTheirWidth()
{
    QByteArray bytes = blankRecordBytes();
    // Six of the address's 50 bytes are replaced; the other 44 are still spaces, so the decoded
    // address is three characters and 47 spaces.
    bytes.replace(12, 6, QByteArray("\x93\x8C\x8B\x9E\x93\x73")); // 東京都 and 44 space bytes
    bytes.replace(62, 3, QByteArray("ABC"));
    const LedgerRecord record = LedgerRecord::fromBytes(bytes);
    QCOMPARE(record.EntrustAddr, u"東京都"_qs + QString(47, u' '));
    QCOMPARE(record.EntrustAddr.size(), 50);
    QCOMPARE(record.EntrustName, u"ABC"_qs + QString(27, u' '));
}

void TestLedgerRecord::storesAShownRecordUnchanged()
{
    QByteArray bytes = blankRecordBytes();
    bytes.replace(12, 6, QByteArray("\x93\x8C\x8B\x9E\x93\x73"));
    bytes.replace(62, 3, QByteArray("ABC"));
    bytes.replace(216, 4, QByteArray("\x81\x60\x87\x40")); // ～①
    // Byte 0 starts the turn number; together with the text patches, the record must re-encode
    // byte for byte, which also requires the characters at offset 216 to map back to the same
    // bytes.
    bytes[0] = 7;
    const Result<QByteArray> again = LedgerRecord::fromBytes(bytes).toBytes();
    QVERIFY(again.ok());
    QCOMPARE(again.value().toHex(' '), bytes.toHex(' '));
}

void TestLedgerRecord::refusesTextTheCodePageCannotHold()
{
    LedgerRecord record = blankRecord();
    // The first character lies outside the code page; the failure must name both the field and the
    // character.
    record.EntrustName = u"𠮷野家"_qs;
    const Result<QByteArray> bytes = record.toBytes();
    QVERIFY(!bytes.ok());
    QVERIFY(bytes.reason().contains(u"EntrustName"_qs));
    QVERIFY(bytes.reason().contains(u"𠮷"_qs));
}

void TestLedgerRecord::decodesEachFieldOnItsOwn()
{
    // A lead byte in the last byte of the address must not take the first byte of the name.
    QByteArray bytes = blankRecordBytes();
    // Offset 61 is the last byte of the 50-byte address that starts at 12, and the name starts
    // right after it, at 62.
    bytes[12 + 49] = '\x82';
    bytes.replace(62, 2, QByteArray("\xB1\x41"));
    QStringList undecodable;
    // fromBytes adds to this list the name of each field it could not decode.
    const LedgerRecord record = LedgerRecord::fromBytes(bytes, &undecodable);
    QCOMPARE(undecodable, QStringList{u"EntrustAddr"_qs});
    QCOMPARE(record.EntrustAddr.size(), 50);
    // The dangling byte decodes to U+FFFD, keeping the address at its 50-character width.
    QCOMPARE(record.EntrustAddr.back(), QChar(0xFFFD));
    // The name's first bytes are decoded on their own, not as the second half of the address's
    // last byte.
    QVERIFY(record.EntrustName.startsWith(u"ｱA"_qs));
}

// Runs the tests without an application object; the moc include supplies the meta-object code for
// the class in this source file.
QTEST_APPLESS_MAIN(TestLedgerRecord)
#include "tst_ledgerrecord.moc"
