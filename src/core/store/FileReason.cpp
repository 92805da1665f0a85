/*
 * Turns the cause of a failed file step into Japanese words for the user: a system error number
 * goes through SystemReason, and a Qt file error kind that comes without one maps to a fixed
 * sentence.
 */
#include "core/store/FileReason.h"

#include "core/os/SystemReason.h"

namespace FileReason {

QString fromErrno(int error)
{
    return QString::fromStdString(SystemReason::of(error));
}

QString fromFileDevice(QFileDevice::FileError error, int savedErrno)
{
    // A saved errno is used ahead of Qt's kind; NoError, UnspecifiedError and any kind not listed
    // all fall back to the text for error number 0.
    if (savedErrno != 0)
        return fromErrno(savedErrno);
    switch (error) {
    case QFileDevice::NoError:
        return fromErrno(0);
    case QFileDevice::ReadError:
        return QStringLiteral("読み込みでエラーが発生しました");
    case QFileDevice::WriteError:
        return QStringLiteral("書き込みでエラーが発生しました");
    case QFileDevice::FatalError:
        return QStringLiteral("回復できないエラーが発生しました");
    case QFileDevice::ResourceError:
        return QStringLiteral("ディスクの空き容量かメモリーが足りません");
    case QFileDevice::OpenError:
        return QStringLiteral("開けませんでした");
    case QFileDevice::AbortError:
        return QStringLiteral("中断されました");
    case QFileDevice::TimeOutError:
        return QStringLiteral("時間切れになりました");
    case QFileDevice::UnspecifiedError:
        return fromErrno(0);
    case QFileDevice::RemoveError:
        return QStringLiteral("削除できませんでした");
    case QFileDevice::RenameError:
        return QStringLiteral("名前を変えられませんでした");
    case QFileDevice::PositionError:
        return QStringLiteral("ファイルの位置を移せませんでした");
    case QFileDevice::ResizeError:
        return QStringLiteral("ファイルの長さを変えられませんでした");
    case QFileDevice::PermissionsError:
        return QStringLiteral("アクセスが許可されていません");
    case QFileDevice::CopyError:
        return QStringLiteral("写しを作れませんでした");
    }
    return fromErrno(0);
}

// A write that stopped short can come without an error number, so it has a fixed text of its own.
QString shortWrite()
{
    return QStringLiteral("書き込みが途中で止まりました");
}

} // namespace FileReason
