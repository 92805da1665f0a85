/*
 * Tests registering and amending ledger entries through the window and, in places, directly
 * through its store. fillValidEntry builds a new corporate entry that passes every check, so each
 * test changes one thing and reads the result. It reads the exact bytes of the data file, the
 * history (backup) file and the change file, the dialogs, beeps, focus and box colours the fixture
 * records. Each record takes 296 bytes: a registration appends one to both files, and an amendment
 * rewrites the matching record in both. Later tests check that refused input, characters the file
 * cannot hold, full or cut-off files and a crash mid-write leave the files as they were or are
 * settled before the next write.
 */
#include "core/ledger/ListTexts.h"
#include "support/LedgerFixture.h"

#include "core/history/ChangeFile.h"
#include "core/store/FileLedgerStore.h"
#include "gui/platform/Controls.h"
#include "gui/platform/DialogAnswer.h"
#include "support/FailingDevice.h"
#include "support/FileSizeLimit.h"

#include <QCheckBox>
#include <QDir>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QtEndian>

namespace {

// Shown once, after the first record of a ledger is registered; later registrations pass without
// it.
const QString FirstRecordMessage =
    QStringLiteral("「登録」ボタンを押した後、必ず「表示」ボタンを押して下さい。又、レコードの一番"
                   "目は削除しないで下さい");

// The enabled state of the record commands, in this order.
QList<bool> commandStates(const LedgerWindowUi& ui)
{
    // The order is fixed, so an index into the list names a button: 1 is 登録, 2 is 表示.
    QList<bool> states;
    for (QPushButton* button :
         {ui.cmd_Addnew, ui.cmd_Regist, ui.cmd_Show, ui.cmd_First, ui.cmd_Previous, ui.cmd_Next,
          ui.cmd_Last, ui.cmd_Delete, ui.cmd_Amend, ui.cmd_Renew, ui.cmd_FindAppoint, ui.cmd_CSV,
          ui.cmd_Find, ui.cmd_Open, ui.cmd_AllOpen})
        states << button->isEnabled();
    return states;
}

QList<bool> onlyAt(int index)
{
    // onlyAt(1) is fifteen falses with only 登録 enabled, the state during a new entry.
    QList<bool> states(15, false);
    states[index] = true;
    return states;
}

void selectOption(QRadioButton* option)
{
    // The option is clicked as a user would, so the window's click handling runs rather than only
    // its checked state changing.
    QTest::mouseClick(option, Qt::LeftButton, {}, QPoint(8, option->height() / 2));
}

// A new corporate entry that passes every check in the period 15/4/1 to 16/3/31.
void fillValidEntry(LedgerFixture& f, const QString& turnNum)
{
    // Work period 15 with closing month 3, processed 平成15年5月20日, which lies inside 15/4/1 to
    // 16/3/31; the certificate year, month and day boxes get 0, meaning no certificate, which
    // agrees with opt_NonAppendLetter.
    const LedgerWindowUi& ui = f.ui();
    f.type(ui.txt_TurnNum, turnNum);
    ui.chkDevision[0]->setChecked(true);
    selectOption(ui.opt_NonAppendLetter);
    Controls::setMultiLineText(ui.txt_Entrust_0, QStringLiteral("東京都"));
    f.type(ui.txt_Entrust_1, QStringLiteral("ABC"));
    f.type(ui.txt_Date[0], QStringLiteral("15"));
    Controls::setComboText(ui.cmb_Date[1], QStringLiteral("3"));
    Controls::setComboText(ui.cmb_Contents, QStringLiteral("法人税申告"));
    Controls::setComboText(ui.cmb_Disposal, QStringLiteral("確定申告"));
    f.type(ui.txt_Date[1], QStringLiteral("15"));
    Controls::setComboText(ui.cmb_Date[2], QStringLiteral("5"));
    Controls::setComboText(ui.cmb_Date[4], QStringLiteral("20"));
    f.type(ui.txt_Date[2], QStringLiteral("0"));
    Controls::setComboText(ui.cmb_Date[3], QStringLiteral("0"));
    Controls::setComboText(ui.cmb_Date[5], QStringLiteral("0"));
    selectOption(ui.opt_Charge[0]);
}

// Shows the registered record afterwards, so the panel and list hold it for an amendment.
void registerAndShow(LedgerFixture& f, const QString& turnNum)
{
    f.click(f.ui().cmd_Addnew);
    fillValidEntry(f, turnNum);
    f.click(f.ui().cmd_Regist);
    f.click(f.ui().cmd_Show);
}

} // namespace

class TestLedgerRegistration final : public QObject {
    Q_OBJECT

private slots:
    void freshStart();
    void validation_data();
    void validation();
    void fieldIsMarkedWhileItsMessageShows();
    void nonexistentCertificateDateIsRefused_data();
    void nonexistentCertificateDateIsRefused();
    void storedNonexistentDatesStillShow();
    void referenceNumberInUseOrSkippingIsAsked_data();
    void referenceNumberInUseOrSkippingIsAsked();
    void amendOfADeletedRecordIsRefused();
    void historyNeverTakesADeletionMark();
    void printFollowsRegisterThenShow();
    void individualClientStoresNoClosingMonth();
    void amendWritesTheShownRecord();
    void amendFindsTheEngagementInTheHistory();
    void amendLeavesAnotherPeriodsRecordAlone();
    void amendReportsAnUnreadableHistory();
    void amendKeepsStoredCheckValues();
    void refusesCharactersTheFileCannotHold();
    void failedHistoryWriteTakesTheRegistrationBack();
    void fullLedgerIsRefused();
    void cutOffRecordIsOfferedForRepair();
    void writeLeftByACrashIsSettledBeforeTheNextWrite();
    void fullHistoryIsSetAside();
    void certificateQuestionOnLeavingTheDay();
    void closingAsksFirst();
};

