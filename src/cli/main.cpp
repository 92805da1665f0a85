#include "cli/LedgerTool.h"
#include "cli/ToolOutput.h"
#include "core/os/SystemProcess.h"
#include "core/startup/ProcessGuards.h"
#include "core/store/SystemFile.h"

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

// The arguments as given. A file name whose bytes are not UTF-8 keeps them (see
// SystemFile::decodedName), so that the file of that very name is opened.
QStringList arguments(int argc, char* argv[])
{
    QStringList given;
    for (const std::string& argument : SystemProcess::arguments(argc, argv))
        given << SystemFile::decodedName(QByteArray::fromStdString(argument));
    return given;
}

} // namespace

int main(int argc, char* argv[])
{
    ProcessGuards::ignoreFileSizeSignal();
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
    StandardOutput out;
    QTextStream err(stderr);
    QTextStream in(stdin);
    LedgerTool tool(out, err, in);
    const int code = tool.run(arguments(argc, argv));
    err.flush();
    return code;
}
