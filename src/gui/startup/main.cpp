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
    // The usage text needs no window system, so it also works where there is no display.
    if (asksForUsage(argc, argv)) {
        QCoreApplication app(argc, argv);
        const QStringList arguments = QCoreApplication::arguments();
        QTextStream(stdout) << Application::usage(DataFolder::resolve(arguments),
                                                  HelpPage::locate());
        return 0;
    }
    QApplication app(argc, argv);
    return Application::run(QApplication::arguments());
}
