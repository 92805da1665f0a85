#include "support/LedgerFixture.h"

#include "gui/platform/Controls.h"
#include "gui/platform/FormColors.h"
#include "gui/platform/ListGridModel.h"
#include "gui/startup/ProgressWindow.h"

#include <QProgressBar>

using namespace Qt::Literals::StringLiterals;
using Kind = DialogInteraction::Kind;

namespace {

const QColor SearchMark(152, 199, 235);
const QColor RefreshMark(152, 199, 236);
const QColor White(255, 255, 255);

QList<int> range(int first, int last)
{
    QList<int> rows;
    for (int row = first; row <= last; ++row)
        rows << row;
    return rows;
}

// What the progress window showed: the bar when it appeared and when it went, whether it was
// painted in between, and the command buttons (印刷 too) while it was up.
struct ProgressWatch final : QObject {
    struct Seen {
        int maximum;
        int value;
    };
    QList<Seen> shown;
    QList<Seen> hidden;
    QList<int> paintsBeforeHidden;
    QList<bool> anyCommandEnabled;
    int paints = 0;
    const LedgerFixture* f = nullptr;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            for (QObject* o = watched; o != nullptr; o = o->parent()) {
                if (qobject_cast<ProgressWindow*>(o) != nullptr)
                    ++paints;
            }
        }
        auto* window = qobject_cast<ProgressWindow*>(watched);
        if (window != nullptr && (event->type() == QEvent::Show || event->type() == QEvent::Hide)) {
            const Seen seen{window->ProBar()->maximum(), window->ProBar()->value()};
            if (event->type() == QEvent::Show) {
                shown << seen;
                paints = 0;
                bool any = false;
                for (const QPushButton* button : f->window->findChildren<QPushButton*>())
                    any =
                        any || (button->objectName().startsWith(u"cmd_"_s) && button->isEnabled());
                anyCommandEnabled << any;
            } else {
                hidden << seen;
                paintsBeforeHidden << paints;
            }
        }
        return false;
    }
};

} // namespace

class TestLedgerSearch final : public QObject {
    Q_OBJECT

private slots:
    void marksTheRange();
    void quickMarkingShowsNoProgressWindow();
    void marksFromTheFirstReferenceNumber();
    void refusals_data();
    void refusals();
    void findWithClosedBoxesDoesNothing();
    void emptyLedgerRefusesTheAppointment();
};

