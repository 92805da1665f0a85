#pragma once

#include <cerrno>
#include <string>

// Words for the user from the system's causes of a failed step, in UTF-8. Messages put them in
// brackets after the path ("ファイル「…」に書き込めません（ディスクの空き容量が足りません）。"),
// so the system's own English never reaches a message box.
namespace SystemReason {

// The reason for an error number (errno).
std::string of(int error);

// A file on a network share that is no longer there for this program (ESTALE; Windows' C
// library has no number for it).
#ifdef ESTALE
constexpr int NetworkFileGone = ESTALE;
#else
constexpr int NetworkFileGone = 0x7FFF;
#endif

// Windows' error codes (GetLastError) have no reasons of their own: each one that a file step
// can meet becomes the error number of the same cause, so a full disk or a file another
// program holds reads the same on every system. Codes without a counterpart become a number
// above WindowsBase, which of() shows with the code.
constexpr int WindowsBase = 0x10000;
#ifdef _WIN32
int fromWindows(unsigned long code);
#endif

} // namespace SystemReason
