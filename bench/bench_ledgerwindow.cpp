// Opens the ledger window on a full ledger (32,766 records, one in ten deleted) and measures
// the load with its list fill, the first paint, the "表示" refill and the moves to either end.
#include "FullLedger.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>

#include <cstdio>

namespace {

void report(const char* what, qint64 ms)
{
    std::printf("%-40s %8lld ms\n", what, static_cast<long long>(ms));
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    FullLedger ledger;
    if (!ledger.write())
        return 1;
    LedgerWindow& window = ledger.window;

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
    return ledger.dialogs.hasFailures() ? 1 : 0;
}
