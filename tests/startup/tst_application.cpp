/*
 * Drives the whole program through Application over a temporary data folder that init makes fresh,
 * beside a one-page manual. Each Run hands the application a ScriptedDialogs, so answers and
 * chosen files are queued before a click and every beep or box is recorded for checking. start()
 * takes the folder's instance lock, settles what an interrupted run left, and shows the intro
 * window. Destroying the application releases the lock. cleanup demands that no top-level window
 * outlives a test, so every Run must be destroyed by then.
 */
#include "core/ledger/ListTexts.h"
#include "core/startup/InstanceLock.h"
#include "core/store/FileLedgerStore.h"
#include "core/store/LedgerFile.h"
#include "gui/ledger/LedgerWindow.h"
#include "gui/office/OfficeWindow.h"
#include "gui/platform/DialogAnswer.h"
#include "gui/platform/ListGrid.h"
#include "gui/startup/Application.h"
#include "gui/startup/PreviewWindow.h"
#include "gui/startup/WebBrowserWindow.h"
#include "gui/startup/WindowPlacement.h"
#include "support/FailingDevice.h"
#include "support/FileBytes.h"
#include "support/ReadOnlyPath.h"
#include "support/SampleRecords.h"
#include "support/ScriptedDialogs.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

using namespace Qt::StringLiterals;
using Kind = DialogInteraction::Kind;

namespace {

// One run of the program on its own data folder, with scripted dialogs and a small manual.
struct Run {
    // Stays valid only while application lives, because the application owns the object it points
    // to.
    ScriptedDialogs* dialogs = nullptr; // owned by the application
    std::unique_ptr<Application> application;

    // The manual is found through the help folder's bin subfolder and the help folder itself, as
    // HelpPage::locate is given them.
    Run(const QString& dataFolder, const QString& helpFolder)
    {
        auto scripted = std::make_unique<ScriptedDialogs>();
        dialogs = scripted.get();
        application =
            std::make_unique<Application>(DataFolder(dataFolder), std::move(scripted),
                                          HelpPage::locate(helpFolder + u"/bin"_s, helpFolder));
    }
};

} // namespace

class TestApplication final : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void startsWithTheIntroWindowAlone();
    void introGivesWayToOfficeAndManual_data();
    void introGivesWayToOfficeAndManual();
    void runEndsWithItsLastWindow();
    void secondCopyOnTheSameFolderIsRefused();
    void folderThatCannotBeMadeIsReported();
    void lockOfAnotherComputerIsAskedAbout();
    void lockNamingNothingDoesNotKeepTheOfficeOut();
    void readOnlyFolderOpensForViewing();
    void yearEndLeadsBackThroughTheOfficeWindow();
    void helpWindowStaysClearOfTheCommands_data();
    void helpWindowStaysClearOfTheCommands();
    void qtTextsAreJapanese();
    void startSettlesAWriteACrashInterrupted();
    void startSetsADamagedJournalAside();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_data;
    QString m_help;
};

// Each test gets a new temporary folder; the data folder inside it is not made here, so start()
// has to make it.
void TestApplication::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_data = m_dir->filePath(u"data"_s);
    m_help = m_dir->filePath(u"help"_s);
    QVERIFY(QDir().mkpath(m_help));
    QFile page(m_help + u"/index.html"_s);
    QVERIFY(page.open(QIODevice::WriteOnly));
    // The manual's text is what introGivesWayToOfficeAndManual looks for in the browser window.
    page.write(u"<html><head><meta charset=\"utf-8\"><title>説明書</title></head>"
               "<body><p>テスト用の説明書</p></body></html>"_s.toUtf8());
}

void TestApplication::cleanup()
{
    // Runs are local to each test, so by now their windows must all be gone; one left over would
    // fail every later test here.
    QCOMPARE(QApplication::topLevelWidgets().count(), 0);
    m_dir.reset();
}

void TestApplication::startsWithTheIntroWindowAlone()
{
    Run run(m_data, m_help);
    // The data folder does not exist yet, so a successful start proves start() makes it.
    QVERIFY(!QDir(m_data).exists());
    QVERIFY(run.application->start());

    // The data folder is made and taken for this run.
    QVERIFY(QFile::exists(QDir(m_data).filePath(InstanceLock::fileName())));
    QVERIFY(run.application->preview().isVisible());
    QVERIFY(!run.application->office().isVisible());
    QVERIFY(!run.application->browser().isVisible());
    // A first start on an empty folder asks nothing and shows no box.
    QVERIFY(run.dialogs->interactions().isEmpty());

    // Destroying the application must remove the lock file it took at start.
    run.application.reset();
    QVERIFY(!QFile::exists(QDir(m_data).filePath(InstanceLock::fileName())));
}

