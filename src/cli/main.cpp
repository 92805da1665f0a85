#include "cli/LedgerTool.h"
#include "cli/ToolOutput.h"
#include "core/startup/ProcessGuards.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char* argv[])
{
    ProcessGuards::ignoreFileSizeSignal();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("miltona-ledger"));
    StandardOutput out;
    QTextStream err(stderr);
    QTextStream in(stdin);
    LedgerTool tool(out, err, in);
    const int code = tool.run(QCoreApplication::arguments().mid(1));
    err.flush();
    return code;
}
