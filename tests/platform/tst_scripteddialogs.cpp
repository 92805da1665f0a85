/*
 * Exercises ScriptedDialogs, which answers message boxes, input boxes and file dialogs from
 * answers queued in advance and records each interaction in order. Each test builds a fresh
 * instance, queues what a user would answer, drives the boxes, then checks the returned answers
 * against the record read back through interactions(), messageBoxes(), fileDialogs() or
 * sequence(). A box with nothing suitable queued still returns, with a refusing answer. It is then
 * marked unexpected, added to failures() and logged as a warning, which expectWarning() must
 * announce beforehand. Ok boxes answer themselves unless auto-acknowledgement is turned off.
 */
#include "gui/platform/DialogAnswer.h"
#include "support/ScriptedDialogs.h"

#include <QRegularExpression>
#include <QTest>

using namespace Qt::StringLiterals;

using Buttons = Dialogs::Buttons;
using Icon = Dialogs::Icon;
using Kind = DialogInteraction::Kind;

// Registering the enums lets QTest::addColumn and QFETCH carry them in data rows.
Q_DECLARE_METATYPE(Dialogs::Buttons)
Q_DECLARE_METATYPE(Dialogs::Icon)

namespace {

// Must be called before the call that should warn: QTest then swallows the one matching warning
// and fails the test if that warning never comes.
void expectWarning()
{
    // Anchored, so only messages that begin with the class's own prefix match.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"^ScriptedDialogs: "_s));
}

} // namespace

class TestScriptedDialogs final : public QObject {
    Q_OBJECT

private slots:
    void recordsBoxesExactly_data();
    void recordsBoxesExactly();
    void answersInQueueOrder();
    void okBoxesAcknowledgeThemselves();
    void strictOkBoxesNeedAnAnswer();
    void unqueuedBoxesRefuseAndAreReported_data();
    void unqueuedBoxesRefuseAndAreReported();
    void answerThatIsNotAButtonIsReported();
    void inputBoxes();
    void fileDialogsRecordTheRequest();
    void beepsKeepTheirPlace();
    void handlerSeesTheBoxBeforeItReturns();
    void clearing();
};

// The rows hold a CR LF pair, a three-button box, no icon and trailing spaces, so the record must
// keep text, title, buttons and icon exactly as passed, with nothing trimmed or normalised.
void TestScriptedDialogs::recordsBoxesExactly_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Buttons>("buttons");
    QTest::addColumn<Icon>("icon");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("answer");

    QTest::newRow("refusal") << u"先頭レコードが表示されています。"_s << Buttons::Ok
                             << Icon::Warning << u"操作エラー"_s << DialogAnswer::Ok;
    QTest::newRow("question with CR LF")
        << u"年度更新をするとレコードの追加・削除ができません。\r\nよろしいですか"_s
        << Buttons::YesNo << Icon::Warning << u"確認メッセージ"_s << DialogAnswer::Yes;
    QTest::newRow("three buttons")
        << u"「新規登録」又は「追加」､「修正」のための保存ですか。"_s << Buttons::YesNoCancel
        << Icon::Warning << u"操作確認"_s << DialogAnswer::Cancel;
    QTest::newRow("no icon, trailing space")
        << u"text "_s << Buttons::YesNo << Icon::None << u"title "_s << DialogAnswer::No;
}

void TestScriptedDialogs::recordsBoxesExactly()
{
    QFETCH(QString, text);
    QFETCH(Buttons, buttons);
    QFETCH(Icon, icon);
    QFETCH(QString, title);
    QFETCH(int, answer);

    ScriptedDialogs dialogs;
    // An Ok box acknowledges itself, so an answer queued for it would stay pending and break the
    // pendingAnswers() check below.
    if (buttons != Buttons::Ok)
        dialogs.queueAnswer(answer);
    QCOMPARE(dialogs.messageBox(nullptr, text, buttons, icon, title), answer);

    // One call gives one record, whatever the buttons.
    QCOMPARE(dialogs.interactions().size(), 1);
    const DialogInteraction box = dialogs.lastMessageBox();
    QCOMPARE(box.kind, Kind::MessageBox);
    QCOMPARE(box.text, text);
    QCOMPARE(box.title, title);
    QCOMPARE(box.buttons, buttons);
    QCOMPARE(box.icon, icon);
    QCOMPARE(box.answer, answer);
    QVERIFY(!box.unexpected);
    QVERIFY(!dialogs.hasFailures());
    // The queued answer was used up by the box, not left for a later one.
    QCOMPARE(dialogs.pendingAnswers(), 0);
}