void TestLedgerRegistration::freshStart()
{
    LedgerFixture f;
    f.open();
    const LedgerWindowUi& ui = f.ui();
    // An empty ledger opens in DataView with no record shown and the cursor at 0.
    QCOMPARE(f.window->shown().count(), 0);
    QCOMPARE(f.window->shown().current(), 0);
    QCOMPARE(f.window->shown().view(), ViewMode::DataView);
    QCOMPARE(ui.cmb_Date[0]->currentText(), QStringLiteral("年分"));
    QCOMPARE(ui.cmb_Contents->currentText(), QStringLiteral("法人税申告"));
    QCOMPARE(ui.cmb_Disposal->currentText(), QStringLiteral("確定申告"));
    QCOMPARE(ui.cmb_Date[2]->currentText(), QStringLiteral("1"));
    QCOMPARE(ui.cmb_Date[5]->currentText(), QStringLiteral("1"));
    QVERIFY(!ui.cmb_Date[1]->isEnabled());
    QCOMPARE(ui.MSFGrid->rows(), 2);
    QVERIFY(!ui.MSFGrid->isRowShownHidden(1));
    QCOMPARE(ui.MSFGrid->textMatrix(0, ListTexts::EntrustAddrColumn),
             QStringLiteral("委　嘱　者　住　所"));
    // Opening an empty ledger creates the data file.
    QVERIFY(QFile::exists(f.folder.dataFile()));

    f.click(ui.cmd_Addnew);
    // The proposed number on an empty ledger is 0; after one record it becomes 2.
    QCOMPARE(ui.txt_TurnNum->text(), QStringLiteral("0"));
    // During a new entry, only 登録 is enabled among the record commands.
    QCOMPARE(commandStates(ui), onlyAt(1));
    QCOMPARE(ui.cmb_Date[0]->currentText(), QStringLiteral("月期"));
    QCOMPARE(ui.cmb_Date[1]->currentText(), QStringLiteral("1"));
    QVERIFY(ui.opt_Corporation->isChecked());
    QVERIFY(!ui.opt_AppendLetter->isChecked() && !ui.opt_NonAppendLetter->isChecked());
    QVERIFY(!ui.opt_Charge[0]->isChecked() && !ui.opt_Charge[1]->isChecked());

    fillValidEntry(f, QStringLiteral("1"));
    f.click(ui.cmd_Regist);
    const DialogInteraction box = f.dialogs.lastMessageBox();
    QCOMPARE(box.text, FirstRecordMessage);
    QCOMPARE(box.title, QStringLiteral("操作確認"));
    QCOMPARE(box.buttons, Dialogs::Buttons::Ok);
    QCOMPARE(box.icon, Dialogs::Icon::Warning);
    QCOMPARE(f.dialogs.messageBoxes().size(), 1);

    const QByteArray data = f.dataBytes();
    // One record is 296 bytes, and the history receives the same bytes.
    QCOMPARE(data.size(), 296);
    QCOMPARE(f.backupBytes(), data);
    // The reference number 1 is stored little-endian at the start of the record, followed by the
    // deletion flag 0.
    QCOMPARE(data.first(6).toHex(' '), QByteArray("01 00 00 00 00 00"));
    QCOMPARE(data.mid(92, 8).toHex(' '), QByteArray("ff ff 00 00 0f 00 03 00"));
    QCOMPARE(data.mid(100, 6), QByteArray("\x8C\x8E\x8A\xFA  "));
    QCOMPARE(data.mid(12, 8), QByteArray("\x93\x8C\x8B\x9E\x93\x73  "));
    // The name is stored at offset 62 padded with spaces.
    QCOMPARE(data.mid(62, 4), QByteArray("ABC "));
    // After 登録 only 表示 is enabled, and NewTurnNum follows the registered number.
    QCOMPARE(commandStates(ui), onlyAt(2));
    QCOMPARE(f.window->variables().NewTurnNum, 1);

    f.click(ui.cmd_Show);
    QCOMPARE(f.window->shown().count(), 1);
    QCOMPARE(f.window->shown().current(), 1);
    QVERIFY(!ui.cmd_Regist->isEnabled());
    QVERIFY(ui.cmd_Addnew->isEnabled() && ui.cmd_Amend->isEnabled() && ui.cmd_Find->isEnabled());
    QCOMPARE(ui.MSFGrid->textMatrix(1, ListTexts::TurnNumColumn), QStringLiteral("1"));
    // The list pads the name to 30 characters: ABC plus 27 spaces.
    QCOMPARE(ui.MSFGrid->textMatrix(1, ListTexts::EntrustNameColumn),
             QStringLiteral("ABC") + QString(27, u' '));

    f.click(ui.cmd_Addnew);
    QCOMPARE(ui.txt_TurnNum->text(), QStringLiteral("2"));
    fillValidEntry(f, QStringLiteral("2"));
    f.click(ui.cmd_Regist);
    QCOMPARE(f.dialogs.messageBoxes().size(), 1); // only the first record is told
    // Two records make 592 bytes in each file.
    QCOMPARE(f.dataBytes().size(), 592);
    QCOMPARE(f.backupBytes().size(), 592);
    QVERIFY(!f.dialogs.hasFailures());
}

void TestLedgerRegistration::validation_data()
{
    // What the window adds to the checks (tst_entrychecks holds them all): the message over
    // the box at fault, beeped and focused, nothing written. One row per box the checks point
    // at, and one for the panel as a whole. Changes to a valid entry, each "objectName=text"; a
    // check box or option is cleared by an empty text and selected by "on".
    QTest::addColumn<QStringList>("changes");
    QTest::addColumn<QList<int>>("period");
    QTest::addColumn<QString>("message"); // empty: the entry passes
    QTest::addColumn<QString>("focus");   // the box reported on; empty for a plain report

    // April10's period starts on the 10th, so a day 9 in month 4 falls before it.
    const QList<int> april1{15, 4, 1, 16, 3, 31};
    const QList<int> april10{15, 4, 10, 16, 3, 31};
    const QString missing = QStringLiteral("必要事項が入力されていません。");
    const QString notNumber = QStringLiteral("数字以外が入力されました。");
    const QString negative = QStringLiteral("マイナス数字が入力されました。");
    const QString range = QStringLiteral("範囲外の数字が入力されました。");
    const QString choose = QStringLiteral("コンボボックスより必要事項を選んで下さい。");

    QTest::newRow("valid") << QStringList() << april1 << QString() << QString();
    QTest::newRow("no kind of work")
        << QStringList{u"chkDevision_0="_qs} << april1
        << QStringLiteral("「業務処理区分」のいずれかを選んで下さい。") << QString();
    QTest::newRow("empty address")
        << QStringList{u"txt_Entrust_0="_qs} << april1 << missing << u"txt_Entrust_0"_qs;
    QTest::newRow("empty name") << QStringList{u"txt_Entrust_1="_qs} << april1 << missing
                                << u"txt_Entrust_1"_qs;
    // A work year of 0 is reported with the minus message.
    QTest::newRow("work year 0") << QStringList{u"txt_Date_0=0"_qs} << april1 << negative
                                 << u"txt_Date_0"_qs;
    QTest::newRow("empty processing year")
        << QStringList{u"txt_Date_1="_qs} << april1 << missing << u"txt_Date_1"_qs;
    QTest::newRow("empty content")
        << QStringList{u"cmb_Contents="_qs} << april1 << choose << u"cmb_Contents"_qs;
    QTest::newRow("empty handling")
        << QStringList{u"cmb_Disposal="_qs} << april1 << choose << u"cmb_Disposal"_qs;
    QTest::newRow("processing month in letters")
        << QStringList{u"cmb_Date_2=x"_qs} << april1 << notNumber << u"cmb_Date_2"_qs;
    QTest::newRow("processing day before the period")
        << QStringList{u"cmb_Date_2=4"_qs, u"cmb_Date_4=9"_qs} << april10 << range
        << u"cmb_Date_4"_qs;
    // Attached with the certificate boxes still at 0, the year box is reported as out of range.
    QTest::newRow("attached without a certificate date")
        << QStringList{u"opt_AppendLetter=on"_qs} << april1 << range << u"txt_Date_2"_qs;
    QTest::newRow("attached, certificate month before the period")
        << QStringList{u"opt_AppendLetter=on"_qs, u"txt_Date_2=15"_qs, u"cmb_Date_3=3"_qs,
                       u"cmb_Date_5=31"_qs}
        << april1 << range << u"cmb_Date_3"_qs;
    QTest::newRow("attached, certificate day before the period")
        << QStringList{u"opt_AppendLetter=on"_qs, u"txt_Date_2=15"_qs, u"cmb_Date_3=4"_qs,
                       u"cmb_Date_5=9"_qs}
        << april10 << range << u"cmb_Date_5"_qs;
}