void TestApplication::introGivesWayToOfficeAndManual_data()
{
    QTest::addColumn<bool>("byButton");
    QTest::newRow("start button") << true;
    QTest::newRow("close box") << false;
}

// Whether the start button is pressed or the intro window is closed, the office window and the
// manual take its place.
void TestApplication::introGivesWayToOfficeAndManual()
{
    QFETCH(bool, byButton);
    Run run(m_data, m_help);
    QVERIFY(run.application->start());
    PreviewWindow& preview = run.application->preview();
    OfficeWindow& office = run.application->office();
    WebBrowserWindow& browser = run.application->browser();
    // Waiting for the intro window to be active keeps the click or close from reaching a window
    // not yet shown.
    QVERIFY(QTest::qWaitForWindowActive(&preview));

    if (byButton)
        QTest::mouseClick(preview.cmd_Start(), Qt::LeftButton);
    else
        QVERIFY(preview.close());

    QVERIFY(!preview.isVisible());
    QVERIFY(office.isVisible());
    QVERIFY(browser.isVisible());
    // The office window ran its start-up: no OfficeReg.csv yet, so 次へ waits for a save.
    QVERIFY(!office.ui().cmd_Next->isEnabled());
    QVERIFY(browser.WebB()->toPlainText().contains(u"テスト用の説明書"_s));
    QVERIFY2(run.dialogs->interactions().isEmpty(),
             qPrintable(run.dialogs->failures().join(u'\n')));

    // The manual is the window in front.
    QTRY_COMPARE(QApplication::activeWindow(), &browser);
    // The intro window is not shown again.
    preview.load();
    QVERIFY(!preview.isVisible());
}

// Runs the real event loop: the program must end with code 0 once its last window is closed, and
// the three steps must happen in order.
void TestApplication::runEndsWithItsLastWindow()
{
    QVERIFY(QApplication::quitOnLastWindowClosed());
    Run run(m_data, m_help);
    QVERIFY(run.application->start());
    QStringList steps;
    // Goes before the run does, taking with it any step that an early end left pending.
    QObject steering;

    // The run as the user lives it, inside the application's own event loop.
    QTimer::singleShot(0, &steering, [&] {
        // Pressing the start button closes the intro window, which would end exec() at once if it
        // were the last window open.
        QTest::mouseClick(run.application->preview().cmd_Start(), Qt::LeftButton);
        steps << u"started"_s;
    });
    // Closing the intro window was not the end: the next two are open.
    QTimer::singleShot(50, &steering, [&] {
        run.application->office().close();
        steps << u"office closed"_s;
    });
    QTimer::singleShot(100, &steering, [&] {
        run.application->browser().close();
        steps << u"manual closed"_s;
    });
    // Ends the loop with 99 after ten seconds if the last window never closes, so the test fails
    // on the exit code rather than waiting forever.
    QTimer::singleShot(10000, &steering, [] { QCoreApplication::exit(99); });

    QCOMPARE(QApplication::exec(), 0);
    QCOMPARE(steps, (QStringList{u"started"_s, u"office closed"_s, u"manual closed"_s}));
}

// A second application on the same folder is refused with a beep and a warning box, while other
// folders and later runs start freely.
void TestApplication::secondCopyOnTheSameFolderIsRefused()
{
    Run first(m_data, m_help);
    QVERIFY(first.application->start());

    Run second(m_data, m_help);
    QVERIFY(!second.application->start());
    // The beep comes first, then exactly one message box, and nothing more.
    QCOMPARE(second.dialogs->sequence(), (QList<Kind>{Kind::Beep, Kind::MessageBox}));
    const DialogInteraction box = second.dialogs->lastMessageBox();
    QCOMPARE(box.title, u"操作エラー"_s);
    QVERIFY2(box.text.startsWith(u"Miltona は既にこのデータフォルダーで起動しています。"_s),
             qPrintable(box.text));
    QCOMPARE(box.buttons, Dialogs::Buttons::Ok);
    QCOMPARE(box.icon, Dialogs::Icon::Warning);
    QVERIFY(!second.application->preview().isVisible());
    // The refused copy leaves the running copy's lock alone.
    QVERIFY(QFile::exists(QDir(m_data).filePath(InstanceLock::fileName())));

    // A different data folder is not held by the first run, so it starts without any box.
    Run elsewhere(m_dir->filePath(u"other"_s), m_help);
    QVERIFY(elsewhere.application->start());
    QVERIFY(elsewhere.dialogs->interactions().isEmpty());

    // Once the first run is destroyed its lock is released, and a new run on the same folder
    // starts quietly.
    first.application.reset();
    Run after(m_data, m_help);
    QVERIFY(after.application->start());
    QVERIFY(after.dialogs->interactions().isEmpty());
}

