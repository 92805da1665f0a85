/*
 * Writes answers to standard output through SystemProcess, and turns any write that moves fewer
 * bytes than asked into a failure with a reason.
 */
#include "cli/ToolOutput.h"

#include "core/os/SystemProcess.h"
#include "core/store/FileReason.h"

Status StandardOutput::write(QByteArrayView bytes)
{
    const SystemCalls::Moved moved = SystemProcess::writeStandardOutput(
        reinterpret_cast<const std::byte*>(bytes.data()), bytes.size());
    // Only a write of every byte counts as done; otherwise the system's errno reason is given when
    // there is one, or else a short-write reason.
    if (moved.count == bytes.size())
        return Status::success();
    return Status::failure(
        QStringLiteral("標準出力に書き込めません（%1）。")
            .arg(moved.error != 0 ? FileReason::fromErrno(moved.error) : FileReason::shortWrite()));
}
