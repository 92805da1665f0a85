/*
 * Carries out the process helpers on Windows, working in UTF-16 and handing back UTF-8. Arguments
 * come from the process's command line rather than argv. Standard output goes straight to its
 * handle in bounded WriteFile calls. The account name comes from GetUserNameW. Failures become
 * error numbers through SystemReason::fromWindows.
 */
#include "core/os/SystemProcess.h"
#include "core/os/SystemReason.h"

#include <algorithm>
#include <cerrno>
#include <iterator>

#include <windows.h>

#include <shellapi.h>

namespace SystemProcess {

std::vector<std::string> arguments(int, char*[])
{
    std::vector<std::string> given;
    int count = 0;
    // argc and argv go unused: the command line is split again in UTF-16, and its first word, the
    // program, is skipped below.
    LPWSTR* words = CommandLineToArgvW(GetCommandLineW(), &count);
    if (words == nullptr)
        return given;
    for (int i = 1; i < count; ++i) {
        const int wideLength = int(lstrlenW(words[i]));
        const int length =
            WideCharToMultiByte(CP_UTF8, 0, words[i], wideLength, nullptr, 0, nullptr, nullptr);
        // A word that fails to convert stays as an empty string, so the arguments after it keep
        // their places.
        std::string word(std::size_t(std::max(length, 0)), '\0');
        if (length > 0)
            WideCharToMultiByte(CP_UTF8, 0, words[i], wideLength, word.data(), length, nullptr,
                                nullptr);
        given.push_back(std::move(word));
    }
    // CommandLineToArgvW leaves freeing its array to the caller.
    LocalFree(words);
    return given;
}

SystemCalls::Moved writeStandardOutput(const std::byte* bytes, std::int64_t length)
{
    // The handle itself, not the C library's descriptor 1, which is in text mode and would
    // write every LF of a file's bytes as CR LF.
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    // A process without standard output gets EBADF, with nothing written.
    if (out == INVALID_HANDLE_VALUE || out == nullptr)
        return SystemCalls::Moved{0, EBADF};
    std::int64_t done = 0;
    while (done < length) {
        // At most 1 MiB per call, which always fits a DWORD.
        const DWORD step = DWORD(std::min<std::int64_t>(length - done, std::int64_t(1) << 20));
        DWORD put = 0;
        if (!WriteFile(out, bytes + done, step, &put, nullptr))
            return SystemCalls::Moved{done, SystemReason::fromWindows(GetLastError())};
        if (put == 0)
            return SystemCalls::Moved{done, 0};
        done += put;
    }
    return SystemCalls::Moved{done, 0};
}

std::string accountName()
{
    // The longest name an account can have, and its terminating zero.
    wchar_t name[256 + 1] = {};
    DWORD length = DWORD(std::size(name));
    if (!GetUserNameW(name, &length) || length <= 1)
        return std::string();
    // On success the length counts the terminating zero, so a name of 5 characters gives 6, and 5
    // are converted.
    const int wideLength = int(length - 1);
    const int bytes =
        WideCharToMultiByte(CP_UTF8, 0, name, wideLength, nullptr, 0, nullptr, nullptr);
    std::string account(std::size_t(std::max(bytes, 0)), '\0');
    if (bytes > 0)
        WideCharToMultiByte(CP_UTF8, 0, name, wideLength, account.data(), bytes, nullptr, nullptr);
    return account;
}

} // namespace SystemProcess
