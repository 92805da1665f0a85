#include "core/ledger/ListTexts.h"
#include "support/FileBytes.h"
#include "support/LedgerFixture.h"

#include "gui/platform/DialogAnswer.h"
#include "gui/platform/ListGridModel.h"

#include <QDir>

using namespace Qt::Literals::StringLiterals;
using Kind = DialogInteraction::Kind;

namespace {

const QColor MoveMark(152, 199, 235);

// count records named <prefix>1, <prefix>2, ... with reference numbers 1, 2, ...
QList<LedgerRecord> named(const QString& prefix, int count)
{
    QList<LedgerRecord> records;
    for (int n = 1; n <= count; ++n)
        records << LedgerFixture::record(n, prefix + QString::number(n));
    return records;
}

QString shownName(const LedgerFixture& f)
{
    return f.ui().txt_Entrust_1->text().trimmed();
}

// The data file of 5 records (R), the history of 8 (H) and a year file of 12 (Y).
struct Files {
    QString year;
};

Files writeFiles(LedgerFixture& f)
{
    LedgerFixture::writeRecords(f.folder.dataFile(), named(u"R"_s, 5));
    LedgerFixture::writeRecords(f.folder.backupFile(), named(u"H"_s, 8));
    const QString year = f.dir.filePath(u"処理簿_平成15年度.dat"_s);
    LedgerFixture::writeRecords(year, named(u"Y"_s, 12));
    return {year};
}

void openYearFile(LedgerFixture& f, const QString& path)
{
    f.dialogs.queueFileChosen(path);
    f.click(f.ui().cmd_Open);
}

// What every guarded command says in a view without records.
void expectNoRecords(LedgerFixture& f, QPushButton* button)
{
    f.dialogs.clearRecord();
    f.click(button);
    QCOMPARE(f.dialogs.sequence(), (QList<Kind>{Kind::Beep, Kind::MessageBox}));
    QCOMPARE(f.dialogs.lastMessageBox().text, u"１件も登録されていません。"_s);
}

// The window as the data view of writeFiles() shows it: its records, its list, record 1.
void expectDataView(LedgerFixture& f, const QMap<QString, QString>& buttons)
{
    QCOMPARE(f.window->shown().view(), ViewMode::DataView);
    QCOMPARE(f.window->shown().count(), 5);
    QCOMPARE(f.ui().MSFGrid->rows(), 6);
    QCOMPARE(f.ui().MSFGrid->textMatrix(5, ListTexts::EntrustNameColumn).trimmed(), u"R5"_s);
    QCOMPARE(shownName(f), u"R1"_s);
    QCOMPARE(f.buttonStates(), buttons);
}

} // namespace

class TestLedgerViews final : public QObject {
    Q_OBJECT

private slots:
    void yearFileViewAndBack();
    void allPeriodsViewAndBack();
    void cancelledOpenDialogKeepsTheView();
    void refusedNamesKeepTheView_data();
    void refusedNamesKeepTheView();
    void emptyYearFileShowsAnEmptyList();
    void backToAnEmptyDataFile();
};

