// Opens the ledger window on a full ledger (32,766 records, one in ten deleted) and measures
// the load with its list fill, the first paint, the "表示" refill and the moves to either end.
#include "core/store/LedgerFile.h"
#include "gui/ledger/LedgerWindow.h"
#include "support/SampleRecords.h"
#include "support/ScriptedDialogs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int Records = 32766;

void report(const char* what, qint64 ms)
{
    std::printf("%-40s %8lld ms\n", what, static_cast<long long>(ms));
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const DataFolder folder(dir.path());

    LedgerRecord record = SampleRecords::record(1, QStringLiteral("株式会社山田商事"));
    record.EntrustAddr = QStringLiteral("東京都千代田区丸の内一丁目");
    QByteArray file;
    file.reserve(qint64(Records) * LedgerRecord::Size);
    for (int i = 1; i <= Records; ++i) {
        record.TurnNum = i;
        record.Deleted = i > 1 && i % 10 == 0 ? 1 : 0;
        file += record.toBytes().value();
    }
    QFile data(folder.dataFile());
    if (!data.open(QIODevice::WriteOnly) || data.write(file) != file.size())
        return 1;
    data.close();

    SharedState state;
    state.OfficeKind = true;
    ScriptedDialogs dialogs;
    LedgerWindow window(state, folder, dialogs);

    QElapsedTimer timer;
    timer.start();
    window.load();
    report("load with list fill", timer.restart());
    window.grab();
    report("first paint", timer.restart());
    window.ui().cmd_Show->click();
    report("表示 (recount and refill)", timer.restart());
    window.ui().cmd_Last->click();
    report(">> (unmark all, show, mark)", timer.restart());
    window.ui().cmd_First->click();
    report("<<", timer.restart());
    return dialogs.hasFailures() ? 1 : 0;
}
