/*
 * Tests the five commands that save to a file the user names: CSV export, 年度更新, setting a full
 * history aside while registering, PDF, and the office data's year-end copy. Files builds a folder
 * holding the ledger, its history, the office data, a closed year's file, an unrelated file and a
 * link to the data file. paths() drives each command to its save dialog with queued answers, then
 * checks one of two outcomes: the written file begins as startOf() expects, or a snapshot of the
 * whole folder is unchanged and the refusal names the chosen path and the target. The other two
 * tests check the names and folders the dialogs propose, and that viewing a year file never turns
 * it into a CSV target.
 */
#include "support/FileBytes.h"
#include "support/LedgerFixture.h"

#include "core/office/OfficeFile.h"
#include "gui/ledger/PrintDialogs.h"
#include "gui/office/OfficeWindow.h"
#include "gui/platform/Controls.h"
#include "gui/platform/DialogAnswer.h"
#include "support/SampleOffice.h"

#include <QCheckBox>
#include <QDirIterator>
#include <QRadioButton>
#include <QStandardPaths>

using namespace Qt::Literals::StringLiterals;
using Kind = DialogInteraction::Kind;

namespace {

// The five commands that write a file the user names.
enum class Command { Csv, Renewal, History, Pdf, OfficeCopy };

// Print windows that ask nothing: the preview presses PDFに保存 at once.
class PdfAtOnce final : public PrintDialogs {
public:
    // Returning default options means no options dialog is recorded, and calling savePdf at once
    // makes the PDF save dialog the command's only file dialog.
    std::optional<LedgerPrint::Options> askOptions(QWidget*, const PrintRequest&) override
    {
        return LedgerPrint::Options{};
    }
    void preview(QWidget*, const LedgerPrint::Book&, const std::function<void()>& savePdf) override
    {
        savePdf();
    }
};

// Every file under the temporary folder with its bytes.
QMap<QString, QByteArray> snapshot(const QString& folder)
{
    QMap<QString, QByteArray> files;
    // Hidden and system files and subfolders are included, so a file the command writes anywhere
    // under the folder changes the result.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // A link is recorded as its target text rather than the bytes behind it, so replacing the
        // link with a regular file changes the snapshot even if the data file's bytes stay as they
        // were.
        files.insert(path, QFileInfo(path).isSymLink() ? QFileInfo(path).symLinkTarget().toUtf8()
                                                       : bytesOf(path));
    }
    return files;
}

// Text that is no ledger, so replacing it is asked about rather than refused by the commands that
// may replace files.
const QByteArray OtherBytes = "an earlier export\r\n";

// A ledger of three records, its history, the office data, a closed year's file, another
// file and a link to the data file; the history full when the command needs it so.
struct Files final {
    explicit Files(LedgerFixture& f, bool fullHistory)
    {
        f.writeLedger(LedgerFixture::ledger(3));
        if (fullHistory) {
            QFile backup(f.folder.backupFile());
            QVERIFY(backup.open(QIODevice::WriteOnly));
            // QFile::resize fills the new length with zero bytes, so the history holds MaxRecords
            // minus 3 zero-filled records followed by the 3 data records, MaxRecords records of
            // 296 bytes in all.
            QVERIFY(backup.resize(qint64(LedgerFile::MaxRecords - 3) * 296));
            QVERIFY(backup.seek(backup.size()));
            backup.write(f.dataBytes());
        }
        OfficeRecord office = SampleOffice::corporation();
        office.period = f.state.period;
        QVERIFY(OfficeFile::save(f.folder.officeFile(), office).ok());
        year = f.dir.filePath(u"処理簿_平成14年度.dat"_s);
        LedgerFixture::writeRecords(year, LedgerFixture::ledger(12));
        other = f.dir.filePath(u"earlier.out"_s);
        QVERIFY(writeBytes(other, OtherBytes));
        link = f.dir.filePath(u"link.dat"_s);
        // The link names the data file, so choosing it must be refused with the data file's own
        // message.
        QVERIFY(QFile::link(f.folder.dataFile(), link));
    }
    QString year;
    QString other;
    QString link;
};