void TestLedgerViews::yearFileViewAndBack()
{
    LedgerFixture f;
    const Files files = writeFiles(f);
    f.open();
    const QByteArray year = bytesOf(files.year);
    QMap<QString, QString> buttons = f.buttonStates();
    f.dialogs.clearRecord();

    openYearFile(f, files.year);
    const DialogInteraction dialog = f.dialogs.interactions().constFirst();
    QCOMPARE(dialog.kind, Kind::OpenFile);
    QCOMPARE(dialog.title, u"Dataの読込"_s);
    QCOMPARE(dialog.filter, u"datﾃﾞｰﾀ(*.dat)|*.dat"_s);
    QCOMPARE(f.window->shown().view(), ViewMode::YearFileView);
    QCOMPARE(f.window->shown().yearFile(), files.year);
    QCOMPARE(f.window->shown().count(), 12);
    QCOMPARE(f.window->shown().current(), 1);
    QCOMPARE(f.ui().MSFGrid->rows(), 13);
    QCOMPARE(f.ui().MSFGrid->textMatrix(12, ListTexts::EntrustNameColumn).trimmed(), u"Y12"_s);
    QCOMPARE(shownName(f), u"Y1"_s);
    const QMap<QString, QString> normal = buttons;
    // Nothing that adds a record, writes one or closes the year while a closed year is shown.
    for (const char* name :
         {"cmd_Addnew", "cmd_Regist", "cmd_Delete", "cmd_Amend", "cmd_AllOpen", "cmd_Renew"})
        buttons[QLatin1StringView(name)] = u"disabled shown"_s;
    buttons[u"cmd_Open"_s] = u"disabled hidden"_s;
    buttons[u"cmd_Return"_s] = u"enabled shown"_s;
    QCOMPARE(f.buttonStates(), buttons);

    // The moves and 表示 read the year file, to its end and no further.
    f.click(f.ui().cmd_Last);
    QCOMPARE(shownName(f), u"Y12"_s);
    f.click(f.ui().cmd_Next);
    QCOMPARE(f.dialogs.lastMessageBox().text, u"最終レーコドが表示されています。"_s);
    // 表示 brings back the commands that registration switches, but not those of the data file.
    f.click(f.ui().cmd_Show);
    QCOMPARE(f.window->shown().count(), 12);
    QCOMPARE(f.ui().MSFGrid->rows(), 13);
    buttons[u"cmd_Find"_s] = u"enabled shown"_s;
    QCOMPARE(f.buttonStates(), buttons);

    // 戻　る: the data file again, its first record, its commands.
    f.click(f.ui().cmd_Return);
    QCOMPARE(f.window->shown().view(), ViewMode::DataView);
    QCOMPARE(f.window->shown().count(), 5);
    QCOMPARE(f.window->shown().current(), 1);
    QCOMPARE(f.ui().MSFGrid->rows(), 6);
    QCOMPARE(shownName(f), u"R1"_s);
    QMap<QString, QString> returned = normal;
    returned[u"cmd_Find"_s] = u"enabled shown"_s;
    QCOMPARE(f.buttonStates(), returned);
    // Looking never writes the year file.
    QCOMPARE(bytesOf(files.year), year);
    QVERIFY(!f.dialogs.hasFailures());
}

void TestLedgerViews::allPeriodsViewAndBack()
{
    LedgerFixture f;
    writeFiles(f);
    f.open();
    // A mark on the last row of the data view stays on its row number in the history.
    f.click(f.ui().cmd_Last);
    QMap<QString, QString> buttons = f.buttonStates();

    f.click(f.ui().cmd_AllOpen);
    QCOMPARE(f.window->shown().view(), ViewMode::AllPeriodsView);
    QCOMPARE(f.window->shown().count(), 8);
    QCOMPARE(f.ui().MSFGrid->textMatrix(8, ListTexts::EntrustNameColumn).trimmed(), u"H8"_s);
    QCOMPARE(shownName(f), u"H1"_s);
    QCOMPARE(f.ui().MSFGrid->model()->backColor(5, 0), MoveMark);
    const QMap<QString, QString> normal = buttons;
    // A record registered here would go to the data file unseen, and the year to close is not
    // the one shown.
    for (const char* name : {"cmd_Addnew", "cmd_Regist", "cmd_Renew"})
        buttons[QLatin1StringView(name)] = u"disabled shown"_s;
    buttons[u"cmd_AllOpen"_s] = u"disabled hidden"_s;
    buttons[u"cmd_Back"_s] = u"enabled shown"_s;
    QCOMPARE(f.buttonStates(), buttons);

    // 表示 counts the history it shows, and leaves the view's commands as they are.
    QVERIFY(LedgerFile(f.folder.backupFile()).write(9, LedgerFixture::record(9, u"H9"_s)).ok());
    f.click(f.ui().cmd_Show);
    buttons[u"cmd_Find"_s] = u"enabled shown"_s;
    QCOMPARE(f.buttonStates(), buttons);
    QCOMPARE(f.window->shown().count(), 9);
    QCOMPARE(f.ui().MSFGrid->textMatrix(9, ListTexts::EntrustNameColumn).trimmed(), u"H9"_s);
    f.click(f.ui().cmd_Last);
    QCOMPARE(shownName(f), u"H9"_s);

    f.click(f.ui().cmd_Back);
    QCOMPARE(f.window->shown().view(), ViewMode::DataView);
    QCOMPARE(f.window->shown().count(), 5);
    QCOMPARE(f.window->shown().current(), 1);
    QCOMPARE(shownName(f), u"R1"_s);
    QMap<QString, QString> returned = normal;
    returned[u"cmd_Find"_s] = u"enabled shown"_s; // by 表示
    QCOMPARE(f.buttonStates(), returned);
    QVERIFY(!f.dialogs.hasFailures());
}