void TestApplication::folderThatCannotBeMadeIsReported()
{
    // A plain file stands where the data folder's parent should be, so making file + "/data"
    // cannot succeed.
    const QString file = m_dir->filePath(u"plain-file"_s);
    QFile blocker(file);
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    Run run(file + u"/data"_s, m_help);
    QVERIFY(!run.application->start());
    const DialogInteraction box = run.dialogs->lastMessageBox();
    QCOMPARE(box.kind, Kind::MessageBox);
    QVERIFY2(box.text.startsWith(u"データフォルダーを作成できません。"_s), qPrintable(box.text));
    QVERIFY(!run.application->preview().isVisible());
}

// A lock naming another computer is not overridden silently: the user is asked, and only a Yes
// takes it over.
void TestApplication::lockOfAnotherComputerIsAskedAbout()
{
    // A folder brought over from another computer after a crash there still holds its lock; a
    // process number on this computer says nothing about that one.
    const auto writeForeignLock = [this] {
        QVERIFY(QDir().mkpath(m_data));
        QFile lock(QDir(m_data).filePath(InstanceLock::fileName()));
        QVERIFY(lock.open(QIODevice::WriteOnly));
        // The lock holds a process number, the program's name and the computer's name, one per
        // line.
        lock.write("4000000\nmiltona\nold-office-pc\n");
    };

    writeForeignLock();
    {
        // The declined run is destroyed at the closing brace, before the lock file is checked.
        Run declined(m_data, m_help);
        // No answers the one question, so start() must fail and leave the foreign lock in place.
        declined.dialogs->queueAnswer(DialogAnswer::No);
        QVERIFY(!declined.application->start());
        const DialogInteraction box = declined.dialogs->lastMessageBox();
        QCOMPARE(box.title, u"操作確認"_s);
        QCOMPARE(box.buttons, Dialogs::Buttons::YesNo);
        QVERIFY2(box.text.contains(u"「old-office-pc」"_s), qPrintable(box.text));
        QCOMPARE(declined.dialogs->messageBoxes().size(), 1);
        QVERIFY(!declined.application->preview().isVisible());
    }
    QVERIFY(QFile::exists(QDir(m_data).filePath(InstanceLock::fileName())));

    Run confirmed(m_data, m_help);
    // Yes takes the lock over for this computer and the intro window opens, after the same single
    // question.
    confirmed.dialogs->queueAnswer(DialogAnswer::Yes);
    QVERIFY(confirmed.application->start());
    QCOMPARE(confirmed.dialogs->messageBoxes().size(), 1);
    QVERIFY(confirmed.application->preview().isVisible());
    QVERIFY(!confirmed.dialogs->hasFailures());

    // Now held by this computer: a second copy here is refused as usual.
    Run second(m_data, m_help);
    QVERIFY(!second.application->start());
    QCOMPARE(second.dialogs->lastMessageBox().title, u"操作エラー"_s);
    confirmed.application.reset();
}

// An empty lock file names no holder, so start() goes ahead without asking, and the run then holds
// the lock in earnest.
void TestApplication::lockNamingNothingDoesNotKeepTheOfficeOut()
{
    // A kill while the lock was being created leaves it empty.
    QVERIFY(QDir().mkpath(m_data));
    QFile lock(QDir(m_data).filePath(InstanceLock::fileName()));
    QVERIFY(lock.open(QIODevice::WriteOnly));
    lock.close();

    Run run(m_data, m_help);
    QVERIFY(run.application->start());
    QVERIFY(run.dialogs->messageBoxes().isEmpty());
    QVERIFY(run.application->preview().isVisible());
    Run second(m_data, m_help);
    QVERIFY(!second.application->start());
}

