/*
 * Tests the ledger window's CSV export by clicking its button with every dialog answer scripted
 * through LedgerFixture, then checking the dialogs in order and the exact bytes written. Each test
 * writes a small ledger and opens the window. It then queues answers for the two confirmations (is
 * all data shown, and should deleted records be included) and a path for the save dialog. Expected
 * output is built from recordLine, plus the header line when deleted records are included. Refusal
 * cases check the beep, the box and that no ledger or output file changed.
 */
#include "support/FileBytes.h"
#include "support/LedgerFixture.h"

#include "gui/platform/DialogAnswer.h"
#include "support/CsvHeaderLine.h"

#include <QDir>

using namespace Qt::Literals::StringLiterals;
using Kind = DialogInteraction::Kind;

namespace {

// Adds the surrounding double quotes and escapes nothing inside, so each expected field is exactly
// the bytes given.
QByteArray quoted(const QByteArray& bytes)
{
    return '"' + bytes + '"';
}

// The line of the sample record R<n> with reference number n, its texts in code page 932 as
// checked with uconv (windows-932), each padded to its width in characters as the list shows
// it; withFlag puts the deletion field second.
QByteArray recordLine(int n, bool deleted, bool withFlag)
{
    // For n = 3 the name field is R3 plus 28 spaces, 30 characters; the other fields do not depend
    // on n.
    QList<QByteArray> fields{
        quoted(QByteArray::number(n)),
        quoted(QByteArray::fromHex("8250a482528d86")),                      // １､３号
        quoted(QByteArray::fromHex("9640906c")),                            // 法人
        quoted(QByteArray::fromHex("938c8b9e9373") + QByteArray(47, ' ')),  // 東京都
        quoted("R" + QByteArray::number(n) + QByteArray(28, ' ')),          // R<n>
        quoted(QByteArray::fromHex("95bd90ac3135944e338c8e8afa") + "    "), // 平成15年3月期
        quoted(QByteArray::fromHex("9640906c90c5905c8d90") + QByteArray(25, ' ')), // 法人税申告
        quoted(QByteArray::fromHex("8dec90ac") + QByteArray(28, ' ')),             // 作成
        quoted(QByteArray::fromHex("95bd90ac3135944e358c8e323893fa")), // 平成15年5月28日
        quoted(QByteArray::fromHex("974c")),                           // 有
        quoted(QByteArray::fromHex("95bd90ac3135944e358c8e323093fa")), // 平成15年5月20日
        quoted(QByteArray::fromHex("8ed088f5")),                       // 社員
        quoted(QByteArray::fromHex("97e996d888ea9859") + QByteArray(26, ' ')),     // 鈴木一郎
        quoted(QByteArray::fromHex("8afa8cc093e0905c8d90") + QByteArray(75, ' ')), // 期限内申告
    };
    // The flag is inserted at index 1, just after the reference number, so a flagged line has 15
    // fields instead of 14.
    if (withFlag)
        fields.insert(1, quoted(deleted ? "1" : "0"));
    // Every line, the last included, ends in CRLF, so lines can be concatenated and compared byte
    // for byte with the file.
    return fields.join(',') + "\r\n";
}

// 3 records, the second deleted.
void writeLedger(LedgerFixture& f)
{
    f.writeLedger(LedgerFixture::ledger(3, {2}));
}

// The answers are queued in the order the window asks: Yes to all data being shown, then the
// choice on deleted records, then the save path. An unscripted box fails the test through the
// fixture's warning filter.
void exportTo(LedgerFixture& f, bool withDeleted, const QString& path)
{
    f.dialogs.queueAnswer(DialogAnswer::Yes);
    f.dialogs.queueAnswer(withDeleted ? DialogAnswer::Yes : DialogAnswer::No);
    f.dialogs.queueFileChosen(path);
    f.click(f.ui().cmd_CSV);
}

} // namespace

class TestLedgerExport final : public QObject {
    Q_OBJECT

private slots:
    void bothVariants();
    void notAllShownAsksForShow();
    void cancelledDialogWritesNothing();
    void writeFailureIsReported();
    void neverOverTheLedgersOwnFiles();
    void exportsTheFileShown();
    void emptyLedgerIsRefused();
    void undecodableBytesAreExportedAsGetaWithAWarning();
};

