/*
 * Fills a test's data rows from the Kinds table, makes each kind of non-regular entry at a path on
 * Unix, and runs a step on a detached thread against a deadline, so that a step blocked on a pipe
 * cannot hang the test.
 */
#include "support/NotRegularFiles.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <chrono>
#include <future>
#include <memory>
#include <thread>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace NotRegularFiles {

void addRows()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("named"); // what the message says
    for (const Kind& kind : Kinds)
        QTest::newRow(kind.name) << QString::fromLatin1(kind.name) << QString::fromUtf16(kind.said);
}

bool make(const QString& kind, const QString& path)
{
#ifdef Q_OS_UNIX
    if (kind == QLatin1String("fifo"))
        return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
    if (kind == QLatin1String("device"))
        return QFile::link(QStringLiteral("/dev/zero"), path);
    if (kind == QLatin1String("folder"))
        return QDir().mkpath(path);
    // The "loop" kind: path links to path.b and path.b links back to path, so resolving either
    // never reaches a file.
    const QString other = path + QStringLiteral(".b");
    return QFile::link(other, path) && QFile::link(path, other);
#else
    Q_UNUSED(kind);
    Q_UNUSED(path);
    return false;
#endif
}

bool returnsWithin(const std::function<void()>& f, int milliseconds)
{
    // The promise is shared with the thread so that it outlives this call when f is still running
    // after the wait times out.
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    std::thread([f, done] {
        f();
        done->set_value();
    }).detach();
    return finished.wait_for(std::chrono::milliseconds(milliseconds)) == std::future_status::ready;
}

} // namespace NotRegularFiles
