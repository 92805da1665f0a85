/*
 * Finds the user manual and builds the page shown in its place when it is absent. locate() tries
 * up to three folders in a fixed order and keeps every folder it tried, whether or not the manual
 * turned up. missingNote() reads that list back, so it needs a HelpPage that locate() has filled.
 */
#include "core/startup/HelpPage.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

#ifndef MILTONA_INSTALLED_HELP
// The help folder of an installation, relative to the folder of its programs.
#define MILTONA_INSTALLED_HELP "../share/miltona/help"
#endif

HelpPage HelpPage::locate(const QString& executableDir, const QString& helpDirVariable)
{
    HelpPage page;
    // An empty value means the variable is unset and adds no folder, so the list holds two or
    // three folders.
    if (!helpDirVariable.isEmpty())
        page.m_searched << QDir::cleanPath(helpDirVariable);
    const QDir programs(executableDir);
    page.m_searched << QDir::cleanPath(programs.filePath(u"help"_s));
    // The installed path is relative, so it is joined to the program folder, and cleanPath folds
    // away the "..".
    page.m_searched << QDir::cleanPath(programs.filePath(QStringLiteral(MILTONA_INSTALLED_HELP)));

    for (const QString& folder : std::as_const(page.m_searched)) {
        const QFileInfo candidate(QDir(folder).filePath(fileName()));
        // isFile() passes over a missing entry and a folder that happens to be named index.html.
        // The first folder that holds the file wins and ends the search.
        if (candidate.isFile()) {
            page.m_path = candidate.absoluteFilePath();
            break;
        }
    }
    return page;
}

HelpPage HelpPage::locate()
{
    return locate(QCoreApplication::applicationDirPath(), qEnvironmentVariable("MILTONA_HELP_DIR"));
}

QString HelpPage::missingNote() const
{
    QString folders;
    // Folder names are HTML-escaped so that a "<" or "&" in a path cannot break the note's markup.
    for (const QString& folder : m_searched)
        folders += u"<li>"_s + QDir::toNativeSeparators(folder).toHtmlEscaped() + u"</li>"_s;
    // %1 takes the list items built above, one per searched folder, in the order they were tried.
    return u"<html><head><meta charset=\"utf-8\"><title>ミルトナ "
           u"操作説明書（見つかりません）</title></head><body>"
           "<h2>操作説明書が見つかりません</h2>"
           "<p>操作説明書（index.html）が見つかりません。"
           "業務処理簿の入力や保存はこのまま行えます。</p>"
           "<p>次の場所を探しました。</p><ul>%1</ul>"
           "<p>Miltona をインストールし直すか、環境変数 MILTONA_HELP_DIR に"
           "操作説明書のフォルダーを指定して起動し直して下さい。</p>"
           "</body></html>"_s.arg(folders);
}