void TestLedgerRegistration::validation()
{
    QFETCH(QStringList, changes);
    QFETCH(QList<int>, period);
    QFETCH(QString, message);
    QFETCH(QString, focus);

    LedgerFixture f;
    // The period is set before open() so the checks use it.
    f.setPeriod(period[0], period[1], period[2], period[3], period[4], period[5]);
    f.open();
    f.click(f.ui().cmd_Addnew);
    fillValidEntry(f, QStringLiteral("1"));
    for (const QString& change : changes) {
        // The field is the text before the first '=', and the text is everything after it.
        const QString field = change.section(u'=', 0, 0);
        const QString text = change.section(u'=', 1);
        QWidget* control = f.window->findChild<QWidget*>(field);
        QVERIFY2(control, qPrintable(field));
        // Each control is set the way its kind takes text; check boxes and options are on only for
        // "on".
        if (auto* box = qobject_cast<QLineEdit*>(control))
            f.type(box, text);
        else if (auto* combo = qobject_cast<QComboBox*>(control))
            Controls::setComboText(combo, text);
        else if (auto* multi = qobject_cast<QPlainTextEdit*>(control))
            Controls::setMultiLineText(multi, text);
        else if (auto* check = qobject_cast<QCheckBox*>(control))
            check->setChecked(text == u"on"_qs);
        else if (auto* option = qobject_cast<QRadioButton*>(control))
            Controls::setOption(option, text == u"on"_qs);
    }
    // Cleared so the counts below cover the registration alone.
    f.dialogs.clearRecord();
    f.click(f.ui().cmd_Regist);

    // A passing entry gets the first-record message and writes one record.
    if (message.isEmpty()) {
        QCOMPARE(f.dialogs.lastMessageBox().text, FirstRecordMessage);
        QCOMPARE(f.dataBytes().size(), 296);
        return;
    }
    QCOMPARE(f.dialogs.messageBoxes().size(), 1);
    const DialogInteraction box = f.dialogs.lastMessageBox();
    QCOMPARE(box.text, message);
    // A report on the panel as a whole is titled 操作エラー, a report on a single box 入力エラー.
    QCOMPARE(box.title,
             focus.isEmpty() ? QStringLiteral("操作エラー") : QStringLiteral("入力エラー"));
    QCOMPARE(box.icon, Dialogs::Icon::Warning);
    QCOMPARE(box.buttons, Dialogs::Buttons::Ok);
    QCOMPARE(f.dialogs.sequence().first(), DialogInteraction::Kind::Beep);
    QCOMPARE(f.dialogs.beepCount(), 1);
    // A refused entry writes nothing to either file and stays open for another try.
    QCOMPARE(f.dataBytes().size(), 0);
    QCOMPARE(f.backupBytes().size(), 0);
    QVERIFY(f.ui().cmd_Regist->isEnabled());
    if (!focus.isEmpty()) {
        QVERIFY(QApplication::focusWidget());
        QWidget* focused = QApplication::focusWidget();
        // An editable combo box passes its focus to its line edit.
        if (focused->objectName() != focus && focused->parentWidget())
            focused = focused->parentWidget();
        QCOMPARE(focused->objectName(), focus);
    }
}

void TestLedgerRegistration::fieldIsMarkedWhileItsMessageShows()
{
    const QString range = QStringLiteral("範囲外の数字が入力されました。");
    const QString noSuchDate = QStringLiteral("日付が正しくありません。");
    struct Case {
        QList<int> period;
        QString doneYear, doneMonth, doneDay;
        QString failsOn;   // empty: passes
        QString message{}; // empty: out of range
    };
    // One date per box of the processing date (tst_entrychecks holds every edge of the period
    // and the calendar), and one that passes.
    const QList<Case> cases{
        {{15, 4, 1, 16, 3, 31}, u"15"_qs, u"3"_qs, u"31"_qs, u"cmb_Date_2"_qs},
        {{15, 4, 1, 16, 3, 31}, u"17"_qs, u"1"_qs, u"1"_qs, u"txt_Date_1"_qs},
        {{15, 4, 10, 16, 3, 31}, u"15"_qs, u"4"_qs, u"9"_qs, u"cmb_Date_4"_qs},
        // Within the period's years, a date the calendar does not have (平成15年 is 2003).
        {{14, 4, 1, 16, 3, 31}, u"15"_qs, u"2"_qs, u"30"_qs, u"cmb_Date_4"_qs, noSuchDate},
        {{15, 4, 1, 16, 3, 31}, u"15"_qs, u"4"_qs, u"1"_qs, QString()},
    };
    for (const Case& c : cases) {
        const QString label = c.doneYear + u'/' + c.doneMonth + u'/' + c.doneDay;
        LedgerFixture f;
        f.setPeriod(c.period[0], c.period[1], c.period[2], c.period[3], c.period[4], c.period[5]);
        f.open();
        f.click(f.ui().cmd_Addnew);
        fillValidEntry(f, QStringLiteral("1"));
        f.type(f.ui().txt_Date[1], c.doneYear);
        Controls::setComboText(f.ui().cmb_Date[2], c.doneMonth);
        Controls::setComboText(f.ui().cmb_Date[4], c.doneDay);
        QColor shownWhileAsking;
        QWidget* marked = c.failsOn.isEmpty() ? nullptr : f.window->findChild<QWidget*>(c.failsOn);
        // The box's colour is taken at the moment the message box is shown, so the mark must be
        // set before asking and changed once the message is dismissed.
        f.dialogs.setOnInteraction([&](const DialogInteraction& i) {
            if (marked && i.kind == DialogInteraction::Kind::MessageBox)
                shownWhileAsking = Controls::background(marked);
        });
        f.dialogs.clearRecord();
        f.click(f.ui().cmd_Regist);
        if (c.failsOn.isEmpty()) {
            // Each assertion carries the date as its label, so a failure names its case.
            QVERIFY2(f.dataBytes().size() == 296, qPrintable(label));
            continue;
        }
        QVERIFY2(f.dialogs.lastMessageBox().text == (c.message.isEmpty() ? range : c.message),
                 qPrintable(label));
        QVERIFY2(f.dialogs.lastMessageBox().title == u"入力エラー"_qs, qPrintable(label));
        QVERIFY2(shownWhileAsking == QColor(221, 229, 167), qPrintable(label));
        QVERIFY2(Controls::background(marked) == QColor(241, 233, 245), qPrintable(label));
        QVERIFY2(f.dataBytes().isEmpty(), qPrintable(label));
    }
}

void TestLedgerRegistration::nonexistentCertificateDateIsRefused_data()
{
    QTest::addColumn<bool>("attached");
    QTest::addColumn<QStringList>("certificate"); // year, month, day
    QTest::addColumn<QString>("failsOn");         // empty: registered

    // One row per box of the certificate date (tst_entrychecks holds the calendar), and one
    // that passes.
    QTest::newRow("attached, 2月30日")
        << true << QStringList{u"15"_qs, u"2"_qs, u"30"_qs} << u"cmb_Date_5"_qs;
    QTest::newRow("attached, month 13")
        << true << QStringList{u"15"_qs, u"13"_qs, u"1"_qs} << u"cmb_Date_3"_qs;
    // Zeros are the certificate not submitted.
    QTest::newRow("not submitted") << false << QStringList{u"0"_qs, u"0"_qs, u"0"_qs} << QString();
}

