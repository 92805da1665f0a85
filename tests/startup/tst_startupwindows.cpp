/*
 * Checks the three startup windows against the sizes, positions, colours, fonts and captions they
 * are expected to have, and how each behaves across load and close. The intro window is loaded,
 * grabbed, and then closed by its button or its close box, to check the order of its unloaded and
 * started signals. The browser window is built from a HelpPage, either a small manual that
 * fixtureManual writes into a temporary folder or the manual kept with the sources. Its link
 * handling is driven by emitting the viewer's anchorClicked directly. The progress window is
 * loaded twice to see that its bar starts again from zero.
 */
#include "core/startup/HelpPage.h"
#include "gui/startup/AppResources.h"
#include "gui/startup/PreviewWindow.h"
#include "gui/startup/ProgressWindow.h"
#include "gui/startup/WebBrowserWindow.h"
#include "support/FileBytes.h"

#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>

using namespace Qt::StringLiterals;

namespace {

// A small manual of two pages with a link to each kind of place a link can lead.
HelpPage fixtureManual(const QTemporaryDir& dir)
{
    // Only the help folder is created here; the bin path handed to HelpPage::locate is left
    // absent.
    const QString folder = dir.filePath(u"help"_s);
    QDir().mkpath(folder);
    // The first page has one link of each kind the browser must handle: another local page, an
    // external URL, a local page that does not exist, and an in-page anchor. Each page has a title
    // that the window caption is expected to take.
    const bool written =
        writeBytes(folder + u"/index.html"_s,
                   u"<html><head><meta charset=\"utf-8\"><title>テストの説明書</title></head><body>"
                   "<p>最初のページ</p>"
                   "<p><a href=\"second.html\">次</a> <a href=\"https://example.invalid/\">外</a> "
                   "<a href=\"missing.html\">無</a> <a href=\"#end\">末尾</a></p>"
                   "<p><a name=\"end\"></a>おわり</p></body></html>"_s.toUtf8()) &&
        writeBytes(folder + u"/second.html"_s,
                   u"<html><head><meta charset=\"utf-8\"><title>二ページ目</title></head>"
                   "<body><p>二番目のページ</p></body></html>"_s.toUtf8());
    // qFail records a failure without leaving this helper, so a HelpPage is still located and
    // returned.
    if (!written)
        QTest::qFail("the test's manual could not be written", __FILE__, __LINE__);
    return HelpPage::locate(dir.filePath(u"bin"_s), folder);
}

// Reads the background from the window's palette, which the layout checks compare with fixed RGB
// values.
QColor windowColor(const QWidget& window)
{
    return window.palette().color(QPalette::Window);
}

} // namespace

// QtTest runs the private slots in the order they are declared, each on its own window object;
// previewUnloads runs once for each row of previewUnloads_data.
class TestStartupWindows final : public QObject {
    Q_OBJECT

private slots:
    void previewLayout();
    void previewDrawsThePictureFromTheTopLeft();
    void previewUnloads_data();
    void previewUnloads();
    void previewIsNotShownAgain();

    void browserShowsTheManual();
    void browserFollowsOnlyLocalLinks();
    void browserNotesAMissingManual();
    void browserShowsOurOwnManual();

    void progressWindowLayout();
    void progressBarStartsAtZeroOnEveryLoad();
};

