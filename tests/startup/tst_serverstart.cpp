#include "core/office/OfficeFile.h"
#include "core/server/RecordColumns.h"
#include "core/server/ServerConnection.h"
#include "core/server/ServerLedgerStore.h"
#include "core/server/ServerLedgerWatch.h"
#include "core/startup/InstanceLock.h"
#include "core/startup/LedgerLocation.h"
#include "gui/ledger/LedgerWindow.h"
#include "gui/office/OfficeWindow.h"
#include "gui/platform/Controls.h"
#include "gui/platform/DialogAnswer.h"
#include "gui/platform/ListGrid.h"
#include "gui/startup/Application.h"
#include "gui/startup/PreviewWindow.h"
#include "gui/startup/ServerDialog.h"
#include "server/ServerFixtures.h"
#include "server/ServerTestCase.h"
#include "support/ScriptedDialogs.h"
#include "support/Typing.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using Kind = DialogInteraction::Kind;

namespace {

const QString Unreachable = u"host=/nonexistent-miltona-socket dbname=office connect_timeout=2"_s;
const QString PasswordRefusal =
    u"接続先にパスワードを書かないでください。Miltona はパスワードを保存しません。"
    u"パスワードはパスワードファイル（~/.pgpass）かサービスファイルに書くか、"
    u"パスワードの要らない認証（ピア認証、証明書）をお使いください。"_s;

struct Run {
    ScriptedDialogs* dialogs = nullptr; // owned by the application
    std::unique_ptr<Application> application;

    Run(const QString& dataFolder, const QString& server, const QString& settingsFile = {})
    {
        auto scripted = std::make_unique<ScriptedDialogs>();
        dialogs = scripted.get();
        std::unique_ptr<QSettings> settings;
        if (!settingsFile.isEmpty())
            settings = std::make_unique<QSettings>(settingsFile, QSettings::IniFormat);
        application = std::make_unique<Application>(
            DataFolder(dataFolder), LedgerLocation{server}, std::move(settings),
            std::move(scripted), HelpPage::locate(dataFolder + u"/bin"_s, dataFolder));
    }
};

const QByteArray OfficeBytes =
    "15\r\n16\r\n4\r\n3\r\n1\r\n31\r\n#TRUE#\r\n\"Tokyo\"\r\n\"Office\"\r\n" +
    QByteArray("\"\",").repeated(11) + "\"\"\r\n" + QByteArray("\"\"\r\n").repeated(12);

void writeOffice(const QString& folder)
{
    QVERIFY(QDir().mkpath(folder));
    QFile office(DataFolder(folder).officeFile());
    QVERIFY(office.open(QIODevice::WriteOnly));
    office.write(OfficeBytes);
}

// The office data registered on the server, as another desk's office window saves it.
void registerOffice(const QString& conninfo)
{
    const Result<OfficeRecord> office = OfficeFile::parse(OfficeBytes);
    QVERIFY2(office.ok(), qPrintable(office.reason()));
    const StoreResult<OfficeSaved> saved =
        ServerLedgerStore(conninfo).saveOffice(office.value(), 0);
    QVERIFY2(saved.ok(), qPrintable(saved.reason()));
}

// The office data on the server as a new store reads it.
OfficeRecord officeOnServer(const QString& conninfo)
{
    const StoreResult<OfficeData> read =
        ServerLedgerStore(conninfo).officeData(LedgerView::current());
    if (!read.ok() || read.value().state != OfficeData::State::Read)
        return OfficeRecord();
    return read.value().office;
}

// No message told of a failure or a wrong entry.
void noErrorsShown(const ScriptedDialogs& dialogs)
{
    QVERIFY2(!dialogs.hasFailures(), qPrintable(dialogs.failures().join(u'\n')));
    for (const DialogInteraction& shown : dialogs.interactions())
        QVERIFY2(shown.title != u"操作エラー"_s && shown.title != u"入力エラー"_s,
                 qPrintable(shown.text));
}

void selectOption(QRadioButton* option)
{
    QTest::mouseClick(option, Qt::LeftButton, {}, QPoint(8, option->height() / 2));
}

// A corporate entry that passes every check in the period 15/4/1 to 16/3/31.
void fillEntry(const LedgerWindowUi& ui, const QString& client)
{
    ui.chkDevision[0]->setChecked(true);
    selectOption(ui.opt_NonAppendLetter);
    Controls::setMultiLineText(ui.txt_Entrust_0, u"東京都"_s);
    Typing::type(ui.txt_Entrust_1, client);
    Typing::type(ui.txt_Date[0], u"15"_s);
    Controls::setComboText(ui.cmb_Date[1], u"3"_s);
    Controls::setComboText(ui.cmb_Contents, u"法人税申告"_s);
    Controls::setComboText(ui.cmb_Disposal, u"確定申告"_s);
    Typing::type(ui.txt_Date[1], u"15"_s);
    Controls::setComboText(ui.cmb_Date[2], u"5"_s);
    Controls::setComboText(ui.cmb_Date[4], u"20"_s);
    Typing::type(ui.txt_Date[2], u"0"_s);
    Controls::setComboText(ui.cmb_Date[3], u"0"_s);
    Controls::setComboText(ui.cmb_Date[5], u"0"_s);
    selectOption(ui.opt_Charge[0]);
}

} // namespace

class TestServerStart final : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void twoProgramsRegisterOnOneServerLedger();
    void anotherProgramsWriteMarksTheListStale_data();
    void anotherProgramsWriteMarksTheListStale();
    void yearClosedElsewhereReturnsToTheOfficeWindow();
    void proposalCountsOnFromAnotherDesksFirstRecord();
    void connectionsLostAreMadeAgain();
    void officeRegisteredOnOneDeskIsShownOnAnother();
    void officeSavedElsewhereSinceRead_data();
    void officeSavedElsewhereSinceRead();
    void yearClosedOnTheServerKeepsItsOfficeData();
    void yearFileThatCannotBeWrittenIsTold();
    void closedYearIsOpenedFromTheServer();
    void fullHistoryIsSetAsideFromTheWindow();
    void ledgerInAFolderIsNotWatched();
    void serverThatCannotBeUsedEndsTheRun_data();
    void serverThatCannotBeUsedEndsTheRun();
    void dialogRefusesWhatItMustNotKeep_data();
    void dialogRefusesWhatItMustNotKeep();
    void dialogKeepsTheConnectionString_data();
    void dialogKeepsTheConnectionString();
    void connectionTestTellsWhatHappened();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_data;
    QString m_settings;
};

