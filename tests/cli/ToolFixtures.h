#pragma once

// What the tests of miltona-ledger share: ledger records built byte by byte from the record's
// written layout, so that the format the tests rely on is not the one the store produces, and
// the tool run as a process, the way offices run it. MILTONA_LEDGER_BIN names the tool.

#include "support/RecordBytes.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <array>
#include <vector>

using RecordBytes::hx;
using RecordBytes::put16;
using RecordBytes::put32;
using RecordBytes::putText;

// One record as it lies on disk. Texts are raw code page 932 bytes; the defaults make a clean
// corporate record.
struct Rec {
    qint32 TurnNum = 1;
    qint16 Deleted = 0;
    std::array<qint16, 3> Devision{1, 0, 1};
    QByteArray EntrustAddr = hx("938c8b9e9373"); // 東京都
    QByteArray EntrustName = "ABC Trading";
    qint16 IsCorporation = -1;
    qint16 IsIndividual = 0;
    qint16 WorkYear = 15;
    qint16 WorkMonth = 3;
    QByteArray WorkYearUnit = hx("8c8e8afa");             // 月期
    QByteArray WorkContents = hx("9640906c90c5905c8d90"); // 法人税申告
    QByteArray WorkDisposal = "filed";
    qint16 DoneYear = 15;
    qint16 DoneMonth = 5;
    qint16 DoneDay = 31;
    qint16 AppendLetter = -1;
    qint16 NonAppendLetter = 0;
    qint16 ProxyYear = 15;
    qint16 ProxyMonth = 5;
    qint16 ProxyDay = 20;
    std::array<qint16, 2> Charge{-1, 0};
    QByteArray ChargeName = "Sato";
    QByteArray Remarks = "none";
};

inline Rec individual()
{
    Rec r;
    r.Devision = {0, 0, 0};
    r.EntrustAddr = "Osaka";
    r.EntrustName = "Ito";
    r.IsCorporation = 0;
    r.IsIndividual = -1;
    r.WorkYear = 16;
    r.WorkMonth = 0;
    r.WorkYearUnit = hx("944e95aa"); // 年分
    r.WorkContents = "income";
    r.WorkDisposal = "done";
    r.DoneYear = 16;
    r.DoneMonth = 3;
    r.DoneDay = 15;
    r.AppendLetter = 0;
    r.NonAppendLetter = -1;
    r.ProxyYear = 0;
    r.ProxyMonth = 0;
    r.ProxyDay = 0;
    r.Charge = {0, -1};
    r.ChargeName = "Kato";
    r.Remarks = "";
    return r;
}

inline QByteArray onDisk(const Rec& r)
{
    QByteArray b(296, '\0');
    put32(b, 0, r.TurnNum);
    put16(b, 4, r.Deleted);
    put16(b, 6, r.Devision[0]);
    put16(b, 8, r.Devision[1]);
    put16(b, 10, r.Devision[2]);
    putText(b, 12, 50, r.EntrustAddr);
    putText(b, 62, 30, r.EntrustName);
    put16(b, 92, r.IsCorporation);
    put16(b, 94, r.IsIndividual);
    put16(b, 96, r.WorkYear);
    put16(b, 98, r.WorkMonth);
    putText(b, 100, 6, r.WorkYearUnit);
    putText(b, 106, 30, r.WorkContents);
    putText(b, 136, 30, r.WorkDisposal);
    put16(b, 166, r.DoneYear);
    put16(b, 168, r.DoneMonth);
    put16(b, 170, r.DoneDay);
    put16(b, 172, r.AppendLetter);
    put16(b, 174, r.NonAppendLetter);
    put16(b, 176, r.ProxyYear);
    put16(b, 178, r.ProxyMonth);
    put16(b, 180, r.ProxyDay);
    put16(b, 182, r.Charge[0]);
    put16(b, 184, r.Charge[1]);
    putText(b, 186, 30, r.ChargeName);
    putText(b, 216, 80, r.Remarks);
    Q_ASSERT(b.size() == 296);
    return b;
}

inline QByteArray ledger(const std::vector<Rec>& records)
{
    QByteArray bytes;
    for (const Rec& r : records)
        bytes += onDisk(r);
    return bytes;
}

struct Outcome {
    int exitCode = -1; // -1: crashed or did not finish
    QByteArray out;
    QByteArray err;
};

// How a run is fed: what standard input holds, where standard output goes (empty: captured)
// and how long it may take.
struct RunWith {
    QByteArray input;
    QString outputFile;
    int timeoutMs = 120000;
};

inline Outcome runTool(const QStringList& arguments, const RunWith& with = {})
{
    QProcess process;
    process.setProgram(QString::fromUtf8(MILTONA_LEDGER_BIN));
    process.setArguments(arguments);
    if (!with.outputFile.isEmpty())
        process.setStandardOutputFile(with.outputFile);
    process.start();
    process.write(with.input);
    process.closeWriteChannel();
    Outcome outcome;
    if (!process.waitForFinished(with.timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return outcome;
    }
    outcome.out = process.readAllStandardOutput();
    outcome.err = process.readAllStandardError();
    if (process.exitStatus() == QProcess::NormalExit)
        outcome.exitCode = process.exitCode();
    return outcome;
}

// A message on one line of its own, as every failure of the tool is.
inline bool isOneLine(const QByteArray& text)
{
    return !text.isEmpty() && text.endsWith('\n') && text.count('\n') == 1 &&
           text.trimmed().size() > 0;
}

// The lines of an answer in UTF-8.
inline QStringList lines(const QByteArray& out)
{
    QStringList result = QString::fromUtf8(out).split(u'\n');
    if (!result.isEmpty() && result.last().isEmpty())
        result.removeLast();
    return result;
}