// The name that fills %2 of each refusal; OfficeCopy breaks out of the switch to the final return.
QString targetOf(Command command)
{
    switch (command) {
    case Command::Csv:
        return u"CSVファイル"_s;
    case Command::Renewal:
        return u"年度ファイル"_s;
    case Command::History:
        return u"全期間の履歴の控え"_s;
    case Command::Pdf:
        return u"PDFファイル"_s;
    case Command::OfficeCopy:
        break;
    }
    return u"年度更新用の事務所データ"_s;
}

// The extension the dialog's proposed name must end with, and the one added to a name typed
// without one, so "写し" lands as "写し.csv" under a CSV command.
QString extensionOf(Command command)
{
    switch (command) {
    case Command::Csv:
    case Command::OfficeCopy:
        return u"csv"_s;
    case Command::Renewal:
    case Command::History:
        return u"dat"_s;
    case Command::Pdf:
        break;
    }
    return u"pdf"_s;
}

// These two commands only create files: an existing path is refused outright, never asked about,
// so their rows queue no replacement answer.
bool replacesOnlyNewFiles(Command command)
{
    return command == Command::Renewal || command == Command::History;
}

// How a written file begins.
QByteArray startOf(Command command, const LedgerFixture& f)
{
    switch (command) {
    case Command::Csv:
        return "\"\x90\xae\x97\x9d\x94\xd4\x8d\x86\""; // "整理番号"
    case Command::Renewal:
        // Evaluated after the command, so the year file must begin with the data file as it reads
        // at that point; when that reads empty, the fixed four-byte start is expected instead.
        return f.dataBytes().isEmpty() ? QByteArray("\x01\x00\x00\x00", 4) : f.dataBytes();
    case Command::History:
        return QByteArray(4, '\0');
    case Command::Pdf:
        return "%PDF-";
    case Command::OfficeCopy:
        break;
    }
    return "\"15\"\r\n";
}

} // namespace

class TestSaveCommands final : public QObject {
    Q_OBJECT

private slots:
    void paths_data();
    void paths();
    void proposedNamesAndFolders();
    void csvAfterAYearFileIsNotTheYearFile();
};

void TestSaveCommands::paths_data()
{
    QTest::addColumn<Command>("command");
    QTest::addColumn<QString>("chosen"); // data, history, office, link, year, other, new
    QTest::addColumn<int>("answer");     // to the replacement question; 0: none asked

    const std::pair<Command, const char*> commands[]{
        {Command::Csv, "CSV"}, {Command::Renewal, "年度更新"},       {Command::History, "history"},
        {Command::Pdf, "PDF"}, {Command::OfficeCopy, "office copy"},
    };
    // Each command gets eight rows: five refused paths with no question, two rows choosing the
    // unrelated file, and one new name without an extension.
    for (const auto& [command, name] : commands) {
        for (const char* chosen : {"data", "history", "office", "link", "year"})
            QTest::addRow("%s, %s", name, chosen) << command << QString::fromLatin1(chosen) << 0;
        // For Csv, asked is No, so the two rows answer No and Yes; for Renewal it is 0, so both
        // rows carry 0 and expect the refusal.
        const int asked = replacesOnlyNewFiles(command) ? 0 : DialogAnswer::No;
        QTest::addRow("%s, other file, No", name) << command << u"other"_s << asked;
        QTest::addRow("%s, other file, Yes", name)
            << command << u"other"_s << (asked == 0 ? 0 : int(DialogAnswer::Yes));
        QTest::addRow("%s, no extension", name) << command << u"new"_s << 0;
    }
}

