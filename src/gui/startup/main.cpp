/*
 * Starts the program. If "--help" or "-h" appears among the arguments, it prints the usage text
 * under a console-only QCoreApplication, exiting with 2 when the data folder cannot be resolved.
 * Otherwise it hands the arguments to the windowed application.
 */
#include "core/startup/ProcessGuards.h"
#include "gui/startup/Application.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTextStream>

#include <cstring>

namespace {

bool asksForUsage(int argc, char* argv[])
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)
            return true;
    }
    return false;
}

} // namespace

int main(int argc, char* argv[])
{
    ProcessGuards::ignoreFileSizeSignal();
    // The usage text needs no window system, so it also works where there is no display.
    if (asksForUsage(argc, argv)) {
        QCoreApplication app(argc, argv);
        // The folder comes from the arguments as Qt has read them, the same list Application::run
        // receives.
        const Result<DataFolder> folder = DataFolder::resolve(QCoreApplication::arguments());
        if (!folder.ok()) {
            QTextStream(stderr) << folder.reason() << '\n';
            return 2;
        }
        QTextStream(stdout) << Application::usage(folder.value(), HelpPage::locate());
        return 0;
    }
    QApplication app(argc, argv);
    return Application::run(QApplication::arguments());
}