void TestLedgerViews::cancelledOpenDialogKeepsTheView()
{
    LedgerFixture f;
    const Files files = writeFiles(f);
    f.open();
    const QMap<QString, QString> buttons = f.buttonStates();

    f.dialogs.queueFileCancelled();
    f.click(f.ui().cmd_Open);
    // Nothing was let go of: the data file's records, list and commands are still there.
    expectDataView(f, buttons);
    QVERIFY(f.window->shown().yearFile().isEmpty());
    f.dialogs.clearRecord();
    f.click(f.ui().cmd_Show);
    QVERIFY(f.dialogs.interactions().isEmpty());
    QCOMPARE(f.window->shown().count(), 5);

    // After a year file was viewed, a cancel keeps its path for nothing and the data view.
    openYearFile(f, files.year);
    QCOMPARE(f.window->shown().count(), 12);
    f.click(f.ui().cmd_Return);
    f.dialogs.queueFileCancelled();
    f.click(f.ui().cmd_Open);
    QCOMPARE(f.window->shown().yearFile(), files.year);
    QCOMPARE(f.window->shown().count(), 5);
    QCOMPARE(shownName(f), u"R1"_s);

    // From the history, a cancel leaves the history shown.
    f.click(f.ui().cmd_AllOpen);
    const QMap<QString, QString> history = f.buttonStates();
    f.dialogs.queueFileCancelled();
    f.click(f.ui().cmd_Open);
    QCOMPARE(f.window->shown().view(), ViewMode::AllPeriodsView);
    QCOMPARE(f.window->shown().count(), 8);
    QCOMPARE(shownName(f), u"H1"_s);
    QCOMPARE(f.buttonStates(), history);
    f.click(f.ui().cmd_Back);
    QCOMPARE(f.window->shown().view(), ViewMode::DataView);
    QCOMPARE(f.window->shown().count(), 5);
    QVERIFY(!f.dialogs.hasFailures());
}

void TestLedgerViews::refusedNamesKeepTheView_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message"); // %1: the path

    const QString kept = u"\n画面は読込の前の表示のままです。"_s;
    QTest::newRow("a mistyped name")
        << u"missing"_s << u"ファイル「%1」が見つかりません。ファイル名を確かめて下さい。"_s + kept;
    QTest::newRow("a CSV export")
        << u"csv"_s
        << u"「%1」は業務処理簿のファイルではないため読み込めません。長さ%2バイトがレコードの"
           u"長さ296バイトの倍数ではありません。"_s +
               kept;
    QTest::newRow("text as long as records")
        << u"text"_s
        << u"「%1」は業務処理簿のファイルではないため読み込めません。レコード1の整理番号の"
           u"値が業務処理簿のものではありません。"_s +
               kept;
}