// Answers are taken first in, first out, whatever buttons each box has: with No, Yes, Cancel
// queued, the second box gets Yes and one answer is still pending.
void TestScriptedDialogs::answersInQueueOrder()
{
    ScriptedDialogs dialogs;
    dialogs.queueAnswer(DialogAnswer::No);
    dialogs.queueAnswer(DialogAnswer::Yes);
    dialogs.queueAnswer(DialogAnswer::Cancel);

    QCOMPARE(dialogs.messageBox(nullptr, u"1"_s, Buttons::YesNo, Icon::Warning, u"t"_s),
             DialogAnswer::No);
    QCOMPARE(dialogs.messageBox(nullptr, u"2"_s, Buttons::YesNoCancel, Icon::Warning, u"t"_s),
             DialogAnswer::Yes);
    QCOMPARE(dialogs.pendingAnswers(), 1);
    QCOMPARE(dialogs.messageBox(nullptr, u"3"_s, Buttons::YesNoCancel, Icon::Warning, u"t"_s),
             DialogAnswer::Cancel);

    const QList<DialogInteraction> boxes = dialogs.messageBoxes();
    QCOMPARE(boxes.size(), 3);
    QCOMPARE(boxes.at(0).text, u"1"_s);
    QCOMPARE(boxes.at(2).answer, DialogAnswer::Cancel);
    QVERIFY(!dialogs.hasFailures());
}

// With auto-acknowledgement on, as it is by default, the Ok box returns Ok on its own, and the
// queued Yes goes to the question that follows.
void TestScriptedDialogs::okBoxesAcknowledgeThemselves()
{
    ScriptedDialogs dialogs;
    dialogs.queueAnswer(DialogAnswer::Yes);
    // The refusal in between does not eat the answer meant for the question.
    QCOMPARE(dialogs.messageBox(nullptr, u"refusal"_s, Buttons::Ok, Icon::Warning, u"t"_s),
             DialogAnswer::Ok);
    QCOMPARE(dialogs.messageBox(nullptr, u"question"_s, Buttons::YesNo, Icon::Warning, u"t"_s),
             DialogAnswer::Yes);
    QVERIFY(!dialogs.hasFailures());
}

void TestScriptedDialogs::strictOkBoxesNeedAnAnswer()
{
    ScriptedDialogs dialogs;
    // Turned off, an Ok box takes its answer from the queue like any other box.
    dialogs.setAutoAcknowledge(false);
    dialogs.queueAnswer(DialogAnswer::Ok);
    QCOMPARE(dialogs.messageBox(nullptr, u"a"_s, Buttons::Ok, Icon::Warning, u"t"_s),
             DialogAnswer::Ok);
    QVERIFY(!dialogs.hasFailures());

    // The queue is now empty, so the second Ok box is reported, though it still returns Ok.
    expectWarning();
    QCOMPARE(dialogs.messageBox(nullptr, u"b"_s, Buttons::Ok, Icon::Warning, u"t"_s),
             DialogAnswer::Ok);
    QCOMPARE(dialogs.failures().size(), 1);
    QVERIFY(dialogs.lastMessageBox().unexpected);
}

// With nothing queued, each kind of box gets its refusing button: No for both yes/no forms, Cancel
// when a Cancel button exists.
void TestScriptedDialogs::unqueuedBoxesRefuseAndAreReported_data()
{
    QTest::addColumn<Buttons>("buttons");
    QTest::addColumn<int>("answer");

    QTest::newRow("yes/no") << Buttons::YesNo << DialogAnswer::No;
    QTest::newRow("yes/no/cancel") << Buttons::YesNoCancel << DialogAnswer::Cancel;
    QTest::newRow("yes/no, no by default") << Buttons::YesNoDefaultNo << DialogAnswer::No;
}

void TestScriptedDialogs::unqueuedBoxesRefuseAndAreReported()
{
    QFETCH(Buttons, buttons);
    QFETCH(int, answer);

    ScriptedDialogs dialogs;
    expectWarning();
    QCOMPARE(dialogs.messageBox(nullptr, u"誰も答えない"_s, buttons, Icon::Warning, u"操作確認"_s),
             answer);
    // Guards the table itself: no row may expect an unanswered box to consent.
    QVERIFY(answer != DialogAnswer::Yes);
    QCOMPARE(dialogs.failures().size(), 1);
    // The failure text carries the box's text and title, so the report names the box that went
    // unanswered.
    QVERIFY(dialogs.failures().first().contains(u"誰も答えない"_s));
    QVERIFY(dialogs.failures().first().contains(u"操作確認"_s));
    QCOMPARE(dialogs.messageBoxes().size(), 1);
    QVERIFY(dialogs.lastMessageBox().unexpected);
    QCOMPARE(dialogs.lastMessageBox().answer, answer);
}

// Cancel is not a button of a yes/no box: the box returns No instead, the mismatch is reported,
// and the queued answer is still used up.
void TestScriptedDialogs::answerThatIsNotAButtonIsReported()
{
    ScriptedDialogs dialogs;
    dialogs.queueAnswer(DialogAnswer::Cancel);
    expectWarning();
    QCOMPARE(dialogs.messageBox(nullptr, u"q"_s, Buttons::YesNo, Icon::Warning, u"t"_s),
             DialogAnswer::No);
    QVERIFY(dialogs.hasFailures());
    QCOMPARE(dialogs.pendingAnswers(), 0);
}