void TestLedgerSearch::marksTheRange()
{
    LedgerFixture f;
    LedgerFixture::writeRecords(f.folder.dataFile(), LedgerFixture::ledger(10, {4}));
    f.open();
    const LedgerWindowUi& ui = f.ui();
    QMap<QString, QString> buttons = f.buttonStates();
    QVERIFY(!ui.txt_find[0]->isEnabled() && !ui.txt_find[1]->isEnabled());

    // 検索指定: the boxes open, white and empty, the focus in the first.
    f.click(ui.cmd_FindAppoint);
    for (QLineEdit* box : ui.txt_find) {
        QVERIFY(box->isEnabled());
        QVERIFY(box->text().isEmpty());
        QCOMPARE(Controls::background(box), White);
    }
    QCOMPARE(QApplication::focusWidget(), ui.txt_find[0]);
    buttons[u"cmd_FindAppoint"_s] = u"disabled hidden"_s;
    buttons[u"cmd_Cancel"_s] = u"disabled shown"_s;
    buttons[u"cmd_Find"_s] = u"enabled shown"_s;
    QCOMPARE(f.buttonStates(), buttons);

    // The progress window is shown at once here, as for a marking that takes its time.
    f.window->setProgressDelay(0);
    ProgressWatch watch;
    watch.f = &f;
    qApp->installEventFilter(&watch);
    f.type(ui.txt_find[0], u"3"_s);
    f.type(ui.txt_find[1], u"5"_s);
    f.click(ui.cmd_Find);
    qApp->removeEventFilter(&watch);

    // Every cell of rows 3 to 5, the hidden deleted row 4 too; every other row white.
    QCOMPARE(f.rowsIn(SearchMark), range(3, 5));
    QCOMPARE(f.rowsIn(White), (QList<int>{1, 2, 6, 7, 8, 9, 10}));
    QVERIFY(ui.MSFGrid->isRowShownHidden(4));
    // The progress window came, was painted and went; its bar ran over the 45 cells of the
    // range, and no command could be pressed meanwhile.
    QCOMPARE(watch.shown.size(), 1);
    QCOMPARE(watch.shown[0].value, 0);
    QCOMPARE(watch.anyCommandEnabled, QList<bool>{false});
    QCOMPARE(watch.hidden.size(), 1);
    QVERIFY(watch.paintsBeforeHidden[0] > 0);
    QCOMPARE(watch.hidden[0].maximum, 45);
    QCOMPARE(watch.hidden[0].value, 45);
    QVERIFY(f.dialogs.interactions().isEmpty());

    // After 検　索: the boxes closed, grey and empty; only 解　除 of the three.
    for (QLineEdit* box : ui.txt_find) {
        QVERIFY(!box->isEnabled());
        QVERIFY(box->text().isEmpty());
        QCOMPARE(Controls::background(box), FormColors::Find);
    }
    buttons[u"cmd_Find"_s] = u"disabled shown"_s;
    buttons[u"cmd_Cancel"_s] = u"enabled shown"_s;
    QCOMPARE(f.buttonStates(), buttons);
    QCOMPARE(QApplication::focusWidget(), ui.cmd_Cancel);
    // The search moves nothing.
    QCOMPARE(f.window->shown().current(), 1);
    QCOMPARE(ui.txt_TurnNum->text(), u"1"_s);

    // 解　除: only the first live row is marked again.
    f.click(ui.cmd_Cancel);
    QCOMPARE(f.rowsIn(RefreshMark), QList<int>{1});
    QCOMPARE(f.rowsIn(SearchMark), QList<int>{});
    buttons[u"cmd_Cancel"_s] = u"disabled hidden"_s;
    buttons[u"cmd_FindAppoint"_s] = u"enabled shown"_s;
    QCOMPARE(f.buttonStates(), buttons);

    // A second search gets a fresh progress window whose bar starts at 0.
    qApp->installEventFilter(&watch);
    f.click(ui.cmd_FindAppoint);
    f.type(ui.txt_find[0], u"10"_s);
    f.type(ui.txt_find[1], u"10"_s);
    f.click(ui.cmd_Find);
    qApp->removeEventFilter(&watch);
    QCOMPARE(watch.shown.size(), 2);
    QCOMPARE(watch.shown[1].value, 0);
    QCOMPARE(watch.hidden[1].maximum, 15);
    QCOMPARE(watch.hidden[1].value, 15);
    QCOMPARE(f.rowsIn(SearchMark), QList<int>{10});
}

void TestLedgerSearch::quickMarkingShowsNoProgressWindow()
{
    LedgerFixture f;
    LedgerFixture::writeRecords(f.folder.dataFile(), LedgerFixture::ledger(10));
    f.open();
    const QMap<QString, QString> buttons = f.buttonStates();
    ProgressWatch watch;
    watch.f = &f;
    f.click(f.ui().cmd_FindAppoint);
    f.type(f.ui().txt_find[0], u"1"_s);
    f.type(f.ui().txt_find[1], u"10"_s);
    qApp->installEventFilter(&watch);
    f.click(f.ui().cmd_Find);
    qApp->removeEventFilter(&watch);
    // Ten rows are marked within a glance: no window flashes up unpainted.
    QCOMPARE(f.rowsIn(SearchMark), range(1, 10));
    QVERIFY(watch.shown.isEmpty());
    // 印刷 comes back with the others.
    QCOMPARE(f.buttonStates()[u"cmd_Print"_s], buttons[u"cmd_Print"_s]);
}

void TestLedgerSearch::marksFromTheFirstReferenceNumber()
{
    LedgerFixture f;
    LedgerFixture::writeRecords(f.folder.dataFile(), LedgerFixture::ledger(10, {}, 101));
    f.open();
    f.click(f.ui().cmd_FindAppoint);
    f.type(f.ui().txt_find[0], u"101"_s);
    f.type(f.ui().txt_find[1], u"101"_s);
    f.click(f.ui().cmd_Find);
    QCOMPARE(f.rowsIn(SearchMark), QList<int>{1});
    QCOMPARE(f.rowsIn(White), range(2, 10));
}

