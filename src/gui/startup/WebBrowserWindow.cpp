/*
 * Shows the user manual in a QTextBrowser that never opens links on its own. The constructor
 * routes anchor clicks to followLink and source changes to updateCaption, and load() runs
 * Form_Load before showing the window. Form_Load loads the start page, or puts the missing-manual
 * note in the viewer, then sets the caption.
 */
#include "gui/startup/WebBrowserWindow.h"

#include "gui/platform/Controls.h"
#include "gui/platform/FormBuilder.h"
#include "gui/platform/FormColors.h"

#include <QFileInfo>
#include <QTextBrowser>
#include <QUrl>

using namespace Qt::Literals::StringLiterals;

WebBrowserWindow::WebBrowserWindow(HelpPage page, QWidget* parent)
    : QWidget(parent), m_page(std::move(page))
{
    FormBuilder::setName(this, u"frmWebB"_s);
    setFixedSize(FormBuilder::twipsSize(12150, 10560));

    m_WebB = FormBuilder::create<QTextBrowser>(this, u"WebB"_s,
                                               FormBuilder::twips(600, 480, 10935, 9375));
    // The viewer never goes out to the network or hands links to another program; links are
    // followed by followLink() only when they lead to a local page.
    m_WebB->setOpenExternalLinks(false);
    m_WebB->setOpenLinks(false);
    connect(m_WebB, &QTextBrowser::anchorClicked, this, &WebBrowserWindow::followLink);
    connect(m_WebB, &QTextBrowser::sourceChanged, this, &WebBrowserWindow::updateCaption);
}

void WebBrowserWindow::load()
{
    Form_Load();
    show();
    raise();
    activateWindow();
}

void WebBrowserWindow::Form_Load()
{
    navigateToStartPage();
    updateCaption();
    Controls::setWindowBackground(this, FormColors::Option);
}

void WebBrowserWindow::navigateToStartPage()
{
    // Both a found page and an existing regular file are needed; otherwise the note goes in as
    // HTML with no source, and m_showsMissingNote records that state.
    if (m_page.found() && QFileInfo(m_page.path()).isFile()) {
        m_showsMissingNote = false;
        const QUrl start = QUrl::fromLocalFile(m_page.path());
        // setSource() keeps the text it has for the same address; a new load reads the file.
        if (m_WebB->source() == start)
            m_WebB->reload();
        else
            m_WebB->setSource(start);
        return;
    }
    m_showsMissingNote = true;
    m_WebB->setHtml(m_page.missingNote());
}

void WebBrowserWindow::followLink(const QUrl& link)
{
    // Relative links resolve against the page shown, so "b.html#x" clicked on /m/a.html becomes
    // /m/b.html#x.
    const QUrl target = m_WebB->source().resolved(link);
    if (!target.isLocalFile())
        return;
    const QUrl current = m_WebB->source().adjusted(QUrl::RemoveFragment);
    // A link to the page already shown never reloads it; only a fragment scrolls, and a bare link
    // does nothing.
    if (target.adjusted(QUrl::RemoveFragment) == current) {
        if (target.hasFragment())
            m_WebB->scrollToAnchor(target.fragment());
        return;
    }
    // A local link to a file that does not exist is ignored, so the current page stays.
    if (QFileInfo(target.toLocalFile()).isFile())
        m_WebB->setSource(target);
}

void WebBrowserWindow::updateCaption()
{
    // A page with no title, or only blanks, gets the default caption.
    const QString title = m_WebB->documentTitle().trimmed();
    setWindowTitle(title.isEmpty() ? defaultCaption() : title);
}
