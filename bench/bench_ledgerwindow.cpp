// Opens the ledger window on a full ledger (LedgerGenerator::fullLedger) and measures the load
// with its list fill, the "表示" refill and the moves to either end, each beside the decode
// floor of the same file in the same run: reading the file and decoding every text field of
// every record once with the store's converter. Each step runs five times; the median counts.
// Lines starting with "BENCH" are for scripts/bench.sh: BENCH <name> <value>.
#include "FullLedger.h"
#include "core/store/Cp932.h"
#include "core/store/LedgerFile.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int Runs = 5;

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The median time of step in milliseconds; before runs before every run, untimed.
double medianMs(const std::function<void()>& step, const std::function<void()>& before = {})
{
    std::vector<double> times;
    for (int run = 0; run < Runs; ++run) {
        if (before)
            before();
        QElapsedTimer timer;
        timer.start();
        step();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    return median(times);
}

// A line of /proc/self/status in kB: VmRSS now, VmHWM the peak since the last reset.
qint64 statusKb(const char* key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(qsizetype(qstrlen(key))).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

// Lets the peak start again from the memory in use now.
void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

void report(const char* name, double value)
{
    std::printf("BENCH %s %.3f\n", name, value);
    std::fflush(stdout);
}

// Every text field of every record decoded once, as the store reads them.
qsizetype decodeAll(const QString& path)
{
    const QByteArray bytes = LedgerFile(path).readAll().value();
    qsizetype characters = 0;
    for (qsizetype at = 0; at + LedgerRecord::Size <= bytes.size(); at += LedgerRecord::Size) {
        for (const LedgerField& field : LedgerFields) {
            if (field.kind == LedgerField::Kind::Text)
                characters +=
                    Cp932::decode(QByteArrayView(bytes).sliced(at + field.offset, field.size))
                        .text.size();
        }
    }
    return characters;
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    FullLedger ledger;
    if (!ledger.write())
        return 1;
    const QString path = ledger.folder.dataFile();
    report("file_bytes", double(QFile(path).size()));

    qsizetype decoded = 0;
    report("decode_floor_ms", medianMs([&] { decoded = decodeAll(path); }));
    if (decoded == 0)
        return 1;

    // The first load of each run in a window of its own; the memory of the first.
    std::vector<double> loads;
    for (int run = 0; run < Runs; ++run) {
        auto window = std::make_unique<LedgerWindow>(ledger.state, ledger.folder, ledger.store,
                                                     ledger.dialogs);
        QCoreApplication::processEvents();
        const qint64 empty = statusKb("VmRSS:");
        resetPeak();
        QElapsedTimer timer;
        timer.start();
        window->load();
        loads.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (run == 0) {
            QCoreApplication::processEvents();
            report("empty_window_kb", double(empty));
            report("load_peak_above_empty_kb", double(statusKb("VmHWM:") - empty));
            report("load_settled_above_empty_kb", double(statusKb("VmRSS:") - empty));
        }
    }
    report("load_ms", median(loads));

    LedgerWindow& window = ledger.window;
    window.load();
    window.grab();
    report("show_ms", medianMs([&] { window.ui().cmd_Show->click(); }));
    report("last_ms", medianMs([&] { window.ui().cmd_Last->click(); },
                               [&] { window.ui().cmd_First->click(); }));
    report("first_ms", medianMs([&] { window.ui().cmd_First->click(); },
                                [&] { window.ui().cmd_Last->click(); }));
    return ledger.dialogs.hasFailures() ? 1 : 0;
}
