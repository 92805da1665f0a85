#include "gui/startup/Application.h"

#include "core/startup/InstanceLock.h"
#include "core/store/FileLedgerStore.h"
#include "gui/ledger/LedgerWindow.h"
#include "gui/office/OfficeWindow.h"
#include "gui/platform/DialogAnswer.h"
#include "gui/platform/QtDialogs.h"
#include "gui/startup/AppResources.h"
#include "gui/startup/PreviewWindow.h"
#include "gui/startup/WebBrowserWindow.h"
#include "gui/startup/WindowPlacement.h"

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QScreen>
#include <QTextStream>
#include <QTranslator>

using namespace Qt::Literals::StringLiterals;

Application::Application(DataFolder folder, std::unique_ptr<Dialogs> dialogs, HelpPage helpPage,
                         QObject* parent)
    : QObject(parent), m_folder(std::move(folder)), m_dialogs(std::move(dialogs)),
      m_store(std::make_unique<FileLedgerStore>(m_folder)),
      m_ledger(std::make_unique<LedgerWindow>(m_state, m_folder, *m_store, *m_dialogs)),
      m_office(std::make_unique<OfficeWindow>(m_state, m_folder, *m_dialogs)),
      m_browser(std::make_unique<WebBrowserWindow>(std::move(helpPage))),
      m_preview(std::make_unique<PreviewWindow>())
{
    connect(m_preview.get(), &PreviewWindow::unloaded, this, &Application::previewUnloaded);
    connect(m_preview.get(), &PreviewWindow::started, this, &Application::startPressed);
    // The windows never hold each other: the way from one to the next runs through here.
    connect(m_office.get(), &OfficeWindow::wentOnToLedger, this, &Application::openLedger);
    connect(m_ledger.get(), &LedgerWindow::yearClosed, m_office.get(), &OfficeWindow::load);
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
    if (!lock->isLocked() && lock->isFolderReadOnly()) {
        // Nothing can be written there, by this copy or another: the folder is still shown.
        m_dialogs->messageBox(nullptr, lock->readOnlyNotice(), Dialogs::Buttons::Ok,
                              Dialogs::Icon::Warning, u"操作確認"_s);
    } else if (!lock->isLocked()) {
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
    m_folder.removeLeftoverTemporaries();
    const StoreResult<QString> recovered = m_store->recover();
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
    placeWindows();
    m_office->load();
    m_browser->load();
}

void Application::openLedger()
{
    // The ledger window takes the office window's place.
    if (m_placed)
        m_ledger->move(m_workingPosition);
    m_ledger->load();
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

// The windows are placed before they are first shown; the intro window, shown already, tells how
// much the window frames add.
void Application::placeWindows()
{
    const QScreen* screen = m_preview->screen();
    if (screen == nullptr)
        return;
    const QSize frame = m_preview->frameGeometry().size() - m_preview->size();
    const QSize office = m_office->size() + frame;
    const QSize ledger = m_ledger->size() + frame;
    const WindowPlacement placement = WindowPlacement::on(
        screen->availableGeometry(), office.expandedTo(ledger), m_browser->size() + frame);
    m_workingPosition = placement.working;
    m_placed = true;
    m_office->move(placement.working);
    m_browser->move(placement.help);
}

bool Application::installQtTranslation()
{
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QLocale(QLocale::Japanese, QLocale::Japan), u"qtbase"_s, u"_"_s,
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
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
    if (!installQtTranslation())
        qWarning("Qt's Japanese translation (qtbase_ja) was not found in %s; Qt's own texts stay "
                 "English.",
                 qPrintable(QLibraryInfo::path(QLibraryInfo::TranslationsPath)));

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