void TestSaveCommands::paths()
{
    QFETCH(Command, command);
    QFETCH(QString, chosen);
    QFETCH(int, answer);

    LedgerFixture f;
    // Only the history command gets the full history, so that registering one record makes the
    // window offer to set it aside.
    const Files files(f, command == Command::History);
    const QString target = targetOf(command);
    const QMap<QString, QString> own{
        {u"data"_s, f.folder.dataFile()},
        {u"history"_s, f.folder.backupFile()},
        {u"office"_s, f.folder.officeFile()},
        {u"link"_s, files.link},
        {u"year"_s, files.year},
        {u"other"_s, files.other},
        {u"new"_s, f.dir.filePath(u"写し"_s)},
    };
    const QString path = own.value(chosen);
    const QString written =
        chosen == u"new"_s ? path + u'.' + extensionOf(command) : path; // where it lands
    // A file is written only under a new name or after Yes to the replacement question; every
    // other row must leave the folder exactly as it was.
    const bool writes = chosen == u"new"_s || answer == DialogAnswer::Yes;
    // Taken before the window opens, so the later comparison covers everything written from
    // opening on.
    const QMap<QString, QByteArray> before = snapshot(f.dir.path());

    // The command, up to its save dialog, and its answers.
    PdfAtOnce pdf;
    std::unique_ptr<OfficeWindow> office;
    f.open();
    f.window->setPrintDialogs(pdf);
    // Answers are used in the order queued, so every case queues its earlier questions first and
    // calls this at the point where its save dialog comes.
    const auto queueChoice = [&] {
        f.dialogs.queueFileChosen(path);
        if (answer != 0)
            f.dialogs.queueAnswer(answer);
    };
    f.dialogs.clearRecord();
    switch (command) {
    case Command::Csv:
        // Two answers for the questions the CSV command asks before its dialog.
        f.dialogs.queueAnswer(DialogAnswer::Yes);
        f.dialogs.queueAnswer(DialogAnswer::Yes);
        queueChoice();
        f.click(f.ui().cmd_CSV);
        break;
    case Command::Renewal:
        f.dialogs.queueAnswer(DialogAnswer::Yes);
        queueChoice();
        // Queued only when the file will be written; otherwise the answer would stay pending and
        // fail the check that every answer was used.
        if (writes)
            f.dialogs.queueAnswer(DialogAnswer::Yes); // the closing question
        f.click(f.ui().cmd_Renew);
        break;
    case Command::History: {
        // Fills a new entry valid for the period, so registering reaches the question about the
        // full history.
        const LedgerWindowUi& ui = f.ui();
        f.click(ui.cmd_Addnew);
        ui.chkDevision[0]->setChecked(true);
        QTest::mouseClick(ui.opt_NonAppendLetter, Qt::LeftButton, {},
                          QPoint(8, ui.opt_NonAppendLetter->height() / 2));
        Controls::setMultiLineText(ui.txt_Entrust_0, u"東京都"_s);
        f.type(ui.txt_Entrust_1, u"ABC"_s);
        f.type(ui.txt_Date[0], u"15"_s);
        Controls::setComboText(ui.cmb_Contents, u"法人税申告"_s);
        Controls::setComboText(ui.cmb_Disposal, u"確定申告"_s);
        f.type(ui.txt_Date[1], u"15"_s);
        Controls::setComboText(ui.cmb_Date[2], u"5"_s);
        f.type(ui.txt_Date[2], u"0"_s);
        Controls::setComboText(ui.cmb_Date[3], u"0"_s);
        Controls::setComboText(ui.cmb_Date[5], u"0"_s);
        f.dialogs.clearRecord();
        f.dialogs.queueAnswer(DialogAnswer::Yes); // set the full history aside?
        queueChoice();
        f.click(ui.cmd_Regist);
        break;
    }
    case Command::Pdf:
        queueChoice();
        f.click(f.window->findChild<QPushButton*>(u"cmd_Print"_s));
        break;
    case Command::OfficeCopy:
        // Built on the fixture's state, folder, store and dialogs, so its questions and dialogs go
        // to the same record as the ledger window's.
        office = std::make_unique<OfficeWindow>(f.state, f.folder, f.store, f.dialogs);
        office->load();
        f.dialogs.clearRecord();
        f.dialogs.queueAnswer(DialogAnswer::No); // the year-end copy, not OfficeReg.csv
        queueChoice();
        f.click(office->ui().cmd_Save);
        break;
    }
    QVERIFY2(!f.dialogs.hasFailures(), qPrintable(f.dialogs.failures().join(u'\n')));
    // A leftover answer means an expected question was never asked; the last message box is
    // printed to show where the command stopped.
    QVERIFY2(f.dialogs.pendingAnswers() == 0, qPrintable(f.dialogs.lastMessageBox().text));

    // The dialog of the command.
    const QList<DialogInteraction> dialogs = f.dialogs.fileDialogs();
    QCOMPARE(dialogs.size(), 1);
    QCOMPARE(dialogs[0].kind, Kind::SaveFile);
    QVERIFY2(dialogs[0].fileName.endsWith(u'.' + extensionOf(command)),
             qPrintable(dialogs[0].fileName));

    const QString shown = QDir::toNativeSeparators(path);
    const QList<DialogInteraction> boxes = f.dialogs.messageBoxes();
    if (answer != 0) {
        const auto question =
            std::find_if(boxes.begin(), boxes.end(), [](const DialogInteraction& box) {
                // The replacement question is the only box with No as its default button.
                return box.buttons == Dialogs::Buttons::YesNoDefaultNo;
            });
        QVERIFY(question != boxes.end());
        QCOMPARE(question->text, u"「%1」は既にあります。置き換えますか。"_s.arg(shown));
        QCOMPARE(question->title, u"操作確認"_s);
    }

    if (writes) {
        // Only the start is compared; on failure the first 40 bytes are printed in hex.
        QVERIFY2(bytesOf(written).startsWith(startOf(command, f)),
                 bytesOf(written).left(40).toHex(' ').constData());
        if (chosen == u"new"_s)
            QVERIFY(!QFileInfo::exists(path));
        return;
    }

    // Refused or answered No: every file as it was, and the refusal says why.
    QCOMPARE(snapshot(f.dir.path()), before);
    // After No, the command stops with the question and shows no refusal, so there is nothing more
    // to check.
    if (answer == DialogAnswer::No)
        return;
    const DialogInteraction refusal = f.dialogs.lastMessageBox();
    QCOMPARE(refusal.title, u"操作エラー"_s);
    QString expected;
    // The link gets the data file's message because it names the data file.
    if (chosen == u"data"_s || chosen == u"link"_s)
        expected = u"「%1」はミルトナのデータファイル（Vandrel01.dat）です。%2には別の名前を指定"
                   u"して下さい。"_s;
    else if (chosen == u"history"_s)
        expected = u"「%1」はミルトナのバックアップファイル（Vandrel_Bup.dat）です。%2には別の名前"
                   u"を指定して下さい。"_s;
    else if (chosen == u"office"_s)
        expected = u"「%1」はミルトナの事務所データのファイル（OfficeReg.csv）です。%2には別の"
                   u"名前を指定して下さい。"_s;
    else if (replacesOnlyNewFiles(command))
        expected = u"「%1」は既にあります。%2は既にあるファイルを置き換えずに新しく作ります。"
                   u"別の名前を指定して下さい。"_s;
    else
        expected = u"「%1」は業務処理簿のファイル（12件のレコード）です。%2で置き換えることは"
                   u"できません。別の名前を指定して下さい。"_s;
    // %1 is the path in native separators and %2 the command's target from targetOf().
    QCOMPARE(refusal.text, expected.arg(shown, target));
}

