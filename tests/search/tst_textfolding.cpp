#include "core/search/TextFolding.h"
#include "core/store/Cp932.h"

#include <QTest>

#include <string>

using namespace Qt::Literals::StringLiterals;

namespace {

QString keyOfBytes(TextFolding::FieldFolder& folder, QByteArrayView bytes)
{
    std::u16string key;
    folder.fold(bytes, key);
    return QString(reinterpret_cast<const QChar*>(key.data()), qsizetype(key.size()));
}

QString slowKey(QByteArrayView bytes)
{
    return TextFolding::searchKey(Cp932::decode(bytes).text);
}

} // namespace

class TestTextFolding final : public QObject {
    Q_OBJECT

private slots:
    void searchKey_data();
    void searchKey();
    void fieldBytes_data();
    void fieldBytes();
    void everyCharacterFoldsAsTheWholeWay();
    void nfkcKeepsSpacesAndCase();
};

void TestTextFolding::searchKey_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("key");

    QTest::newRow("ideographic space") << u"山田　太郎"_s << u"山田太郎"_s;
    QTest::newRow("runs of spaces, pads") << u" 山田  太郎   "_s << u"山田太郎"_s;
    QTest::newRow("tab and line break")
        << u"東京都\t千代田区\r\nミルトナビル"_s << u"東京都千代田区ミルトナビル"_s;
    QTest::newRow("full-width letters and digits") << u"ＡＢＣ商事１２３"_s << u"abc商事123"_s;
    QTest::newRow("capitals") << u"Miltona KK"_s << u"miltonakk"_s;
    QTest::newRow("half-width katakana with voiced marks")
        << u"ｶﾌﾞｼｷｶﾞｲｼｬ ｻｸﾗ"_s << u"カブシキガイシャサクラ"_s;
    QTest::newRow("hiragana as katakana") << u"やまだ たろう"_s << u"ヤマダタロウ"_s;
    QTest::newRow("small kana and vu") << u"ゔぁっ"_s << u"ヴァッ"_s;
    QTest::newRow("iteration marks") << u"ゝゞ"_s << u"ヽヾ"_s;
    QTest::newRow("hiragana digraph") << u"ゟ"_s << u"ヨリ"_s;
    QTest::newRow("katakana stays") << u"ヤマダ"_s << u"ヤマダ"_s;
    QTest::newRow("parenthesised ideograph") << u"㈱山田"_s << u"(株)山田"_s;
    QTest::newRow("square unit") << u"１０㌔"_s << u"10キロ"_s;
    QTest::newRow("zero-width space") << u"山\u200B田"_s << u"山田"_s;
    QTest::newRow("voicing is kept") << u"サドウ"_s << u"サドウ"_s;
    QTest::newRow("small ya is kept") << u"キャノン"_s << u"キャノン"_s;
    QTest::newRow("long vowel mark is kept") << u"コーポ"_s << u"コーポ"_s;
    QTest::newRow("spaces alone") << u"　 \t\r\n"_s << QString();
    QTest::newRow("empty") << QString() << QString();
}

void TestTextFolding::searchKey()
{
    QFETCH(QString, text);
    QFETCH(QString, key);
    QCOMPARE(TextFolding::searchKey(text), key);
}

void TestTextFolding::fieldBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("key");

    // Code page 932 bytes written out by hand: 山 8E52, 田 9363, 　 8140, 太 91BE, 郎 9859,
    // ヤ 8384, マ 837D, ダ 835F, ㈱ 878A, ｶ B6, ﾌ CC, ﾞ DE, ｼ BC, ｷ B7, ｲ B2, ｬ AC.
    QTest::newRow("pads") << "ABC       "_ba << u"abc"_s;
    QTest::newRow("name with ideographic space")
        << "\x8E\x52\x93\x63\x81\x40\x91\xBE\x98\x59      "_ba << u"山田太郎"_s;
    QTest::newRow("katakana") << "\x83\x84\x83\x7D\x83\x5F  "_ba << u"ヤマダ"_s;
    QTest::newRow("NEC special") << "\x87\x8A\x8E\x52\x93\x63  "_ba << u"(株)山田"_s;
    QTest::newRow("half-width voiced kana")
        << "\xB6\xCC\xDE\xBC\xB7\xB6\xDE\xB2\xBC\xAC    "_ba << u"カブシキガイシャ"_s;
    QTest::newRow("line break") << "\x8E\x52\r\n\x93\x63    "_ba << u"山田"_s;
    QTest::newRow("spaces only") << QByteArray(30, ' ') << QString();
    QTest::newRow("ideographic spaces only") << "\x81\x40\x81\x40  "_ba << QString();
    // A lead byte cut off by the field's end, and a lead byte before a space: the decoder's
    // replacement character stays in the key, so they are never blank and find nothing typed.
    QTest::newRow("cut lead byte") << "\x8E\x52\x93"_ba << u"山\uFFFD"_s;
    QTest::newRow("lead byte before space") << "\x8E\x52\x93 "_ba << u"山\uFFFD"_s;
}

void TestTextFolding::fieldBytes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, key);
    TextFolding::FieldFolder folder;
    QCOMPARE(keyOfBytes(folder, bytes), key);
    // Once more, now from what the first call learned.
    QCOMPARE(keyOfBytes(folder, bytes), key);
    QCOMPARE(slowKey(bytes), key);
}

void TestTextFolding::everyCharacterFoldsAsTheWholeWay()
{
    // Every character of the code page, alone and beside neighbours it could combine with (a
    // half-width voiced mark after it, a kana before it), folded by the fast way and the whole
    // way: the fast way may only be taken where it gives the same key.
    QList<QByteArray> characters;
    for (int single = 0x20; single <= 0xFF; ++single)
        characters << QByteArray(1, char(single));
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
        if (lead > 0x9F && lead < 0xE0)
            continue;
        for (int trail = 0x40; trail <= 0xFC; ++trail) {
            if (trail != 0x7F)
                characters << (QByteArray(1, char(lead)) + char(trail));
        }
    }
    TextFolding::FieldFolder folder;
    int differing = 0;
    for (const QByteArray& c : characters) {
        for (const QByteArray& field : {c, c + c + "  "_ba, "\xB6"_ba + c + "\xDE"_ba + c,
                                        c + "\x81\x4A"_ba + " \x83\x4A"_ba}) {
            const QString fast = keyOfBytes(folder, field);
            const QString whole = slowKey(field);
            if (fast != whole && ++differing <= 5)
                qWarning() << field.toHex(' ') << fast << whole;
        }
    }
    QCOMPARE(differing, 0);
}

void TestTextFolding::nfkcKeepsSpacesAndCase()
{
    // The printed ledger's client names take NFKC alone: a name keeps its capitals, its kana
    // and where its words part.
    QCOMPARE(TextFolding::nfkc(u"ＡＢＣ　ｶﾌﾞ やまだ"_s), u"ABC カブ やまだ"_s);
}

QTEST_GUILESS_MAIN(TestTextFolding)
#include "tst_textfolding.moc"
