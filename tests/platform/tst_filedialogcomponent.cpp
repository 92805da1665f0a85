/*
 * Checks FileDialogComponent against ScriptedDialogs, which answers each file dialog from a queue
 * of chosen names or cancels and records what each dialog was shown. A component keeps its title,
 * filter, CancelError and last file name from one show to the next. A cancel leaves fileName alone
 * and sets errorNumber only when CancelError is on, and a later accepted dialog clears it. Chosen
 * names come back exactly as given. A dialog shown with nothing queued counts as a cancel and as a
 * failure of the script.
 */
#include "gui/platform/FileDialogComponent.h"
#include "support/ScriptedDialogs.h"

#include <QRegularExpression>
#include <QTest>
#include <QWidget>

using namespace Qt::StringLiterals;

using Outcome = FileDialogComponent::Outcome;
using Kind = DialogInteraction::Kind;

// Each private slot is one QTest function. A slot ending in _data supplies the rows for the test
// of the same name.
class TestFileDialogComponent final : public QObject {
    Q_OBJECT

private slots:
    void settingsStayForLaterUses();
    void cancelLeavesFileNameAndReportsError_data();
    void cancelLeavesFileNameAndReportsError();
    void chosenNameIsTakenAsChosen_data();
    void chosenNameIsTakenAsChosen();
    void openAndSaveAreDistinct();
    void unscriptedDialogIsACancel();
};

void TestFileDialogComponent::settingsStayForLaterUses()
{
    QWidget window;
    ScriptedDialogs dialogs;
    // The window is passed as the dialogs' parent. The same ScriptedDialogs answers every show of
    // this component.
    FileDialogComponent cmnDlog(dialogs, &window);

    // The export sets everything once...
    cmnDlog.setCancelError(true);
    cmnDlog.setDialogTitle(u"Dataの保存"_s);
    cmnDlog.setFilter(u"csvﾃﾞｰﾀ(*.csv)|*.csv"_s);
    dialogs.queueFileChosen(u"/home/u/list.csv"_s);
    QCOMPARE(cmnDlog.ShowSave(), Outcome::Accepted);
    // An accepted save stores the chosen path as fileName, and the next show offers that path as
    // its initial name.
    QCOMPARE(cmnDlog.fileName(), u"/home/u/list.csv"_s);

    // ...and the renewal later sets only title and filter: CancelError is still set, and the
    // last chosen path is offered as the initial name.
    cmnDlog.setFilter(u"datﾃﾞｰﾀ(*.dat)|*.dat"_s);
    // The second show changes only the filter, so the title, CancelError and fileName must carry
    // over from the first.
    dialogs.queueFileCancelled();
    QCOMPARE(cmnDlog.ShowSave(), Outcome::Cancelled);
    QVERIFY(cmnDlog.cancelError());
    QCOMPARE(cmnDlog.errorNumber(), FileDialogComponent::CancelErrorNumber);

    const QList<DialogInteraction> shown = dialogs.fileDialogs();
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown.at(0).title, u"Dataの保存"_s);
    QCOMPARE(shown.at(0).filter, u"csvﾃﾞｰﾀ(*.csv)|*.csv"_s);
    // The first dialog had no initial name, because none had been set or chosen yet.
    QCOMPARE(shown.at(0).fileName, QString());
    QCOMPARE(shown.at(1).title, u"Dataの保存"_s);
    QCOMPARE(shown.at(1).filter, u"datﾃﾞｰﾀ(*.dat)|*.dat"_s);
    QCOMPARE(shown.at(1).fileName, u"/home/u/list.csv"_s);
    QVERIFY(!dialogs.hasFailures());
}

void TestFileDialogComponent::cancelLeavesFileNameAndReportsError_data()
{
    QTest::addColumn<bool>("cancelError");
    QTest::addColumn<int>("errorNumber");

    // With CancelError set, a cancel must report 32755. Without it, errorNumber stays 0.
    QTest::newRow("CancelError set") << true << 32755;
    QTest::newRow("CancelError not set") << false << 0;
}

