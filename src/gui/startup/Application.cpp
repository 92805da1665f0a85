#include "gui/startup/Application.h"

#include "core/server/ConnectionString.h"
#include "core/server/ServerLedgerStore.h"
#include "core/server/ServerLedgerWatch.h"
#include "core/startup/InstanceLock.h"
#include "core/store/FileLedgerStore.h"
#include "gui/history/RecordHistoryWindow.h"
#include "gui/ledger/LedgerWindow.h"
#include "gui/office/OfficeWindow.h"
#include "gui/platform/DialogAnswer.h"
#include "gui/platform/QtDialogs.h"
#include "gui/startup/AppResources.h"
#include "gui/startup/PreviewWindow.h"
#include "gui/startup/ServerDialog.h"
#include "gui/startup/WebBrowserWindow.h"
#include "gui/startup/WindowPlacement.h"

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QScreen>
#include <QSettings>
#include <QTextStream>
#include <QTranslator>

using namespace Qt::Literals::StringLiterals;

namespace {

std::unique_ptr<LedgerStore> storeFor(const LedgerLocation& location, const DataFolder& folder)
{
    if (location.onServer())
        return std::make_unique<ServerLedgerStore>(location.server);
    return std::make_unique<FileLedgerStore>(folder);
}

} // namespace

Application::Application(DataFolder folder, std::unique_ptr<Dialogs> dialogs, HelpPage helpPage,
                         QObject* parent)
    : Application(std::move(folder), LedgerLocation{}, nullptr, std::move(dialogs),
                  std::move(helpPage), parent)
{}

Application::Application(DataFolder folder, LedgerLocation location,
                         std::unique_ptr<QSettings> settings, std::unique_ptr<Dialogs> dialogs,
                         HelpPage helpPage, QObject* parent)
    : QObject(parent), m_folder(std::move(folder)), m_location(std::move(location)),
      m_settings(std::move(settings)), m_dialogs(std::move(dialogs)),
      m_store(storeFor(m_location, m_folder)),
      m_ledger(std::make_unique<LedgerWindow>(m_state, m_folder, *m_store, *m_dialogs)),
      m_history(std::make_unique<RecordHistoryWindow>(*m_store, *m_dialogs)),
      m_office(std::make_unique<OfficeWindow>(m_state, m_folder, *m_store, *m_dialogs)),
      m_browser(std::make_unique<WebBrowserWindow>(std::move(helpPage))),
      m_preview(std::make_unique<PreviewWindow>())
{
    connect(m_preview.get(), &PreviewWindow::unloaded, this, &Application::previewUnloaded);
    connect(m_preview.get(), &PreviewWindow::started, this, &Application::startPressed);
    // The windows never hold each other: the way from one to the next runs through here.
    connect(m_office.get(), &OfficeWindow::wentOnToLedger, this, &Application::openLedger);
    connect(m_ledger.get(), &LedgerWindow::yearClosed, m_office.get(), &OfficeWindow::load);
    connect(m_office.get(), &OfficeWindow::serverRequested, this, &Application::openServerDialog);
    connectHistory(*m_ledger, *m_history);
}