// A folder that cannot be written opens for viewing after one explanatory box, and no lock file is
// written into it.
void TestApplication::readOnlyFolderOpensForViewing()
{
    const DataFolder folder(m_data);
    QVERIFY(QDir().mkpath(m_data));
    // Both ledger files exist before the folder is made read-only, so there is something to view.
    QVERIFY(LedgerFile(folder.dataFile()).write(1, SampleRecords::record(1)).ok());
    QVERIFY(LedgerFile(folder.backupFile()).write(1, SampleRecords::record(1)).ok());
    // ReadOnlyPath makes the folder read-only for as long as it lives; where the system cannot,
    // the test is skipped.
    const ReadOnlyPath locked(m_data);
    if (!locked.active())
        QSKIP("this system cannot make it read-only");

    Run run(m_data, m_help);
    QVERIFY(run.application->start());
    const QList<DialogInteraction> boxes = run.dialogs->messageBoxes();
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(boxes[0].text.contains(u"見ることだけができます"_s) &&
                 boxes[0].text.contains(u"登録"_s),
             qPrintable(boxes[0].text));
    QCOMPARE(boxes[0].title, u"操作確認"_s);
    QVERIFY(run.application->preview().isVisible());
    QVERIFY(!QFile::exists(QDir(m_data).filePath(InstanceLock::fileName())));
}

// Runs a year end through the windows: the ledger window closes, the office window leads into an
// empty new period, and the closed year and the history can still be opened.
void TestApplication::yearEndLeadsBackThroughTheOfficeWindow()
{
    // A saved office (15/4/1 to 16/3/31) and a ledger of five records in both files.
    QVERIFY(QDir().mkpath(m_data));
    const DataFolder folder(m_data);
    QFile office(folder.officeFile());
    QVERIFY(office.open(QIODevice::WriteOnly));
    // The office file is written as lines separated by CRLF: the period, a flag, two quoted texts,
    // one line of twelve empty quoted fields, then twelve more empty quoted lines.
    office.write("15\r\n16\r\n4\r\n3\r\n1\r\n31\r\n#TRUE#\r\n\"Tokyo\"\r\n\"Office\"\r\n" +
                 QByteArray("\"\",").repeated(11) + "\"\"\r\n" +
                 QByteArray("\"\"\r\n").repeated(12));
    office.close();
    for (const QString& path : {folder.dataFile(), folder.backupFile()}) {
        for (qint32 n = 1; n <= 5; ++n)
            QVERIFY(LedgerFile(path).write(n, SampleRecords::record(n)).ok());
    }
    // The data file's bytes before the year end, which the year file must hold byte for byte
    // afterward.
    const QByteArray closedYear = bytesOfExisting(folder.dataFile());
    const QString year = m_dir->filePath(u"H15.dat"_s);

    Run run(m_data, m_help);
    QVERIFY(run.application->start());
    QTest::mouseClick(run.application->preview().cmd_Start(), Qt::LeftButton);
    OfficeWindow& officeWindow = run.application->office();
    LedgerWindow& ledger = run.application->ledger();
    // A saved office file makes 次へ available at once, unlike the empty folder in
    // introGivesWayToOfficeAndManual.
    QVERIFY(officeWindow.ui().cmd_Next->isEnabled());
    QTest::mouseClick(officeWindow.ui().cmd_Next, Qt::LeftButton);
    QVERIFY(ledger.isVisible());
    QCOMPARE(run.application->ledger().shown().count(), 5);

    // 年度更新 closes the ledger window and brings the office window back.
    run.dialogs->queueAnswer(DialogAnswer::Yes);
    run.dialogs->queueFileChosen(year);
    run.dialogs->queueAnswer(DialogAnswer::Yes);
    QTest::mouseClick(ledger.ui().cmd_Renew, Qt::LeftButton);
    QVERIFY(!ledger.isVisible());
    QVERIFY(officeWindow.isVisible());
    // After the year end the data file is gone, leaving the next period to start on an empty book.
    QVERIFY(!QFile::exists(folder.dataFile()));

    // The next period starts on an empty book; the closed year and the history are there to see.
    QTest::mouseClick(officeWindow.ui().cmd_Next, Qt::LeftButton);
    QVERIFY(ledger.isVisible());
    QVERIFY(!officeWindow.isVisible());
    QCOMPARE(run.application->ledger().shown().count(), 0);
    QCOMPARE(ledger.ui().MSFGrid->rows(), 2);

    // Opening the year file shows its five records; cmd_Return goes back to the empty current
    // period.
    run.dialogs->queueFileChosen(year);
    QTest::mouseClick(ledger.ui().cmd_Open, Qt::LeftButton);
    QCOMPARE(run.application->ledger().shown().count(), 5);
    QCOMPARE(ledger.ui().MSFGrid->textMatrix(5, ListTexts::TurnNumColumn), u"5"_s);
    QTest::mouseClick(ledger.ui().cmd_Return, Qt::LeftButton);
    QCOMPARE(run.application->ledger().shown().count(), 0);
    // cmd_AllOpen shows the five records held in the history, and cmd_Back returns to the empty
    // current book.
    QTest::mouseClick(ledger.ui().cmd_AllOpen, Qt::LeftButton);
    QCOMPARE(run.application->ledger().shown().count(), 5);
    QTest::mouseClick(ledger.ui().cmd_Back, Qt::LeftButton);
    QCOMPARE(run.application->ledger().shown().count(), 0);

    QCOMPARE(bytesOfExisting(year), closedYear);
    QVERIFY2(!run.dialogs->hasFailures(), qPrintable(run.dialogs->failures().join(u'\n')));
    // No queued answer is left, so the year end asked exactly the questions the test planned for.
    QCOMPARE(run.dialogs->pendingAnswers(), 0);
}

