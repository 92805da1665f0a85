#pragma once

#include "cli/ToolArguments.h"

#include <QString>

class ToolConsole;

// One command of miltona-ledger: how its arguments go, its lines in the help, and what it does
// with the arguments once they are read.
struct ToolCommand {
    ToolArguments::Syntax syntax; // a command of two words ("server init") has a space
    QString help;                 // each line ends with a line end
    int (*run)(ToolConsole& console, const ToolArguments& arguments);
    // It draws pages, which needs fonts: main() makes a QGuiApplication for it on the offscreen
    // platform; every other command runs on a QCoreApplication.
    bool drawsPages = false;
};

// The commands, a group to a file; LedgerTool lists them in the order of the help.
namespace ToolCommands {

// ReadCommands.cpp: the file shown as it is, as a number or as JSON.
ToolCommand count();
ToolCommand records();
ToolCommand rows();

// ExportCommand.cpp: the list as CSV, as the window exports it.
ToolCommand exportList();

// FindCommand.cpp: the records that meet a clerk's conditions, as JSON or as the list's CSV.
ToolCommand find();

// HistoryCommand.cpp: the change history of a data folder.
ToolCommand history();

// PdfCommand.cpp: the printed ledger as a PDF.
ToolCommand pdf();

// CheckCommands.cpp: what is wrong with a file and its data folder, and the one repair.
ToolCommand check();
ToolCommand repair();

// AddCommand.cpp: records registered from JSON lines, into a data folder or a server.
ToolCommand add();

// ServerCommands.cpp: the office ledger on a PostgreSQL server, and an office's files moved
// onto it and back.
ToolCommand serverInit();
ToolCommand serverImport();
ToolCommand serverExport();

} // namespace ToolCommands