void TestServerStart::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_data = m_dir->filePath(u"data"_s);
    m_settings = m_dir->filePath(u"miltona.conf"_s);
}

void TestServerStart::cleanup()
{
    QCOMPARE(QApplication::topLevelWidgets().count(), 0);
    m_dir.reset();
}

void TestServerStart::twoProgramsRegisterOnOneServerLedger()
{
    TestServer* server = nullptr;
    MILTONA_REQUIRE_SERVER(server);
    const std::unique_ptr<TestServer::Database> ledger = ServerTestCase::newLedger(*server);
    QVERIFY(ledger);
    registerOffice(ledger->conninfo());

    // Two programs on the same data folder and server: the folder's lock is not taken.
    Run first(m_data, ledger->conninfo());
    Run second(m_data, ledger->conninfo());
    QVERIFY(first.application->start());
    QVERIFY(second.application->start());
    QVERIFY(!QFile::exists(QDir(m_data).filePath(InstanceLock::fileName())));

    for (Run* run : {&first, &second}) {
        QTest::mouseClick(run->application->preview().cmd_Start(), Qt::LeftButton);
        QTest::mouseClick(run->application->office().ui().cmd_Next, Qt::LeftButton);
        QVERIFY(run->application->ledger().isVisible());
    }
    const LedgerWindowUi& a = first.application->ledger().ui();
    const LedgerWindowUi& b = second.application->ledger().ui();
    QTest::mouseClick(a.cmd_Addnew, Qt::LeftButton);
    fillEntry(a, u"ABC商事"_s);
    QTest::mouseClick(a.cmd_Regist, Qt::LeftButton);
    QTest::mouseClick(b.cmd_Addnew, Qt::LeftButton);
    fillEntry(b, u"XYZ工業"_s);
    QTest::mouseClick(b.cmd_Regist, Qt::LeftButton);

    // Each sees the other's record after 表示.
    for (Run* run : {&first, &second}) {
        QTest::mouseClick(run->application->ledger().ui().cmd_Show, Qt::LeftButton);
        QCOMPARE(run->application->ledger().shown().count(), 2);
        QVERIFY2(!run->dialogs->hasFailures(), qPrintable(run->dialogs->failures().join(u'\n')));
        for (const DialogInteraction& shown : run->dialogs->interactions())
            QVERIFY2(shown.title != u"操作エラー"_s && shown.title != u"入力エラー"_s,
                     qPrintable(shown.text));
    }

    // The records are on the server, as typed, in the order they were registered.
    const ServerLedgerStore store(ledger->conninfo());
    const StoreResult<QByteArray> records = store.readAll(LedgerView::current());
    QVERIFY2(records.ok(), qPrintable(records.reason()));
    QCOMPARE(records.value().size(), 2 * LedgerRecord::Size);
    QList<QString> clients;
    for (int i = 0; i < 2; ++i) {
        const LedgerRecord record = LedgerRecord::fromBytes(
            records.value().mid(i * LedgerRecord::Size, LedgerRecord::Size));
        clients << record.EntrustName.trimmed();
    }
    QCOMPARE(clients, (QList<QString>{u"ABC商事"_s, u"XYZ工業"_s}));
}

namespace {

void openLedgerWindow(Run& run)
{
    QTest::mouseClick(run.application->preview().cmd_Start(), Qt::LeftButton);
    QTest::mouseClick(run.application->office().ui().cmd_Next, Qt::LeftButton);
    QVERIFY(run.application->ledger().isVisible());
}

// The program started, one record registered in its ledger window, and its year closed there
// into year, both questions answered Yes; it is back at the office window.
void closeYearInTheWindow(Run& run, const QString& year)
{
    QVERIFY(run.application->start());
    openLedgerWindow(run);
    const LedgerWindowUi& ui = run.application->ledger().ui();
    QTest::mouseClick(ui.cmd_Addnew, Qt::LeftButton);
    fillEntry(ui, u"ABC商事"_s);
    QTest::mouseClick(ui.cmd_Regist, Qt::LeftButton);
    QTest::mouseClick(ui.cmd_Show, Qt::LeftButton);
    QVERIFY(ui.cmd_Renew->isEnabled());

    run.dialogs->clearRecord();
    run.dialogs->queueAnswer(DialogAnswer::Yes); // close the year
    run.dialogs->queueFileChosen(year);
    run.dialogs->queueAnswer(DialogAnswer::Yes); // close the window
    QTest::mouseClick(ui.cmd_Renew, Qt::LeftButton);
    QCOMPARE(run.dialogs->pendingAnswers(), 0);
    QVERIFY(run.application->office().isVisible());
}

} // namespace

void TestServerStart::anotherProgramsWriteMarksTheListStale_data()
{
    QTest::addColumn<bool>("ownWrite"); // the write made by the watching program itself
    QTest::addColumn<bool>("typing");   // the watching clerk has a new entry half typed
    QTest::addColumn<bool>("stale");

    QTest::newRow("another program's registration, entry half typed") << false << true << true;
    QTest::newRow("another program's registration, empty list") << false << false << true;
    QTest::newRow("this program's own registration") << true << true << false;
}