void TestApplication::helpWindowStaysClearOfTheCommands_data()
{
    QTest::addColumn<QSize>("screen");
    // Only on 1920 x 1080 do both windows fit side by side; on the smaller screens the help window
    // must overlap the working window while keeping off its command buttons.
    QTest::addColumn<bool>("beside"); // room for the help window beside the working windows
    QTest::newRow("1920 x 1080") << QSize(1920, 1080) << true;
    QTest::newRow("1680 x 1050") << QSize(1680, 1050) << false;
    QTest::newRow("1366 x 768") << QSize(1366, 768) << false;
    QTest::newRow("1280 x 1024") << QSize(1280, 1024) << false;
    QTest::newRow("1024 x 768") << QSize(1024, 768) << false;
}

void TestApplication::helpWindowStaysClearOfTheCommands()
{
    QFETCH(QSize, screen);
    QFETCH(bool, beside);

    Run run(m_data, m_help);
    // A frame as a window manager draws one: borders and a title bar.
    const QMargins frame(4, 28, 4, 4);
    const auto framed = [&](const QWidget& window) {
        return window.size().grownBy(frame);
    };
    const LedgerWindow& ledger = run.application->ledger();
    // The working size is whichever of the ledger and office windows is larger in each direction.
    const QSize working = framed(ledger).expandedTo(framed(run.application->office()));
    const QSize help = framed(run.application->browser());
    // For 1920 x 1080 this gives QRect(0, 24, 1920, 1056), the screen below a 24-pixel panel.
    const QRect available(QPoint(0, 24), screen - QSize(0, 24)); // a panel at the top

    const WindowPlacement placement = WindowPlacement::on(available, working, help);
    const QRect workingRect(placement.working, working);
    const QRect helpRect(placement.help, help);
    // The ledger window's command buttons, on the screen.
    QRect commands;
    // The command buttons are taken as those at or right of cmd_Delete, joined into one rectangle
    // in the ledger window's coordinates.
    for (const QPushButton* button : ledger.ui().commandButtons()) {
        if (button->x() >= ledger.ui().cmd_Delete->x())
            commands |= button->geometry();
    }
    // Moving by the working window's place plus the frame's left and top puts that rectangle in
    // screen coordinates, the same as helpRect.
    commands.translate(placement.working + QPoint(frame.left(), frame.top()));

    // Inside the screen from side to side, at its top (a 768 high screen is lower than the
    // windows).
    for (const QRect& window : {workingRect, helpRect}) {
        QVERIFY(window.left() >= available.left() && window.right() <= available.right());
        QCOMPARE(window.top(), available.top());
    }
    // The help window may never cover the command buttons; the message gives both horizontal
    // spans.
    QVERIFY2(!helpRect.intersects(commands),
             qPrintable(u"help %1..%2, commands %3..%4"_s.arg(helpRect.left())
                            .arg(helpRect.right())
                            .arg(commands.left())
                            .arg(commands.right())));
    // True on the wide screen, where the windows must not overlap; false on the others, where they
    // must.
    QCOMPARE(!helpRect.intersects(workingRect), beside);
}