void TestStartupWindows::previewLayout()
{
    PreviewWindow window;
    window.load();
    QCOMPARE(window.objectName(), u"frmPreview"_s);
    // The sizes here are twips divided by 15, the twips in one pixel at 96 dots per inch: 15240 /
    // 15 = 1016 and 11115 / 15 = 741.
    QCOMPARE(window.size(), QSize(1016, 741)); // 15240 x 11115 twips
    // Equal minimum and maximum sizes leave the user no way to resize the window.
    QCOMPARE(window.minimumSize(), window.maximumSize());

    QPushButton* start = window.cmd_Start();
    QCOMPARE(start->objectName(), u"cmd_Start"_s);
    // 12795 / 15 = 853 and 9415 / 15 = 627.67, which becomes 627, so positions are cut down rather
    // than rounded; 800 / 15 = 53.33 gives 53 the same way.
    QCOMPARE(start->geometry(), QRect(853, 627, 100, 53)); // 12795, 9415, 1500, 800 twips
    QCOMPARE(start->text(), u"スタート"_s);
    const QFont font = start->font();
    QCOMPARE(font.families().value(0), u"ＭＳ Ｐゴシック"_s);
    // The first family is the one asked for, and the second must also be listed as a fallback.
    QVERIFY(font.families().contains(u"Noto Sans CJK JP"_s));
    QCOMPARE(font.pointSize(), 18);
    QVERIFY(font.italic());
    QCOMPARE(font.weight(), QFont::Normal);
    QVERIFY(start->isVisible());

    // The picture is 1024 x 768, larger than the 1016 x 741 window, so its right and bottom edges
    // are cut off.
    QCOMPARE(window.picture().size(), QSize(1024, 768));
    // Both pictures travel inside the program.
    QVERIFY(AppResources::introPicture().startsWith(u':'));
    QCOMPARE(QImage(AppResources::introPicture()).size(), QSize(1024, 768));
    // The application icon holds a single 256 x 256 image.
    QCOMPARE(AppResources::applicationIcon().availableSizes(), QList<QSize>{QSize(256, 256)});
}

void TestStartupWindows::previewDrawsThePictureFromTheTopLeft()
{
    PreviewWindow window;
    window.load();
    // Both images are converted to RGB32 so that pixels compare equal whatever formats the pixmap
    // and the grab came in.
    const QImage picture = window.picture().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage shown = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shown.size(), QSize(1016, 741));
    // Unscaled and unmoved: the window's pixels are the picture's, up to its cut edges. The
    // points avoid the start button.
    const QList<QPoint> points{{0, 0},      {507, 370}, {1015, 0},  {0, 740},
                               {1015, 740}, {700, 700}, {1015, 500}};
    // The points are the window's four corners, a point near its centre and two more; a scaled or
    // shifted picture would differ at the far corners.
    for (const QPoint& point : points)
        QVERIFY2(shown.pixel(point) == picture.pixel(point),
                 qPrintable(u"%1,%2"_s.arg(point.x()).arg(point.y())));
}

void TestStartupWindows::previewUnloads_data()
{
    QTest::addColumn<bool>("byButton");
    // The two rows cover the two ways the intro window can be taken down.
    QTest::newRow("start button") << true;
    QTest::newRow("close box") << false;
}

void TestStartupWindows::previewUnloads()
{
    QFETCH(bool, byButton);
    PreviewWindow window;
    window.load();
    // Waiting for exposure makes the click and the close act on a window that is really on screen.
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QStringList order;
    // The two handlers record the order in which the signals arrive.
    connect(&window, &PreviewWindow::unloaded, this, [&] {
        // The windows that follow open while the intro window is still up, so the run never
        // passes through a moment without a window.
        QVERIFY(window.isVisible());
        order << u"unloaded"_s;
    });
    connect(&window, &PreviewWindow::started, this, [&] {
        // started must arrive only after the window is already hidden.
        QVERIFY(!window.isVisible());
        order << u"started"_s;
    });

    // The close box gives unloaded but no started, so only the start button leads on into the
    // program.
    if (byButton)
        QTest::mouseClick(window.cmd_Start(), Qt::LeftButton);
    else
        QVERIFY(window.close());

    QVERIFY(!window.isVisible());
    QVERIFY(window.isUnloaded());
    const QStringList expected =
        byButton ? QStringList{u"unloaded"_s, u"started"_s} : QStringList{u"unloaded"_s};
    QCOMPARE(order, expected);
}

void TestStartupWindows::previewIsNotShownAgain()
{
    PreviewWindow window;
    QSignalSpy unloaded(&window, &PreviewWindow::unloaded);
    window.load();
    window.close();
    window.load();
    // A second load after the window was unloaded does not show it again, and the spy counts a
    // single unloaded for both closes.
    QVERIFY(!window.isVisible());
    window.close();
    QCOMPARE(unloaded.count(), 1);
}