void TestServerStart::anotherProgramsWriteMarksTheListStale()
{
    QFETCH(bool, ownWrite);
    QFETCH(bool, typing);
    QFETCH(bool, stale);

    TestServer* server = nullptr;
    MILTONA_REQUIRE_SERVER(server);
    const std::unique_ptr<TestServer::Database> ledger = ServerTestCase::newLedger(*server);
    QVERIFY(ledger);
    registerOffice(ledger->conninfo());

    Run first(m_data, ledger->conninfo());
    Run second(m_data, ledger->conninfo());
    QVERIFY(first.application->start());
    QVERIFY(second.application->start());
    openLedgerWindow(first);
    openLedgerWindow(second);
    QVERIFY(second.application->watch() != nullptr);
    QVERIFY(second.application->watch()->isListening());
    const LedgerWindowUi& a = first.application->ledger().ui();
    const LedgerWindowUi& b = second.application->ledger().ui();
    QVERIFY(!b.lbl_Stale->isVisible());
    QStringList notes;
    QObject::connect(second.application->watch(), &ServerLedgerWatch::changedElsewhere,
                     second.application.get(), [&notes](const QString& note) { notes << note; });

    // The clerk of the second desk has an entry half typed when the other desk registers.
    if (typing) {
        QTest::mouseClick(b.cmd_Addnew, Qt::LeftButton);
        Typing::type(b.txt_Entrust_1, u"入力途中の委嘱者"_s);
    }
    const LedgerWindowUi& writer = ownWrite ? b : a;
    if (ownWrite) {
        fillEntry(b, u"自社登録"_s);
    } else {
        QTest::mouseClick(a.cmd_Addnew, Qt::LeftButton);
        fillEntry(a, u"ABC商事"_s);
    }
    QTest::mouseClick(writer.cmd_Regist, Qt::LeftButton);
    QCOMPARE(ServerLedgerStore(ledger->conninfo()).count(LedgerView::current()).value(), 1);

    // A marker sent after the write arrives after the write's own notice: once the watch has
    // passed it on, whatever the write caused has happened.
    const std::unique_ptr<ServerConnection> other = ServerTestCase::connectTo(ledger->conninfo());
    QVERIFY(other);
    QVERIFY(other
                ->execute(u"SELECT pg_notify($1, $2)"_s,
                          {ServerLedgerWatch::channel(), u"marker"_s}, QString())
                .ok());
    QTRY_VERIFY(notes.contains(u"marker"_s));
    if (!stale) {
        // The own write was not passed on; the marker alone was.
        QCOMPARE(notes, QStringList{u"marker"_s});
        return;
    }
    QCOMPARE(notes.size(), 2);
    QVERIFY2(notes.constFirst().startsWith(u"register "_s), qPrintable(notes.constFirst()));
    QVERIFY(b.lbl_Stale->isVisible());
    QCOMPARE(b.lbl_Stale->text(), u"他の端末で変更がありました。「表示」で読み直してください。"_s);
    QCOMPARE(b.lbl_Stale->accessibleName(), b.lbl_Stale->objectName());
    // The list has not been read behind the clerk's back, and what they typed is still there.
    QCOMPARE(second.application->ledger().shown().count(), 0);
    int records = 1;
    if (typing) {
        QCOMPARE(b.txt_Entrust_1->text(), u"入力途中の委嘱者"_s);
        // The entry is finished and registered; 表示 is there again once it is.
        fillEntry(b, u"入力途中の委嘱者"_s);
        // The number proposed before the other desk took it was left as it was: the record
        // takes the next one, and the clerk is told which.
        second.dialogs->clearRecord();
        QTest::mouseClick(b.cmd_Regist, Qt::LeftButton);
        QCOMPARE(second.dialogs->interactions().size(), 1);
        QCOMPARE(second.dialogs->interactions().constFirst().text,
                 u"整理番号 0 は他の端末で先に使われたため、整理番号 1 で登録しました。"_s);
        QCOMPARE(b.txt_TurnNum->text(), u"1"_s);
        records = 2;
    }

    // 表示 reads the list again, even one that was empty when it was last read.
    QTest::mouseClick(b.cmd_Show, Qt::LeftButton);
    QVERIFY(!b.lbl_Stale->isVisible());
    QCOMPARE(second.application->ledger().shown().count(), records);
    if (typing) {
        const StoreResult<QByteArray> stored =
            ServerLedgerStore(ledger->conninfo()).readAll(LedgerView::current());
        QVERIFY(stored.ok());
        QCOMPARE(
            LedgerRecord::fromBytes(stored.value().mid(LedgerRecord::Size)).EntrustName.trimmed(),
            u"入力途中の委嘱者"_s);
        QCOMPARE(LedgerRecord::fromBytes(stored.value().mid(LedgerRecord::Size)).TurnNum, 1);
    }
    QVERIFY2(!second.dialogs->hasFailures(), qPrintable(second.dialogs->failures().join(u'\n')));
}

void TestServerStart::yearClosedElsewhereReturnsToTheOfficeWindow()
{
    TestServer* server = nullptr;
    MILTONA_REQUIRE_SERVER(server);
    const std::unique_ptr<TestServer::Database> ledger = ServerTestCase::newLedger(*server);
    QVERIFY(ledger);
    registerOffice(ledger->conninfo());

    Run run(m_data, ledger->conninfo());
    QVERIFY(run.application->start());
    openLedgerWindow(run);
    const LedgerWindowUi& ui = run.application->ledger().ui();
    QTest::mouseClick(ui.cmd_Addnew, Qt::LeftButton);
    Typing::type(ui.txt_Entrust_1, u"入力途中の委嘱者"_s);
    run.dialogs->clearRecord();

    // Another desk closes the year while this window is open on it: the server lets it, and
    // the notice of its commit sends this window back.
    const ServerLedgerStore other(ledger->conninfo(), {u"other"_s, u"desk2"_s});
    QVERIFY(other
                .registerRecord(
                    {LedgerRecord::fromBytes(ServerFixtures::records(1, 1, "R")), other.markNow()})
                .ok());
    const StoreResult<QString> renewed = other.renew(u"H15.dat"_s);
    QVERIFY2(renewed.ok(), qPrintable(renewed.reason()));
    QTRY_VERIFY(!run.application->ledger().isVisible());
    QVERIFY(run.application->office().isVisible());
    // The user was told why, and not asked whether to close.
    QCOMPARE(run.dialogs->interactions().size(), 1);
    const DialogInteraction& told = run.dialogs->interactions().constFirst();
    QCOMPARE(told.kind, Kind::MessageBox);
    QCOMPARE(told.title, u"操作確認"_s);
    QVERIFY2(told.text.startsWith(u"他の端末で年度更新が行われました。"_s), qPrintable(told.text));
    QVERIFY2(!run.dialogs->hasFailures(), qPrintable(run.dialogs->failures().join(u'\n')));
}

