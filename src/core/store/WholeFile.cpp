#include "core/store/WholeFile.h"

#include <QDir>
#include <QSaveFile>

namespace WholeFile {

Status replace(const QString& path, const QByteArray& bytes)
{
    const QString shownPath = QDir::toNativeSeparators(path);
    // Unbuffered, so that a full disk shows in write() itself: buffered bytes reach the disk
    // only when commit() closes the file, and a failure there still puts a cut-short file in
    // place of the old one. A short write is retried so that the system's reason for it
    // (e.g. "No space left on device") reaches the message.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return Status::failure(QStringLiteral("ファイル「%1」を作成できません（%2）。")
                                   .arg(shownPath, file.errorString()));
    qint64 written = 0;
    while (written < bytes.size()) {
        const qint64 step = file.write(bytes.constData() + written, bytes.size() - written);
        if (step <= 0)
            break;
        written += step;
    }
    if (written != bytes.size() || !file.flush() || !file.commit()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return Status::failure(
            QStringLiteral("ファイル「%1」に書き込めません（%2）。").arg(shownPath, reason));
    }
    return Status::success();
}

} // namespace WholeFile
