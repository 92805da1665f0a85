/*
 * Carries out the process helpers with POSIX calls: arguments copied from argv, standard output
 * written in bounded write calls, and the account name looked up in the user database by effective
 * user id.
 */
#include "core/os/SystemProcess.h"

#include <algorithm>
#include <cerrno>

#include <pwd.h>
#include <unistd.h>

namespace SystemProcess {

std::vector<std::string> arguments(int argc, char* argv[])
{
    std::vector<std::string> given;
    // Starts at 1, so the program's own name is left out.
    for (int i = 1; i < argc; ++i)
        given.emplace_back(argv[i]);
    return given;
}

SystemCalls::Moved writeStandardOutput(const std::byte* bytes, std::int64_t length)
{
    std::int64_t done = 0;
    while (done < length) {
        // At most 1 MiB goes to each call, so a 3 MiB buffer takes at least three.
        const std::int64_t step = std::min<std::int64_t>(length - done, std::int64_t(1) << 20);
        const ssize_t put = ::write(STDOUT_FILENO, bytes + done, std::size_t(step));
        if (put < 0 && errno == EINTR)
            continue;
        if (put < 0)
            return SystemCalls::Moved{done, errno};
        // A write that moves nothing ends the loop with error 0; a done below length tells the
        // caller the output stopped.
        if (put == 0)
            return SystemCalls::Moved{done, 0};
        done += put;
    }
    return SystemCalls::Moved{done, 0};
}

std::string accountName()
{
    const long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when it has no limit to report; 16384 bytes are used then.
    std::vector<char> buffer(std::size_t(size > 0 ? size : 16384));
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 ||
        found == nullptr || found->pw_name == nullptr)
        return std::string();
    return std::string(found->pw_name);
}

} // namespace SystemProcess