void TestServerStart::proposalCountsOnFromAnotherDesksFirstRecord()
{
    TestServer* server = nullptr;
    MILTONA_REQUIRE_SERVER(server);
    const std::unique_ptr<TestServer::Database> ledger = ServerTestCase::newLedger(*server);
    QVERIFY(ledger);
    registerOffice(ledger->conninfo());

    // This desk opens the ledger while it is still empty; another desk then registers the
    // first record with the number the office starts its year at.
    Run run(m_data, ledger->conninfo());
    QVERIFY(run.application->start());
    openLedgerWindow(run);
    const ServerLedgerStore other(ledger->conninfo(), {u"other"_s, u"desk2"_s});
    ServerFixtures::Rec first;
    first.TurnNum = 101;
    QVERIFY(other
                .registerRecord(
                    {LedgerRecord::fromBytes(ServerFixtures::record(first)), other.markNow()})
                .ok());

    const LedgerWindowUi& ui = run.application->ledger().ui();
    QTest::mouseClick(ui.cmd_Addnew, Qt::LeftButton);
    QCOMPARE(ui.txt_TurnNum->text(), u"102"_s);

    // A number the clerk typed is theirs: one in use is asked about, never changed.
    ui.txt_TurnNum->clear();
    Typing::type(ui.txt_TurnNum, u"101"_s);
    fillEntry(ui, u"番号指定商事"_s);
    run.dialogs->clearRecord();
    run.dialogs->queueAnswer(DialogAnswer::No);
    QTest::mouseClick(ui.cmd_Regist, Qt::LeftButton);
    QCOMPARE(run.dialogs->pendingAnswers(), 0);
    QCOMPARE(run.dialogs->interactions().constLast().kind, Kind::MessageBox);
    QCOMPARE(run.dialogs->interactions().constLast().text,
             u"整理番号 101 は既に使われています。登録しますか。"_s);
    QCOMPARE(other.count(LedgerView::current()).value(), 1);
    QCOMPARE(ui.txt_TurnNum->text(), u"101"_s);
    QVERIFY2(!run.dialogs->hasFailures(), qPrintable(run.dialogs->failures().join(u'\n')));
}

void TestServerStart::connectionsLostAreMadeAgain()
{
    TestServer* server = nullptr;
    MILTONA_REQUIRE_SERVER(server);
    const std::unique_ptr<TestServer::Database> ledger = ServerTestCase::newLedger(*server);
    QVERIFY(ledger);
    registerOffice(ledger->conninfo());
    Run run(m_data, ledger->conninfo());
    QVERIFY(run.application->start());
    openLedgerWindow(run);
    const LedgerWindowUi& ui = run.application->ledger().ui();
    QVERIFY(run.application->watch()->isListening());

    // The server ends every connection of the program, as a restart or an administrator does.
    const std::unique_ptr<ServerConnection> admin = ServerTestCase::connectTo(ledger->conninfo());
    QVERIFY(admin);
    QVERIFY(admin
                ->execute(u"SELECT pg_terminate_backend(pid) FROM pg_stat_activity"
                          u" WHERE datname = current_database() AND pid <> pg_backend_pid()"_s,
                          {}, QString())
                .ok());
    // The list says that other desks' changes are no longer heard of.
    QTRY_VERIFY(ui.lbl_Stale->isVisible());
    QCOMPARE(ui.lbl_Stale->text(),
             u"他の端末の変更を受け取れません。「表示」で読み直してください。"_s);
    QVERIFY(!ui.lbl_Stale->toolTip().isEmpty());

    // The next command connects again: the clerk's registration goes through as usual.
    QTest::mouseClick(ui.cmd_Addnew, Qt::LeftButton);
    fillEntry(ui, u"再接続商事"_s);
    QTest::mouseClick(ui.cmd_Regist, Qt::LeftButton);
    for (const DialogInteraction& shown : run.dialogs->interactions())
        QVERIFY2(shown.title != u"操作エラー"_s && shown.title != u"入力エラー"_s,
                 qPrintable(shown.text));
    QCOMPARE(ServerLedgerStore(ledger->conninfo()).count(LedgerView::current()).value(), 1);

    // 表示 listens again and reads the list; another desk's write is heard of once more.
    QTest::mouseClick(ui.cmd_Show, Qt::LeftButton);
    QVERIFY(run.application->watch()->isListening());
    QVERIFY(!ui.lbl_Stale->isVisible());
    QCOMPARE(run.application->ledger().shown().count(), 1);
    const ServerLedgerStore other(ledger->conninfo(), {u"other"_s, u"desk2"_s});
    QVERIFY(other
                .registerRecord(
                    {LedgerRecord::fromBytes(ServerFixtures::records(2, 1, "R")), other.markNow()})
                .ok());
    QTRY_VERIFY(ui.lbl_Stale->isVisible());
    QCOMPARE(ui.lbl_Stale->text(), u"他の端末で変更がありました。「表示」で読み直してください。"_s);
    QVERIFY2(!run.dialogs->hasFailures(), qPrintable(run.dialogs->failures().join(u'\n')));
}

