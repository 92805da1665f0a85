#pragma once

#include "core/startup/HelpPage.h"

#include <QWidget>

class QTextBrowser;
class QUrl;

// The help window (frmWebB): the user manual in a viewer that needs no network. Links between
// local pages of the manual are followed; any other link is left alone.
class WebBrowserWindow final : public QWidget {
    Q_OBJECT

public:
    explicit WebBrowserWindow(HelpPage page, QWidget* parent = nullptr);

    // Form_Load, then show the window.
    void load();

    static QString defaultCaption() { return QStringLiteral("ミルトナ 操作説明書"); }

    QTextBrowser* WebB() const { return m_WebB; }
    const HelpPage& page() const { return m_page; }
    // True while the viewer shows the note about a missing manual.
    bool showsMissingNote() const { return m_showsMissingNote; }

private:
    void Form_Load();
    void navigateToStartPage();
    void followLink(const QUrl& link);
    void updateCaption();

    HelpPage m_page;
    QTextBrowser* m_WebB = nullptr;
    bool m_showsMissingNote = false;
};