void TestSaveCommands::proposedNamesAndFolders()
{
    LedgerFixture f;
    f.setPeriod(37, 4, 1, 38, 3, 31); // 令和7年4月1日 to 令和8年3月31日
    f.writeLedger(LedgerFixture::ledger(3));
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    f.open();

    // CSV: in the documents folder, named for the period's year.
    const auto exportTo = [&f](const QString& path) {
        f.dialogs.queueAnswer(DialogAnswer::Yes);
        f.dialogs.queueAnswer(DialogAnswer::No);
        f.dialogs.queueFileChosen(path);
        f.click(f.ui().cmd_CSV);
    };
    const QString exports = f.dir.filePath(u"exports"_s);
    QVERIFY(QDir().mkpath(exports));
    // Given without an extension, the name gains ".csv".
    exportTo(QDir(exports).filePath(u"mine"_s));
    QVERIFY(QFile::exists(QDir(exports).filePath(u"mine.csv"_s)));
    // The next CSV starts where the last was saved, with the name proposed afresh.
    exportTo(QDir(exports).filePath(u"second.csv"_s));
    QList<DialogInteraction> dialogs = f.dialogs.fileDialogs();
    // The first dialog starts in the documents folder; the second starts in the folder of the last
    // save but proposes the period's name again, not "second" or "mine".
    QCOMPARE(dialogs[0].fileName, QDir(documents).filePath(u"業務処理簿_令和7年度.csv"_s));
    QCOMPARE(dialogs[1].fileName, QDir(exports).filePath(u"業務処理簿_令和7年度.csv"_s));

    // The PDF's dialog has its own start: not the CSV's folder or name.
    PdfAtOnce pdf;
    f.window->setPrintDialogs(pdf);
    f.dialogs.clearRecord();
    // Cancelled, so nothing is written and only the proposed name is checked.
    f.dialogs.queueFileCancelled();
    f.click(f.window->findChild<QPushButton*>(u"cmd_Print"_s));
    QCOMPARE(f.dialogs.fileDialogs().at(0).fileName,
             QDir(documents).filePath(u"税理士業務処理簿_令和7年度.pdf"_s));

    // Nor does the open dialog offer an export's name.
    f.dialogs.clearRecord();
    f.dialogs.queueFileCancelled();
    f.click(f.ui().cmd_Open);
    QCOMPARE(f.dialogs.fileDialogs().at(0).kind, Kind::OpenFile);
    // The open dialog proposes the documents folder alone, with no file name.
    QCOMPARE(f.dialogs.fileDialogs().at(0).fileName, documents + u'/');

    // Closed and opened again, the window proposes names afresh; the CSV's folder stays.
    f.dialogs.queueAnswer(DialogAnswer::Yes);
    QVERIFY(f.window->close());
    // After loading again, the CSV dialog keeps the exports folder while the name is proposed
    // afresh.
    f.window->load();
    f.dialogs.clearRecord();
    exportTo(QDir(exports).filePath(u"third.csv"_s));
    QCOMPARE(f.dialogs.fileDialogs().at(0).fileName,
             QDir(exports).filePath(u"業務処理簿_令和7年度.csv"_s));

    // 年度更新 proposes the closed year's name.
    f.dialogs.clearRecord();
    // Answered Yes before the dialog, then cancelled, so no year is closed.
    f.dialogs.queueAnswer(DialogAnswer::Yes);
    f.dialogs.queueFileCancelled();
    f.click(f.ui().cmd_Renew);
    QCOMPARE(f.dialogs.fileDialogs().at(0).fileName,
             QDir(documents).filePath(u"処理簿_令和7年度.dat"_s));
    QVERIFY(!f.dialogs.hasFailures());
}

