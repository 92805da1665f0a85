/*
 * Picks the calls each thread's file steps use: a Scope installs others and, when destroyed,
 * restores whatever was current before, so scopes nest.
 */
#include "core/os/SystemCalls.h"

thread_local SystemCalls* SystemCalls::t_current = nullptr;

SystemCalls& SystemCalls::current()
{
    // Null means no Scope is active on this thread.
    return t_current != nullptr ? *t_current : native();
}

SystemCalls::Scope::Scope(SystemCalls& calls) : m_previous(t_current)
{
    t_current = &calls;
}

SystemCalls::Scope::~Scope()
{
    t_current = m_previous;
}

int SystemCalls::commitReplacement(const std::function<int()>& renameOver)
{
    return renameOver();
}