void TestLedgerRegistration::nonexistentCertificateDateIsRefused()
{
    QFETCH(bool, attached);
    QFETCH(QStringList, certificate);
    QFETCH(QString, failsOn);

    LedgerFixture f;
    // The period spans 14 to 16, so year 15 is inside it and only the calendar can refuse the
    // date.
    f.setPeriod(14, 4, 1, 16, 3, 31);
    f.open();
    const LedgerWindowUi& ui = f.ui();
    f.click(ui.cmd_Addnew);
    fillValidEntry(f, QStringLiteral("1"));
    // Selected after fillValidEntry, so the attached rows replace its not-attached choice.
    selectOption(attached ? ui.opt_AppendLetter : ui.opt_NonAppendLetter);
    f.type(ui.txt_Date[2], certificate[0]);
    Controls::setComboText(ui.cmb_Date[3], certificate[1]);
    Controls::setComboText(ui.cmb_Date[5], certificate[2]);
    QWidget* marked = failsOn.isEmpty() ? nullptr : f.window->findChild<QWidget*>(failsOn);
    QColor shownWhileAsking;
    f.dialogs.setOnInteraction([&](const DialogInteraction& i) {
        if (marked && i.kind == DialogInteraction::Kind::MessageBox)
            shownWhileAsking = Controls::background(marked);
    });
    f.dialogs.clearRecord();
    f.click(ui.cmd_Regist);

    if (failsOn.isEmpty()) {
        QCOMPARE(f.dataBytes().size(), 296);
        return;
    }
    QCOMPARE(f.dialogs.lastMessageBox().text, QStringLiteral("日付が正しくありません。"));
    QCOMPARE(f.dialogs.lastMessageBox().title, QStringLiteral("入力エラー"));
    QCOMPARE(shownWhileAsking, QColor(221, 229, 167));
    QVERIFY(f.dataBytes().isEmpty());
    QVERIFY(f.backupBytes().isEmpty());
    // As in validation, an editable combo box's focus is looked up through its parent.
    QWidget* focused = QApplication::focusWidget();
    QVERIFY(focused);
    if (focused->objectName() != failsOn && focused->parentWidget())
        focused = focused->parentWidget();
    QCOMPARE(focused->objectName(), failsOn);
}

void TestLedgerRegistration::storedNonexistentDatesStillShow()
{
    // Files written before the check (or by other programs) may hold such dates: they open, show
    // and are amended like any other.
    LedgerFixture f;
    LedgerRecord odd = LedgerFixture::record(1, u"A"_qs);
    // A day 30 in month 2 and a certificate month 13, which the checks refuse on entry.
    odd.DoneMonth = 2;
    odd.DoneDay = 30;
    odd.ProxyMonth = 13;
    LedgerFixture::writeRecords(f.folder.dataFile(), {odd});
    LedgerFixture::writeRecords(f.folder.backupFile(), {odd});
    f.open();
    QCOMPARE(f.window->shown().count(), 1);
    QCOMPARE(f.ui().cmb_Date[2]->currentText(), QStringLiteral("2"));
    QCOMPARE(f.ui().cmb_Date[4]->currentText(), QStringLiteral("30"));
    // The list shows the stored date as it is, 平成15年2月30日.
    QCOMPARE(f.ui().MSFGrid->textMatrix(1, ListTexts::DoneDateColumn),
             QStringLiteral("平成15年2月30日"));
    f.type(f.ui().txt_Entrust_1, QStringLiteral("A2"));
    f.click(f.ui().cmd_Amend);
    // The amendment changes the name and writes the stored month and day back unchanged.
    QCOMPARE(f.dataBytes().mid(62, 3), QByteArray("A2 "));
    QCOMPARE(f.dataBytes().mid(168, 4).toHex(' '), QByteArray("02 00 1e 00"));
    QVERIFY(!f.dialogs.hasFailures());
}

void TestLedgerRegistration::referenceNumberInUseOrSkippingIsAsked_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("question"); // empty: none
    QTest::addColumn<int>("answer");

    // The proposal is 5 because four records exist; 3 is a live record's number, and 10 skips 5.
    const QString used = QStringLiteral("整理番号 3 は既に使われています。登録しますか。");
    const QString skips =
        QStringLiteral("整理番号 10 は次の番号 5 を飛ばしています。登録しますか。");
    QTest::newRow("the proposal") << u"5"_qs << QString() << 0;
    QTest::newRow("used, No") << u"3"_qs << used << DialogAnswer::No;
    QTest::newRow("used, Yes") << u"3"_qs << used << DialogAnswer::Yes;
    QTest::newRow("skipping, No") << u"10"_qs << skips << DialogAnswer::No;
    QTest::newRow("skipping, Yes") << u"10"_qs << skips << DialogAnswer::Yes;
    // A deleted record's number is free again; a gap below the proposal is filled silently.
    QTest::newRow("a deleted record's") << u"2"_qs << QString() << 0;
    QTest::newRow("below the first") << u"0"_qs << QString() << 0;
}

void TestLedgerRegistration::referenceNumberInUseOrSkippingIsAsked()
{
    QFETCH(QString, typed);
    QFETCH(QString, question);
    QFETCH(int, answer);

    LedgerFixture f;
    // Four records with record 2 deleted; the proposal counts records, deleted ones included, and
    // so is 5.
    f.writeLedger(LedgerFixture::ledger(4, {2}));
    f.open();
    const QByteArray data = f.dataBytes();
    const QByteArray history = f.backupBytes();
    f.click(f.ui().cmd_Addnew);
    QCOMPARE(f.ui().txt_TurnNum->text(), u"5"_qs);
    fillValidEntry(f, typed);
    f.dialogs.clearRecord();
    // An answer is queued only for rows that expect a question.
    if (!question.isEmpty())
        f.dialogs.queueAnswer(answer);
    f.click(f.ui().cmd_Regist);

    if (question.isEmpty()) {
        QVERIFY(f.dialogs.messageBoxes().isEmpty());
    } else {
        QCOMPARE(f.dialogs.sequence().first(), DialogInteraction::Kind::Beep);
        const DialogInteraction box = f.dialogs.messageBoxes().first();
        QCOMPARE(box.text, question);
        QCOMPARE(box.title, QStringLiteral("確認メッセージ"));
        QCOMPARE(box.buttons, Dialogs::Buttons::YesNoDefaultNo);
        QCOMPARE(box.icon, Dialogs::Icon::Warning);
    }
    // Answering No keeps the entry: nothing is written, focus returns to the number box and 登録
    // stays enabled.
    if (!question.isEmpty() && answer == DialogAnswer::No) {
        // Back to the number, nothing written, still a new entry.
        QCOMPARE(f.dataBytes(), data);
        QCOMPARE(f.backupBytes(), history);
        QCOMPARE(QApplication::focusWidget(), f.ui().txt_TurnNum);
        QVERIFY(f.ui().cmd_Regist->isEnabled());
        return;
    }
    QCOMPARE(f.dataBytes().size(), 5 * 296);
    // The fifth record starts at 4 * 296, and its first four bytes hold the typed number, e.g. 10.
    QCOMPARE(qFromLittleEndian<qint32>(f.dataBytes().constData() + 4 * 296), typed.toInt());
    QCOMPARE(f.backupBytes().size(), 5 * 296);
    QVERIFY(!f.dialogs.hasFailures());
}