void TestServerStart::officeRegisteredOnOneDeskIsShownOnAnother()
{
    TestServer* server = nullptr;
    MILTONA_REQUIRE_SERVER(server);
    const std::unique_ptr<TestServer::Database> ledger = ServerTestCase::newLedger(*server);
    QVERIFY(ledger);
    const QString deskA = m_dir->filePath(u"deskA"_s);
    const QString deskB = m_dir->filePath(u"deskB"_s);

    // The first desk registers the office: nothing is there yet.
    Run first(deskA, ledger->conninfo());
    QVERIFY(first.application->start());
    QTest::mouseClick(first.application->preview().cmd_Start(), Qt::LeftButton);
    const OfficeWindowUi& a = first.application->office().ui();
    QVERIFY(!a.cmd_Next->isEnabled());
    Typing::type(a.txt_Date[0], u"30"_s);
    Typing::type(a.txt_Date[1], u"31"_s);
    Typing::type(a.cmb_Date[0], u"4"_s);
    Typing::type(a.cmb_Date[1], u"3"_s);
    Typing::type(a.txt_Name[0], u"東京都"_s);
    Typing::type(a.txt_Name[1], u"Milton"_s);
    Typing::type(a.txt_Name01, u"Sato Ichiro"_s);
    first.dialogs->queueAnswer(DialogAnswer::Yes); // the office data, not the year-end copy
    QTest::mouseClick(a.cmd_Save, Qt::LeftButton);
    QCOMPARE(first.dialogs->pendingAnswers(), 0);
    QVERIFY(a.cmd_Next->isEnabled());
    noErrorsShown(*first.dialogs);

    // The server holds the office file's bytes as typed (東京都 in code page 932).
    const QByteArray expected =
        "30\r\n31\r\n4\r\n3\r\n1\r\n31\r\n#TRUE#\r\n\"" + QByteArray::fromHex("938c8b9e9373") +
        "\"\r\n\"Milton\"\r\n\"Sato Ichiro\"" + QByteArray(",\"\"").repeated(11) + "\r\n" +
        QByteArray("\"\"\r\n").repeated(12);
    const StoreResult<std::optional<QByteArray>> stored =
        ServerLedgerStore(ledger->conninfo()).officeFile();
    QVERIFY2(stored.ok() && stored.value(), qPrintable(stored.reason()));
    QCOMPARE(*stored.value(), expected);

    // A second desk with a data folder of its own, empty, shows it and goes on with it.
    Run second(deskB, ledger->conninfo());
    QVERIFY(second.application->start());
    QTest::mouseClick(second.application->preview().cmd_Start(), Qt::LeftButton);
    const OfficeWindowUi& b = second.application->office().ui();
    QCOMPARE(b.txt_Date[0]->text(), u"30"_s);
    QCOMPARE(b.txt_Date[1]->text(), u"31"_s);
    QCOMPARE(b.cmb_Date[0]->currentText(), u"4"_s);
    QCOMPARE(b.cmb_Date[1]->currentText(), u"3"_s);
    QVERIFY(b.opt_Corporation->isChecked());
    QCOMPARE(b.txt_Name[0]->text(), u"東京都"_s);
    QCOMPARE(b.txt_Name[1]->text(), u"Milton"_s);
    QCOMPARE(b.txt_Name01->text(), u"Sato Ichiro"_s);
    QVERIFY(b.cmd_Next->isEnabled());
    QTest::mouseClick(b.cmd_Next, Qt::LeftButton);
    QVERIFY(second.application->ledger().isVisible());
    noErrorsShown(*second.dialogs);

    // Neither desk's data folder got an office file.
    for (const QString& desk : {deskA, deskB})
        QVERIFY2(!QFile::exists(DataFolder(desk).officeFile()), qPrintable(desk));
}

void TestServerStart::officeSavedElsewhereSinceRead_data()
{
    QTest::addColumn<int>("answer"); // to the question whether to show the other desk's data

    QTest::newRow("show the other desk's data") << int(DialogAnswer::Yes);
    QTest::newRow("keep what was typed") << int(DialogAnswer::No);
}

void TestServerStart::officeSavedElsewhereSinceRead()
{
    QFETCH(int, answer);

    TestServer* server = nullptr;
    MILTONA_REQUIRE_SERVER(server);
    const std::unique_ptr<TestServer::Database> ledger = ServerTestCase::newLedger(*server);
    QVERIFY(ledger);
    registerOffice(ledger->conninfo());

    // Both desks read the office data, then the first one saves a change.
    Run first(m_dir->filePath(u"deskA"_s), ledger->conninfo());
    Run second(m_dir->filePath(u"deskB"_s), ledger->conninfo());
    for (Run* run : {&first, &second}) {
        QVERIFY(run->application->start());
        QTest::mouseClick(run->application->preview().cmd_Start(), Qt::LeftButton);
    }
    const OfficeWindowUi& a = first.application->office().ui();
    const OfficeWindowUi& b = second.application->office().ui();
    QCOMPARE(b.txt_Name[1]->text(), u"Office"_s);
    Typing::type(a.txt_Name[1], u"Ａ事務所"_s);
    first.dialogs->queueAnswer(DialogAnswer::Yes);
    QTest::mouseClick(a.cmd_Save, Qt::LeftButton);
    QCOMPARE(officeOnServer(ledger->conninfo()).OfficeName, u"Ａ事務所"_s);

    // The second desk's save finds the data changed: nothing is written, and the clerk is asked.
    Typing::type(b.txt_Name[1], u"Ｂ事務所"_s);
    Typing::type(b.txt_Name02, u"Suzuki"_s);
    second.dialogs->clearRecord();
    second.dialogs->queueAnswer(DialogAnswer::Yes); // the office data
    second.dialogs->queueAnswer(answer);
    QTest::mouseClick(b.cmd_Save, Qt::LeftButton);
    QCOMPARE(second.dialogs->pendingAnswers(), 0);
    const DialogInteraction asked = second.dialogs->lastMessageBox();
    QCOMPARE(asked.text,
             u"他の端末で事務所データが変更されています。入力した内容は保存していません。"
             u"\n他の端末で保存された事務所データを表示しますか。"_s);
    QCOMPARE(asked.buttons, Dialogs::Buttons::YesNoDefaultNo);
    QCOMPARE(officeOnServer(ledger->conninfo()).OfficeName, u"Ａ事務所"_s);
    QVERIFY(officeOnServer(ledger->conninfo()).AccountantName[1].isEmpty());

    if (answer == DialogAnswer::Yes) {
        // The other desk's data is shown, what was typed is gone, and it is saved over as read.
        QCOMPARE(b.txt_Name[1]->text(), u"Ａ事務所"_s);
        QVERIFY(b.txt_Name02->text().isEmpty());
        Typing::type(b.txt_Name02, u"Kato"_s);
    } else {
        // What was typed stays, and the next save replaces the other desk's data.
        QCOMPARE(b.txt_Name[1]->text(), u"Ｂ事務所"_s);
        QCOMPARE(b.txt_Name02->text(), u"Suzuki"_s);
    }
    second.dialogs->clearRecord();
    second.dialogs->queueAnswer(DialogAnswer::Yes);
    QTest::mouseClick(b.cmd_Save, Qt::LeftButton);
    QCOMPARE(second.dialogs->interactions().size(), 1); // the save's own question alone
    const OfficeRecord saved = officeOnServer(ledger->conninfo());
    QCOMPARE(saved.OfficeName, answer == DialogAnswer::Yes ? u"Ａ事務所"_s : u"Ｂ事務所"_s);
    QCOMPARE(saved.AccountantName[1], answer == DialogAnswer::Yes ? u"Kato"_s : u"Suzuki"_s);
    noErrorsShown(*first.dialogs);
    noErrorsShown(*second.dialogs);
}

