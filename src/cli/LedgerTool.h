#pragma once

#include "core/store/Result.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <functional>
#include <optional>

class LedgerReader;
class ToolOutput;

// miltona-ledger: looks into a ledger file without the windows, for offices that keep years of
// closed ledgers. It reads the file and never creates or changes it, except that `repair` cuts
// off a record cut short at the end after the user confirms (the cut-off bytes are kept in a
// file beside it). What it shows and exports comes from the same store, list texts and CSV
// writer as the windows, so it matches them. Only regular files are read.
class LedgerTool final {
public:
    // AnomaliesFound is also what repair returns when the user does not confirm.
    enum ExitCode { Success = 0, AnomaliesFound = 1, Failure = 2 };

    LedgerTool(ToolOutput& out, QTextStream& err, QTextStream& in);

    // arguments: the command and its arguments, without the program name. Everything the user
    // asked for goes to out; a failure is one line on err, and so is an output that cannot be
    // written. repair asks on out and reads the answer from in.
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
    // history: the file is a history of periods, each numbered afresh (also when it is named
    // as the data folder's history file).
    int check(const QString& path, bool history);
    int repair(const QString& path, bool confirmed);

    // Goes through the records of an opened ledger a block at a time: perRecord appends each
    // record's answer to buffer, which is handed to target whenever it has grown to a block.
    // Whatever is left in buffer at the end is the caller's to write.
    static Status streamRecords(LedgerReader& reader, ToolOutput& target, QByteArray& buffer,
                                const std::function<Status(QByteArrayView, qint32)>& perRecord);
    // A JSON array of one item per record of the ledger at path, written to out as it goes.
    int jsonArray(const QString& path,
                  const std::function<void(QByteArrayView, QByteArray&)>& item);

    // The whole file, read once with a read-only handle; a missing file is not created.
    Result<QByteArray> readLedger(const QString& path) const;

    int fail(const QString& message);
    // A failure when outPath names the file read from path: writing it would lose the ledger.
    std::optional<int> refuseOverwritingInput(const QString& path, const QString& outPath);
    // A failure when outPath holds bytes that are not UTF-8, which no output can be written to.
    std::optional<int> refuseUnwritableName(const QString& outPath);
    // Writes text to out in UTF-8; Success, or the failure reported.
    int print(const QString& text);

    ToolOutput& m_out;
    QTextStream& m_err;
    QTextStream& m_in;
};