void TestLedgerRegistration::amendOfADeletedRecordIsRefused()
{
    LedgerFixture f;
    f.writeLedger(LedgerFixture::ledger(3));
    f.open();
    const QByteArray history = f.backupBytes();
    // Deleted with 削　除: the panel shows the deleted record.
    f.dialogs.queueAnswer(DialogAnswer::Yes);
    f.dialogs.queueInput(u"2"_qs);
    f.click(f.ui().cmd_Delete);
    QCOMPARE(f.ui().txt_Delete->text(), u"1"_qs);
    const QByteArray data = f.dataBytes();

    f.dialogs.clearRecord();
    f.type(f.ui().txt_Entrust_1, QStringLiteral("B2"));
    f.click(f.ui().cmd_Amend);
    // The beep comes first, then the refusal; nothing else is asked.
    QCOMPARE(f.dialogs.sequence(),
             (QList<DialogInteraction::Kind>{DialogInteraction::Kind::Beep,
                                             DialogInteraction::Kind::MessageBox}));
    QCOMPARE(f.dialogs.lastMessageBox().text, QStringLiteral("削除されたデータは修正できません。"));
    QCOMPARE(f.dialogs.lastMessageBox().title, QStringLiteral("操作エラー"));
    // The history keeps the record, undeleted, for 全期間, its CSV and its print.
    QCOMPARE(f.dataBytes(), data);
    QCOMPARE(f.backupBytes(), history);
    f.click(f.ui().cmd_AllOpen);
    QCOMPARE(f.ui().MSFGrid->textMatrix(2, ListTexts::DeletedColumn), u"0"_qs);
    QVERIFY(!f.ui().MSFGrid->isRowShownHidden(2));

    // The store refuses it too, whoever asks.
    const StoreResult<LedgerStore::Written> amended =
        f.store.amendRecord(2, LedgerFixture::record(2, u"B3"_qs, 1), ReadMark());
    QVERIFY(!amended.ok());
    QCOMPARE(amended.reason(), QStringLiteral("削除されたデータは修正できません。"));
    QCOMPARE(f.dataBytes(), data);
    QCOMPARE(f.backupBytes(), history);
}

void TestLedgerRegistration::historyNeverTakesADeletionMark()
{
    // A record carrying the flag 1 (from a panel or any other caller) amends a live record: the
    // data file takes what it was given, the history keeps its own flag.
    LedgerFixture f;
    f.writeLedger(LedgerFixture::ledger(2));
    // Record 2 is live in both files, while the new record carries deletion flag 1.
    const StoreResult<LedgerStore::Written> amended =
        f.store.amendRecord(2, LedgerFixture::record(2, u"B2"_qs, 1), ReadMark());
    QVERIFY2(amended.ok(), qPrintable(amended.reason()));
    QCOMPARE(amended.value().backupRecord, 2);
    // The history's second record takes the new name, but its deletion flag bytes stay 0.
    QCOMPARE(f.backupBytes().mid(296 + 62, 3), QByteArray("B2 "));
    QCOMPARE(f.backupBytes().mid(296 + 4, 2).toHex(' '), QByteArray("00 00"));
}

void TestLedgerRegistration::printFollowsRegisterThenShow()
{
    LedgerFixture f;
    f.writeLedger(LedgerFixture::ledger(2));
    f.open();
    auto* print = f.window->findChild<QPushButton*>(u"cmd_Print"_qs);
    // Print follows the state of the window: disabled from 新規 through 登録, enabled again only after
    // 表示.
    QVERIFY(print->isEnabled());
    f.click(f.ui().cmd_Addnew);
    QVERIFY(!print->isEnabled());
    fillValidEntry(f, u"3"_qs);
    f.click(f.ui().cmd_Regist);
    QVERIFY(!print->isEnabled());
    f.click(f.ui().cmd_Show);
    QVERIFY(print->isEnabled());
}

void TestLedgerRegistration::individualClientStoresNoClosingMonth()
{
    LedgerFixture f;
    f.open();
    const LedgerWindowUi& ui = f.ui();
    f.click(ui.cmd_Addnew);
    fillValidEntry(f, QStringLiteral("1"));
    selectOption(ui.opt_Individual);
    QVERIFY(!ui.cmb_Date[1]->isEnabled());
    QCOMPARE(ui.cmb_Date[0]->currentText(), QStringLiteral("年分"));
    // The month box is disabled for an individual client; whatever it shows is not stored.
    Controls::setComboText(ui.cmb_Date[1], QStringLiteral("7")); // whatever the box shows
    f.click(ui.cmd_Regist);
    QCOMPARE(f.dataBytes().mid(92, 8).toHex(' '), QByteArray("00 00 ff ff 0f 00 00 00"));
    QCOMPARE(f.dataBytes().mid(100, 6), QByteArray("\x94\x4E\x95\xAA  "));

    f.click(ui.cmd_Show);
    Controls::setComboText(ui.cmb_Date[1], QStringLiteral("9"));
    f.type(ui.txt_Entrust_1, QStringLiteral("XYZ"));
    f.click(ui.cmd_Amend);
    // The amendment also ignores the 9 put in the disabled month box.
    QCOMPARE(f.dataBytes().mid(96, 4).toHex(' '), QByteArray("0f 00 00 00"));
    QCOMPARE(f.dataBytes().mid(62, 4), QByteArray("XYZ "));
    QCOMPARE(f.backupBytes(), f.dataBytes());
}

void TestLedgerRegistration::amendWritesTheShownRecord()
{
    LedgerFixture f;
    LedgerFixture::writeRecords(f.folder.dataFile(), {LedgerFixture::record(1, u"A"_qs),
                                                      LedgerFixture::record(2, u"B"_qs),
                                                      LedgerFixture::record(3, u"C"_qs)});
    LedgerFixture::writeRecords(f.folder.backupFile(), {LedgerFixture::record(1, u"A"_qs),
                                                        LedgerFixture::record(2, u"B"_qs),
                                                        LedgerFixture::record(3, u"C"_qs)});
    // Record 1 must come through every amendment below byte for byte.
    const QByteArray first = f.dataBytes().first(296);
    f.open();
    const LedgerWindowUi& ui = f.ui();
    f.click(ui.cmd_Last);
    QCOMPARE(f.window->shown().current(), 3);
    f.type(ui.txt_Entrust_1, QStringLiteral("C2"));
    f.click(ui.cmd_Amend);
    QCOMPARE(f.window->shown().current(), 1); // the list rebuild leaves the cursor at 1
    // Record 3 starts at 2 * 296, so its name is at 2 * 296 + 62.
    QCOMPARE(f.dataBytes().mid(2 * 296 + 62, 3), QByteArray("C2 "));
    QCOMPARE(f.dataBytes().first(296), first);

    // A second amendment still writes record 3, the one the panel shows.
    f.type(ui.txt_Entrust_1, QStringLiteral("C3"));
    f.click(ui.cmd_Amend);
    QCOMPARE(f.dataBytes().mid(2 * 296 + 62, 3), QByteArray("C3 "));
    QCOMPARE(f.dataBytes().first(296), first);
    QCOMPARE(f.backupBytes(), f.dataBytes());
    QCOMPARE(ui.MSFGrid->textMatrix(3, ListTexts::EntrustNameColumn),
             QStringLiteral("C3") + QString(28, u' '));

    // Register, show, amend: the registered record is the one written.
    registerAndShow(f, QStringLiteral("4"));
    f.type(ui.txt_Entrust_1, QStringLiteral("D2"));
    f.click(ui.cmd_Amend);
    QCOMPARE(f.dataBytes().mid(3 * 296 + 62, 3), QByteArray("D2 "));
    QCOMPARE(f.dataBytes().first(296), first);
    QCOMPARE(f.backupBytes(), f.dataBytes());

    // Every change the clerk made is in the change history, in order (kind, file, record: 修正
    // 2, 登録 1; data file 1, history file 2), each signed by the account the program runs as,
    // the last one holding the record as it is now.
    const ChangeFile::Checked changes = ChangeFile::check(bytesOf(f.folder.changesFile()));
    QVERIFY(changes.ok());
    QStringList made;
    for (const ChangeEntry& entry : changes.entries) {
        made << QStringLiteral("%1 %2 %3")
                    .arg(int(entry.kind))
                    .arg(int(entry.file))
                    .arg(entry.record);
        QCOMPARE(entry.user, ChangeAuthor::current().user);
    }
    QCOMPARE(made, (QStringList{u"2 1 3"_qs, u"2 2 3"_qs, u"2 1 3"_qs, u"2 2 3"_qs, u"1 1 4"_qs,
                                u"1 2 4"_qs, u"2 1 4"_qs, u"2 2 4"_qs}));
    // The last change, an amendment of record 4 in the history, holds the record as the data file
    // now has it.
    QCOMPARE(changes.entries.constLast().after, f.dataBytes().mid(3 * 296, 296));
}

