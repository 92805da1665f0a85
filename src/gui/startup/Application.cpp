#include "gui/startup/Application.h"

#include "core/startup/InstanceLock.h"
#include "core/store/LedgerStore.h"
#include "gui/ledger/LedgerWindow.h"
#include "gui/office/OfficeWindow.h"
#include "gui/platform/DialogAnswer.h"
#include "gui/platform/QtDialogs.h"
#include "gui/startup/AppResources.h"
#include "gui/startup/PreviewWindow.h"
#include "gui/startup/WebBrowserWindow.h"

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QScreen>
#include <QTextStream>

using namespace Qt::Literals::StringLiterals;

Application::Application(DataFolder folder, std::unique_ptr<Dialogs> dialogs, HelpPage helpPage,
                         QObject* parent)
    : QObject(parent), m_folder(std::move(folder)), m_dialogs(std::move(dialogs)),
      m_ledger(std::make_unique<LedgerWindow>(m_state, m_folder, *m_dialogs)),
      m_office(std::make_unique<OfficeWindow>(m_state, m_folder, *m_dialogs)),
      m_browser(std::make_unique<WebBrowserWindow>(std::move(helpPage))),
      m_preview(std::make_unique<PreviewWindow>()), m_startedAt(QDateTime::currentDateTime())
{
    connect(m_preview.get(), &PreviewWindow::unloaded, this, &Application::previewUnloaded);
    connect(m_preview.get(), &PreviewWindow::started, this, &Application::startPressed);
    // The windows never hold each other: the way from one to the next runs through here.
    connect(m_office.get(), &OfficeWindow::wentOnToLedger, m_ledger.get(), &LedgerWindow::load);
}

Application::~Application() = default;

bool Application::start()
{
    if (const Status made = m_folder.create(); !made.ok()) {
        m_dialogs->beep();
        m_dialogs->messageBox(
            nullptr,
            u"データフォルダーを作成できません。\n"
            "フォルダーの場所と書き込みの権限を確かめて下さい。\n%2\n\n"
            "データフォルダー: %1"_s.arg(QDir::toNativeSeparators(m_folder.path()), made.reason()),
            Dialogs::Buttons::Ok, Dialogs::Icon::Warning, u"操作エラー"_s);
        return false;
    }
    auto lock = std::make_unique<InstanceLock>(m_folder);
    if (!lock->tryLock() && lock->isHeldByAnotherComputer()) {
        const int answer = m_dialogs->messageBox(nullptr, lock->question(), Dialogs::Buttons::YesNo,
                                                 Dialogs::Icon::Warning, u"操作確認"_s);
        if (answer != DialogAnswer::Yes)
            return false;
        lock->takeOver();
    }
    if (!lock->isLocked()) {
        m_dialogs->beep();
        m_dialogs->messageBox(nullptr, lock->refusal(), Dialogs::Buttons::Ok,
                              Dialogs::Icon::Warning, u"操作エラー"_s);
        return false;
    }
    m_lock = std::move(lock);
    settleTheStore();

    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen != nullptr) {
        QRect frame = m_preview->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        m_preview->move(frame.topLeft());
    }
    m_preview->load();
    return true;
}

void Application::settleTheStore()
{
    // Before any window reads a file: the leftovers of a save that was cut off go, and a pair
    // write that a crash interrupted is finished or taken back, so both ledger files agree.
    m_folder.removeLeftoverTemporaries(m_startedAt);
    const Result<QString> recovered = LedgerStore(m_folder).recover();
    if (!recovered.ok()) {
        m_dialogs->beep();
        m_dialogs->messageBox(nullptr, recovered.reason(), Dialogs::Buttons::Ok,
                              Dialogs::Icon::Warning, u"操作エラー"_s);
    } else if (!recovered.value().isEmpty()) {
        m_dialogs->messageBox(nullptr, recovered.value(), Dialogs::Buttons::Ok,
                              Dialogs::Icon::Warning, u"操作確認"_s);
    }
}

void Application::previewUnloaded()
{
    m_office->load();
    placeBrowser();
    m_browser->load();
}

void Application::startPressed()
{
    // Both windows are open already; showing them again in this order only brings them to the
    // front, so the manual ends in front of the office window.
    bringToFront(*m_office);
    bringToFront(*m_browser);
}

void Application::bringToFront(QWidget& window)
{
    window.show();
    window.raise();
    window.activateWindow();
}

// Beside the office window when the screen has room for both, else a little offset from it so
// that the office window's title stays in sight.
void Application::placeBrowser()
{
    const QScreen* screen = m_office->screen();
    if (screen == nullptr)
        return;
    const QRect available = screen->availableGeometry();
    const QRect office = m_office->frameGeometry();
    const QSize browser = m_browser->frameGeometry().size();
    QPoint position(office.right() + 1, office.top());
    if (position.x() + browser.width() > available.right() + 1)
        position = QPoint(std::max(available.left(), available.right() + 1 - browser.width()),
                          office.top() + 32);
    m_browser->move(position);
}

QString Application::usage(const DataFolder& folder, const HelpPage& helpPage)
{
    const QString manual =
        helpPage.found() ? QDir::toNativeSeparators(helpPage.path()) : u"（見つかりません）"_s;
    return u"使い方: miltona [--data-dir フォルダー]\n"
           "\n"
           "税理士業務処理簿を記録・管理します。\n"
           "\n"
           "  --data-dir フォルダー  データフォルダー（Vandrel01.dat、Vandrel_Bup.dat、\n"
           "                         OfficeReg.csv）を指定します。環境変数\n"
           "                         MILTONA_DATA_DIR でも指定できます。\n"
           "  -h, --help             この説明を表示します。\n"
           "\n"
           "データフォルダー: %1\n"
           "操作説明書: %2\n"_s.arg(QDir::toNativeSeparators(folder.path()), manual);
}

int Application::run(const QStringList& arguments)
{
    QApplication::setApplicationName(u"Miltona"_s);
    QGuiApplication::setDesktopFileName(u"miltona"_s);
    QApplication::setWindowIcon(AppResources::applicationIcon());

    const Result<DataFolder> folder = DataFolder::resolve(arguments);
    if (!folder.ok()) {
        QTextStream(stderr) << folder.reason() << u'\n';
        return 2;
    }
    Application application(folder.value(), std::make_unique<QtDialogs>(), HelpPage::locate());
    if (!application.start())
        return 1;
    return QApplication::exec();
}