void TestStartupWindows::browserShowsTheManual()
{
    QTemporaryDir dir;
    WebBrowserWindow window(fixtureManual(dir));
    window.load();

    QCOMPARE(window.objectName(), u"frmWebB"_s);
    QVERIFY(window.isVisible());
    // 12150 / 15 = 810 and 10560 / 15 = 704.
    QCOMPARE(window.size(), QSize(810, 704)); // 12150 x 10560 twips
    QCOMPARE(windowColor(window), QColor(169, 177, 192));
    QCOMPARE(window.WebB()->objectName(), u"WebB"_s);
    // The twips divided by 15 give 40, 32, 729 and 625.
    QCOMPARE(window.WebB()->geometry(), QRect(40, 32, 729, 625)); // 600, 480, 10935, 9375
    // With external links left off, the viewer leaves every link to the window's own handling.
    QVERIFY(!window.WebB()->openExternalLinks());
    QVERIFY(!window.showsMissingNote());
    QVERIFY(window.WebB()->toPlainText().contains(u"最初のページ"_s));
    // The caption comes from the title element of the page shown.
    QCOMPARE(window.windowTitle(), u"テストの説明書"_s);
}

void TestStartupWindows::browserFollowsOnlyLocalLinks()
{
    QTemporaryDir dir;
    WebBrowserWindow window(fixtureManual(dir));
    window.load();
    // Emitting anchorClicked directly drives the window's link handling the way a click would.
    QTextBrowser* viewer = window.WebB();
    const QUrl start = viewer->source();

    emit viewer->anchorClicked(QUrl(u"https://example.invalid/"_s));
    // An external link leaves the viewer on the page it was on.
    QCOMPARE(viewer->source(), start);
    emit viewer->anchorClicked(QUrl(u"missing.html"_s));
    // A local page that does not exist also leaves the page as it was.
    QCOMPARE(viewer->source(), start);
    emit viewer->anchorClicked(QUrl(u"#end"_s));
    // An in-page anchor may add a fragment to the source, so the source is compared without it,
    // and the text must still be that of the first page.
    QCOMPARE(viewer->source().adjusted(QUrl::RemoveFragment), start);
    QVERIFY(viewer->toPlainText().contains(u"最初のページ"_s));

    // Only a local page that exists moves the viewer.
    emit viewer->anchorClicked(QUrl(u"second.html"_s));
    QCOMPARE(viewer->source().fileName(), u"second.html"_s);
    QVERIFY(viewer->toPlainText().contains(u"二番目のページ"_s));
    // The caption names the page shown.
    QCOMPARE(window.windowTitle(), u"二ページ目"_s);
}

void TestStartupWindows::browserNotesAMissingManual()
{
    QTemporaryDir dir;
    // The help folder named here is never created, so locate reports the manual as not found.
    const HelpPage nowhere = HelpPage::locate(dir.filePath(u"bin"_s), dir.filePath(u"none"_s));
    QVERIFY(!nowhere.found());
    WebBrowserWindow window(nowhere);
    window.load();
    QVERIFY(window.isVisible());
    QVERIFY(window.showsMissingNote());
    const QString shown = window.WebB()->toPlainText();
    QVERIFY2(shown.contains(u"操作説明書（index.html）が見つかりません。"_s), qPrintable(shown));
    // The note names the folder it searched, written with the platform's path separators.
    QVERIFY(shown.contains(QDir::toNativeSeparators(dir.filePath(u"none"_s))));
    QCOMPARE(window.windowTitle(), u"ミルトナ 操作説明書（見つかりません）"_s);

    // A manual that disappears after it was found gets the same note.
    QTemporaryDir other;
    const HelpPage found = fixtureManual(other);
    // Removing the file after locate found it checks that load looks for the file again instead of
    // relying on found().
    QVERIFY(QFile::remove(found.path()));
    WebBrowserWindow vanished(found);
    vanished.load();
    QVERIFY(vanished.showsMissingNote());
}