void TestLedgerRegistration::amendFindsTheEngagementInTheHistory()
{
    // Two records of a closed period lie before the current period's in the history.
    LedgerFixture f;
    LedgerFixture::writeRecords(f.folder.dataFile(), {LedgerFixture::record(1, u"A"_qs),
                                                      LedgerFixture::record(2, u"B"_qs, 1)});
    // The history holds two records numbered 1 and 2 from a closed period before the current
    // period's 1 and 2, so a number alone does not find the record.
    LedgerFixture::writeRecords(f.folder.backupFile(), {LedgerFixture::record(1, u"OLD1"_qs),
                                                        LedgerFixture::record(2, u"OLD2"_qs),
                                                        LedgerFixture::record(1, u"A"_qs),
                                                        LedgerFixture::record(2, u"B"_qs)});
    const QByteArray history = f.backupBytes();
    f.open();
    f.type(f.ui().txt_Entrust_1, QStringLiteral("A2"));
    f.click(f.ui().cmd_Amend);
    QCOMPARE(f.dataBytes().mid(62, 3), QByteArray("A2 "));
    const QByteArray after = f.backupBytes();
    // Only the third history record, the current period's record 1, changes; the closed period's
    // records and the fourth stay as they were.
    QCOMPARE(after.first(2 * 296), history.first(2 * 296));
    QCOMPARE(after.mid(2 * 296 + 62, 3), QByteArray("A2 "));
    QCOMPARE(after.mid(3 * 296), history.mid(3 * 296));
    QVERIFY(f.dialogs.messageBoxes().isEmpty());
}

void TestLedgerRegistration::amendLeavesAnotherPeriodsRecordAlone()
{
    LedgerFixture f;
    LedgerFixture::writeRecords(f.folder.dataFile(), {LedgerFixture::record(1, u"A"_qs)});
    // The history holds only a record numbered 7, so no record matches the amended one.
    LedgerFixture::writeRecords(f.folder.backupFile(), {LedgerFixture::record(7, u"OTHER"_qs)});
    const QByteArray history = f.backupBytes();
    f.open();
    f.type(f.ui().txt_Entrust_1, QStringLiteral("A2"));
    f.click(f.ui().cmd_Amend);
    QCOMPARE(f.dataBytes().mid(62, 3), QByteArray("A2 "));
    // The data file is amended and the history left alone, with a message saying so.
    QCOMPARE(f.backupBytes(), history);
    QCOMPARE(
        f.dialogs.lastMessageBox().text,
        QStringLiteral(
            "全期間の履歴に同じ業務のレコードが見つからないため、履歴は修正されませんでした。"));
}

void TestLedgerRegistration::amendReportsAnUnreadableHistory()
{
    LedgerFixture f;
    LedgerFixture::writeRecords(f.folder.dataFile(), {LedgerFixture::record(1, u"A"_qs)});
    // A folder at the history's path makes the history unreadable.
    QVERIFY(QDir().mkpath(f.folder.backupFile())); // a folder where the history should be
    const QByteArray before = f.dataBytes();
    f.open();
    f.type(f.ui().txt_Entrust_1, QStringLiteral("A2"));
    f.click(f.ui().cmd_Amend);
    const DialogInteraction box = f.dialogs.lastMessageBox();
    QCOMPARE(box.title, QStringLiteral("操作エラー"));
    QVERIFY2(box.text.contains(QStringLiteral("Vandrel_Bup.dat")), qPrintable(box.text));
    // The amendment is refused entirely: the data file and the list keep the old name.
    QCOMPARE(f.dataBytes(), before);
    QCOMPARE(f.ui().MSFGrid->textMatrix(1, ListTexts::EntrustNameColumn),
             QStringLiteral("A") + QString(29, u' '));
}

void TestLedgerRegistration::amendKeepsStoredCheckValues()
{
    // A greyed check box (2) and a deleted flag, as files written elsewhere may hold them.
    LedgerFixture f;
    const LedgerRecord first = LedgerFixture::record(1, u"A"_qs);
    LedgerRecord second = LedgerFixture::record(2, u"B"_qs);
    // The first check value is 2, which the window shows as partly checked.
    second.Devision = {2, 0, 1};
    LedgerFixture::writeRecords(f.folder.dataFile(), {first, second});
    LedgerFixture::writeRecords(f.folder.backupFile(), {first, second});
    f.open();
    f.click(f.ui().cmd_Last);
    QCOMPARE(f.ui().chkDevision[0]->checkState(), Qt::PartiallyChecked);
    f.type(f.ui().txt_Entrust_1, QStringLiteral("B2"));
    f.click(f.ui().cmd_Amend);
    // The three check values come back as they were, the greyed one included, next to the new
    // name.
    QCOMPARE(f.dataBytes().mid(296 + 4, 8).toHex(' '), QByteArray("00 00 02 00 00 00 01 00"));
    QCOMPARE(f.dataBytes().mid(296 + 62, 3), QByteArray("B2 "));
    QCOMPARE(f.backupBytes(), f.dataBytes());
}

void TestLedgerRegistration::refusesCharactersTheFileCannotHold()
{
    LedgerFixture f;
    LedgerFixture::writeRecords(f.folder.dataFile(), {LedgerFixture::record(1, u"A"_qs)});
    LedgerFixture::writeRecords(f.folder.backupFile(), {LedgerFixture::record(1, u"A"_qs)});
    const QByteArray before = f.dataBytes();
    f.open();
    // A character the file's character set cannot hold; the message quotes it, and neither file
    // changes.
    f.type(f.ui().txt_Entrust_1, QStringLiteral("𠮷野家"));
    f.click(f.ui().cmd_Amend);
    DialogInteraction box = f.dialogs.lastMessageBox();
    QCOMPARE(box.title, QStringLiteral("入力エラー"));
    QVERIFY2(box.text.contains(QStringLiteral("𠮷")), qPrintable(box.text));
    QCOMPARE(f.dataBytes(), before);
    QCOMPARE(f.backupBytes(), before);

    f.click(f.ui().cmd_Addnew);
    fillValidEntry(f, QStringLiteral("2"));
    // The same holds for a registration, where the focus goes to the box holding the character.
    Controls::setMultiLineText(f.ui().txt_RemarksColumn, QStringLiteral("済😀"));
    f.click(f.ui().cmd_Regist);
    box = f.dialogs.lastMessageBox();
    QVERIFY2(box.text.contains(QStringLiteral("😀")), qPrintable(box.text));
    QCOMPARE(QApplication::focusWidget(), f.ui().txt_RemarksColumn);
    QCOMPARE(f.dataBytes(), before);
}

