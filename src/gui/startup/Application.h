#pragma once

#include "core/office/SharedState.h"
#include "core/startup/HelpPage.h"
#include "core/startup/LedgerLocation.h"
#include "core/store/DataFolder.h"

#include <QObject>
#include <QPoint>
#include <QStringList>

#include <memory>

class Dialogs;
class InstanceLock;
class LedgerStore;
class LedgerWindow;
class OfficeWindow;
class PreviewWindow;
class QSettings;
class RecordHistoryWindow;
class ServerDialog;
class ServerLedgerWatch;
class QWidget;
class WebBrowserWindow;

// One run of the program: the shared state, the dialogs, the data folder and the windows, and
// the order in which the windows appear. The intro window comes first; when it goes away the
// office window and the help window open. The run ends when its last window closes.
class Application final : public QObject {
    Q_OBJECT

public:
    Application(DataFolder folder, std::unique_ptr<Dialogs> dialogs, HelpPage helpPage,
                QObject* parent = nullptr);
    // location: the ledger on a server, or in the data folder; settings: where 接続先 keeps the
    // connection string (the program's own settings when none is given).
    Application(DataFolder folder, LedgerLocation location, std::unique_ptr<QSettings> settings,
                std::unique_ptr<Dialogs> dialogs, HelpPage helpPage, QObject* parent = nullptr);
    ~Application() override;

    // What main() does once QApplication exists; returns the exit code.
    static int run(const QStringList& arguments);
    // Qt's own texts (the menus of the text boxes, the file dialogs, system messages) in
    // Japanese, as every other text of the program. False when Qt's translation is missing.
    static bool installQtTranslation();
    // The text of "miltona --help": the options, the data folder these arguments choose and
    // where this program finds its manual.
    static QString usage(const DataFolder& folder, const HelpPage& helpPage);

    // Makes sure of the data folder; on a server, connects to it (the user is told the server's
    // reason when it cannot) and takes no lock, since any number of programs share a server
    // ledger. Otherwise takes the data folder for this run, settles the store (leftover
    // temporary files, a pair write a crash interrupted) and shows the intro window. False,
    // after telling the user why, when the folder cannot be used (another copy holds it). A
    // folder that cannot be written to is opened for viewing, after a notice that says so.
    bool start();

    SharedState& state() { return m_state; }
    const DataFolder& folder() const { return m_folder; }
    Dialogs& dialogs() { return *m_dialogs; }
    PreviewWindow& preview() { return *m_preview; }
    WebBrowserWindow& browser() { return *m_browser; }
    OfficeWindow& office() { return *m_office; }
    LedgerWindow& ledger() { return *m_ledger; }
    RecordHistoryWindow& history() { return *m_history; }
    const LedgerLocation& location() const { return m_location; }
    LedgerStore& store() { return *m_store; }
    // The 接続先 dialog, once the office window has asked for it.
    ServerDialog* serverDialog() { return m_serverDialog; }
    // What tells this run of other programs' writes on a server ledger; nullptr on files.
    ServerLedgerWatch* watch() { return m_watch.get(); }

    // The ledger window's 履歴 opens the history window, whose 復元 the ledger window carries
    // out; a record written shows anew in the history window; the history window closes with
    // the ledger window and when the year is closed.
    static void connectHistory(LedgerWindow& ledger, RecordHistoryWindow& history);

private:
    bool connectToServer();
    void watchTheServer();
    void showIntro();
    void settleTheStore();
    void openServerDialog();
    void previewUnloaded();
    void startPressed();
    void openLedger();
    static void bringToFront(QWidget& window);
    void placeWindows();

    SharedState m_state;
    DataFolder m_folder;
    LedgerLocation m_location;
    std::unique_ptr<QSettings> m_settings;
    std::unique_ptr<Dialogs> m_dialogs;
    std::unique_ptr<InstanceLock> m_lock;
    std::unique_ptr<LedgerStore> m_store;
    std::unique_ptr<ServerLedgerWatch> m_watch;
    std::unique_ptr<LedgerWindow> m_ledger;
    std::unique_ptr<RecordHistoryWindow> m_history;
    std::unique_ptr<OfficeWindow> m_office;
    std::unique_ptr<WebBrowserWindow> m_browser;
    std::unique_ptr<PreviewWindow> m_preview;
    ServerDialog* m_serverDialog = nullptr; // owned by the office window
    // Where the office and the ledger window open, once the windows are placed.
    QPoint m_workingPosition;
    bool m_placed = false;
};
