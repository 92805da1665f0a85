#include "gui/platform/QtDialogs.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QTest>

using namespace Qt::StringLiterals;

// Only what can be checked without a modal window: a test must never wait for a user.
class TestQtDialogs final : public QObject {
    Q_OBJECT

private slots:
    void filterBecomesQtNameFilters_data();
    void filterBecomesQtNameFilters();
    void qtReadsOnePatternPerFilter();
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

QTEST_MAIN(TestQtDialogs)
#include "tst_qtdialogs.moc"
