// The ledger store on a local PostgreSQL server beside the file store, in the same run, on the
// same generated ledger: one registration's round trip, and the ledger window loaded on the
// full ledger (32,766 records) through each store — and, for a closer look, the list's records
// read through each store alone, the rows made from their bytes and each row's deletion column
// read. Each step runs five times; the median counts. The server is the one MILTONA_TEST_PG names
// (scripts/bench.sh starts one), else one started for this run. Lines starting with "BENCH" are for
// scripts/bench.sh.
#include "BenchTiming.h"
#include "LedgerGenerator.h"
#include "core/ledger/ListRows.h"
#include "core/ledger/ListTexts.h"
#include "core/maintenance/Registration.h"
#include "core/server/ServerConnection.h"
#include "core/server/ServerLedgerStore.h"
#include "core/server/ServerSchema.h"
#include "core/server/ServerTransfer.h"
#include "core/store/DataFolder.h"
#include "core/store/FileLedgerStore.h"
#include "gui/ledger/LedgerWindow.h"
#include "support/ScriptedDialogs.h"
#include "support/TestServer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace Qt::Literals::StringLiterals;
using namespace BenchTiming;

namespace {

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// OfficeReg.csv of a corporation whose period covers every generated date.
QByteArray officeFile()
{
    QByteArray bytes = "1\r\n99\r\n1\r\n12\r\n1\r\n31\r\n#TRUE#\r\n\"Tokyo\"\r\n\"Office\"\r\n"
                       "\"Sato\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\"\r\n";
    for (int i = 0; i < 12; ++i)
        bytes += "\"\"\r\n";
    return bytes;
}

// The list as the window fills it from a store: every record read in one go, the rows made
// from the bytes, each row's deletion column looked at to hide deleted rows. The rows shown.
int loadList(const LedgerStore& store)
{
    const StoreResult<qint32> count = store.count(LedgerView::current());
    if (!count.ok())
        return -1;
    StoreResult<QByteArray> read = store.readRecords(LedgerView::current(), 1, count.value());
    if (!read.ok())
        return -1;
    const ListRows rows(std::move(read.value()));
    int shown = 0;
    for (int i = 0; i < rows.count(); ++i)
        shown += rows.text(i, ListTexts::DeletedColumn) == u"1"_s ? 0 : 1;
    return shown;
}

// One registration as the window makes it: the read mark, the number typed as proposed and
// checked among the period's records.
bool registerOne(const LedgerStore& store, const LedgerRecord& record, bool proposed)
{
    const StoreResult<qint32> count = store.count(LedgerView::current());
    if (!count.ok())
        return false;
    LedgerRecord entry = record;
    entry.TurnNum = Registration::proposal(1, count.value());
    LedgerStore::NewRecord newRecord{entry, store.markNow()};
    if (proposed)
        newRecord.numberProposed = true;
    else
        newRecord.numberQuestion = Registration::numberCheck(entry.TurnNum, 1);
    const StoreResult<LedgerStore::Written> written = store.registerRecord(newRecord);
    if (!written.ok())
        std::fprintf(stderr, "%s\n", qPrintable(written.reason()));
    return written.ok();
}

// A ledger of records in a data folder and the same files moved onto a database of their own.
struct Ledger final {
    QTemporaryDir dir;
    DataFolder folder{dir.path()};
    std::unique_ptr<TestServer::Database> db;

    bool make(const TestServer& server, int records)
    {
        QString reason;
        db = server.newDatabase(reason);
        if (!db) {
            std::fprintf(stderr, "%s\n", qPrintable(reason));
            return false;
        }
        const QByteArray bytes = LedgerGenerator::fullLedger(records);
        if (!writeFile(folder.dataFile(), bytes) || !writeFile(folder.backupFile(), bytes) ||
            !writeFile(folder.officeFile(), officeFile()))
            return false;
        Result<std::unique_ptr<ServerConnection>> admin = ServerConnection::open(db->conninfo());
        if (!admin.ok() || !ServerSchema::init(*admin.value()).ok())
            return false;
        const FolderLedger files{bytes, bytes, officeFile(), {}};
        const Result<ServerTransfer::Imported> imported =
            ServerTransfer::importLedger(*admin.value(), files, false);
        if (!imported.ok())
            std::fprintf(stderr, "%s\n", qPrintable(imported.reason()));
        return imported.ok();
    }
};

} // namespace

