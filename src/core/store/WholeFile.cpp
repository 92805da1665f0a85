#include "core/store/WholeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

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

Result<QString> keepCopy(const QString& path)
{
    const QString shownPath = QDir::toNativeSeparators(path);
    QFile source(path);
    if (!QFileInfo(path).isFile() || !source.open(QIODevice::ReadOnly))
        return Result<QString>::failure(QStringLiteral("ファイル「%1」を読み込めません（%2）。")
                                            .arg(shownPath, QFileInfo(path).isDir()
                                                                ? QStringLiteral("フォルダーです")
                                                                : source.errorString()));
    const QByteArray bytes = source.readAll();
    if (source.error() != QFileDevice::NoError)
        return Result<QString>::failure(QStringLiteral("ファイル「%1」を読み込めません（%2）。")
                                            .arg(shownPath, source.errorString()));

    // Written under a temporary name first and then renamed, which never replaces a file that
    // is there: a copy made meanwhile under the same name is kept and the next name is taken.
    QTemporaryFile copy(path + QStringLiteral(".XXXXXX"));
    if (!copy.open())
        return Result<QString>::failure(
            QStringLiteral("ファイル「%1」の控えを作成できません（%2）。")
                .arg(shownPath, copy.errorString()));
    if (copy.write(bytes) != bytes.size() || !copy.flush())
        return Result<QString>::failure(
            QStringLiteral("ファイル「%1」の控えを書き込めません（%2）。")
                .arg(shownPath, copy.errorString()));
    copy.close();
    constexpr int MostCopies = 999;
    for (int n = 1; n <= MostCopies; ++n) {
        const QString name =
            n == 1 ? path + QStringLiteral(".bak") : path + QStringLiteral(".%1.bak").arg(n);
        if (QFileInfo::exists(name) || QFileInfo(name).isSymLink())
            continue;
        if (copy.rename(name)) {
            copy.setAutoRemove(false);
            return Result<QString>::success(name);
        }
        if (!QFileInfo::exists(name))
            return Result<QString>::failure(
                QStringLiteral("ファイル「%1」の控え「%2」を作成できません（%3）。")
                    .arg(shownPath, QDir::toNativeSeparators(name), copy.errorString()));
    }
    return Result<QString>::failure(
        QStringLiteral("ファイル「%1」の控えが既に%2個あるため、これ以上作成できません。")
            .arg(shownPath)
            .arg(MostCopies));
}

} // namespace WholeFile
