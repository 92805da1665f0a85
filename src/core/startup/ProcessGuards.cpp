/*
 * Ignores SIGXFSZ, on systems that define that signal, before any file work.
 */
#include "core/startup/ProcessGuards.h"

#include <csignal>

namespace ProcessGuards {

void ignoreFileSizeSignal()
{
#ifdef SIGXFSZ
    std::signal(SIGXFSZ, SIG_IGN);
#endif
}

} // namespace ProcessGuards