void TestLedgerExport::bothVariants()
{
    LedgerFixture f;
    writeLedger(f);
    f.open();
    const QMap<QString, QString> buttons = f.buttonStates();
    const QByteArray data = f.dataBytes();
    f.dialogs.clearRecord();

    // A name typed without an extension gets the export's.
    const QString all = f.dir.filePath(u"全件.csv"_s);
    // The path has no extension; the expected file is 全件.csv, and the directory listing below
    // confirms that no extensionless file was also created.
    exportTo(f, true, f.dir.filePath(u"全件"_s));
    QCOMPARE(f.dialogs.sequence(),
             (QList<Kind>{Kind::MessageBox, Kind::MessageBox, Kind::SaveFile}));
    const DialogInteraction shown = f.dialogs.interactions().at(0);
    QCOMPARE(shown.text, u"DataのすべてがGridに表示されていますか。"_s);
    QCOMPARE(shown.title, u"操作確認"_s);
    QCOMPARE(shown.buttons, Dialogs::Buttons::YesNo);
    const DialogInteraction deleted = f.dialogs.interactions().at(1);
    QCOMPARE(deleted.text, u"削除したDataも表示しますか。"_s);
    QCOMPARE(deleted.title, u"操作確認"_s);
    const DialogInteraction save = f.dialogs.interactions().at(2);
    QCOMPARE(save.title, u"Dataの保存"_s);
    QCOMPARE(save.filter, u"csvﾃﾞｰﾀ(*.csv)|*.csv"_s);
    // Including deleted records gives the header line and a flag on every line, with record 2
    // flagged 1. The live-only export below has no header, no flags and no record 2.
    QCOMPARE(bytesOf(all).toHex(' '), (CsvHeaderLine + recordLine(1, false, true) +
                                       recordLine(2, true, true) + recordLine(3, false, true))
                                          .toHex(' '));
    QCOMPARE(QDir(f.dir.path()).entryList({u"全件*"_s}), QStringList{u"全件.csv"_s});

    const QString live = f.dir.filePath(u"live.csv"_s);
    exportTo(f, false, live);
    QCOMPARE(bytesOf(live).toHex(' '),
             (recordLine(1, false, false) + recordLine(3, false, false)).toHex(' '));

    // The export changes no file of the ledger, no button and no mark.
    QCOMPARE(f.dataBytes(), data);
    QCOMPARE(f.buttonStates(), buttons);
    QVERIFY(!f.dialogs.hasFailures());
}

void TestLedgerExport::notAllShownAsksForShow()
{
    LedgerFixture f;
    writeLedger(f);
    f.open();
    f.dialogs.clearRecord();
    // Answering No to whether all data are shown stops the export before the deleted-records
    // question, with a beep and a box asking for 表示.
    f.dialogs.queueAnswer(DialogAnswer::No);
    f.click(f.ui().cmd_CSV);
    QCOMPARE(f.dialogs.sequence(), (QList<Kind>{Kind::MessageBox, Kind::Beep, Kind::MessageBox}));
    const DialogInteraction box = f.dialogs.lastMessageBox();
    QCOMPARE(box.text, u"「表示」ボタンを押して下さい。"_s);
    QCOMPARE(box.title, u"操作エラー"_s);
    QCOMPARE(box.buttons, Dialogs::Buttons::Ok);
    QCOMPARE(box.icon, Dialogs::Icon::Warning);
}

void TestLedgerExport::cancelledDialogWritesNothing()
{
    LedgerFixture f;
    writeLedger(f);
    f.open();
    const QString path = f.dir.filePath(u"old.csv"_s);
    QVERIFY(writeBytes(path, "old"));
    const QStringList before = QDir(f.dir.path()).entryList(QDir::Files);
    f.dialogs.clearRecord();

    f.dialogs.queueAnswer(DialogAnswer::Yes);
    f.dialogs.queueAnswer(DialogAnswer::Yes);
    // A cancelled save dialog must leave old.csv holding its bytes and the folder listing
    // unchanged, so no empty or temporary file is left behind.
    f.dialogs.queueFileCancelled();
    f.click(f.ui().cmd_CSV);
    QCOMPARE(f.dialogs.sequence(),
             (QList<Kind>{Kind::MessageBox, Kind::MessageBox, Kind::SaveFile}));
    QCOMPARE(bytesOf(path), QByteArray("old"));
    QCOMPARE(QDir(f.dir.path()).entryList(QDir::Files), before);
}

