// The reasons a failed step gives the user: one table of error numbers for every system, and on
// Windows the system's own codes turned into the same numbers, so that a full disk, a file
// another program holds or a missing folder read the same everywhere.

#include "TableTest.h"

#include "core/os/SystemReason.h"

#include <cerrno>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

// One row of the table: the case's name, the errno value, and the UTF-8 text that SystemReason::of
// must give for it.
struct Row {
    const char* name;
    int error;
    const char8_t* reason;
};

// Copies the char8_t literal's bytes into a std::string. In C++20 u8 literals are char8_t, while
// the reason is compared as a char string.
std::string utf8(const char8_t* text)
{
    return std::string(reinterpret_cast<const char*>(text));
}

std::vector<TableTest::Case> errnoCases()
{
    // EACCES and EPERM share one text, and 0 has a text of its own. An unlisted number such as
    // 9999 must come back with that number inside the text.
    const Row rows[]{
        {"full disk", ENOSPC, u8"ディスクの空き容量が足りません"},
        {"no permission", EACCES, u8"アクセスが許可されていません"},
        {"not permitted", EPERM, u8"アクセスが許可されていません"},
        {"in use", EBUSY, u8"ファイルが使用中です"},
        {"missing", ENOENT, u8"ファイルまたはフォルダーがありません"},
        {"taken name", EEXIST, u8"同じ名前のファイルが既にあります"},
        {"disk error", EIO, u8"ディスクの読み書きでエラーが発生しました"},
        {"too large", EFBIG, u8"ファイルが大きすぎます"},
        {"read-only disk", EROFS, u8"読み取り専用のファイルシステムです"},
        {"no reason", 0, u8"原因不明のエラーです"},
        {"a number without words", 9999, u8"システムのエラー番号9999"},
    };
    std::vector<TableTest::Case> cases;
    for (const Row& row : rows) {
        // row is captured by value because rows is a local array that is gone once errnoCases
        // returns, while the case runs later. The pointers inside point to string literals, which
        // last for the whole program.
        cases.push_back({std::string("reason: ") + row.name, [row](const std::filesystem::path&) {
                             TABLE_COMPARE(SystemReason::of(row.error), utf8(row.reason));
                         }});
    }
    return cases;
}

#ifdef _WIN32
std::vector<TableTest::Case> windowsCases()
{
    // fromWindows turns each Windows code into the number that of takes. Codes with one meaning,
    // such as the two disk-full codes, therefore give one text.
    const struct {
        const char* name;
        unsigned long code;
        const char8_t* reason;
    } rows[]{
        {"ERROR_DISK_FULL", ERROR_DISK_FULL, u8"ディスクの空き容量が足りません"},
        {"ERROR_HANDLE_DISK_FULL", ERROR_HANDLE_DISK_FULL, u8"ディスクの空き容量が足りません"},
        {"ERROR_ACCESS_DENIED", ERROR_ACCESS_DENIED, u8"アクセスが許可されていません"},
        {"ERROR_SHARING_VIOLATION", ERROR_SHARING_VIOLATION, u8"ファイルが使用中です"},
        {"ERROR_LOCK_VIOLATION", ERROR_LOCK_VIOLATION, u8"ファイルが使用中です"},
        {"ERROR_FILE_NOT_FOUND", ERROR_FILE_NOT_FOUND, u8"ファイルまたはフォルダーがありません"},
        {"ERROR_PATH_NOT_FOUND", ERROR_PATH_NOT_FOUND, u8"ファイルまたはフォルダーがありません"},
        {"ERROR_FILE_EXISTS", ERROR_FILE_EXISTS, u8"同じ名前のファイルが既にあります"},
        {"ERROR_ALREADY_EXISTS", ERROR_ALREADY_EXISTS, u8"同じ名前のファイルが既にあります"},
        {"ERROR_WRITE_PROTECT", ERROR_WRITE_PROTECT, u8"読み取り専用のファイルシステムです"},
        {"ERROR_CRC", ERROR_CRC, u8"ディスクの読み書きでエラーが発生しました"},
        {"ERROR_FILENAME_EXCED_RANGE", ERROR_FILENAME_EXCED_RANGE, u8"名前が長すぎます"},
        {"ERROR_NOT_SAME_DEVICE", ERROR_NOT_SAME_DEVICE, u8"別のドライブへは移せません"},
        {"ERROR_NETNAME_DELETED", ERROR_NETNAME_DELETED,
         u8"ネットワーク上のファイルが無効になりました"},
        {"a code without words", 12345, u8"システムのエラー番号12345"},
    };
    std::vector<TableTest::Case> cases;
    for (const auto& row : rows) {
        cases.push_back(
            {std::string("Windows reason: ") + row.name, [row](const std::filesystem::path&) {
                 // Each text is reached only through fromWindows and then of. An unknown code such
                 // as 12345 must survive the conversion for its number to appear in the text.
                 TABLE_COMPARE(SystemReason::of(SystemReason::fromWindows(row.code)),
                               utf8(row.reason));
             }});
    }
    return cases;
}

// These cases are registered only on Windows, where the codes come from windows.h.
const TableTest::Add windows(windowsCases);
#endif

// Constructing this object passes errnoCases to TableTest::Add on every system.
const TableTest::Add numbers(errnoCases);

} // namespace
