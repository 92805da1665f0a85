// Writes a generated ledger for the whole-process benchmarks of scripts/bench.sh:
//   bench_makeledger OUT            the data file of one full period (32,766 records)
//   bench_makeledger OUT --backup   a backup file of ten periods (32,767 records)
#include "LedgerGenerator.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>

#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    const bool backup = arguments.size() == 2 && arguments.at(1) == QStringLiteral("--backup");
    if (arguments.size() != 1 && !backup) {
        std::fprintf(stderr, "usage: bench_makeledger OUT [--backup]\n");
        return 2;
    }
    const QByteArray bytes =
        backup ? LedgerGenerator::tenYearBackup() : LedgerGenerator::fullLedger();
    QFile out(arguments.first());
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.flush()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(arguments.first()));
        return 1;
    }
    return 0;
}