void TestLedgerExport::writeFailureIsReported()
{
    LedgerFixture f;
    writeLedger(f);
    f.open();
    f.dialogs.clearRecord();
    // The parent folder does not exist, so the write fails. The check below confirms that the
    // export does not create the folder.
    const QString path = f.dir.filePath(u"missing/out.csv"_s);
    exportTo(f, true, path);
    const DialogInteraction box = f.dialogs.lastMessageBox();
    QCOMPARE(box.title, u"操作エラー"_s);
    QVERIFY2(box.text.contains(QDir::toNativeSeparators(path)), qPrintable(box.text));
    // mid(3) skips the two confirmations and the save dialog; only the beep and the error box
    // follow them.
    QCOMPARE(f.dialogs.sequence().mid(3), (QList<Kind>{Kind::Beep, Kind::MessageBox}));
    QVERIFY(!QFileInfo::exists(f.dir.filePath(u"missing"_s)));
}

void TestLedgerExport::neverOverTheLedgersOwnFiles()
{
    LedgerFixture f;
    writeLedger(f);
    f.open();
    const QByteArray data = f.dataBytes();
    f.dialogs.clearRecord();
    // Choosing the ledger's own data file as the target is refused with its native path in the
    // message, and the data bytes stay unchanged.
    exportTo(f, true, f.folder.dataFile());
    const DialogInteraction box = f.dialogs.lastMessageBox();
    QCOMPARE(box.title, u"操作エラー"_s);
    QCOMPARE(box.text,
             u"「%1」はミルトナのデータファイル（Vandrel01.dat）です。CSVファイルには別の"
             u"名前を指定して下さい。"_s.arg(QDir::toNativeSeparators(f.folder.dataFile())));
    QCOMPARE(f.dataBytes(), data);
}

void TestLedgerExport::exportsTheFileShown()
{
    LedgerFixture f;
    writeLedger(f);
    // The history holds a fourth record the data file does not.
    LedgerFixture::writeRecords(f.folder.backupFile(), LedgerFixture::ledger(4, {2}));
    f.open();
    f.click(f.ui().cmd_AllOpen);
    const QString path = f.dir.filePath(u"history.csv"_s);
    exportTo(f, false, path);
    QCOMPARE(bytesOf(path).toHex(' '), (recordLine(1, false, false) + recordLine(3, false, false) +
                                        recordLine(4, false, false))
                                           .toHex(' '));
}

void TestLedgerExport::emptyLedgerIsRefused()
{
    LedgerFixture f;
    f.open();
    f.dialogs.clearRecord();
    // No ledger was written, so the click beeps and refuses before any confirmation is asked.
    f.click(f.ui().cmd_CSV);
    QCOMPARE(f.dialogs.sequence(), (QList<Kind>{Kind::Beep, Kind::MessageBox}));
    QCOMPARE(f.dialogs.lastMessageBox().text, u"１件も登録されていません。"_s);
}

void TestLedgerExport::undecodableBytesAreExportedAsGetaWithAWarning()
{
    // FF is no code page 932 byte. Record 3's name (bytes 654..683) holds one; the export
    // completes with 〓 (81 AC) in its place and then says where the byte lies. Record 2 holds
    // one too, but it is deleted and so not exported by the live-only variant.
    LedgerFixture f;
    f.writeLedger(LedgerFixture::ledger(3, {2}));
    QByteArray ledger = f.dataBytes();
    // 296 * 2 + 62 + 1 = 655. Record 3 starts at 592 and its name at 62 within the record, so this
    // is the byte right after R, the same 655 the warning reports. For record 2 the byte is at 296
    // + 63 = 359.
    ledger[296 * 2 + 62 + 1] = '\xff';
    ledger[296 + 62 + 1] = '\xff';
    QVERIFY(writeBytes(f.folder.dataFile(), ledger));
    f.open();
    f.dialogs.clearRecord();

    const QString live = f.dir.filePath(u"live.csv"_s);
    exportTo(f, false, live);
    // The padding is still 28 spaces because widths count characters: R plus the replacement is
    // two characters, as R3 was, even though it takes three bytes.
    QVERIFY(bytesOf(live).contains("\"R\x81\xac" + QByteArray(28, ' ') + '"'));
    const DialogInteraction warning = f.dialogs.lastMessageBox();
    QCOMPARE(warning.title, u"操作確認"_s);
    QVERIFY2(
        warning.text.contains(u"レコード3のEntrustName（ファイルの先頭から655バイトの位置）"_s),
        qPrintable(warning.text));
    // Record 2 is deleted and so not exported; its bad byte must not be reported.
    QVERIFY2(!warning.text.contains(u"レコード2"_s), qPrintable(warning.text));
    // The export only reads the data file, so the bad bytes stay in it as written.
    QCOMPARE(f.dataBytes(), ledger);
    QVERIFY(!f.dialogs.hasFailures());
}

QTEST_MAIN(TestLedgerExport)
#include "tst_ledgerexport.moc"
