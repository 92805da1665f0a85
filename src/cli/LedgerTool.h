#pragma once

#include "core/store/Result.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <optional>

// miltona-ledger: looks into a ledger file without the windows, for offices that keep years of
// closed ledgers. It reads the file and never creates or changes it; what it shows and exports
// comes from the same store, list texts and CSV writer as the windows, so it matches them.
class LedgerTool final {
public:
    enum ExitCode { Success = 0, AnomaliesFound = 1, Failure = 2 };

    LedgerTool(QTextStream& out, QTextStream& err);

    // arguments: the command and its arguments, without the program name. Everything the user
    // asked for goes to out; a failure is one line on err.
    int run(const QStringList& arguments);

    static QString usage();

    // Whether the command draws pages (pdf): it needs fonts, so main() makes a QGuiApplication
    // for it on the offscreen platform; every other command runs on a QCoreApplication.
    static bool drawsPages(int argc, const char* const argv[]);

private:
    int count(const QString& path);
    int records(const QString& path);
    int rows(const QString& path);
    int exportCsv(const QString& path, const QString& outPath, bool withDeleted);
    int pdf(const QStringList& arguments);
    int check(const QString& path);

    // The whole file, read once with a read-only handle; a missing file is not created.
    Result<QByteArray> readLedger(const QString& path) const;

    int fail(const QString& message);
    // A failure when outPath names the file read from path: writing it would lose the ledger.
    std::optional<int> refuseOverwritingInput(const QString& path, const QString& outPath);

    QTextStream& m_out;
    QTextStream& m_err;
};