void TestSaveCommands::csvAfterAYearFileIsNotTheYearFile()
{
    // Viewed, a year file's path once came back as the CSV dialog's name; written over, the
    // closed year became CSV text.
    LedgerFixture f;
    f.writeLedger(LedgerFixture::ledger(3));
    const QString year = f.dir.filePath(u"H15.dat"_s);
    LedgerFixture::writeRecords(year, LedgerFixture::ledger(12));
    const QByteArray closed = bytesOf(year);
    f.open();
    f.dialogs.queueFileChosen(year);
    f.click(f.ui().cmd_Open);
    QCOMPARE(f.window->shown().count(), 12);

    f.dialogs.clearRecord();
    f.dialogs.queueAnswer(DialogAnswer::Yes);
    f.dialogs.queueAnswer(DialogAnswer::Yes);
    // The year file is refused as a ledger of 12 records, and its bytes must stay as read.
    f.dialogs.queueFileChosen(year); // chosen all the same
    f.click(f.ui().cmd_CSV);
    const DialogInteraction save = f.dialogs.fileDialogs().at(0);
    QVERIFY2(!save.fileName.contains(u"H15.dat"_s), qPrintable(save.fileName));
    // The proposed name takes the viewed file's base name, H15, not its whole file name.
    QCOMPARE(QFileInfo(save.fileName).fileName(), u"業務処理簿_H15.csv"_s);
    QCOMPARE(f.dialogs.lastMessageBox().text,
             u"「%1」は業務処理簿のファイル（12件のレコード）です。CSVファイルで置き換えることは"
             u"できません。別の名前を指定して下さい。"_s.arg(QDir::toNativeSeparators(year)));
    QCOMPARE(bytesOf(year), closed);
    QVERIFY(!f.dialogs.hasFailures());
}

QTEST_MAIN(TestSaveCommands)
#include "tst_savecommands.moc"
