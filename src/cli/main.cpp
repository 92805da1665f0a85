#include "cli/LedgerTool.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("miltona-ledger"));
    QTextStream out(stdout);
    QTextStream err(stderr);
    LedgerTool tool(out, err);
    const int code = tool.run(QCoreApplication::arguments().mid(1));
    out.flush();
    err.flush();
    return code;
}
