#include "core/os/SystemProcess.h"

#include <algorithm>
#include <cerrno>

#include <unistd.h>

namespace SystemProcess {

std::vector<std::string> arguments(int argc, char* argv[])
{
    std::vector<std::string> given;
    for (int i = 1; i < argc; ++i)
        given.emplace_back(argv[i]);
    return given;
}

SystemCalls::Moved writeStandardOutput(const std::byte* bytes, std::int64_t length)
{
    std::int64_t done = 0;
    while (done < length) {
        const std::int64_t step = std::min<std::int64_t>(length - done, std::int64_t(1) << 20);
        const ssize_t put = ::write(STDOUT_FILENO, bytes + done, std::size_t(step));
        if (put < 0 && errno == EINTR)
            continue;
        if (put < 0)
            return SystemCalls::Moved{done, errno};
        if (put == 0)
            return SystemCalls::Moved{done, 0};
        done += put;
    }
    return SystemCalls::Moved{done, 0};
}

} // namespace SystemProcess