void TestFileDialogComponent::cancelLeavesFileNameAndReportsError()
{
    QFETCH(bool, cancelError);
    QFETCH(int, errorNumber);

    ScriptedDialogs dialogs;
    FileDialogComponent cmnDlog(dialogs, nullptr);
    cmnDlog.setCancelError(cancelError);
    cmnDlog.setFileName(u"/data/before.dat"_s);

    dialogs.queueFileCancelled();
    QCOMPARE(cmnDlog.ShowOpen(), Outcome::Cancelled);
    // A cancel keeps the name that was set before the show.
    QCOMPARE(cmnDlog.fileName(), u"/data/before.dat"_s);
    QCOMPARE(cmnDlog.errorNumber(), errorNumber);

    // An accepted dialog afterwards clears the error.
    dialogs.queueFileChosen(u"/data/after.dat"_s);
    QCOMPARE(cmnDlog.ShowOpen(), Outcome::Accepted);
    QCOMPARE(cmnDlog.errorNumber(), 0);
    QCOMPARE(cmnDlog.fileName(), u"/data/after.dat"_s);
}

void TestFileDialogComponent::chosenNameIsTakenAsChosen_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("chosen");

    // Each name must come back unchanged: no extension from the filter is added, a trailing dot is
    // not trimmed, and inner spaces stay.
    QTest::newRow("year file without extension")
        << u"datﾃﾞｰﾀ(*.dat)|*.dat"_s << u"/data/平成15年"_s;
    QTest::newRow("other extension") << u"csvﾃﾞｰﾀ(*.csv)|*.csv"_s << u"/data/list.txt"_s;
    QTest::newRow("trailing dot") << u"csvﾃﾞｰﾀ(*.csv)|*.csv"_s << u"/data/list."_s;
    QTest::newRow("name with spaces") << u"datﾃﾞｰﾀ(*.dat)|*.dat"_s << u"/data/a b .dat"_s;
}

void TestFileDialogComponent::chosenNameIsTakenAsChosen()
{
    QFETCH(QString, filter);
    QFETCH(QString, chosen);

    ScriptedDialogs dialogs;
    FileDialogComponent cmnDlog(dialogs, nullptr);
    cmnDlog.setFilter(filter);
    dialogs.queueFileChosen(chosen);
    QCOMPARE(cmnDlog.ShowSave(), Outcome::Accepted);
    QCOMPARE(cmnDlog.fileName(), chosen);
    // The filter reaches the dialog as it was set, with the text part and the pattern part still
    // joined by the bar.
    QCOMPARE(dialogs.fileDialogs().first().filter, filter);
}

void TestFileDialogComponent::openAndSaveAreDistinct()
{
    ScriptedDialogs dialogs;
    FileDialogComponent cmnDlog(dialogs, nullptr);
    dialogs.queueFileChosen(u"/a"_s);
    dialogs.queueFileChosen(u"/b"_s);
    QCOMPARE(cmnDlog.ShowOpen(), Outcome::Accepted);
    QCOMPARE(cmnDlog.ShowSave(), Outcome::Accepted);
    const QList<Kind> expected{Kind::OpenFile, Kind::SaveFile};
    // sequence() lists dialog kinds in the order they were shown, so ShowOpen and ShowSave must
    // open different kinds.
    QCOMPARE(dialogs.sequence(), expected);
}

void TestFileDialogComponent::unscriptedDialogIsACancel()
{
    ScriptedDialogs dialogs;
    FileDialogComponent cmnDlog(dialogs, nullptr);
    cmnDlog.setCancelError(true);
    // ScriptedDialogs warns when no answer is queued. ignoreMessage expects that warning, so it
    // does not fail the test.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"unexpected file dialog"_s));
    QCOMPARE(cmnDlog.ShowSave(), Outcome::Cancelled);
    QCOMPARE(cmnDlog.errorNumber(), FileDialogComponent::CancelErrorNumber);
    // The unscripted dialog is also recorded against the script, so hasFailures becomes true.
    QVERIFY(dialogs.hasFailures());
}

// QTEST_MAIN creates the application and runs every private slot in turn.
QTEST_MAIN(TestFileDialogComponent)
#include "tst_filedialogcomponent.moc"