void TestLedgerRegistration::failedHistoryWriteTakesTheRegistrationBack()
{
#ifdef Q_OS_LINUX
    LedgerFixture f;
    QList<LedgerRecord> history;
    for (int i = 1; i <= 20; ++i)
        history << LedgerFixture::record(i, u"OLD"_qs);
    LedgerFixture::writeRecords(f.folder.backupFile(), history);
    const QByteArray backupBefore = f.backupBytes();
    f.open();
    f.click(f.ui().cmd_Addnew);
    fillValidEntry(f, QStringLiteral("1"));

    // The journal and the data file take their bytes; the longer history file hits the size
    // limit.
    {
        // Twenty history records already take 5920 bytes, past the 5000-byte limit, so the history
        // append fails while the journal and the 296-byte data write fit.
        const FileSizeLimit limit(5000);
        QVERIFY(limit.active());
        f.click(f.ui().cmd_Regist);
    }

    // The registration is taken back: the data file is empty again and the history unchanged.
    QCOMPARE(f.dataBytes().size(), 0);
    QCOMPARE(f.backupBytes(), backupBefore);
    const DialogInteraction box = f.dialogs.lastMessageBox();
    QCOMPARE(box.title, QStringLiteral("操作エラー"));
    QVERIFY2(box.text.contains(QStringLiteral("Vandrel_Bup.dat")), qPrintable(box.text));
    QVERIFY(f.ui().cmd_Regist->isEnabled()); // the entry is still there to register again
#else
    QSKIP("needs a file size limit");
#endif
}

void TestLedgerRegistration::fullLedgerIsRefused()
{
    LedgerFixture f;
    {
        QFile backup(f.folder.backupFile());
        QVERIFY(backup.open(QIODevice::WriteOnly));
        // A history of MaxRecords records leaves no room for one more.
        QVERIFY(backup.resize(qint64(LedgerFile::MaxRecords) * 296));
    }
    f.open();
    f.click(f.ui().cmd_Addnew);
    fillValidEntry(f, QStringLiteral("1"));
    f.dialogs.queueAnswer(DialogAnswer::No); // the history is not set aside
    f.click(f.ui().cmd_Regist);
    // The question names the limit and asks Yes or No; No writes nothing to the data file and
    // leaves the history at its full size.
    QVERIFY(f.dialogs.lastMessageBox().text.contains(QStringLiteral("32767")));
    QCOMPARE(f.dialogs.lastMessageBox().buttons, Dialogs::Buttons::YesNo);
    QCOMPARE(f.dataBytes().size(), 0);
    QCOMPARE(QFile(f.folder.backupFile()).size(), qint64(LedgerFile::MaxRecords) * 296);
}

void TestLedgerRegistration::cutOffRecordIsOfferedForRepair()
{
    LedgerFixture f;
    LedgerFixture::writeRecords(f.folder.dataFile(), {LedgerFixture::record(1, u"A"_qs)});
    LedgerFixture::writeRecords(f.folder.backupFile(), {LedgerFixture::record(1, u"A"_qs)});
    const QByteArray whole = f.dataBytes();
    {
        QFile data(f.folder.dataFile());
        QVERIFY(data.open(QIODevice::Append));
        data.write(QByteArray(100, 'x'));
    }
    f.open();
    // 396 bytes are one whole record plus 100 bytes; the count rounds down to 1.
    QCOMPARE(f.window->shown().count(), 1); // 396 bytes still count one record
    f.click(f.ui().cmd_Addnew);
    fillValidEntry(f, QStringLiteral("2"));

    // No: nothing is written, and the entry waits.
    f.dialogs.clearRecord();
    f.dialogs.queueAnswer(DialogAnswer::No);
    f.click(f.ui().cmd_Regist);
    const DialogInteraction question = f.dialogs.lastMessageBox();
    QCOMPARE(question.buttons, Dialogs::Buttons::YesNo);
    // The question gives the data file's path, its size 396, the 100 extra bytes and the fragment
    // file's name.
    QVERIFY2(question.text.contains(QDir::toNativeSeparators(f.folder.dataFile())) &&
                 question.text.contains(QStringLiteral("396")) &&
                 question.text.contains(QStringLiteral("100")) &&
                 question.text.contains(QStringLiteral("Vandrel01.dat.fragment-1")),
             qPrintable(question.text));
    QCOMPARE(f.dataBytes(), whole + QByteArray(100, 'x'));
    QCOMPARE(f.backupBytes(), whole);
    QVERIFY(f.ui().cmd_Regist->isEnabled());

    // Yes: the 100 bytes go to a file of their own, then the record is registered.
    f.dialogs.clearRecord();
    f.dialogs.queueAnswer(DialogAnswer::Yes);
    f.click(f.ui().cmd_Regist);
    // Yes moves the 100 bytes to the fragment file, then the new record follows the first whole
    // record at 296.
    const QString aside = f.folder.dataFile() + QStringLiteral(".fragment-1");
    QCOMPARE(bytesOf(aside), QByteArray(100, 'x'));
    QVERIFY2(f.dialogs.lastMessageBox().text.contains(QDir::toNativeSeparators(aside)),
             qPrintable(f.dialogs.lastMessageBox().text));
    QCOMPARE(f.dataBytes().size(), 592);
    QCOMPARE(f.dataBytes().first(296), whole);
    QCOMPARE(f.backupBytes(), f.dataBytes());
    QVERIFY(!f.ui().cmd_Regist->isEnabled());
    QVERIFY(!f.dialogs.hasFailures());
}

void TestLedgerRegistration::writeLeftByACrashIsSettledBeforeTheNextWrite()
{
    LedgerFixture f;
    LedgerFixture::writeRecords(f.folder.dataFile(), {LedgerFixture::record(1, u"A"_qs)});
    LedgerFixture::writeRecords(f.folder.backupFile(), {LedgerFixture::record(1, u"A"_qs)});
    f.open();
    // Another registration was cut off after the data file took part of its record (steps 0-3
    // write the journal, 4 is the data file's write).
    {
        // The plan fails step 4, the data file's write, with EIO after 200 bytes have gone out.
        const FailingDevice device(FailingDevice::Plan{4, 200, EIO, true});
        QVERIFY(!f.store.registerRecord({LedgerFixture::record(2, u"B"_qs)}).ok());
    }
    // The cut-off write leaves 200 bytes of record 2 after record 1.
    QCOMPARE(f.dataBytes().size(), 296 + 200);

    f.type(f.ui().txt_Entrust_1, QStringLiteral("A2"));
    f.dialogs.clearRecord();
    f.click(f.ui().cmd_Amend);
    const QList<DialogInteraction> boxes = f.dialogs.messageBoxes();
    QCOMPARE(boxes.size(), 1);
    // Before amending, the window finishes the interrupted registration from the journal and
    // reports it in one message.
    QCOMPARE(boxes[0].text,
             QStringLiteral("前回中断した登録（整理番号2）を、データファイル、全期間の"
                            "履歴ファイルと変更履歴に最後まで書き込んで完了しました。"));
    QCOMPARE(f.dataBytes().size(), 592);
    QCOMPARE(f.dataBytes().mid(62, 3), QByteArray("A2 "));
    QCOMPARE(f.dataBytes().mid(296 + 62, 2), QByteArray("B "));
    QCOMPARE(f.backupBytes(), f.dataBytes());
    // With the registration settled, the journal file is gone.
    QVERIFY(!QFile::exists(f.store.journalPath()));
}