void TestLedgerViews::refusedNamesKeepTheView()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);

    LedgerFixture f;
    writeFiles(f);
    f.open();
    const QMap<QString, QString> buttons = f.buttonStates();
    QString path = f.dir.filePath(u"平成14年度.dat"_s);
    QByteArray bytes;
    if (kind == u"csv"_s) {
        // The list exported as it stands, then chosen in the open dialog.
        path = f.dir.filePath(u"list.csv"_s);
        f.dialogs.queueAnswer(DialogAnswer::Yes);
        f.dialogs.queueAnswer(DialogAnswer::Yes);
        f.dialogs.queueFileChosen(path);
        f.click(f.ui().cmd_CSV);
        bytes = bytesOf(path);
        QVERIFY(bytes.size() % 296 != 0);
        message.replace(u"%2"_s, QString::number(bytes.size()));
    } else if (kind == u"text"_s) {
        bytes = QByteArray(2 * 296, 'x');
        QVERIFY(writeBytes(path, bytes));
    }
    f.dialogs.clearRecord();

    openYearFile(f, path);
    QCOMPARE(f.dialogs.sequence(), (QList<Kind>{Kind::OpenFile, Kind::Beep, Kind::MessageBox}));
    const DialogInteraction box = f.dialogs.lastMessageBox();
    QCOMPARE(box.text, message.arg(QDir::toNativeSeparators(path)));
    QCOMPARE(box.title, u"操作エラー"_s);
    QCOMPARE(box.icon, Dialogs::Icon::Warning);
    // The window shows the ledger it showed, and every command works on it.
    expectDataView(f, buttons);
    f.dialogs.clearRecord();
    f.click(f.ui().cmd_Show);
    f.click(f.ui().cmd_Last);
    QCOMPARE(shownName(f), u"R5"_s);
    QVERIFY(f.dialogs.interactions().isEmpty());
    // Nothing is made or changed by looking.
    QCOMPARE(QFileInfo::exists(path), kind != u"missing"_s);
    QCOMPARE(bytesOf(path), bytes);
}

void TestLedgerViews::emptyYearFileShowsAnEmptyList()
{
    LedgerFixture f;
    writeFiles(f);
    const QString empty = f.dir.filePath(u"empty.dat"_s);
    QVERIFY(writeBytes(empty, QByteArray()));
    f.open();

    openYearFile(f, empty);
    QCOMPARE(f.window->shown().count(), 0);
    QCOMPARE(f.window->shown().current(), 0);
    // Nothing of the data file's list is left in the empty view.
    QCOMPARE(f.ui().MSFGrid->rows(), 2);
    for (int col = 0; col < 15; ++col)
        QVERIFY(f.ui().MSFGrid->textMatrix(1, col).isEmpty());
    QVERIFY(f.ui().txt_TurnNum->text().isEmpty());
    QVERIFY(!f.ui().cmd_Return->isHidden());
    expectNoRecords(f, f.ui().cmd_First);
    f.click(f.ui().cmd_Return);
    QCOMPARE(f.window->shown().count(), 5);
    QCOMPARE(bytesOf(empty), QByteArray());
}

void TestLedgerViews::backToAnEmptyDataFile()
{
    LedgerFixture f;
    LedgerFixture::writeRecords(f.folder.backupFile(), named(u"H"_s, 3));
    f.open();
    f.click(f.ui().cmd_AllOpen);
    f.click(f.ui().cmd_Last); // marks row 3 of the history
    f.click(f.ui().cmd_First);

    f.click(f.ui().cmd_Back);
    QCOMPARE(f.window->shown().view(), ViewMode::DataView);
    QCOMPARE(f.window->shown().count(), 0);
    QCOMPARE(f.window->shown().current(), 0);
    QVERIFY(f.ui().txt_TurnNum->text().isEmpty());
    QVERIFY(f.ui().txt_Entrust_1->text().isEmpty());
    // One empty body row, without the mark the history's first row had.
    QCOMPARE(f.ui().MSFGrid->rows(), 2);
    for (int col = 0; col < 15; ++col)
        QVERIFY(f.ui().MSFGrid->textMatrix(1, col).isEmpty());
    QCOMPARE(f.rowsIn(QColor(255, 255, 255)), QList<int>{1});
    QVERIFY(!f.dialogs.hasFailures());
}

QTEST_MAIN(TestLedgerViews)
#include "tst_ledgerviews.moc"
