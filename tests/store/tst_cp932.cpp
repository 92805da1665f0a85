/*
 * Tests conversion between QString and the CP932 code page. encode returns a Result that holds
 * either the bytes or a reason naming the refused character. decode returns text with a valid flag
 * that turns false when some bytes could not be mapped. fitField pads or cuts encoded bytes to a
 * fixed width, and byteLength counts the encoded size without ever failing. Each check is
 * table-driven, with a _data slot feeding rows to its slot.
 */
#include "core/store/Cp932.h"

#include <QTest>

class TestCp932 final : public QObject {
    Q_OBJECT

private slots:
    void encodesWithTheMicrosoftTable_data();
    void encodesWithTheMicrosoftTable();
    void refusesCharactersOutsideTheCodePage_data();
    void refusesCharactersOutsideTheCodePage();
    void decodes_data();
    void decodes();
    void fitsFields_data();
    void fitsFields();
    void countsBytes_data();
    void countsBytes();
};

// Rows pair text with its expected bytes, from single one-byte half-width characters to two-byte
// characters and a mix of both.
void TestCp932::encodesWithTheMicrosoftTable_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("wave dash") << u"～"_qs << QByteArray("\x81\x60");
    QTest::newRow("full-width minus") << u"－"_qs << QByteArray("\x81\x7C");
    QTest::newRow("circled one") << u"①"_qs << QByteArray("\x87\x40");
    QTest::newRow("taka with ladder") << u"髙"_qs << QByteArray("\xFB\xFC");
    QTest::newRow("not sign") << u"￢"_qs << QByteArray("\x81\xCA");
    QTest::newRow("half-width te") << u"ﾃ"_qs << QByteArray("\xC3");
    QTest::newRow("half-width comma") << u"､"_qs << QByteArray("\xA4");
    QTest::newRow("half-width middle dot") << u"･"_qs << QByteArray("\xA5");
    QTest::newRow("ideographic space") << u"　"_qs << QByteArray("\x81\x40");
    QTest::newRow("getsuki") << u"月期"_qs << QByteArray("\x8C\x8E\x8A\xFA");
    QTest::newRow("nenbun") << u"年分"_qs << QByteArray("\x94\x4E\x95\xAA");
    // The literal is split after the seventh byte so that the digit 1 is not read as part of the
    // preceding hex escape; the row is 1 + 2 + 2 + 2 + 1 = 8 bytes.
    QTest::newRow("mixed") << u"A東京都1"_qs
                           << QByteArray("A\x93\x8C\x8B\x9E\x93\x73"
                                         "1");
    // Empty text encodes to no bytes and decodes back as valid.
    QTest::newRow("empty") << QString() << QByteArray();
}

void TestCp932::encodesWithTheMicrosoftTable()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    const Result<QByteArray> encoded = Cp932::encode(text);
    QVERIFY2(encoded.ok(), qPrintable(encoded.reason()));
    // Each row is then decoded again, so every row must also round-trip to the text it started
    // from.
    QCOMPARE(encoded.value(), bytes);
    const Cp932::Decoded decoded = Cp932::decode(bytes);
    QVERIFY(decoded.valid);
    QCOMPARE(decoded.text, text);
}

void TestCp932::refusesCharactersOutsideTheCodePage_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("named");
    // The reason must name the refused character: a whole character by its glyph and code point,
    // while a lone surrogate and U+FFFD appear by code point only.
    QTest::newRow("tsuchiyoshi") << u"吉田𠮷子"_qs << u"「𠮷」(U+20BB7)"_qs;
    QTest::newRow("emoji") << u"山田😀"_qs << u"「😀」(U+1F600)"_qs;
    QTest::newRow("lone surrogate") << QString(QChar(0xD800)) << u"U+D800"_qs;
    QTest::newRow("replacement character") << u"a\uFFFDb"_qs << u"U+FFFD"_qs;
}

void TestCp932::refusesCharactersOutsideTheCodePage()
{
    QFETCH(QString, text);
    QFETCH(QString, named);
    const Result<QByteArray> encoded = Cp932::encode(text);
    QVERIFY(!encoded.ok());
    QVERIFY2(encoded.reason().contains(named), qPrintable(encoded.reason()));
}