void TestServerStart::yearClosedOnTheServerKeepsItsOfficeData()
{
    TestServer* server = nullptr;
    MILTONA_REQUIRE_SERVER(server);
    const std::unique_ptr<TestServer::Database> ledger = ServerTestCase::newLedger(*server);
    QVERIFY(ledger);
    registerOffice(ledger->conninfo());
    // An office file left in the data folder from before is no part of a server ledger.
    writeOffice(m_data);

    Run run(m_data, ledger->conninfo());
    const QString year = m_dir->filePath(u"処理簿_平成15年度.dat"_s);
    closeYearInTheWindow(run, year);
    if (QTest::currentTestFailed())
        return;
    noErrorsShown(*run.dialogs);

    // The server kept the office data with the year; no copy was written beside the name.
    const ServerLedgerStore store(ledger->conninfo());
    const StoreResult<OfficeData> kept = store.officeData(LedgerView::closedYear(year));
    QVERIFY2(kept.ok(), qPrintable(kept.reason()));
    QCOMPARE(kept.value().state, OfficeData::State::Read);
    QCOMPARE(kept.value().office.OfficeName, u"Office"_s);
    QCOMPARE(QDir(m_dir->path()).entryList({u"*_事務所.csv"_s}), QStringList());
    QCOMPARE(QDir(m_data).entryList({u"*_事務所.csv"_s}), QStringList());
    // The year file is where the clerk chose it, holding the year the server closed.
    QFile yearFile(year);
    QVERIFY(yearFile.open(QIODevice::ReadOnly));
    const QByteArray written = yearFile.readAll();
    QCOMPARE(written.size(), LedgerRecord::Size);
    QCOMPARE(LedgerRecord::fromBytes(written).EntrustName.trimmed(), u"ABC商事"_s);
    QCOMPARE(written, store.readAll(LedgerView::closedYear(year)).value());
}

void TestServerStart::yearFileThatCannotBeWrittenIsTold()
{
    TestServer* server = nullptr;
    MILTONA_REQUIRE_SERVER(server);
    const std::unique_ptr<TestServer::Database> ledger = ServerTestCase::newLedger(*server);
    QVERIFY(ledger);
    registerOffice(ledger->conninfo());

    Run run(m_data, ledger->conninfo());
    // A folder that is gone by the time the year file is written (a network drive lost).
    const QString year = m_dir->filePath(u"gone/処理簿_平成15年度.dat"_s);
    closeYearInTheWindow(run, year);
    if (QTest::currentTestFailed())
        return;

    // The year is closed on the server all the same, and the clerk is told where the file is
    // not and how to get it.
    const ServerLedgerStore store(ledger->conninfo());
    QCOMPARE(store.closedYears().value(), QStringList{QFileInfo(year).fileName()});
    QVERIFY(!QFile::exists(year));
    bool told = false;
    for (const DialogInteraction& shown : run.dialogs->interactions())
        told = told || (shown.title == u"操作エラー"_s &&
                        shown.text.contains(u"年度ファイル「%1」を保存できませんでした。"_s.arg(
                            QDir::toNativeSeparators(year))) &&
                        shown.text.contains(u"miltona-ledger server export --years"_s));
    QVERIFY2(told, qPrintable(run.dialogs->interactions().constLast().text));
}

void TestServerStart::closedYearIsOpenedFromTheServer()
{
    TestServer* server = nullptr;
    MILTONA_REQUIRE_SERVER(server);
    const std::unique_ptr<TestServer::Database> ledger = ServerTestCase::newLedger(*server);
    QVERIFY(ledger);
    registerOffice(ledger->conninfo());
    // Another desk closed two years; this desk has no year file of either.
    const ServerLedgerStore other(ledger->conninfo(), {u"other"_s, u"desk2"_s});
    for (const QString& year : {u"H29.dat"_s, u"H30.dat"_s}) {
        QVERIFY(other
                    .registerRecord({LedgerRecord::fromBytes(ServerFixtures::records(1, 1, "R")),
                                     other.markNow()})
                    .ok());
        QVERIFY(other
                    .registerRecord({LedgerRecord::fromBytes(ServerFixtures::records(2, 1, "S")),
                                     other.markNow()})
                    .ok());
        QVERIFY(other.renew(year).ok());
    }
    Run run(m_data, ledger->conninfo());
    QVERIFY(run.application->start());
    openLedgerWindow(run);
    const LedgerWindowUi& ui = run.application->ledger().ui();
    run.dialogs->clearRecord();

    // Nothing typed: the window stays on the current period.
    run.dialogs->queueInput(QString());
    QTest::mouseClick(ui.cmd_Open, Qt::LeftButton);
    QCOMPARE(run.dialogs->interactions().size(), 1);
    QCOMPARE(run.dialogs->interactions().constFirst().kind, Kind::InputBox);
    QVERIFY2(run.dialogs->interactions().constFirst().text.contains(u"2：H30.dat"_s),
             qPrintable(run.dialogs->interactions().constFirst().text));
    QCOMPARE(run.application->ledger().shown().view(), ViewMode::DataView);

    run.dialogs->queueInput(u"2"_s);
    QTest::mouseClick(ui.cmd_Open, Qt::LeftButton);
    QCOMPARE(run.application->ledger().shown().view(), ViewMode::YearFileView);
    QCOMPARE(run.application->ledger().shown().count(), 2);
    QCOMPARE(ui.MSFGrid->textMatrix(2, 0).trimmed(), u"2"_s);
    QVERIFY(ui.cmd_Return->isEnabled());
    // No local file was wanted or made.
    QCOMPARE(QDir(m_data).entryList({u"*.dat"_s}), QStringList());
    QVERIFY2(!run.dialogs->hasFailures(), qPrintable(run.dialogs->failures().join(u'\n')));
}