void TestScriptedDialogs::inputBoxes()
{
    ScriptedDialogs dialogs;
    dialogs.queueInput(u"123"_s);
    // An empty string queued is an answer, unlike an empty queue: the second box passes without
    // failure, the third returns the same empty text but is reported.
    dialogs.queueInput(QString());
    QCOMPARE(dialogs.inputBox(nullptr, u"番号を入力"_s, u"検索"_s), u"123"_s);
    QCOMPARE(dialogs.inputBox(nullptr, u"p"_s, u"t"_s), QString());
    QVERIFY(!dialogs.hasFailures());
    expectWarning();
    QCOMPARE(dialogs.inputBox(nullptr, u"p"_s, u"t"_s), QString());
    QCOMPARE(dialogs.failures().size(), 1);

    const QList<DialogInteraction> all = dialogs.interactions();
    QCOMPARE(all.size(), 3);
    QCOMPARE(all.at(0).kind, Kind::InputBox);
    QCOMPARE(all.at(0).text, u"番号を入力"_s);
    QCOMPARE(all.at(0).title, u"検索"_s);
    QCOMPARE(all.at(0).inputText, u"123"_s);
    QVERIFY(all.at(2).unexpected);
}

// A queued path accepts a save dialog; an open dialog with nothing queued is refused and reported.
// Both are kept with the request's title, filter and file name, under their own kinds, apart from
// message boxes.
void TestScriptedDialogs::fileDialogsRecordTheRequest()
{
    ScriptedDialogs dialogs;
    dialogs.queueFileChosen(u"/data/year2003"_s);
    const FileDialogRequest save{u"Dataの保存"_s, u"datﾃﾞｰﾀ(*.dat)|*.dat"_s, u"old.dat"_s};
    const FileDialogResult chosen = dialogs.showSave(nullptr, save);
    QVERIFY(chosen.accepted);
    QCOMPARE(chosen.path, u"/data/year2003"_s);

    expectWarning();
    const FileDialogRequest open{u"Dataの読込"_s, u"csvﾃﾞｰﾀ(*.csv)|*.csv"_s, QString()};
    QVERIFY(!dialogs.showOpen(nullptr, open).accepted);
    QCOMPARE(dialogs.failures().size(), 1);

    const QList<DialogInteraction> files = dialogs.fileDialogs();
    QCOMPARE(files.size(), 2);
    QCOMPARE(files.at(0).kind, Kind::SaveFile);
    QCOMPARE(files.at(0).title, u"Dataの保存"_s);
    QCOMPARE(files.at(0).filter, u"datﾃﾞｰﾀ(*.dat)|*.dat"_s);
    QCOMPARE(files.at(0).fileName, u"old.dat"_s);
    QCOMPARE(files.at(1).kind, Kind::OpenFile);
    QVERIFY(files.at(1).unexpected);
    QVERIFY(dialogs.messageBoxes().isEmpty());
}

// Beeps are recorded in the same sequence as the boxes, so their place between boxes can be
// checked; beepCount() counts only the beeps.
void TestScriptedDialogs::beepsKeepTheirPlace()
{
    ScriptedDialogs dialogs;
    dialogs.beep();
    dialogs.messageBox(nullptr, u"入力エラー"_s, Buttons::Ok, Icon::Warning, u"入力エラー"_s);
    dialogs.queueAnswer(DialogAnswer::Yes);
    dialogs.messageBox(nullptr, u"q"_s, Buttons::YesNo, Icon::Warning, u"t"_s);
    dialogs.beep();

    QCOMPARE(dialogs.beepCount(), 2);
    const QList<Kind> expected{Kind::Beep, Kind::MessageBox, Kind::MessageBox, Kind::Beep};
    QCOMPARE(dialogs.sequence(), expected);
}

// The handler runs while messageBox() is still in progress, before it returns, as if the box were
// on screen.
void TestScriptedDialogs::handlerSeesTheBoxBeforeItReturns()
{
    ScriptedDialogs dialogs;
    bool returned = false;
    QString seen;
    dialogs.setOnInteraction([&](const DialogInteraction& interaction) {
        QVERIFY(!returned);
        seen = interaction.text;
    });
    dialogs.messageBox(nullptr, u"on screen"_s, Buttons::Ok, Icon::Warning, u"t"_s);
    returned = true;
    QCOMPARE(seen, u"on screen"_s);
}

// clearRecord() forgets what happened but keeps what is queued; clear() drops the queues and the
// beep count as well.
void TestScriptedDialogs::clearing()
{
    ScriptedDialogs dialogs;
    dialogs.queueAnswer(DialogAnswer::Yes);
    dialogs.queueInput(u"x"_s);
    dialogs.beep();
    expectWarning();
    // A default request with nothing queued warns like any unanswered dialog.
    dialogs.showOpen(nullptr, FileDialogRequest{});

    dialogs.clearRecord();
    QVERIFY(dialogs.interactions().isEmpty());
    QVERIFY(!dialogs.hasFailures());
    // The count takes the queued answer and the queued input together: 1 + 1 = 2.
    QCOMPARE(dialogs.pendingAnswers(), 2);

    dialogs.clear();
    QCOMPARE(dialogs.pendingAnswers(), 0);
    QCOMPARE(dialogs.beepCount(), 0);
}

QTEST_MAIN(TestScriptedDialogs)
#include "tst_scripteddialogs.moc"
