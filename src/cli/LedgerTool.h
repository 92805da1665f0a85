#pragma once

#include "cli/ToolConsole.h"

#include <QString>
#include <QStringList>
#include <QTextStream>

class ToolOutput;

// miltona-ledger: looks into a ledger file without the windows, for offices that keep years of
// closed ledgers. It reads the file and never creates or changes it, except that `repair` cuts
// off a record cut short at the end after the user confirms (the cut-off bytes are kept in a
// file beside it). What it shows and exports comes from the same store, list texts and CSV
// writer as the windows, so it matches them. Only regular files are read.
//
// This class finds the command in the table of commands (ToolCommands.h), reads its arguments
// by the command's syntax and runs it.
class LedgerTool final {
public:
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
    ToolConsole m_console;
};