void TestStartupWindows::browserShowsOurOwnManual()
{
    // The manual's folder comes from a compile-time definition, and the bin path given is
    // /nonexistent.
    const HelpPage manual =
        HelpPage::locate(u"/nonexistent"_s, QStringLiteral(MILTONA_HELP_SOURCE));
    QVERIFY(manual.found());
    WebBrowserWindow window(manual);
    window.load();
    QVERIFY(!window.showsMissingNote());
    QCOMPARE(window.windowTitle(), u"ミルトナ 操作説明書"_s);
    const QString text = window.WebB()->toPlainText();
    // The manual covers what an office needs to work with the program on its own.
    const QStringList topics{u"スタート"_s,
                             u"事務所登録画面"_s,
                             u"保存"_s,
                             u"年度更新用保存"_s,
                             u"次へ"_s,
                             u"退職日"_s,
                             u"新規"_s,
                             u"登録"_s,
                             u"必ず「表示」"_s,
                             u"修正"_s,
                             u"削除"_s,
                             u"１番目の記録は削除できません"_s,
                             u"検索指定"_s,
                             u"解除"_s,
                             u"年度更新"_s,
                             u"読込（一期間）"_s,
                             u"読込（全期間）"_s,
                             u"戻る"_s,
                             u"CSV"_s,
                             u"削除したDataも表示しますか。"_s,
                             u"Vandrel01.dat"_s,
                             u"Vandrel_Bup.dat"_s,
                             u"OfficeReg.csv"_s,
                             u"~/.local/share/Vandrel"_s,
                             u"%APPDATA%\\Vandrel"_s,
                             u"--data-dir"_s,
                             u"MILTONA_DATA_DIR"_s,
                             u"バックアップ"_s,
                             u"miltona-ledger"_s};
    // Each topic is one the manual must mention; a missing topic is printed with the failure.
    for (const QString& topic : topics)
        QVERIFY2(text.contains(topic), qPrintable(topic));
    // Each command of the ledger tool must appear after the tool's name and a space, as it would
    // be typed.
    for (const QString& command : {u"count"_s, u"records"_s, u"rows"_s, u"export"_s, u"check"_s})
        QVERIFY2(text.contains(u"miltona-ledger "_s + command), qPrintable(command));
}

void TestStartupWindows::progressWindowLayout()
{
    ProgressWindow window;
    window.load();
    QCOMPARE(window.objectName(), u"frmProgressBar"_s);
    // "読込中" and three half-width middle dots U+FF65.
    QCOMPARE(window.windowTitle(), u"\u8AAD\u8FBC\u4E2D\uFF65\uFF65\uFF65"_s);
    // 4380 / 15 = 292 and 1095 / 15 = 73; the bar's twips give 40, 24, 200 and 16, where 250 / 15
    // = 16.67 is cut down to 16.
    QCOMPARE(window.size(), QSize(292, 73)); // 4380 x 1095 twips
    // The red part differs from the browser window's 169, 177, 192.
    QCOMPARE(windowColor(window), QColor(163, 177, 192));
    QCOMPARE(window.ProBar()->objectName(), u"ProBar"_s);
    QCOMPARE(window.ProBar()->geometry(), QRect(40, 24, 200, 16)); // 600, 360, 3000, 250
    QVERIFY(window.isVisible());
    // Its own small icon, not the application's.
    const QList<QSize> sizes = window.windowIcon().availableSizes();
    QVERIFY(sizes.contains(QSize(16, 16)) && sizes.contains(QSize(32, 32)));
    // Different cache keys show that the window set an icon of its own rather than inheriting the
    // application's.
    QVERIFY(window.windowIcon().cacheKey() != QApplication::windowIcon().cacheKey());
}

void TestStartupWindows::progressBarStartsAtZeroOnEveryLoad()
{
    ProgressWindow window;
    window.load();
    QCOMPARE(window.ProBar()->value(), 0);

    // What the search does with the bar of its first run ...
    window.ProBar()->setMinimum(0);
    window.ProBar()->setMaximum(45);
    window.ProBar()->setValue(30);
    // The same object is closed and then loaded again, so whatever load does must undo the range
    // and value set above.
    window.close();
    QVERIFY(!window.isVisible());

    // ... is gone when the next search loads the window.
    window.load();
    QVERIFY(window.isVisible());
    QCOMPARE(window.ProBar()->value(), 0);
    // The minimum is checked as well, because a value of 0 alone could also come from clamping to
    // a range.
    QCOMPARE(window.ProBar()->minimum(), 0);
}

// QTEST_MAIN creates the QApplication that the widgets need.
QTEST_MAIN(TestStartupWindows)
#include "tst_startupwindows.moc"
