#include "gui/platform/DialogAnswer.h"
#include "gui/platform/QtDialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

// What can be checked without a user: a modal box is only shown with a key already on its way
// to it, so a test never waits.
class TestQtDialogs final : public QObject {
    Q_OBJECT

private slots:
    void filterBecomesQtNameFilters_data();
    void filterBecomesQtNameFilters();
    void qtReadsOnePatternPerFilter();
    void keysAnswerAsTheDefaultsSay_data();
    void keysAnswerAsTheDefaultsSay();
};

void TestQtDialogs::filterBecomesQtNameFilters_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("csv") << u"csvﾃﾞｰﾀ(*.csv)|*.csv"_s << QStringList{u"csvﾃﾞｰﾀ(*.csv) (*.csv)"_s};
    QTest::newRow("dat") << u"datﾃﾞｰﾀ(*.dat)|*.dat"_s << QStringList{u"datﾃﾞｰﾀ(*.dat) (*.dat)"_s};
    QTest::newRow("two pairs") << u"a|*.a|all|*.*"_s << QStringList{u"a (*.a)"_s, u"all (*.*)"_s};
    QTest::newRow("several patterns")
        << u"text|*.txt;*.csv"_s << QStringList{u"text (*.txt *.csv)"_s};
    QTest::newRow("pattern missing") << u"any"_s << QStringList{u"any (*)"_s};
    QTest::newRow("empty") << QString() << QStringList();
}

void TestQtDialogs::filterBecomesQtNameFilters()
{
    QFETCH(QString, filter);
    QFETCH(QStringList, expected);
    QCOMPARE(QtDialogs::toQtNameFilters(filter), expected);
}

void TestQtDialogs::qtReadsOnePatternPerFilter()
{
    // A dialog that is never shown: Qt still hands the patterns it read to its file model, and
    // its list of file types shows the description as written.
    QFileDialog dialog;
    QtDialogs::configure(dialog,
                         FileDialogRequest{u"Dataの保存"_s, u"csvﾃﾞｰﾀ(*.csv)|*.csv"_s, QString()},
                         QtDialogs::Mode::Save);
    QCOMPARE(dialog.windowTitle(), u"Dataの保存"_s);
    QCOMPARE(dialog.nameFilters().size(), 1);
    auto* model = dialog.findChild<QFileSystemModel*>();
    QVERIFY(model);
    QCOMPARE(model->nameFilters(), QStringList{u"*.csv"_s});
    auto* types = dialog.findChild<QComboBox*>(u"fileTypeCombo"_s);
    QVERIFY(types);
    QCOMPARE(types->count(), 1);
    QCOMPARE(types->itemText(0), u"csvﾃﾞｰﾀ(*.csv)"_s);
}

void TestQtDialogs::keysAnswerAsTheDefaultsSay_data()
{
    QTest::addColumn<Dialogs::Buttons>("buttons");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("answer");
    QTest::newRow("Enter on a question")
        << Dialogs::Buttons::YesNo << int(Qt::Key_Return) << DialogAnswer::Yes;
    // Before a file is replaced or an unusual number kept, a hurried Enter does not consent.
    QTest::newRow("Enter where No is the default")
        << Dialogs::Buttons::YesNoDefaultNo << int(Qt::Key_Return) << DialogAnswer::No;
    QTest::newRow("Escape where No is the default")
        << Dialogs::Buttons::YesNoDefaultNo << int(Qt::Key_Escape) << DialogAnswer::No;
}

void TestQtDialogs::keysAnswerAsTheDefaultsSay()
{
    QFETCH(Dialogs::Buttons, buttons);
    QFETCH(int, key);
    QFETCH(int, answer);

    // The key goes to the box as soon as it is up; should it never come up, nothing waits.
    bool pressed = false;
    QTimer keys;
    keys.setInterval(10);
    connect(&keys, &QTimer::timeout, this, [&pressed, &keys, key] {
        if (QWidget* box = QApplication::activeModalWidget()) {
            keys.stop();
            QTest::keyClick(box, Qt::Key(key));
            pressed = true;
        }
    });
    keys.start();
    QtDialogs dialogs;
    const int result = dialogs.messageBox(nullptr, u"「x.csv」は既にあります。置き換えますか。"_s,
                                          buttons, Dialogs::Icon::Warning, u"操作確認"_s);
    QVERIFY(pressed);
    QCOMPARE(result, answer);
}

QTEST_MAIN(TestQtDialogs)
#include "tst_qtdialogs.moc"
