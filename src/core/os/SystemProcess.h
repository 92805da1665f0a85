#pragma once

#include "core/os/SystemCalls.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace SystemProcess {

// The arguments after the program's name as the system gave them: the bytes of argv where names
// are bytes; on Windows the command line itself, in UTF-16 split as the C runtime splits it, in
// UTF-8 (argv there holds only what the code page can write).
std::vector<std::string> arguments(int argc, char* argv[]);

// Writes bytes to the standard output as they are (on Windows no line end is turned into CR LF),
// carried on after short writes until every byte is out or the system says why not.
SystemCalls::Moved writeStandardOutput(const std::byte* bytes, std::int64_t length);

// The name of the account the process runs as, in UTF-8, from the system's own record of it (the
// user database, the logon session) rather than from what the environment claims; empty when
// the system does not say.
std::string accountName();

} // namespace SystemProcess