// The ledger window loaded through a store made for each run (storeFor), the first load of a
// window of its own, as bench_ledgerwindow measures it; with show, then the median of "表示"
// in that window, which reads the list again.
struct WindowTimes final {
    double load = 0;
    double show = 0;
};

WindowTimes windowMs(const DataFolder& folder,
                     const std::function<std::unique_ptr<LedgerStore>()>& storeFor)
{
    SharedState state;
    state.OfficeKind = true;
    ScriptedDialogs dialogs;
    std::vector<double> loads;
    std::vector<double> shows;
    for (int run = 0; run < Runs; ++run) {
        const std::unique_ptr<LedgerStore> store = storeFor();
        auto window = std::make_unique<LedgerWindow>(state, folder, *store, dialogs);
        QCoreApplication::processEvents();
        QElapsedTimer timer;
        timer.start();
        window->load();
        loads.push_back(double(timer.nsecsElapsed()) / 1e6);
        timer.restart();
        window->ui().cmd_Show->click();
        shows.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(loads.begin(), loads.end());
    std::sort(shows.begin(), shows.end());
    return {loads[loads.size() / 2], shows[shows.size() / 2]};
}

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QString reason;
    bool missing = false;
    TestServer* server = TestServer::instance(reason, missing);
    if (server == nullptr) {
        std::fprintf(stderr, "no PostgreSQL server: %s\n", qPrintable(reason));
        return 1;
    }

    // The full ledger, loaded into the list from each store.
    {
        Ledger full;
        if (!full.make(*server, LedgerGenerator::FullRecords))
            return 1;
        FileLedgerStore files(full.folder);
        ServerLedgerStore onServer(full.db->conninfo());
        if (!onServer.connect().ok())
            return 1;
        const WindowTimes onFiles = windowMs(full.folder, [&] {
            return std::unique_ptr<LedgerStore>(std::make_unique<FileLedgerStore>(full.folder));
        });
        // A store connected before the window opens, as the program has it from its start.
        const WindowTimes fromServer = windowMs(full.folder, [&] {
            auto store = std::make_unique<ServerLedgerStore>(full.db->conninfo());
            (void)store->connect();
            return std::unique_ptr<LedgerStore>(std::move(store));
        });
        report("window_load_file_ms", onFiles.load);
        report("window_load_server_ms", fromServer.load);
        report("window_show_file_ms", onFiles.show);
        report("window_show_server_ms", fromServer.show);
        int shownFiles = 0;
        int shownServer = 0;
        report("load_file_ms", medianMs([&] { shownFiles = loadList(files); }));
        report("load_server_ms", medianMs([&] { shownServer = loadList(onServer); }));
        if (shownFiles <= 0 || shownFiles != shownServer)
            return 1;
    }

    // Registrations into a period as full as can still take every run of each kind, so that
    // the number check reads nearly a whole period.
    Ledger nearlyFull;
    if (!nearlyFull.make(*server, LedgerGenerator::FullRecords - 3 * Runs - 1))
        return 1;
    const FileLedgerStore files(nearlyFull.folder);
    const ServerLedgerStore onServer(nearlyFull.db->conninfo());
    if (!onServer.connect().ok())
        return 1;
    const LedgerRecord record = LedgerRecord::fromBytes(LedgerGenerator::fullLedger(1));
    bool ok = true;
    // The window's way: the typed number checked among the period's records.
    report("register_file_ms", medianMs([&] { ok = ok && registerOne(files, record, false); }));
    report("register_server_ms",
           medianMs([&] { ok = ok && registerOne(onServer, record, false); }));
    // The number left to the server, as add does it and clerks registering at once need.
    report("register_server_proposed_ms",
           medianMs([&] { ok = ok && registerOne(onServer, record, true); }));
    return ok ? 0 : 1;
}
