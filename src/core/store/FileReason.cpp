#include "core/store/FileReason.h"

#include <cerrno>

namespace FileReason {

QString fromErrno(int error)
{
    switch (error) {
    case ENOSPC:
        return QStringLiteral("ディスクの空き容量が足りません");
#ifdef EDQUOT
    case EDQUOT:
        return QStringLiteral("ディスクの使用量の上限に達しています");
#endif
    case EACCES:
    case EPERM:
        return QStringLiteral("アクセスが許可されていません");
    case EISDIR:
        return QStringLiteral("フォルダーです");
#ifdef ELOOP
    case ELOOP:
        return QStringLiteral("シンボリックリンクが多すぎるか、循環しています");
#endif
    case EMLINK:
        return QStringLiteral("リンクが多すぎます");
    case EFBIG:
        return QStringLiteral("ファイルが大きすぎます");
    case EROFS:
        return QStringLiteral("読み取り専用のファイルシステムです");
    case ENOENT:
        return QStringLiteral("ファイルまたはフォルダーがありません");
    case ENOTDIR:
        return QStringLiteral("パスの途中にフォルダーでないものがあります");
    case ENAMETOOLONG:
        return QStringLiteral("名前が長すぎます");
    case EIO:
        return QStringLiteral("ディスクの読み書きでエラーが発生しました");
    case EEXIST:
        return QStringLiteral("同じ名前のファイルが既にあります");
    case EBUSY:
#ifdef ETXTBSY
    case ETXTBSY:
#endif
        return QStringLiteral("ファイルが使用中です");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("開いているファイルが多すぎます");
    case ENOMEM:
        return QStringLiteral("メモリーが足りません");
    case ENXIO:
    case ENODEV:
        return QStringLiteral("装置がありません");
    case EAGAIN:
        return QStringLiteral("ファイルが一時的に使えません");
    case EXDEV:
        return QStringLiteral("別のドライブへは移せません");
    case EPIPE:
        return QStringLiteral("出力先が閉じられています");
    case EBADF:
        return QStringLiteral("ファイルが開かれていません");
    case EINVAL:
        return QStringLiteral("この場所ではその操作ができません");
#ifdef ESTALE
    case ESTALE:
        return QStringLiteral("ネットワーク上のファイルが無効になりました");
#endif
#ifdef ETIMEDOUT
    case ETIMEDOUT:
        return QStringLiteral("応答がなく時間切れになりました");
#endif
    case 0:
        return QStringLiteral("原因不明のエラーです");
    default:
        return QStringLiteral("システムのエラー番号%1").arg(error);
    }
}

QString fromFileDevice(QFileDevice::FileError error, int savedErrno)
{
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

QString shortWrite()
{
    return QStringLiteral("書き込みが途中で止まりました");
}

} // namespace FileReason