// 登録 into a full history on a server asks the file store's question in the server's words,
// saves the whole history to the chosen file, and registers the entry in the history begun
// again; the records set aside stay on the server.
void TestServerStart::fullHistoryIsSetAsideFromTheWindow()
{
    TestServer* server = nullptr;
    MILTONA_REQUIRE_SERVER(server);
    const std::unique_ptr<TestServer::Database> ledger = ServerTestCase::newLedger(*server);
    QVERIFY(ledger);
    registerOffice(ledger->conninfo());
    const ServerLedgerStore other(ledger->conninfo(), {u"other"_s, u"desk2"_s});
    QVERIFY(
        other.registerRecord({LedgerRecord::fromBytes(ServerFixtures::record({})), other.markNow()})
            .ok());

    // The history filled up to its limit by the server's owner: the record registered last,
    // copies of it before.
    const QString columns = RecordColumns::names();
    QCOMPARE(ServerTestCase::rows(
                 ledger->conninfo(),
                 u"WITH moved AS (UPDATE miltona.history_records SET history_no = 32767"
                 u" RETURNING *) INSERT INTO miltona.history_records (history_no, period_no,"
                 u" bytes, "_s +
                     columns + u") SELECT g, period_no, bytes, "_s + columns +
                     u" FROM moved, generate_series(1, 32766) g"_s),
             QString());
    const QByteArray first =
        ServerLedgerStore(ledger->conninfo()).readAll(LedgerView::current()).value();
    QCOMPARE(first.size(), LedgerRecord::Size);

    Run run(m_data, ledger->conninfo());
    QVERIFY(run.application->start());
    openLedgerWindow(run);
    // Another desk watches the ledger.
    Run watching(m_data, ledger->conninfo());
    QVERIFY(watching.application->start());
    openLedgerWindow(watching);
    QVERIFY(watching.application->watch()->isListening());
    QStringList notes;
    QObject::connect(watching.application->watch(), &ServerLedgerWatch::changedElsewhere,
                     watching.application.get(), [&notes](const QString& note) { notes << note; });
    const LedgerWindowUi& ui = run.application->ledger().ui();
    const QString chosen = m_dir->filePath(u"全期間の履歴_控え.dat"_s);
    run.dialogs->clearRecord();
    run.dialogs->queueAnswer(DialogAnswer::Yes);
    run.dialogs->queueFileChosen(chosen);
    QTest::mouseClick(ui.cmd_Addnew, Qt::LeftButton);
    fillEntry(ui, u"XYZ工業"_s);
    QTest::mouseClick(ui.cmd_Regist, Qt::LeftButton);
    noErrorsShown(*run.dialogs);
    QStringList told;
    for (const DialogInteraction& shown : run.dialogs->interactions())
        told << shown.title + u": "_s + shown.text;
    QVERIFY2(run.dialogs->pendingAnswers() == 0, qPrintable(told.join(u'\n')));
    const QList<DialogInteraction> boxes = run.dialogs->messageBoxes();
    QVERIFY(boxes.size() >= 2);
    QCOMPARE(boxes[0].text,
             u"サーバーの台帳の全期間の履歴は上限の32767件に達しているため、これ以上登録できませ"
             u"ん。\n全期間の履歴を別の名前のファイルに保存して取り分け、今期のレコードから新しい"
             u"履歴を始めますか。\n取り分けた履歴はサーバーにも残します。"_s);
    QCOMPARE(boxes[1].text,
             u"全期間の履歴（32767件）を「%1」に保存し、今期の1件から新しい履歴を"
             u"始めました。取り分けた履歴はサーバーにも残しています。"_s.arg(chosen));
    QCOMPARE(run.dialogs->fileDialogs().size(), 1);
    QCOMPARE(run.dialogs->fileDialogs()[0].kind, Kind::SaveFile);

    QFile saved(chosen);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), first.repeated(32767));
    const ServerLedgerStore store(ledger->conninfo());
    const QByteArray records = store.readAll(LedgerView::current()).value();
    QCOMPARE(records.size(), 2 * LedgerRecord::Size);
    QCOMPARE(records.first(LedgerRecord::Size), first);
    QCOMPARE(store.readAll(LedgerView::history()).value(), records);
    QCOMPARE(ServerTestCase::rows(ledger->conninfo(),
                                  u"SELECT count(*), max(history_no) FROM miltona.history_set_aside"
                                  u" WHERE bytes = (SELECT bytes FROM miltona.records"
                                  u" WHERE record_no = 1)"_s),
             u"32767|32767"_s);
    // The other desk learns of the aside and of the registration after it.
    QTRY_COMPARE(notes.size(), 2);
    QCOMPARE(notes.constFirst(), u"aside"_s);
    QVERIFY2(notes.constLast().startsWith(u"register "_s), qPrintable(notes.constLast()));
}

void TestServerStart::ledgerInAFolderIsNotWatched()
{
    writeOffice(m_data);
    Run run(m_data, QString());
    QVERIFY(run.application->start());
    QCOMPARE(run.application->watch(), nullptr);
}

void TestServerStart::serverThatCannotBeUsedEndsTheRun_data()
{
    QTest::addColumn<QString>("conninfo");
    QTest::addColumn<QString>("reason"); // empty: the server's own, whatever it says

    QTest::newRow("no server there") << Unreachable << QString();
    QTest::newRow("password") << u"host=/tmp dbname=office password=secret"_s << PasswordRefusal;
    QTest::newRow("password in a URI")
        << u"postgresql://clerk:secret@localhost/office"_s << PasswordRefusal;
}

void TestServerStart::serverThatCannotBeUsedEndsTheRun()
{
    QFETCH(QString, conninfo);
    QFETCH(QString, reason);

    Run run(m_data, conninfo);
    QVERIFY(!run.application->start());
    QVERIFY(!run.application->preview().isVisible());
    QVERIFY(!QFile::exists(QDir(m_data).filePath(InstanceLock::fileName())));

    const QList<DialogInteraction>& shown = run.dialogs->interactions();
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown[0].kind, Kind::Beep);
    QCOMPARE(shown[1].kind, Kind::MessageBox);
    QCOMPARE(shown[1].title, u"操作エラー"_s);
    const QStringList lines = shown[1].text.split(u'\n');
    QCOMPARE(lines.first(), u"接続先のサーバーに接続できません。"_s);
    QCOMPARE(lines.last(), u"接続先: "_s + conninfo);
    if (reason.isEmpty())
        QVERIFY2(lines.size() >= 4 && !lines[1].isEmpty(), qPrintable(shown[1].text));
    else
        QCOMPARE(lines[1], reason);
}

