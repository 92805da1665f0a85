#pragma once

#include "core/base/Result.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QTextStream>

#include <functional>
#include <optional>

class LedgerReader;
class ToolOutput;

// What every command of miltona-ledger answers through: the output the user asked for, a
// failure as one line on the error stream, notes that do not end the command, and the user's
// answer to a question.
class ToolConsole final {
public:
    // AnomaliesFound is also what repair returns when the user does not confirm.
    enum ExitCode { Success = 0, AnomaliesFound = 1, Failure = 2 };

    // A ledger's answer is handed on in blocks of about this size: few writes, little memory.
    static constexpr qsizetype OutputBlock = qsizetype(1) << 18;

    ToolConsole(ToolOutput& out, QTextStream& err, QTextStream& in);

    ToolOutput& out() { return m_out; }

    // The message on one line, even when the system's own wording breaks it; gives Failure.
    int fail(const QString& message);
    // Writes text to out in UTF-8; Success, or the failure reported.
    int print(const QString& text);
    // A line on the error stream beside a command's answer: a warning, or what was not done.
    void note(const QString& line);
    // The line the user types in answer to a question, without its surrounding white space.
    QString answer();
    // The next line of the standard input as it is, without its line end; nothing at its end.
    std::optional<QString> inputLine();

    // Goes through the records of an opened ledger a block at a time: perRecord appends each
    // record's answer to buffer, which is handed to target whenever it has grown to a block.
    // Whatever is left in buffer at the end is the caller's to write.
    static Status streamRecords(LedgerReader& reader, ToolOutput& target, QByteArray& buffer,
                                const std::function<Status(QByteArrayView, qint32)>& perRecord);

private:
    ToolOutput& m_out;
    QTextStream& m_err;
    QTextStream& m_in;
};

// A path as the user's system writes it.
QString shownPath(const QString& path);

// The line that tells of a file whose last record is cut off: check reports it, export warns
// with it.
QString cutOffLine(qint64 length);

// The checks of an output file named on the command line, which is replaced as a whole.
namespace OutputFile {

// A failure when output names the file read from input, by whatever name: writing it would
// lose the ledger.
Status notTheInput(const QString& input, const QString& output);

// A failure when the name holds bytes that are not UTF-8: output files are replaced through
// Qt, which would write another name than the one given.
Status nameWritable(const QString& output);

} // namespace OutputFile
