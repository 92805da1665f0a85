/*
 * Carries each command's answer, failures, notes and questions through the three streams it holds
 * by reference. It also streams a ledger's records in blocks into an output, and holds the checks
 * on an output path named on the command line.
 */
#include "cli/ToolConsole.h"

#include "cli/ToolOutput.h"
#include "core/store/LedgerReader.h"
#include "core/store/LedgerRecord.h"
#include "core/store/SystemFile.h"

#include <QDir>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

QString oneLine(QString text)
{
    // "\r\n" is replaced first, so the pair becomes one space and not two.
    text.replace(u"\r\n"_s, u" "_s);
    text.replace(u'\n', u' ');
    text.replace(u'\r', u' ');
    return text;
}

} // namespace

ToolConsole::ToolConsole(ToolOutput& out, QTextStream& err, QTextStream& in)
    : m_out(out), m_err(err), m_in(in)
{}

int ToolConsole::fail(const QString& message)
{
    // Flushed at once, so the failure shows even if the process ends right after.
    m_err << oneLine(message) << u'\n';
    m_err.flush();
    return Failure;
}

int ToolConsole::print(const QString& text)
{
    if (Status written = m_out.write(text.toUtf8()); !written.ok())
        return fail(written.reason());
    return Success;
}

// Unlike fail, the line is written as it is, and the command goes on.
void ToolConsole::note(const QString& line)
{
    m_err << line << u'\n';
    m_err.flush();
}

QString ToolConsole::answer()
{
    return m_in.readLine().trimmed();
}

// Unlike answer, white space is kept, and the end of input is told apart from an empty line.
std::optional<QString> ToolConsole::inputLine()
{
    QString line;
    if (!m_in.readLineInto(&line))
        return std::nullopt;
    return line;
}

Status ToolConsole::streamRecords(LedgerReader& reader, ToolOutput& target, QByteArray& buffer,
                                  const std::function<Status(QByteArrayView, qint32)>& perRecord)
{
    qint32 n = 0;
    for (;;) {
        const Result<QByteArray> block = reader.next();
        if (!block.ok())
            return block.status();
        const QByteArrayView bytes = block.value();
        if (bytes.isEmpty())
            return Status::success();
        // The last slice is shorter than LedgerRecord::Size when the file ends in a cut-off
        // record, and it is passed on as it is.
        for (qsizetype at = 0; at < bytes.size(); at += LedgerRecord::Size) {
            const QByteArrayView record =
                bytes.sliced(at, std::min<qsizetype>(LedgerRecord::Size, bytes.size() - at));
            if (Status done = perRecord(record, ++n); !done.ok())
                return done;
            // The size is checked after each record, so a block handed on can run a little past
            // OutputBlock.
            if (buffer.size() >= OutputBlock) {
                if (Status written = target.write(buffer); !written.ok())
                    return written;
                buffer.clear();
            }
        }
    }
}

QString shownPath(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// The record number is length / Size + 1, and the bytes it has are length % Size. If Size were
// 100, a length of 250 would give record 3, cut off at 50 bytes.
QString cutOffLine(qint64 length)
{
    return u"ファイルの長さ%1バイトは%2の倍数ではありません。レコード%3は%4バイトで途切れて"
           u"います。"_s.arg(length)
               .arg(LedgerRecord::Size)
               .arg(length / LedgerRecord::Size + 1)
               .arg(length % LedgerRecord::Size);
}

namespace OutputFile {

Status notTheInput(const QString& input, const QString& output)
{
    const std::optional<FileIdentity> written = SystemFile::identityOf(output);
    // An output that does not exist yet has no identity, so it passes.
    if (written && written == SystemFile::identityOf(input))
        return Status::failure(u"出力ファイル「%1」は読み込むファイルと同じです。別のファイルを"
                               u"指定してください。"_s.arg(shownPath(output)));
    return Status::success();
}

Status nameWritable(const QString& output)
{
    // The name is checked as given, before any file is opened.
    if (SystemFile::hasUndecodedBytes(output))
        return Status::failure(
            u"出力ファイルの名前「%1」にはUTF-8として読めないバイトがあるため、"
            u"書き込めません。別の名前を指定してください。"_s.arg(shownPath(output)));
    return Status::success();
}

} // namespace OutputFile
