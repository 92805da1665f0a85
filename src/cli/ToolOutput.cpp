#include "cli/ToolOutput.h"

#include "core/store/FileReason.h"

#include <cerrno>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

Status StandardOutput::write(QByteArrayView bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const qsizetype step = qMin<qsizetype>(bytes.size() - done, qsizetype(1) << 20);
#ifdef Q_OS_WIN
        const int put = _write(1, bytes.data() + done, static_cast<unsigned int>(step));
#else
        const ssize_t put = ::write(1, bytes.data() + done, static_cast<size_t>(step));
        if (put < 0 && errno == EINTR)
            continue;
#endif
        if (put <= 0)
            return Status::failure(
                QStringLiteral("標準出力に書き込めません（%1）。")
                    .arg(put < 0 ? FileReason::fromErrno(errno) : FileReason::shortWrite()));
        done += put;
    }
    return Status::success();
}