void TestLedgerSearch::refusals_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<int>("box");
    QTest::newRow("both empty") << QString() << QString() << 0;
    QTest::newRow("last empty") << u"3"_s << QString() << 1;
    QTest::newRow("not a number") << u"abc"_s << u"5"_s << 0;
    QTest::newRow("a fraction") << u"3"_s << u"4.5"_s << 1;
    QTest::newRow("below the list") << u"0"_s << u"5"_s << 0;
    QTest::newRow("above the list") << u"3"_s << u"11"_s << 1;
    QTest::newRow("first above the last") << u"8"_s << u"3"_s << 1;
}

void TestLedgerSearch::refusals()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(int, box);

    LedgerFixture f;
    LedgerFixture::writeRecords(f.folder.dataFile(), LedgerFixture::ledger(10));
    f.open();
    const LedgerWindowUi& ui = f.ui();
    f.click(ui.cmd_FindAppoint);
    const QMap<QString, QString> appointed = f.buttonStates();
    f.type(ui.txt_find[0], from);
    f.type(ui.txt_find[1], to);
    QLineEdit* atFault = ui.txt_find[static_cast<size_t>(box)];
    QColor whileShown;
    f.dialogs.setOnInteraction([&](const DialogInteraction& interaction) {
        if (interaction.kind == Kind::MessageBox)
            whileShown = Controls::background(atFault);
    });
    f.dialogs.clearRecord();

    f.click(ui.cmd_Find);
    QCOMPARE(f.dialogs.sequence(), (QList<Kind>{Kind::Beep, Kind::MessageBox}));
    const DialogInteraction message = f.dialogs.lastMessageBox();
    QCOMPARE(message.text, u"範囲外の数字が入力されました。"_s);
    QCOMPARE(message.title, u"入力エラー"_s);
    QCOMPARE(message.icon, Dialogs::Icon::Warning);
    QCOMPARE(whileShown, FormColors::Marking);

    // Nothing is coloured; the boxes stay open with what was typed, the one at fault white again
    // and focused, and the buttons as after 検索指定.
    QCOMPARE(f.rowsIn(RefreshMark), QList<int>{1});
    QCOMPARE(f.rowsIn(SearchMark), QList<int>{});
    QCOMPARE(ui.txt_find[0]->text(), from);
    QCOMPARE(ui.txt_find[1]->text(), to);
    QVERIFY(ui.txt_find[0]->isEnabled() && ui.txt_find[1]->isEnabled());
    QCOMPARE(Controls::background(atFault), White);
    QCOMPARE(QApplication::focusWidget(), atFault);
    QCOMPARE(f.buttonStates(), appointed);
}

void TestLedgerSearch::findWithClosedBoxesDoesNothing()
{
    LedgerFixture f;
    LedgerFixture::writeRecords(f.folder.dataFile(), LedgerFixture::ledger(10));
    f.open();
    // 表示 enables 検　索 while the boxes stay closed.
    f.click(f.ui().cmd_Show);
    QVERIFY(f.ui().cmd_Find->isEnabled());
    QVERIFY(!f.ui().txt_find[0]->isEnabled());
    const QMap<QString, QString> buttons = f.buttonStates();
    f.dialogs.clearRecord();

    f.click(f.ui().cmd_Find);
    QVERIFY(f.dialogs.interactions().isEmpty());
    QCOMPARE(f.rowsIn(RefreshMark), QList<int>{1});
    QCOMPARE(f.buttonStates(), buttons);
}

void TestLedgerSearch::emptyLedgerRefusesTheAppointment()
{
    LedgerFixture f;
    f.open();
    f.click(f.ui().cmd_FindAppoint);
    QCOMPARE(f.dialogs.lastMessageBox().text, u"１件も登録されていません。"_s);
    QVERIFY(!f.ui().txt_find[0]->isEnabled());
    QVERIFY(!f.ui().cmd_FindAppoint->isHidden());
}

QTEST_MAIN(TestLedgerSearch)
#include "tst_ledgersearch.moc"