void Application::connectHistory(LedgerWindow& ledger, RecordHistoryWindow& history)
{
    // A history window that opens is centred on the ledger window it was asked from, once it
    // has its size; one that is open already stays where the user moved it.
    connect(&ledger, &LedgerWindow::historyRequested, &history,
            [&ledger, &history](const HistorySubject& subject) {
                const bool opening = !history.isVisible();
                history.showHistory(subject);
                if (!opening)
                    return;
                QRect frame = history.frameGeometry();
                frame.moveCenter(ledger.frameGeometry().center());
                // Never off the screen, where its buttons could not be reached.
                if (const QScreen* screen = ledger.screen()) {
                    const QRect room = screen->availableGeometry();
                    frame.moveLeft(
                        qMax(room.left(), qMin(frame.left(), room.right() - frame.width() + 1)));
                    frame.moveTop(
                        qMax(room.top(), qMin(frame.top(), room.bottom() - frame.height() + 1)));
                }
                history.move(frame.topLeft());
            });
    connect(&history, &RecordHistoryWindow::restoreRequested, &ledger,
            &LedgerWindow::restoreRecord);
    connect(&ledger, &LedgerWindow::recordChanged, &history, &RecordHistoryWindow::recordChanged);
    connect(&ledger, &LedgerWindow::unloaded, &history, &QWidget::close);
    connect(&ledger, &LedgerWindow::yearClosed, &history, &QWidget::close);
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
    if (m_location.onServer()) {
        if (!connectToServer())
            return false;
        watchTheServer();
        showIntro();
        return true;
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
    showIntro();
    return true;
}

bool Application::connectToServer()
{
    // The server was chosen: falling back to the data folder would split the office's ledger
    // in two without anyone noticing, so the run ends here instead.
    const auto refuse = [this](const QString& reason) {
        m_dialogs->beep();
        m_dialogs->messageBox(nullptr,
                              u"接続先のサーバーに接続できません。\n%1\n\n接続先: %2"_s.arg(
                                  reason, m_location.server),
                              Dialogs::Buttons::Ok, Dialogs::Icon::Warning, u"操作エラー"_s);
        return false;
    };
    if (const auto parsed = ConnectionString::parse(m_location.server); !parsed.ok())
        return refuse(parsed.reason());
    if (const Status connected = static_cast<ServerLedgerStore&>(*m_store).connect();
        !connected.ok())
        return refuse(connected.reason());
    return true;
}

void Application::watchTheServer()
{
    const auto& store = static_cast<const ServerLedgerStore&>(*m_store);
    m_watch = std::make_unique<ServerLedgerWatch>(
        m_location.server, [&store](int serverPid) { return store.wroteThrough(serverPid); });
    connect(m_watch.get(), &ServerLedgerWatch::changedElsewhere, m_ledger.get(),
            &LedgerWindow::markStale);
    connect(m_watch.get(), &ServerLedgerWatch::yearClosedElsewhere, m_ledger.get(),
            &LedgerWindow::closeForYearClosedElsewhere);
    connect(m_watch.get(), &ServerLedgerWatch::lost, m_ledger.get(),
            [this](const QString& reason) { m_ledger->setChangesUnheard(true, reason); });
    // Without the watch the program still works as before: the list is read again at 表示, and
    // every write is checked against what the clerk was shown. The list says so until the watch
    // listens again, which 表示 and the office window's 次へ try, so that a server back after a
    // restart is listened to once more.
    const auto listen = [this] {
        if (m_watch->isListening())
            return;
        const Status started = m_watch->start();
        m_ledger->setChangesUnheard(!started.ok(), started.ok() ? QString() : started.reason());
    };
    listen();
    connect(m_office.get(), &OfficeWindow::wentOnToLedger, m_watch.get(), listen);
    connect(m_ledger.get(), &LedgerWindow::listToBeRead, m_watch.get(), listen);
}

void Application::openServerDialog()
{
    if (m_serverDialog == nullptr) {
        if (!m_settings)
            m_settings = std::make_unique<QSettings>();
        m_serverDialog = new ServerDialog(*m_settings, *m_dialogs, m_office.get());
    }
    m_serverDialog->load();
}

void Application::showIntro()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen != nullptr) {
        QRect frame = m_preview->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        m_preview->move(frame.topLeft());
    }
    m_preview->load();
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
    return u"使い方: miltona [--data-dir フォルダー] [--server 接続先]\n"
           "\n"
           "税理士業務処理簿を記録・管理します。\n"
           "\n"
           "  --data-dir フォルダー  データフォルダー（Vandrel01.dat、Vandrel_Bup.dat、\n"
           "                         OfficeReg.csv）を指定します。環境変数\n"
           "                         MILTONA_DATA_DIR でも指定できます。\n"
           "  --server 接続先        PostgreSQL サーバーの処理簿（libpq の接続文字列\n"
           "                         または URI）を使います。パスワードは書かずに\n"
           "                         ~/.pgpass 等をお使い下さい。省略時は事務所\n"
           "                         画面の「接続先」で保存した接続先を使います。\n"
           "  -h, --help             この説明を表示します。\n"
           "\n"
           "データフォルダー: %1\n"
           "操作説明書: %2\n"_s.arg(QDir::toNativeSeparators(folder.path()), manual);
}

int Application::run(const QStringList& arguments)
{
    QApplication::setOrganizationName(u"Miltona"_s);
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
    auto settings = std::make_unique<QSettings>();
    const Result<LedgerLocation> location =
        LedgerLocation::resolve(arguments, LedgerLocation::savedServer(*settings));
    if (!location.ok()) {
        QTextStream(stderr) << location.reason() << u'\n';
        return 2;
    }
    Application application(folder.value(), location.value(), std::move(settings),
                            std::make_unique<QtDialogs>(), HelpPage::locate());
    if (!application.start())
        return 1;
    return QApplication::exec();
}
