#include "core/store/WriteFaults.h"

namespace {

struct State {
    bool armed = false;
    WriteFaults::Plan plan;
    int steps = 0;
};

State& state()
{
    static State instance;
    return instance;
}

} // namespace

namespace WriteFaults {

void arm(const Plan& plan)
{
    state() = State{true, plan, 0};
}

void disarm()
{
    state() = State();
}

int steps()
{
    return state().steps;
}

Verdict step(qint64 bytes)
{
    State& s = state();
    if (!s.armed)
        return Verdict{true, bytes, 0};
    const int number = s.steps++;
    const Plan& plan = s.plan;
    if (plan.failAtStep < 0 || number < plan.failAtStep)
        return Verdict{true, bytes, 0};
    if (number == plan.failAtStep)
        return Verdict{false, qMin(bytes, plan.keepBytes), plan.error};
    if (plan.crash)
        return Verdict{false, 0, plan.error};
    return Verdict{true, bytes, 0};
}

} // namespace WriteFaults
