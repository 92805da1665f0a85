#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>

class ToolOutput;

// miltona-ledger server init | import | export: the office ledger on a PostgreSQL server.
namespace ServerCommands {

// arguments: what follows "server". Returns the tool's exit code (0 done, 2 refused or failed).
int run(const QStringList& arguments, ToolOutput& out, QTextStream& err);

// The lines of the tool's help that tell of these commands.
QString usage();

} // namespace ServerCommands