void TestCp932::decodes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    // A byte or pair that cannot be decoded becomes one U+FFFD and clears valid; backslash and
    // tilde must decode as themselves.
    QTest::addColumn<bool>("valid");
    QTest::newRow("backslash stays a backslash") << QByteArray("C:\\a") << u"C:\\a"_qs << true;
    QTest::newRow("tilde stays a tilde") << QByteArray("~") << u"~"_qs << true;
    QTest::newRow("unassigned pair") << QByteArray("\x85\x40") << u"\uFFFD"_qs << false;
    // A lead byte with no byte after it cannot be decoded either.
    QTest::newRow("lone lead byte at the end") << QByteArray("ab\x82") << u"ab\uFFFD"_qs << false;
    QTest::newRow("byte FF") << QByteArray("a\xFF") << u"a\uFFFD"_qs << false;
}

void TestCp932::decodes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(bool, valid);
    const Cp932::Decoded decoded = Cp932::decode(bytes);
    QCOMPARE(decoded.text, text);
    QCOMPARE(decoded.valid, valid);
}

void TestCp932::fitsFields_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<QByteArray>("field");
    // fitField pads with spaces up to the width and never keeps half of a two-byte character; the
    // freed byte becomes a space instead.
    QTest::newRow("padded") << u"ab"_qs << 5 << QByteArray("ab   ");
    QTest::newRow("exact two-byte fit") << u"あい"_qs << 4 << QByteArray("\x82\xA0\x82\xA2");
    QTest::newRow("cut inside a character drops its half")
        << u"あい"_qs << 3 << QByteArray("\x82\xA0 ");
    // For aあ at width 2: a takes 1 byte and あ would need 2 more, so only a is kept, followed by
    // one space.
    QTest::newRow("cut after a single byte") << u"aあ"_qs << 2 << QByteArray("a ");
    QTest::newRow("half-width katakana is one byte") << u"ｱｱｱ"_qs << 2 << QByteArray("\xB1\xB1");
    QTest::newRow("empty") << QString() << 3 << QByteArray("   ");
}

void TestCp932::fitsFields()
{
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(QByteArray, field);
    const Result<QByteArray> encoded = Cp932::encode(text);
    QVERIFY(encoded.ok());
    QCOMPARE(Cp932::fitField(encoded.value(), width), field);
}

void TestCp932::countsBytes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qsizetype>("bytes");
    QTest::newRow("ASCII") << u"Jr Sr"_qs << qsizetype(5);
    QTest::newRow("full-width") << u"東京都"_qs << qsizetype(6);
    QTest::newRow("half-width katakana") << u"ｱｲｳ"_qs << qsizetype(3);
    QTest::newRow("mixed") << u"A東京都1ｱ"_qs << qsizetype(9);
    // Each character of the line break counts one byte: 2 + 2 + 1 + 1 + 2 = 8.
    QTest::newRow("line break") << u"東京\r\n都"_qs << qsizetype(8);
    QTest::newRow("ideographic space") << u"　"_qs << qsizetype(2);
    QTest::newRow("wave dash") << u"～"_qs << qsizetype(2);
    // A character the encoder refuses still counts as two bytes, so the row is 1 + 2 + 1 = 4.
    QTest::newRow("character outside the code page counts two") << u"a𠮷b"_qs << qsizetype(4);
    QTest::newRow("emoji counts two") << u"😀"_qs << qsizetype(2);
    QTest::newRow("lone surrogate counts two") << QString(QChar(0xD800)) << qsizetype(2);
    QTest::newRow("empty") << QString() << qsizetype(0);
}

void TestCp932::countsBytes()
{
    QFETCH(QString, text);
    QFETCH(qsizetype, bytes);
    QCOMPARE(Cp932::byteLength(text), bytes);
    // Counting leaves the converter as the encoding needs it: a character outside the code
    // page is still refused, never substituted.
    QVERIFY(!Cp932::encode(u"山田😀"_qs).ok());
    // For text that does encode, the count must match the real encoded size; refused text has no
    // size to compare.
    const Result<QByteArray> encoded = Cp932::encode(text);
    if (encoded.ok())
        QCOMPARE(encoded.value().size(), bytes);
}

// Runs without an application object, since no check here touches widgets.
QTEST_APPLESS_MAIN(TestCp932)
#include "tst_cp932.moc"
