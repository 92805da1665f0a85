/*
 * Turns an error number into a short Japanese reason for the user. A number with no wording of its
 * own becomes a text with the number. A number that fromWindows made from an unmapped Windows code
 * shows that Windows code instead.
 */
#include "core/os/SystemReason.h"

namespace SystemReason {

std::string of(int error)
{
    switch (error) {
    case ENOSPC:
        return "ディスクの空き容量が足りません";
#ifdef EDQUOT
    case EDQUOT:
        return "ディスクの使用量の上限に達しています";
#endif
    case EACCES:
    case EPERM:
        return "アクセスが許可されていません";
    case EISDIR:
        return "フォルダーです";
#ifdef ELOOP
    case ELOOP:
        return "シンボリックリンクが多すぎるか、循環しています";
#endif
    case EMLINK:
        return "リンクが多すぎます";
    case EFBIG:
        return "ファイルが大きすぎます";
    case EROFS:
        return "読み取り専用のファイルシステムです";
    case ENOENT:
        return "ファイルまたはフォルダーがありません";
    case ENOTDIR:
        return "パスの途中にフォルダーでないものがあります";
    case ENAMETOOLONG:
        return "名前が長すぎます";
    case EIO:
        return "ディスクの読み書きでエラーが発生しました";
    case EEXIST:
        return "同じ名前のファイルが既にあります";
    // EBUSY, and ETXTBSY where the system has it, share one wording.
    case EBUSY:
#ifdef ETXTBSY
    case ETXTBSY:
#endif
        return "ファイルが使用中です";
    case EMFILE:
    case ENFILE:
        return "開いているファイルが多すぎます";
    case ENOMEM:
        return "メモリーが足りません";
    case ENXIO:
    case ENODEV:
        return "装置がありません";
    case EAGAIN:
        return "ファイルが一時的に使えません";
    case EXDEV:
        return "別のドライブへは移せません";
    case EPIPE:
        return "出力先が閉じられています";
    case EBADF:
        return "ファイルが開かれていません";
    case EINVAL:
        return "この場所ではその操作ができません";
    case NetworkFileGone:
        return "ネットワーク上のファイルが無効になりました";
#ifdef ETIMEDOUT
    case ETIMEDOUT:
        return "応答がなく時間切れになりました";
#endif
    // Zero means a step failed while the system named no cause, as fromWindows gives for
    // ERROR_SUCCESS.
    case 0:
        return "原因不明のエラーです";
    default:
        break;
    }
    // WindowsBase plus 1234 is shown with 1234, the code Windows gave; any other number is shown
    // as it is.
    if (error > WindowsBase)
        return "システムのエラー番号" + std::to_string(error - WindowsBase);
    return "システムのエラー番号" + std::to_string(error);
}

} // namespace SystemReason
