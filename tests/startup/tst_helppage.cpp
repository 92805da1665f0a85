#include "core/startup/HelpPage.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A fake installation: prefix/bin holds the program, prefix/bin/help is a build tree's copy,
// prefix/share/miltona/help an installed manual, and elsewhere a folder named by the variable.
struct FakeTree {
    QTemporaryDir root;
    QString bin = root.filePath(u"prefix/bin"_s);
    QString beside = root.filePath(u"prefix/bin/help"_s);
    QString installed = root.filePath(u"prefix/share/miltona/help"_s);
    QString variable = root.filePath(u"chosen"_s);

    FakeTree()
    {
        for (const QString& folder : {bin, beside, installed, variable})
            QDir().mkpath(folder);
    }

    static void addPage(const QString& folder)
    {
        QFile page(QDir(folder).filePath(u"index.html"_s));
        QVERIFY(page.open(QIODevice::WriteOnly));
        page.write("<html><body>manual</body></html>");
    }
};

} // namespace

class TestHelpPage final : public QObject {
    Q_OBJECT

private slots:
    void firstFolderWithThePageWins_data();
    void firstFolderWithThePageWins();
    void foldersAreSearchedInOrder();
    void aFolderNamedIndexHtmlIsNoPage();
    void missingNoteNamesTheSearchedFolders();
};

void TestHelpPage::firstFolderWithThePageWins_data()
{
    QTest::addColumn<bool>("variableSet");
    QTest::addColumn<bool>("inVariable");
    QTest::addColumn<bool>("inBeside");
    QTest::addColumn<bool>("inInstalled");
    QTest::addColumn<QString>("expected"); // variable, beside, installed or none

    QTest::newRow("everywhere, variable set") << true << true << true << true << u"variable"_s;
    QTest::newRow("everywhere, variable unset") << false << true << true << true << u"beside"_s;
    QTest::newRow("variable folder empty") << true << false << true << true << u"beside"_s;
    QTest::newRow("installation only") << true << false << false << true << u"installed"_s;
    QTest::newRow("build tree only") << false << false << true << false << u"beside"_s;
    QTest::newRow("only where the variable would point, unset")
        << false << true << false << false << u"none"_s;
    QTest::newRow("nowhere") << true << false << false << false << u"none"_s;
}

void TestHelpPage::firstFolderWithThePageWins()
{
    QFETCH(bool, variableSet);
    QFETCH(bool, inVariable);
    QFETCH(bool, inBeside);
    QFETCH(bool, inInstalled);
    QFETCH(QString, expected);

    FakeTree tree;
    if (inVariable)
        FakeTree::addPage(tree.variable);
    if (inBeside)
        FakeTree::addPage(tree.beside);
    if (inInstalled)
        FakeTree::addPage(tree.installed);

    const HelpPage page = HelpPage::locate(tree.bin, variableSet ? tree.variable : QString());
    const QHash<QString, QString> folders{{u"variable"_s, tree.variable},
                                          {u"beside"_s, tree.beside},
                                          {u"installed"_s, tree.installed}};
    if (expected == u"none"_s) {
        QVERIFY(!page.found());
        QVERIFY(page.path().isEmpty());
    } else {
        QVERIFY(page.found());
        QCOMPARE(page.path(), QDir(folders[expected]).filePath(u"index.html"_s));
    }
}

void TestHelpPage::foldersAreSearchedInOrder()
{
    FakeTree tree;
    QCOMPARE(HelpPage::locate(tree.bin, tree.variable).searchedFolders(),
             (QStringList{tree.variable, tree.beside, tree.installed}));
    QCOMPARE(HelpPage::locate(tree.bin, QString()).searchedFolders(),
             (QStringList{tree.beside, tree.installed}));
    // A program started through a relative or untidy path still finds share/ of its prefix.
    QCOMPARE(HelpPage::locate(tree.bin + u"/./"_s, QString()).searchedFolders().last(),
             tree.installed);
}

void TestHelpPage::aFolderNamedIndexHtmlIsNoPage()
{
    FakeTree tree;
    QVERIFY(QDir(tree.beside).mkdir(u"index.html"_s));
    FakeTree::addPage(tree.installed);
    QCOMPARE(HelpPage::locate(tree.bin, QString()).path(),
             QDir(tree.installed).filePath(u"index.html"_s));
}

void TestHelpPage::missingNoteNamesTheSearchedFolders()
{
    QTemporaryDir root;
    // A folder name with characters that mean something in HTML must be shown as written.
    const QString odd = root.filePath(u"a<b>&c"_s);
    const HelpPage page = HelpPage::locate(root.filePath(u"bin"_s), odd);
    QVERIFY(!page.found());

    const QString note = page.missingNote();
    QVERIFY(note.contains(u"操作説明書（index.html）が見つかりません。"_s));
    QVERIFY(note.contains(QDir::toNativeSeparators(odd).toHtmlEscaped()));
    QVERIFY(!note.contains(u"a<b>"_s));
    for (const QString& folder : page.searchedFolders())
        QVERIFY2(note.contains(QDir::toNativeSeparators(folder).toHtmlEscaped()),
                 qPrintable(folder));
}

QTEST_GUILESS_MAIN(TestHelpPage)
#include "tst_helppage.moc"