void TestLedgerRegistration::fullHistoryIsSetAside()
{
    LedgerFixture f;
    const LedgerRecord first = LedgerFixture::record(1, u"A"_qs);
    LedgerFixture::writeRecords(f.folder.dataFile(), {first});
    {
        // Closed periods fill the history up to its last record, the current period's first.
        QFile backup(f.folder.backupFile());
        QVERIFY(backup.open(QIODevice::WriteOnly));
        QVERIFY(backup.resize(qint64(LedgerFile::MaxRecords - 1) * 296));
    }
    {
        QFile backup(f.folder.backupFile());
        QVERIFY(backup.open(QIODevice::Append));
        backup.write(f.dataBytes());
    }
    const QByteArray history = f.backupBytes();
    f.open();
    f.click(f.ui().cmd_Addnew);
    fillValidEntry(f, QStringLiteral("2"));

    // Cancelling the file dialog sets nothing aside and registers nothing.
    f.dialogs.queueAnswer(DialogAnswer::Yes);
    f.dialogs.queueFileCancelled();
    f.click(f.ui().cmd_Regist);
    QCOMPARE(f.backupBytes(), history);
    QCOMPARE(f.dataBytes().size(), 296);

    const QString aside = f.dir.filePath(QStringLiteral("history-H15.dat"));
    f.dialogs.clearRecord();
    f.dialogs.queueAnswer(DialogAnswer::Yes);
    f.dialogs.queueFileChosen(aside);
    // The full history is copied to the chosen file, and the new history holds the same two
    // records as the data file.
    f.click(f.ui().cmd_Regist);
    const QList<DialogInteraction> boxes = f.dialogs.messageBoxes();
    QCOMPARE(boxes.size(), 2);
    QVERIFY2(boxes[0].text.contains(QStringLiteral("32767")), qPrintable(boxes[0].text));
    QVERIFY2(boxes[1].text.contains(QDir::toNativeSeparators(aside)), qPrintable(boxes[1].text));
    QCOMPARE(f.dialogs.fileDialogs().size(), 1);
    QCOMPARE(bytesOf(aside), history);
    QCOMPARE(f.dataBytes().size(), 592);
    QCOMPARE(f.backupBytes(), f.dataBytes());

    // The amendment of the first record still finds it in the new history.
    f.click(f.ui().cmd_Show);
    f.click(f.ui().cmd_First);
    f.type(f.ui().txt_Entrust_1, QStringLiteral("A2"));
    f.click(f.ui().cmd_Amend);
    QCOMPARE(f.backupBytes().mid(62, 3), QByteArray("A2 "));
    QCOMPARE(f.backupBytes(), f.dataBytes());
    QVERIFY(!f.dialogs.hasFailures());
}

void TestLedgerRegistration::certificateQuestionOnLeavingTheDay()
{
    LedgerFixture f;
    f.open();
    const LedgerWindowUi& ui = f.ui();
    f.click(ui.cmd_Addnew);
    f.type(ui.txt_Date[1], QStringLiteral("15"));
    Controls::setComboText(ui.cmb_Date[2], QStringLiteral("4"));
    Controls::setComboText(ui.cmb_Date[4], QStringLiteral("20"));

    f.dialogs.clearRecord();
    f.dialogs.queueAnswer(DialogAnswer::Yes);
    // Leaving the processing day box with Tab raises the certificate question.
    ui.cmb_Date[4]->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(f.dialogs.messageBoxes().size(), 1);
    const DialogInteraction box = f.dialogs.lastMessageBox();
    QCOMPARE(box.text, QStringLiteral("税務代理権限証書を提出しましたか。"));
    QCOMPARE(box.title, QStringLiteral("税務代理権限証書の確認"));
    QCOMPARE(box.buttons, Dialogs::Buttons::YesNo);
    QCOMPARE(box.icon, Dialogs::Icon::Warning);
    // Yes copies the processing date 15/4/20 into the certificate date boxes.
    QCOMPARE(ui.txt_Date[2]->text(), QStringLiteral("15"));
    QCOMPARE(ui.cmb_Date[3]->currentText(), QStringLiteral("4"));
    QCOMPARE(ui.cmb_Date[5]->currentText(), QStringLiteral("20"));

    // Passing through again asks again; the second answer wins.
    f.dialogs.queueAnswer(DialogAnswer::No);
    ui.cmb_Date[4]->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(f.dialogs.messageBoxes().size(), 2);
    // No sets all three certificate boxes to 0, replacing the date copied by the first answer.
    QCOMPARE(ui.txt_Date[2]->text(), QStringLiteral("0"));
    QCOMPARE(ui.cmb_Date[3]->currentText(), QStringLiteral("0"));
    QCOMPARE(ui.cmb_Date[5]->currentText(), QStringLiteral("0"));
    QVERIFY(!f.dialogs.hasFailures());
}

void TestLedgerRegistration::closingAsksFirst()
{
    LedgerFixture f;
    LedgerFixture::writeRecords(f.folder.dataFile(), {LedgerFixture::record(1, u"A"_qs)});
    f.open();
    // unloaded is emitted only when the window really closes.
    QSignalSpy unloaded(f.window.get(), &LedgerWindow::unloaded);
    f.type(f.ui().txt_Entrust_1, QStringLiteral("typed"));

    f.dialogs.queueAnswer(DialogAnswer::No);
    // Answering No keeps the window open and the typed text in place.
    f.click(f.ui().cmd_Close);
    const DialogInteraction box = f.dialogs.lastMessageBox();
    QCOMPARE(box.text, QStringLiteral("画面を終了してもよろしいですか。\nDataを保存してない時は、「"
                                      "保存」ボタンを押して下さい。"));
    QCOMPARE(box.title, QStringLiteral("操作確認"));
    QCOMPARE(box.buttons, Dialogs::Buttons::YesNo);
    QCOMPARE(f.dialogs.sequence().first(), DialogInteraction::Kind::Beep);
    QVERIFY(f.window->isVisible());
    QCOMPARE(f.ui().txt_Entrust_1->text(), QStringLiteral("typed"));
    QCOMPARE(unloaded.count(), 0);

    f.dialogs.queueAnswer(DialogAnswer::Yes);
    f.window->close(); // the close box asks the same question
    QCOMPARE(f.dialogs.messageBoxes().size(), 2);
    QVERIFY(!f.window->isVisible());
    // The close box asks the same question; Yes closes the window and emits unloaded once.
    QCOMPARE(unloaded.count(), 1);
}

QTEST_MAIN(TestLedgerRegistration)
#include "tst_ledgerregistration.moc"
