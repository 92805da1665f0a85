#include "cli/LedgerTool.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <cstdio>
#include <memory>

namespace {

// The tool reports a failure in one line of its own. The notices Qt gives about the platform it
// draws on (a runtime folder it had to choose, for one) would only bury that line.
void onlySeriousMessages(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

} // namespace

int main(int argc, char* argv[])
{
    // Only the PDF draws, and drawing needs fonts and so a QGuiApplication. It never shows a
    // window, so it runs on the offscreen platform, with or without a display.
    std::unique_ptr<QCoreApplication> app;
    if (LedgerTool::drawsPages(argc, argv)) {
        qInstallMessageHandler(onlySeriousMessages);
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    QCoreApplication::setApplicationName(QStringLiteral("miltona-ledger"));
    QTextStream out(stdout);
    QTextStream err(stderr);
    LedgerTool tool(out, err);
    const int code = tool.run(QCoreApplication::arguments().mid(1));
    out.flush();
    err.flush();
    return code;
}