void TestServerStart::dialogRefusesWhatItMustNotKeep_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("reason"); // empty: libpq's reading of the text

    QTest::newRow("password keyword")
        << u"host=db dbname=office password=secret"_s << PasswordRefusal;
    QTest::newRow("password in a URI")
        << u"postgresql://clerk:secret@db/office"_s << PasswordRefusal;
    QTest::newRow("unreadable") << u"host='db dbname=office"_s << QString();
    QTest::newRow("unknown keyword") << u"hots=db"_s << QString();
}

void TestServerStart::dialogRefusesWhatItMustNotKeep()
{
    QFETCH(QString, typed);
    QFETCH(QString, reason);

    {
        QSettings settings(m_settings, QSettings::IniFormat);
        QVERIFY(LedgerLocation::saveServer(settings, u"host=earlier"_s).ok());
    }
    // Reached from the office window, as a clerk reaches it.
    Run run(m_data, QString(), m_settings);
    QVERIFY(run.application->start());
    QTest::mouseClick(run.application->preview().cmd_Start(), Qt::LeftButton);
    QTest::mouseClick(run.application->office().ui().cmd_Server, Qt::LeftButton);
    ServerDialog* dialog = run.application->serverDialog();
    QVERIFY(dialog != nullptr && dialog->isVisible());
    QCOMPARE(dialog->txt_Server->text(), u"host=earlier"_s);
    QCOMPARE(dialog->txt_Server->accessibleName(), u"txt_Server"_s);

    Typing::type(dialog->txt_Server, typed);
    for (QPushButton* command : {dialog->cmd_OK, dialog->cmd_Test}) {
        run.dialogs->clear();
        QTest::mouseClick(command, Qt::LeftButton);
        const QList<DialogInteraction>& shown = run.dialogs->interactions();
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown[0].kind, Kind::Beep);
        QCOMPARE(shown[1].title, u"入力エラー"_s);
        if (reason.isEmpty())
            QVERIFY2(shown[1].text.contains(typed), qPrintable(shown[1].text));
        else
            QCOMPARE(shown[1].text, reason);
        QVERIFY(dialog->isVisible());
    }
    // Nothing typed was kept: the earlier string stays, alone.
    const QSettings settings(m_settings, QSettings::IniFormat);
    QCOMPARE(settings.allKeys(), QStringList{LedgerLocation::settingsKey()});
    QCOMPARE(LedgerLocation::savedServer(settings), u"host=earlier"_s);
    QVERIFY(!QFile(m_settings).open(QIODevice::ReadOnly) ||
            !QFile(m_settings).readAll().contains("secret"));
}

void TestServerStart::dialogKeepsTheConnectionString_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("ok");      // OK, else キャンセル
    QTest::addColumn<QString>("kept"); // empty: the data folder

    QTest::newRow("string") << u"host=db.example dbname=office sslmode=verify-full"_s << true
                            << u"host=db.example dbname=office sslmode=verify-full"_s;
    QTest::newRow("URI") << u"postgresql://clerk@db/office?sslmode=verify-full"_s << true
                         << u"postgresql://clerk@db/office?sslmode=verify-full"_s;
    QTest::newRow("empty: the data folder") << QString() << true << QString();
    QTest::newRow("cancelled") << u"host=elsewhere"_s << false << u"host=earlier"_s;
}

void TestServerStart::dialogKeepsTheConnectionString()
{
    QFETCH(QString, typed);
    QFETCH(bool, ok);
    QFETCH(QString, kept);

    QSettings settings(m_settings, QSettings::IniFormat);
    QVERIFY(LedgerLocation::saveServer(settings, u"host=earlier"_s).ok());
    ScriptedDialogs dialogs;
    ServerDialog dialog(settings, dialogs);
    dialog.load();
    Typing::type(dialog.txt_Server, typed);
    QTest::mouseClick(ok ? dialog.cmd_OK : dialog.cmd_Cancel, Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), ok ? QDialog::Accepted : QDialog::Rejected);
    for (const DialogInteraction& shown : dialogs.interactions())
        QCOMPARE(shown.title, u"操作確認"_s);

    const QSettings reread(m_settings, QSettings::IniFormat);
    QCOMPARE(LedgerLocation::savedServer(reread), kept);
    QCOMPARE(reread.allKeys(),
             kept.isEmpty() ? QStringList() : QStringList{LedgerLocation::settingsKey()});
}

void TestServerStart::connectionTestTellsWhatHappened()
{
    TestServer* server = nullptr;
    MILTONA_REQUIRE_SERVER(server);
    const std::unique_ptr<TestServer::Database> ledger = ServerTestCase::newLedger(*server);
    QVERIFY(ledger);

    QSettings settings(m_settings, QSettings::IniFormat);
    ScriptedDialogs dialogs;
    ServerDialog dialog(settings, dialogs);
    dialog.load();

    Typing::type(dialog.txt_Server, ledger->conninfo());
    QTest::mouseClick(dialog.cmd_Test, Qt::LeftButton);
    QCOMPARE(dialogs.interactions().size(), 1);
    QCOMPARE(dialogs.interactions()[0].text, u"接続できました。"_s);

    dialogs.clear();
    Typing::type(dialog.txt_Server, Unreachable);
    QTest::mouseClick(dialog.cmd_Test, Qt::LeftButton);
    QCOMPARE(dialogs.interactions().size(), 2);
    QCOMPARE(dialogs.interactions()[1].title, u"操作エラー"_s);
    QVERIFY(!dialogs.interactions()[1].text.isEmpty());

    // A test saves nothing.
    QVERIFY(dialog.isVisible());
    QCOMPARE(settings.allKeys(), QStringList());
}

QTEST_MAIN(TestServerStart)
#include "tst_serverstart.moc"