// After the Qt translation is installed, a line edit's standard context menu shows Japanese texts.
void TestApplication::qtTextsAreJapanese()
{
    QVERIFY(Application::installQtTranslation());
    QLineEdit box;
    const std::unique_ptr<QMenu> menu(box.createStandardContextMenu());
    QStringList texts;
    for (const QAction* action : menu->actions())
        texts << action->text();
    QVERIFY2(texts.first().startsWith(u"元に戻す"_s), qPrintable(texts.join(u' ')));
    QVERIFY2(texts.join(u' ').contains(u"貼り付け"_s), qPrintable(texts.join(u' ')));
}

// A registration stopped part-way is finished at start, one box says so, and the user's files with
// similar names are left alone.
void TestApplication::startSettlesAWriteACrashInterrupted()
{
    // The last run was killed in the middle of a registration and of an office save.
    const DataFolder folder(m_data);
    QVERIFY(QDir().mkpath(m_data));
    QVERIFY(LedgerFile(folder.dataFile()).write(1, SampleRecords::record(1)).ok());
    QVERIFY(LedgerFile(folder.backupFile()).write(1, SampleRecords::record(1)).ok());
    {
        // After the data file, in the history.
        const FailingDevice device(FailingDevice::Plan{6, 10, EIO, true});
        // With FailingDevice in effect the registration of record 2 fails part-way, leaving the
        // journal behind for the next start to settle.
        QVERIFY(!FileLedgerStore(folder).registerRecord({SampleRecords::record(2)}).ok());
    }
    // Files the user keeps beside the ledger under names like its own, old ones, are the user's:
    // a start never removes them.
    const QStringList kept{u"OfficeReg.csv.XyZwVu"_s, u"Vandrel01.dat.backup"_s,
                           u"Vandrel01.dat.202403"_s, u"Vandrel_Bup.dat.R06end"_s,
                           u"OfficeReg.csv.copy01"_s};
    for (const QString& name : kept) {
        QFile file(QDir(m_data).filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write("the user's") == 10);
        // The files are made 400 days old so that neither their names nor their age lead the start
        // to remove them.
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addDays(-400),
                                 QFileDevice::FileModificationTime));
    }

    Run run(m_data, m_help);
    QVERIFY(run.application->start());
    const QList<DialogInteraction> boxes = run.dialogs->messageBoxes();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].text, u"前回中断した登録（整理番号2）を、データファイル、全期間の履歴ファイル"
                            "と変更履歴に最後まで書き込んで完了しました。"_s);
    QCOMPARE(boxes[0].title, u"操作確認"_s);
    QVERIFY(run.application->preview().isVisible());
    // Both ledger files end at the same size, having received record 2 as well as record 1.
    QCOMPARE(QFileInfo(folder.dataFile()).size(), 592);
    QCOMPARE(QFileInfo(folder.backupFile()).size(), 592);
    for (const QString& name : kept)
        QCOMPARE(QFileInfo(QDir(m_data).filePath(name)).size(), 10);
    // Once the registration is finished the journal is removed.
    QVERIFY(!QFile::exists(FileLedgerStore(folder).journalPath()));
}

// A journal too short to read is renamed with a .damaged-1 suffix instead of being used, and the
// box names its new path in native form.
void TestApplication::startSetsADamagedJournalAside()
{
    const DataFolder folder(m_data);
    QVERIFY(QDir().mkpath(m_data));
    const QString journal = FileLedgerStore(folder).journalPath();
    QFile file(journal);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The file ends after a few bytes, so the start cannot read it as a whole journal.
    file.write("MLJ1 cut short");
    file.close();

    Run run(m_data, m_help);
    QVERIFY(run.application->start());
    const DialogInteraction box = run.dialogs->lastMessageBox();
    QVERIFY2(box.text.contains(QDir::toNativeSeparators(journal + u".damaged-1"_s)),
             qPrintable(box.text));
    QVERIFY(QFile::exists(journal + u".damaged-1"_s));
    QVERIFY(run.application->preview().isVisible());
}

QTEST_MAIN(TestApplication)
#include "tst_application.moc"
